// An application bundle's information property list, as the inventory, the leftover search and the
// update check read it.
#include "Apps/AppInventory.h"
#include "Updates/FeedReader.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/Orphans.h"
#include "Kit/Icons.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString apps = fuzz::folder(QStringLiteral("Applications"));
  const QString bundle = apps + QStringLiteral("/Outil.app");
  fuzz::write(bundle + QStringLiteral("/Contents/Info.plist"), fuzz::bytes(data, size));
  if (!AppInventory::read(bundle)) std::abort();  // a folder always opens
  (void)Orphans::bundleIdentifier(bundle);
  (void)Icons::hasOwnIcon(bundle);
  for (const FeedEntry& e : FeedReader::feedEntries({apps}, QString())) {
    if (e.feed.scheme() != QLatin1String("https")) std::abort();
  }
  return 0;
}
