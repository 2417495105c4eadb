// The browser catalog on a fixture home.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Privacy/BrowserCatalog.h"
#include "PrivacySupport.h"
#include "Support.h"

using privacytest::write;

namespace {

// Checks, on throwaway home folders, which browsers are detected, which caches, cookies and
// history files are attributed to each, and how installed and running browsers are recognised and
// started. The catalog tests fill a FixtureHome with files and application identifiers, then hand
// places() to BrowserCatalog::detect. The home, config and cache paths are built from dir in
// declaration order, and the folder disappears with the fixture. The BrowserApps tests do without
// it and pass entry folders, program folders and process lists directly.
struct FixtureHome {
  QTemporaryDir dir;
  QString home = dir.path() + "/home";
  QString config = home + "/.config";
  QString cache = home + "/.cache";
  QSet<QString> installed;

  BrowserPlaces places(bool demo = false) const {
    BrowserPlaces p;
    p.home = home;
    p.config = config;
    p.cache = cache;
    p.demo = demo;
    // The finder captures its own copy of the set, so it stays usable without the fixture.
    // Applications added to installed after this call are not seen by a BrowserPlaces already
    // handed out.
    const QSet<QString> apps = installed;
    p.app = [apps](const QString& id, const QString& installation) -> std::optional<QString> {
      // A request for a named installation finds nothing, so every application in installed counts
      // as a native one.
      if (!installation.isEmpty() || !apps.contains(id)) return std::nullopt;
      // No such file is created: the path only has to come back unchanged as appPath, for example
      // /usr/share/applications/com.google.Chrome.desktop.
      return "/usr/share/applications/" + id + ".desktop";
    };
    return p;
  }
};

// Returns a pointer into the list, valid only while that list lives unchanged. Null means the
// browser was not detected, which callers assert against before reading fields.
const BrowserData* byID(const QList<BrowserData>& list, const QString& id) {
  for (const BrowserData& b : list)
    if (b.bundleID == id) return &b;
  return nullptr;
}

// Keeps the list's order, so comparing the result checks the order of detection as well as its
// content.
QStringList ids(const QList<BrowserData>& list) {
  QStringList out;
  for (const BrowserData& b : list) out << b.bundleID;
  return out;
}

}  // namespace

