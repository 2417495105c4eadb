// The package tools' answers: dpkg's owners of paths and installed sizes, apt's and PackageKit's
// pending updates, flatpak's installed applications and pending updates.
#include "FuzzSupport.hh"
#include "Platform/Applications.h"
#include "Updates/FlatpakReader.h"
#include "Updates/UpdatesModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 6);
  const QHash<QString, QString> owners = Platform::parseDpkgSearch(QString::fromUtf8(p[0]));
  for (auto it = owners.cbegin(); it != owners.cend(); ++it)
    if (!it.key().startsWith(u'/') || it.value().isEmpty()) std::abort();
  for (const qint64 bytes : Platform::parseDpkgSizes(QString::fromUtf8(p[1])))
    if (bytes < 0) std::abort();
  for (const QString& title : Platform::parseAptUpgradable(QString::fromUtf8(p[2])))
    if (title.startsWith(u' ')) std::abort();
  (void)Platform::parsePackageKitIds(QString::fromUtf8(p[3]).split(u'\n'));
  // Each id is later passed to flatpak as an argument: it must have an id's form.
  for (const FlatpakReader::FlatpakApp& a : FlatpakReader::parseFlatpakList(QString::fromUtf8(p[4])))
    if (!FlatpakReader::isFlatpakId(a.id)) std::abort();
  for (const FlatpakReader::FlatpakApp& a : FlatpakReader::parseFlatpakUpdates(QString::fromUtf8(p[5])))
    if (!FlatpakReader::isFlatpakId(a.id)) std::abort();
  return 0;
}
