// The browser table, profiles and the extension scan, on a fixture configuration folder.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <QTemporaryDir>

#include "Activity/ChromiumBrowser.h"
#include "Core/BrowserSandboxes.h"
#include "Support.h"

namespace {
const QString kConfig = QStringLiteral(GLIMBO_FIXTURES "/Activity/browsers/config");

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

ChromiumBrowser browser(const char* name) {
  for (const ChromiumBrowser& b : ChromiumBrowser::all())
    if (b.name == QLatin1String(name)) return b;
  return {};
}
}  // namespace

TEST(BrowsersTable, FiveBrowsersOperaIsItsOwnProfile) {
  QStringList names;
  for (const ChromiumBrowser& b : ChromiumBrowser::all()) names << b.name;
  EXPECT_EQ(names, (QStringList{"Google Chrome", "Chromium", "Brave Browser", "Microsoft Edge", "Opera"}));
  const ChromiumBrowser opera = browser("Opera");
  EXPECT_TRUE(opera.rootIsProfile);
  EXPECT_FALSE(opera.scriptName);
  EXPECT_EQ(opera.extensionsPage, QStringLiteral("opera://extensions"));
  EXPECT_EQ(browser("Brave Browser").extensionsPage, QStringLiteral("brave://extensions"));
}

TEST(BrowsersProfiles, DefaultThenProfilesInPlainTextOrder) {
  const QString root = kConfig + QStringLiteral("/google-chrome/");
  EXPECT_EQ(browser("Google Chrome").profiles(kConfig),
            (QStringList{root + "Default", root + "Profile 10", root + "Profile 2"}));
  EXPECT_EQ(browser("Opera").profiles(kConfig), QStringList{kConfig + QStringLiteral("/opera")});
  // Not installed: no support folder, no profiles.
  EXPECT_TRUE(browser("Microsoft Edge").profiles(kConfig).isEmpty());
  EXPECT_TRUE(browser("Opera").profiles(kConfig + QStringLiteral("/missing")).isEmpty());
}

TEST(BrowsersProfiles, LabelFromPreferencesOrFolderName) {
  const QString root = kConfig + QStringLiteral("/google-chrome/");
  EXPECT_EQ(ExtensionManifest::profileLabel(root + "Default"), QStringLiteral("Personnel"));
  EXPECT_EQ(ExtensionManifest::profileLabel(root + "Profile 10"), QStringLiteral("Profile 10"));  // bad JSON
  EXPECT_EQ(ExtensionManifest::profileLabel(root + "Profile 2"), QStringLiteral("Profile 2"));    // no file
}

TEST(BrowsersScan, EveryInstalledExtensionOfEveryProfile) {
  const QList<BrowserExtension> found = ExtensionManifest::scanAll(kConfig, {QStringLiteral("fr")});
  QStringList seen;
  for (const BrowserExtension& e : found) seen << e.browser + u'|' + e.profile + u'|' + e.extID + u'|' + e.name + u'|' + e.version;
  EXPECT_EQ(seen, (QStringList{
                      // Sorted by name without regard to case; the newest version folder (1.10.0 after 1.9.3)
                      // named through the manifest's default locale; themes, broken manifests and
                      // folders holding only hidden entries are left out.
                      "Google Chrome|Personnel|dddd|adblock|",
                      "Google Chrome|Personnel|aaaa|Traducteur|1.10.0",
                      // An empty French message falls through to "en", found as en_US.
                      "Google Chrome|Profile 2|iiii|Helper US|0.9",
                      "Google Chrome|Profile 2|ffff|Zeta|1.0",
                      // Opera's support folder is the profile: no label.
                      "Opera||hhhh|Opera thing|1.0",
                  }));
  ASSERT_EQ(found.size(), 5);
  EXPECT_TRUE(found[0].broad);   // "<all_urls>" among a content script's matches
  EXPECT_TRUE(found[1].broad);   // "https://*/*" in host_permissions
  EXPECT_FALSE(found[3].broad);  // a particular site only
  EXPECT_EQ(found[0].id(), QStringLiteral("Google Chrome/Personnel/dddd"));
}

