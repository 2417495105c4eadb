// Pictures of the privacy screen on a fixture home, in French and in English, when asked to
// (GLIMBO_RENDER_DIR; run with QT_SCALE_FACTOR=2 for the screen's scale).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Activity/ActivityModel.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Kit/Theme.h"
#include "Privacy/BrowserCatalog.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyView.h"
#include "PrivacySupport.h"
#include "Support.h"

using privacytest::write;

namespace {
// The id names the extension's folder and the JSON is written as it stands, so one name can appear
// under several ids, profiles and browsers.
void manifest(const QString& profile, const char* id, const char* json) {
  // Zero bytes: this call is here for the folders, which QFile would not create when the next
  // lines open the file for writing.
  write(profile + "/Extensions/" + id + "/1.0_0/manifest.json", 0);
  QFile f(profile + "/Extensions/" + id + "/1.0_0/manifest.json");
  f.open(QIODevice::WriteOnly);
  f.write(json);
}
}  // namespace

// A picture run more than a check: it saves four files, two heights in each language, and its one
// assertion is that the reading ends.
TEST(PrivacyRender, FixtureHome) {
  const QString out = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "GLIMBO_RENDER_DIR not set";
  QTemporaryDir dir;
  const QString home = dir.path(), config = home + "/.config", cache = home + "/.cache";
  // Two Chromium-family browsers (Chrome with two profiles, Brave) and Firefox.
  for (const char* p : {"Default", "Profile 1"}) {
    const QString prof = config + "/google-chrome/" + p;
    write(prof + "/Network/Cookies", 900'000);
    write(prof + "/History", 2'400'000);
    write(prof + "/Code Cache/js/index", 12'000'000);
    manifest(prof, "aaaa", R"({"name":"Grammar Helper","version":"1","permissions":["<all_urls>"]})");
    manifest(prof, "bbbb", R"({"name":"Dark Reader","version":"1","host_permissions":["*://*/*"]})");
  }
  manifest(config + "/google-chrome/Default", "cccc", R"({"name":"Tab Counter","version":"1","permissions":["tabs"]})");
  write(cache + "/google-chrome/Default/Cache/data_1", 180'000'000);
  write(config + "/BraveSoftware/Brave-Browser/Default/Network/Cookies", 400'000);
  write(cache + "/BraveSoftware/Brave-Browser/Default/Cache/data_1", 56'000'000);
  manifest(config + "/BraveSoftware/Brave-Browser/Default", "dddd",
           R"({"name":"Dark Reader","version":"1","host_permissions":["*://*/*"]})");
  write(home + "/.mozilla/firefox/k3j2.default-release/cookies.sqlite", 1'500'000);
  write(cache + "/mozilla/firefox/k3j2.default-release/cache2/entries/a", 92'000'000);
  // Firefox's Snap beside it, which runs, and Chromium as a Flatpak.
  write(home + "/snap/firefox/common/.mozilla/firefox/x9.default/cookies.sqlite", 700'000);
  write(home + "/snap/firefox/common/.cache/mozilla/firefox/x9.default/cache2/entries/a", 31'000'000);
  write(home + "/.var/app/org.chromium.Chromium/config/chromium/Default/History", 800'000);
  write(home + "/.var/app/org.chromium.Chromium/cache/chromium/Default/Cache/data_1", 24'000'000);

  BrowserPlaces places;
  // All three places point into the temporary folder, so detection reads the fixture and not the
  // home of whoever runs the test.
  places.home = home;
  places.config = config;
  places.cache = cache;
  // No browser is installed here: their profiles list them, each under the globe.
  places.app = [](const QString&, const QString&) { return std::optional<QString>{}; };
  Journal journal(dir.filePath("journal.json"));
  PrivacySources s;
  s.browsers = [places] {
    QList<BrowserData> list;
    for (const BrowserData& b : BrowserCatalog::detect(places)) list << BrowserCatalog::measure(b);
    return list;
  };
  s.grants = [] {
    // Three apps for the camera and one for the microphone, so the camera row unfolded below has
    // several names to lay out.
    return std::optional<QList<PrivacyGrant>>(QList<PrivacyGrant>{
        {"kTCCServiceCamera", "org.gnome.Cheese", "org.gnome.Cheese", std::nullopt, false},
        {"kTCCServiceCamera", "com.discordapp.Discord", "Discord", std::nullopt, false},
        {"kTCCServiceCamera", "us.zoom.Zoom", "Zoom", std::nullopt, false},
        {"kTCCServiceMicrophone", "us.zoom.Zoom", "Zoom", std::nullopt, false}});
  };
  // The key carries the installation after a colon: the Snap counts as open while the plain
  // Firefox of the same home does not.
  s.running = [] { return QSet<QString>{"org.mozilla.firefox:snap"}; };
  s.journal = &journal;

  // Each language gets its own model and view, built after the language is set, so no text from
  // the first pass is left in the second pictures.
  for (const bool english : {false, true}) {
    I18n::english = english;
    PrivacyModel model(s);
    ActivityModel activity{ActivitySources{}};
    activity.setExtensions(ExtensionManifest::scanAll(config, {QStringLiteral("en")}));
    PrivacyView view(model, activity);
    view.resize(1040, 700);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setAutoFillBackground(true);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, Palette::surface);
    view.setPalette(pal);
    view.show();
    // Both halves are needed: a model that has not started reading is not measuring either, and
    // lastScan() is what tells that a reading has ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return !model.measuring() && model.lastScan(); }));
    view.toggleService("kTCCServiceCamera");
    // The condition never holds, so this is a plain wait of the whole timeout that lets the
    // unfolded row settle before the grab. The false it returns is expected and dropped.
    testsupport::waitFor([] { return false; }, 400);
    const QString lang = english ? "en" : "fr";
    view.grab().save(out + "/privacy-" + lang + ".png");
    view.resize(1040, 1500);
    view.setShowOptions(true);
    testsupport::waitFor([] { return false; }, 400);
    view.grab().save(out + "/privacy-" + lang + "-tall.png");
  }
  // The language is a global shared with the other tests of the process, some of which compare
  // French sentences.
  I18n::english = false;
}