TEST(BrowserCatalog, FindsChromiumProfilesOperaAndFirefox) {
  FixtureHome f;
  f.installed = {"com.google.Chrome", "com.operasoftware.Opera", "org.mozilla.firefox"};
  const QString chrome = f.config + "/google-chrome";
  // The sizes feed the lower bounds checked at the end: over three profiles, 3 * 8192 bytes of
  // history and 3 * 16384 of code cache.
  for (const char* p : {"Default", "Profile 2", "Profile 10"}) {
    write(chrome + "/" + p + "/History", 8192);
    write(chrome + "/" + p + "/Network/Cookies", 4096);
    write(chrome + "/" + p + "/Code Cache/js/a", 16384);
  }
  write(chrome + "/Default/Cookies", 4096);  // an older layout beside the newer one
  // This file and the next would show up in the exact lists below if their folders were taken for
  // profiles.
  write(chrome + "/Guest Profile/History");   // not a user profile
  write(chrome + "/System Profile/Cookies");
  // Only this profile has a GPUCache, so the expected caches name that folder once; the other
  // profiles' absent ones are left out.
  write(chrome + "/Profile 2/GPUCache/data_0");
  write(f.cache + "/google-chrome/Default/Cache/f_000001", 65536);
  // Opera: its configuration folder is its only profile.
  write(f.config + "/opera/Cookies");
  write(f.config + "/opera/History");
  // Brave without its application but with its profiles left behind; Edge with neither.
  write(f.config + "/BraveSoftware/Brave-Browser/Default/History");
  // A cache without a profile is not enough to list Edge, so it must be missing from the
  // identifiers below.
  write(f.cache + "/microsoft-edge/Default/Cache/x");
  // Firefox: profiles.ini beside two profiles, one without cookies.
  write(f.home + "/.mozilla/firefox/profiles.ini", 100);
  write(f.home + "/.mozilla/firefox/abcd.default-release/cookies.sqlite", 32768);
  write(f.home + "/.mozilla/firefox/abcd.default-release/cookies.sqlite-wal", 4096);
  // Firefox keeps bookmarks in places.sqlite along with the history, and the expectations below
  // leave this file out of every list.
  write(f.home + "/.mozilla/firefox/abcd.default-release/places.sqlite", 4096);
  // A profile folder without a cookies.sqlite adds no path to the cookies.
  QDir().mkpath(f.home + "/.mozilla/firefox/efgh.other");
  write(f.cache + "/mozilla/firefox/abcd.default-release/cache2/entries/1", 4096);

  const QList<BrowserData> found = BrowserCatalog::detect(f.places());
  // The order is the catalog's own: Brave comes before Opera although its files were written
  // later, and installed is a set without order.
  EXPECT_EQ(ids(found), (QStringList{"com.google.Chrome", "com.brave.Browser", "com.operasoftware.Opera", "org.mozilla.firefox"}));

  const BrowserData* c = byID(found, "com.google.Chrome");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "Google Chrome");
  EXPECT_EQ(c->appPath, "/usr/share/applications/com.google.Chrome.desktop");
  // Profiles in plain text order ("Profile 10" before "Profile 2"); each profile's files in turn.
  EXPECT_EQ(c->caches, (QStringList{f.cache + "/google-chrome", chrome + "/Default/Code Cache", chrome + "/Profile 10/Code Cache",
                                    chrome + "/Profile 2/Code Cache", chrome + "/Profile 2/GPUCache"}));
  // Default has both cookie layouts and lists both, the older path first, which makes four files
  // for three profiles.
  EXPECT_EQ(c->cookies, (QStringList{chrome + "/Default/Cookies", chrome + "/Default/Network/Cookies",
                                     chrome + "/Profile 10/Network/Cookies", chrome + "/Profile 2/Network/Cookies"}));
  EXPECT_EQ(c->history, (QStringList{chrome + "/Default/History", chrome + "/Profile 10/History", chrome + "/Profile 2/History"}));
  EXPECT_TRUE(c->historyAllowed);
  EXPECT_FALSE(c->needsAccess);
  // Detection only collects paths here; the cache size stays at zero until measure() is called.
  EXPECT_EQ(c->cacheSize, 0);

  const BrowserData* brave = byID(found, "com.brave.Browser");
  ASSERT_TRUE(brave);
  // Data alone lists Brave, and the missing application shows only as an absent appPath.
  EXPECT_FALSE(brave->appPath);
  EXPECT_EQ(brave->history.size(), 1);

  const BrowserData* opera = byID(found, "com.operasoftware.Opera");
  ASSERT_TRUE(opera);
  EXPECT_EQ(opera->cookies, QStringList{f.config + "/opera/Cookies"});
  EXPECT_EQ(opera->history, QStringList{f.config + "/opera/History"});

  const BrowserData* fx = byID(found, "org.mozilla.firefox");
  ASSERT_TRUE(fx);
  // The cache folder is listed whole, not once per profile as the cookies are.
  EXPECT_EQ(fx->caches, QStringList{f.cache + "/mozilla/firefox"});
  // The -wal file is SQLite's write-ahead log and can hold cookies not yet merged into the main
  // file, so both are listed together.
  EXPECT_EQ(fx->cookies, (QStringList{f.home + "/.mozilla/firefox/abcd.default-release/cookies.sqlite",
                                      f.home + "/.mozilla/firefox/abcd.default-release/cookies.sqlite-wal"}));
  EXPECT_TRUE(fx->history.isEmpty());
  EXPECT_FALSE(fx->historyAllowed);

  // measure() returns a filled copy with the same cache paths. The caches need at least 65536 + 3
  // * 16384 = 114688 bytes, the cookies 4 * 4096 = 16384 and the history 3 * 8192 = 24576. These
  // are lower bounds: the GPUCache file, for one, comes on top.
  const BrowserData measured = BrowserCatalog::measure(*c);
  EXPECT_GE(measured.cacheSize, 65536 + 3 * 16384);
  EXPECT_GE(measured.cookieSize, 4 * 4096);
  EXPECT_GE(measured.historySize, 3 * 8192);
  EXPECT_EQ(measured.caches, c->caches);
}

