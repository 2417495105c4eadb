// Names found on disk or in other programs' answers, read for what they stand for: leftover entry
// names, command lines and executable paths, model paths, cask tokens, extension versions.
#include "Activity/ChromiumBrowser.h"
#include "Activity/ProcessGroups.h"
#include "Updates/BrewReader.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/AITools.h"
#include "Cleaning/Orphans.h"
#include "FuzzSupport.hh"
#include "Startup/AgentReader.h"
#include "Startup/StartupModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 2);
  const QString a = QString::fromUtf8(p[0]), b = QString::fromUtf8(p[1]);
  (void)Orphans::identifierOf(a, false);
  (void)Orphans::identifierOf(a, true);
  if (const auto app = AgentReader::appPathIn(a); app && !a.contains(*app)) std::abort();
  (void)ProcessGroups::appBundle(a);
  (void)ProcessGroups::isRendererPath(a);
  (void)AITools::modelLabel(a);
  (void)BrewReader::isCaskToken(a);
  (void)UpdatesModel::dedupeKey(a);
  (void)StartupModel::safeLabel(a);
  const int ab = ExtensionManifest::compareNumeric(a, b), ba = ExtensionManifest::compareNumeric(b, a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  return 0;
}