// A browser installed as a Flatpak or a Snap keeps its profiles in the sandbox's folders.
TEST(BrowsersScan, SandboxedBrowsersProfilesAndExtensions) {
  QTemporaryDir dir;
  const QString home = dir.path();
  testsupport::writeSandboxedBrowsers(home);
  QStringList seen;
  for (const BrowserExtension& e : ExtensionManifest::scanAll(home + QStringLiteral("/.config"), {QStringLiteral("fr")}, home))
    seen << e.browser + u'|' + e.profile + u'|' + e.extID + u'|' + e.name + u'|' + e.version;
  // The sandbox is named beside the profile, which may have a namesake in the user's folders.
  EXPECT_EQ(seen, QStringList{"Google Chrome|Perso (Flatpak)|abcd|Sandboxed helper|1.0"});

  // Snap's "current" is read as the revision it names, and only one beside it.
  QDir().mkpath(home + QStringLiteral("/snap/chromium"));
  QFile::link(dir.path(), home + QStringLiteral("/snap/chromium/current"));
  QDir().mkpath(home + QStringLiteral("/snap/brave/common"));
  QFile::link(QStringLiteral("common"), home + QStringLiteral("/snap/brave/current"));
  QDir().mkpath(home + QStringLiteral("/outside/app"));
  QDir().mkpath(home + QStringLiteral("/.var/app"));
  QFile::link(home + QStringLiteral("/outside/app"), home + QStringLiteral("/.var/app/com.brave.Browser"));
  const std::pair<const char*, QStringList> cases[] = {
      {"com.google.Chrome", {home + "/.var/app/com.google.Chrome"}},
      {"org.mozilla.firefox", {home + "/snap/firefox/common", home + "/snap/firefox/5678"}},
      {"org.chromium.Chromium", {}},                   // "current" leads out of the Snap's folder
      // A link in place of the Flatpak folder is not taken; "common" is read once.
      {"com.brave.Browser", {home + "/snap/brave/common"}},
      {"com.microsoft.edgemac", {}},
  };
  for (const auto& [id, homes] : cases) {
    QStringList got;
    for (const BrowserRoot& r : BrowserSandboxes::roots(QString::fromLatin1(id), home)) got << r.home;
    EXPECT_EQ(got, homes) << id;
  }
}

TEST(BrowsersScan, MessageReferences) {
  const QString version = kConfig + QStringLiteral("/google-chrome/Default/Extensions/aaaa/1.10.0");
  const QJsonObject manifest = json(R"({"default_locale": "en_GB"})");
  const QJsonObject bare = json("{}");
  struct Case {
    const char* raw;
    QJsonObject manifest;
    QStringList locales;
    const char* resolved;
  };
  const QList<Case> cases{
      {"__MSG_appName__", manifest, {"fr"}, "Traducteur"},     // default locale, keys without case
      {"__MSG_APPNAME__", bare, {"de"}, "Übersetzer"},         // the preferred locale first
      {"__MSG_appName__", bare, {"fr"}, "Traducteur"},         // "en" finds the folder en_GB
      {"__MSG_missing__", manifest, {"fr"}, "__MSG_missing__"},  // in no catalogue: kept as it is
      {"__MSG___", manifest, {"fr"}, "__MSG___"},              // eight characters: not a reference
      {"Plain name", manifest, {"fr"}, "Plain name"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionManifest::resolve(QString::fromUtf8(c.raw), c.manifest, version, c.locales), QString::fromUtf8(c.resolved))
        << c.raw;
  EXPECT_EQ(ExtensionManifest::name(json(R"({"name": 5})"), version, {"fr"}), QString());
}

TEST(BrowsersScan, BroadAccess) {
  const QList<QPair<const char*, bool>> cases{
      {R"({"host_permissions": ["https://*/*"]})", true},
      {R"({"permissions": ["tabs", "<all_urls>"]})", true},
      {R"({"permissions": ["https://mail.example.com/*", "storage"]})", false},
      {R"({"content_scripts": [{"matches": ["*://*/*"]}]})", true},
      {R"({"content_scripts": [{"matches": ["https://a.example/*"]}, {"js": ["x.js"]}]})", false},
      // A list holding anything besides texts, or besides objects, contributes nothing.
      {R"({"permissions": ["<all_urls>", 3]})", false},
      {R"({"content_scripts": [{"matches": ["<all_urls>"]}, "oops"]})", false},
      {R"({"permissions": "<all_urls>"})", false},
      {R"({"optional_permissions": ["<all_urls>"]})", false},
  };
  for (const auto& [text, broad] : cases) EXPECT_EQ(ExtensionManifest::isBroad(json(text)), broad) << text;
}

TEST(BrowsersScan, NumericOrderOfVersionFolders) {
  const QList<std::tuple<const char*, const char*, int>> cases{
      {"1.9.3", "1.10.0", -1}, {"1.10.0_0", "1.10.0_1", -1}, {"2.0", "2.0", 0},
      {"10", "9", 1},          {"1.02", "1.2", 0},           {"1.2", "1.2a", -1},
  };
  for (const auto& [a, b, order] : cases)
    EXPECT_EQ(ExtensionManifest::compareNumeric(QString::fromUtf8(a), QString::fromUtf8(b)), order) << a << " " << b;
}