TEST(BrowserCatalog, PresenceOfEachBrowser) {
  // Each row gives the installed applications, the files present and the identifiers expected. An
  // application or its profile data is enough for a listing; a cache alone is not, nor are
  // Safari's folders without its application.
  const struct {
    const char* what;
    QSet<QString> installed;
    QStringList files;  // relative to the home
    QStringList listed;
  } cases[] = {
      {"nothing at all", {}, {}, {}},
      {"an application without data is listed empty", {"org.chromium.Chromium"}, {}, {"org.chromium.Chromium"}},
      {"Firefox left behind", {}, {".mozilla/firefox/x.default/cookies.sqlite"}, {"org.mozilla.firefox"}},
      {"Firefox installed, never run", {"org.mozilla.firefox"}, {}, {"org.mozilla.firefox"}},
      {"a cache alone does not list a browser", {}, {".cache/chromium/Default/x"}, {}},
      {"Opera's profile left behind", {}, {".config/opera/Preferences"}, {"com.operasoftware.Opera"}},
      {"no Safari here even with its folders", {}, {"Library/Safari/History.db", "Library/Caches/com.apple.Safari/x"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new home for each row keeps the files of one case from listing a browser in the next.
    FixtureHome f;
    f.installed = c.installed;
    for (const QString& rel : c.files) write(f.home + "/" + rel);
    EXPECT_EQ(ids(BrowserCatalog::detect(f.places())), c.listed);
  }
}

TEST(BrowserCatalog, SafariNeedsAccessWhereItsDataCannotBeListed) {
  FixtureHome f;
  f.installed = {"com.apple.Safari"};
  write(f.home + "/Library/Caches/com.apple.Safari/Cache.db");
  write(f.home + "/Library/Safari/History.db");
  write(f.home + "/Library/Safari/History.db-wal");
  // Without the read bit the folder cannot be listed, and without the execute bit the files inside
  // cannot be reached either.
  QFile::setPermissions(f.home + "/Library/Safari", QFileDevice::WriteOwner);  // not listable
  // Permission bits do not bind root, so the test finds out whether the folder still lists and
  // adapts what it expects, for example in a container running as root.
  const bool root = QDir(f.home + "/Library/Safari").entryList(QDir::Files).size() > 0;  // root reads it anyway
  const QList<BrowserData> found = BrowserCatalog::detect(f.places());
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].name, "Safari");
  EXPECT_EQ(found[0].needsAccess, !root);
  EXPECT_EQ(found[0].caches, QStringList{f.home + "/Library/Caches/com.apple.Safari"});
  // Without access to the folder its files cannot even be seen.
  EXPECT_EQ(found[0].history.size(), root ? 2 : 0);
  // With the demo flag set, Safari does not ask for access even though the folder is still locked.
  EXPECT_FALSE(BrowserCatalog::detect(f.places(true))[0].needsAccess);
  // Gives the permissions back so that QTemporaryDir can empty and remove the folder.
  QFile::setPermissions(f.home + "/Library/Safari", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(BrowserApps, FindsEachInstallationAndHowToStartIt) {
  QTemporaryDir dir;
  const QString entries = dir.path() + "/applications", bin = dir.path() + "/bin", lib = dir.path() + "/lib/firefox-esr";
  // The content is never run; only the path and the execute permission are there for the lookup.
  const auto executable = [](const QString& path) {
    write(path, 10);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  };
  write(entries + "/firefox-esr.desktop", 10);
  executable(lib + "/firefox-esr");
  QDir().mkpath(bin);
  // The program is reached through a link. The path expected below is the link in bin, not its
  // target in lib.
  QFile::link(lib + "/firefox-esr", bin + "/firefox-esr");
  // Chromium only as a Flatpak, Brave only as a Snap.
  write(entries + "/org.chromium.Chromium.desktop", 10);
  write(entries + "/brave_brave.desktop", 10);
  executable(bin + "/flatpak");
  executable(bin + "/snap");
  const QString page = "chrome://extensions/";

  // The entry is named firefox-esr, not after the identifier, so the lookup has to know that name
  // as well.
  const auto fx = BrowserApps::find("org.mozilla.firefox", {entries}, {bin});
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->entry, entries + "/firefox-esr.desktop");
  EXPECT_EQ(fx->program, bin + "/firefox-esr");
  EXPECT_EQ(fx->iconPath(), fx->entry);
  // iconPath() without an argument asks for the native entry; an installation that was not found
  // gives nothing instead of falling back on it.
  EXPECT_FALSE(fx->iconPath("Snap"));
  EXPECT_EQ(fx->command("org.mozilla.firefox", {page}, {bin}), (QStringList{bin + "/firefox-esr", page}));

  const auto chromium = BrowserApps::find("org.chromium.Chromium", {entries}, {bin});
  ASSERT_TRUE(chromium);
  // Found, but with no native entry: the plain iconPath() is absent, and the Flatpak one has a
  // path.
  EXPECT_FALSE(chromium->native());
  EXPECT_FALSE(chromium->iconPath());
  EXPECT_EQ(chromium->iconPath("Flatpak"), entries + "/org.chromium.Chromium.desktop");
  EXPECT_EQ(chromium->command("org.chromium.Chromium", {page}, {bin}),
            (QStringList{bin + "/flatpak", "run", "org.chromium.Chromium", page}));
  // Without the sandbox's own program it cannot be started.
  EXPECT_FALSE(chromium->command("org.chromium.Chromium", {page}, {dir.path() + "/nowhere"}));

  const auto brave = BrowserApps::find("com.brave.Browser", {entries}, {bin});
  ASSERT_TRUE(brave);
  EXPECT_EQ(brave->iconPath("Snap"), entries + "/brave_brave.desktop");
  // The Snap is started by its own name, brave, and not by the identifier or the entry name
  // brave_brave.
  EXPECT_EQ(brave->command("com.brave.Browser", {page}, {bin}), (QStringList{bin + "/snap", "run", "brave", page}));
  // The folder holds no entry for Edge, so nothing is found at all.
  EXPECT_FALSE(BrowserApps::find("com.microsoft.edgemac", {entries}, {bin}));
}

TEST(BrowserApps, RunningInstallations) {
  // The scope of a sandboxed application names both the sandbox and the application, such as
  // app-flatpak-org.mozilla.firefox-12.scope.
  const QString scopes = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
  const QList<Platform::UserProcess> procs{{10, 1, "/usr/bin/bash", {}},
                                           {11, 1, "/usr/lib/firefox-esr/firefox-esr", {}},
                                           {12, 1, "/app/lib/firefox/firefox", scopes + "app-flatpak-org.mozilla.firefox-12.scope"},
                                           {13, 1, "/snap/chromium/2900/usr/lib/chromium-browser/chrome", scopes + "snap.chromium.chromium-1a.scope"}};
  // Process 10 is no browser, 11 gives the plain key, 12 the :flatpak one and 13 the :snap one, so
  // two installations of Firefox running side by side stay two keys.
  EXPECT_EQ(BrowserApps::running(procs), (QSet<QString>{"org.mozilla.firefox", "org.mozilla.firefox:flatpak", "org.chromium.Chromium:snap"}));
  EXPECT_TRUE(BrowserApps::running(QList<Platform::UserProcess>{procs[0]}).isEmpty());
}

TEST(BrowserApps, ListsThisUsersProcesses) {
  // A fixture process folder: numbered folders with an "exe" link, and one without (a kernel thread).
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/42");
  // The target need not exist, since a symbolic link can point to a missing file; what counts here
  // is the text of the link.
  QFile::link("/opt/google/chrome/chrome", dir.path() + "/42/exe");
  QDir().mkpath(dir.path() + "/43");
  // Not a number, so not a process, like the entry of that name in /proc.
  QDir().mkpath(dir.path() + "/self");
  QDir().mkpath(dir.path() + "/44");
  // Linux adds this suffix when the file of a running program was removed or replaced, for
  // instance by an upgrade. The expected path comes without it.
  QFile::link("/usr/lib/firefox/firefox (deleted)", dir.path() + "/44/exe");
  QList<Platform::UserExecutable> got = Platform::userProcesses(dir.path());
  // The order of the folders is not relied on, so the result is sorted by pid before the
  // comparison.
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  EXPECT_EQ(got, (QList<Platform::UserExecutable>{{42, "/opt/google/chrome/chrome"}, {44, "/usr/lib/firefox/firefox"}}));
}

// Browsers installed as a Flatpak or a Snap keep their data in the sandbox's folders: each
// installation is listed apart, under its own name, with its own files.
TEST(BrowserCatalog, SandboxedBrowsersData) {
  // installed stays empty, so all three installations are listed from their data alone.
  FixtureHome f;
  testsupport::writeSandboxedBrowsers(f.home);
  write(f.home + "/.mozilla/firefox/own.default/cookies.sqlite");  // the user's own Firefox beside its Snap
  const QList<BrowserData> list = BrowserCatalog::detect(f.places());
  QStringList keys, titles;
  for (const BrowserData& b : list) {
    keys << b.key();
    titles << b.title();
  }
  EXPECT_EQ(keys, (QStringList{"com.google.Chrome:flatpak", "org.mozilla.firefox", "org.mozilla.firefox:snap"}));
  EXPECT_EQ(titles, (QStringList{"Google Chrome (Flatpak)", "Firefox", "Firefox (Snap)"}));
  const auto byKey = [&](const QString& key) -> const BrowserData* {
    for (const BrowserData& b : list)
      if (b.key() == key) return &b;
    return nullptr;
  };
  const QString chrome = f.home + "/.var/app/com.google.Chrome";
  const QString firefox = f.home + "/snap/firefox";
  struct Case {
    const char* key;
    // A pointer to member selects the list to check, so one table covers cookies, history and
    // caches.
    QStringList BrowserData::*files;
    QStringList want;
  };
  // The user's own Firefox expects no caches: the Firefox cache here lies in the Snap's folder and
  // must be credited to the Snap alone.
  const Case cases[] = {
      {"com.google.Chrome:flatpak", &BrowserData::cookies, {chrome + "/config/google-chrome/Default/Network/Cookies"}},
      {"com.google.Chrome:flatpak", &BrowserData::history, {chrome + "/config/google-chrome/Default/History"}},
      {"com.google.Chrome:flatpak", &BrowserData::caches, {chrome + "/cache/google-chrome"}},
      {"org.mozilla.firefox", &BrowserData::cookies, {f.home + "/.mozilla/firefox/own.default/cookies.sqlite"}},
      {"org.mozilla.firefox", &BrowserData::caches, {}},
      // The profiles of "common" and of the revision "current" names, read through its own name.
      {"org.mozilla.firefox:snap", &BrowserData::cookies,
       {firefox + "/common/.mozilla/firefox/abc.default/cookies.sqlite", firefox + "/5678/.mozilla/firefox/old.default/cookies.sqlite"}},
      {"org.mozilla.firefox:snap", &BrowserData::caches, {firefox + "/common/.cache/mozilla/firefox"}},
  };
  for (const Case& c : cases) {
    const BrowserData* b = byKey(QString::fromLatin1(c.key));
    // Stops before the pointer is followed when an installation is missing.
    ASSERT_TRUE(b) << c.key;
    EXPECT_EQ(b->*c.files, c.want) << c.key;
  }
}
