// A browser extension's manifest and message catalogue, and a profile's preferences file.
#include "Activity/ChromiumBrowser.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three parts come back even for empty input, so the indexes below hold: a text with one
  // separator line fills the manifest and the catalogue and leaves the preferences empty.
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  const QString profile = fuzz::folder(QStringLiteral("profile"));
  // Chromium's layout: a folder named by 32 letters from a to p, then one per version.
  const QString version = profile + QStringLiteral("/Extensions/abcdefghijklmnopabcdefghijklmnop/1.0.0_0");
  fuzz::write(version + QStringLiteral("/manifest.json"), p[0]);
  fuzz::write(version + QStringLiteral("/_locales/fr/messages.json"), p[1]);
  fuzz::write(profile + QStringLiteral("/Preferences"), p[2]);
  (void)ExtensionManifest::scan(profile + QStringLiteral("/Extensions"), QStringLiteral("Chromium"),
                                ExtensionManifest::profileLabel(profile), {QStringLiteral("fr"), QStringLiteral("en")});
  return 0;
}
