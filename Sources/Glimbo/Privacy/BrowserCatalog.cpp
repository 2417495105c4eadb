#include "Privacy/BrowserCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include "Activity/ChromiumBrowser.h"
#include "Core/BrowserSandboxes.h"
#include "Core/Disk.h"
#include "Platform/Applications.h"

bool BrowserApp::runs(const QString& executable) const {
  if (program) {
    const QString target = QFileInfo(*program).canonicalFilePath();
    if (!target.isEmpty() && executable == target) return true;
  }
  for (const QString& folder : installs)
    if (executable.startsWith(folder + u'/')) return true;
  return false;
}

namespace BrowserApps {
namespace {
struct Known {
  QString bundleID;
  QStringList entries;
  QStringList programs;
  QStringList installs;  // beyond the shared browser table's
};

const QList<Known>& table() {
  static const QList<Known> t{
      {QStringLiteral("com.google.Chrome"), {QStringLiteral("google-chrome")},
       {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable")}, {}},
      {QStringLiteral("org.chromium.Chromium"), {QStringLiteral("chromium"), QStringLiteral("chromium-browser")},
       {QStringLiteral("chromium"), QStringLiteral("chromium-browser")}, {}},
      {QStringLiteral("com.brave.Browser"), {QStringLiteral("brave-browser")},
       {QStringLiteral("brave-browser"), QStringLiteral("brave")}, {}},
      {QStringLiteral("com.microsoft.edgemac"), {QStringLiteral("microsoft-edge")},
       {QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-stable")}, {}},
      {QStringLiteral("com.operasoftware.Opera"), {QStringLiteral("opera")}, {QStringLiteral("opera")}, {}},
      {QStringLiteral("org.mozilla.firefox"), {QStringLiteral("firefox"), QStringLiteral("firefox-esr")},
       {QStringLiteral("firefox"), QStringLiteral("firefox-esr")},
       {QStringLiteral("/usr/lib/firefox"), QStringLiteral("/usr/lib/firefox-esr"), QStringLiteral("/opt/firefox"),
        QStringLiteral("/snap/firefox")}},
  };
  return t;
}

const Known* known(const QString& bundleID) {
  for (const Known& k : table())
    if (k.bundleID == bundleID) return &k;
  return nullptr;
}
}  // namespace

const QString& firefoxID() {
  static const QString id = QStringLiteral("org.mozilla.firefox");
  return id;
}

QStringList entryNames(const QString& bundleID) {
  const Known* k = known(bundleID);
  if (!k) return {};
  // A Flatpak exports its entry under its identifier, a Snap as "<name>_<app>".
  QStringList out = k->entries;
  const BrowserSandboxes::Sandboxes s = BrowserSandboxes::of(bundleID);
  if (!s.flatpak.isEmpty()) out << s.flatpak;
  if (!s.snap.isEmpty()) out << s.snap + u'_' + s.snap;
  return out;
}

QStringList programNames(const QString& bundleID) {
  const Known* k = known(bundleID);
  return k ? k->programs : QStringList{};
}

QStringList installFolders(const QString& bundleID) {
  QStringList out;
  if (const auto b = ChromiumBrowser::byID(bundleID)) out << b->installs;
  if (const Known* k = known(bundleID)) out << k->installs;
  return out;
}

std::optional<BrowserApp> find(const QString& bundleID, const QStringList& entryFolders, const QStringList& searchPath) {
  BrowserApp app;
  for (const QString& name : entryNames(bundleID)) {
    for (const QString& folder : entryFolders) {
      const QString file = folder + u'/' + name + QStringLiteral(".desktop");
      if (QFileInfo(file).isFile()) {
        app.entry = file;
        break;
      }
    }
    if (app.entry) break;
  }
  for (const QString& name : programNames(bundleID)) {
    const QString found = QStandardPaths::findExecutable(name, searchPath);
    if (!found.isEmpty()) {
      app.program = found;
      break;
    }
  }
  for (const QString& folder : installFolders(bundleID))
    if (QFileInfo(folder).isDir()) app.installs << QDir::cleanPath(folder);
  if (!app.entry && !app.program && app.installs.isEmpty()) return std::nullopt;
  return app;
}

std::optional<BrowserApp> find(const QString& bundleID) {
  // Reached from the background load and from the screen.
  static QMutex lock;
  static QHash<QString, std::optional<BrowserApp>> found;
  QMutexLocker guard(&lock);
  if (auto it = found.constFind(bundleID); it != found.constEnd()) return it.value();
  QStringList path;
  for (const QString& d : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) path << d;  // a relative entry would depend on where we run
  const std::optional<BrowserApp> app = find(bundleID, Platform::desktopEntryFolders(), path);
  found.insert(bundleID, app);
  return app;
}

QSet<QString> running(const QList<Platform::UserExecutable>& processes,
                      const std::function<std::optional<BrowserApp>(const QString&)>& lookup) {
  QSet<QString> out;
  for (const Known& k : table()) {
    const std::optional<BrowserApp> app = lookup ? lookup(k.bundleID) : std::nullopt;
    if (!app) continue;
    for (const Platform::UserExecutable& p : processes) {
      if (app->runs(p.executable)) {
        out.insert(k.bundleID);
        break;
      }
    }
  }
  return out;
}
}  // namespace BrowserApps

BrowserPlaces BrowserPlaces::system() {
  BrowserPlaces p;
  p.home = Disk::home();
  p.config = Platform::configFolder();
  p.cache = Platform::cacheFolder();
  p.app = [](const QString& bundleID) -> std::optional<QString> {
    const std::optional<BrowserApp> app = BrowserApps::find(bundleID);
    if (!app) return std::nullopt;
    if (const auto icon = app->iconPath()) return icon;
    return app->installs.value(0);
  };
  return p;
}

namespace BrowserCatalog {

QStringList existing(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths)
    if (Platform::existsNoFollow(p)) out << p;
  return out;
}

namespace {
std::optional<QString> appOf(const BrowserPlaces& places, const QString& bundleID) {
  return places.app ? places.app(bundleID) : std::nullopt;
}

// The entries of a folder in name order, hidden ones too; none when it cannot be read.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<BrowserData> safari(const BrowserPlaces& places) {
  const QString id = QStringLiteral("com.apple.Safari");
  const std::optional<QString> app = appOf(places, id);
  if (!app) return std::nullopt;
  const QString lib = places.home + QStringLiteral("/Library/");
  BrowserData b;
  b.name = QStringLiteral("Safari");
  b.bundleID = id;
  b.caches = existing({lib + QStringLiteral("Caches/com.apple.Safari"),
                       lib + QStringLiteral("Containers/com.apple.Safari/Data/Library/Caches")});
  b.cookies = existing({lib + QStringLiteral("Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies"),
                        lib + QStringLiteral("Cookies/Cookies.binarycookies")});
  QStringList history;
  for (const char* f : {"History.db", "History.db-wal", "History.db-shm", "History.db-lock"})
    history << lib + QStringLiteral("Safari/") + QString::fromLatin1(f);
  b.history = existing(history);
  b.historyAllowed = true;
  b.needsAccess = !Disk::canRead(lib + QStringLiteral("Safari")) && !places.demo;
  b.appPath = app;
  return b;
}

std::optional<BrowserData> chromium(const BrowserPlaces& places, const ChromiumBrowser& browser) {
  const std::optional<QString> app = appOf(places, browser.bundleID);
  // Its profiles and caches wherever it keeps them: the user's folders, its sandboxes'.
  QStringList supports, profiles, caches;
  for (const BrowserRoot& root : BrowserSandboxes::all(browser.bundleID, places.home, places.config, places.cache)) {
    for (const QString& config : root.configs) {
      const QString support = config + u'/' + browser.support;
      if (Platform::existsNoFollow(support)) supports << support;
      profiles << browser.profilesIn(support);
    }
    caches << root.cache + u'/' + browser.caches;
  }
  // A browser removed while its profiles stayed is still listed: its leftovers can be cleaned.
  if (!app && supports.isEmpty()) return std::nullopt;
  QStringList cookies, history;
  for (const QString& p : profiles) caches << p + QStringLiteral("/Code Cache") << p + QStringLiteral("/GPUCache");
  for (const QString& p : profiles)
    cookies << p + QStringLiteral("/Cookies") << p + QStringLiteral("/Cookies-journal") << p + QStringLiteral("/Network/Cookies")
            << p + QStringLiteral("/Network/Cookies-journal");
  for (const QString& p : profiles) history << p + QStringLiteral("/History") << p + QStringLiteral("/History-journal");
  BrowserData b;
  b.name = browser.name;
  b.bundleID = browser.bundleID;
  b.caches = existing(caches);
  b.cookies = existing(cookies);
  b.history = existing(history);
  b.historyAllowed = true;
  b.appPath = app;
  return b;
}

std::optional<BrowserData> firefox(const BrowserPlaces& places) {
  QStringList cookies, caches;
  bool profiles = false;
  for (const BrowserRoot& root : BrowserSandboxes::all(BrowserApps::firefoxID(), places.home, places.config, places.cache)) {
    const QString profilesFolder = root.home + QStringLiteral("/.mozilla/firefox");
    const QStringList entries = entriesOf(profilesFolder);
    profiles = profiles || !entries.isEmpty();
    for (const QString& e : entries)
      for (const char* f : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-shm"})
        cookies << profilesFolder + u'/' + e + u'/' + QString::fromLatin1(f);
    caches << root.cache + QStringLiteral("/mozilla/firefox");
  }
  const std::optional<QString> app = appOf(places, BrowserApps::firefoxID());
  if (!app && !profiles) return std::nullopt;
  BrowserData b;
  b.name = QStringLiteral("Firefox");
  b.bundleID = BrowserApps::firefoxID();
  b.caches = existing(caches);
  b.cookies = existing(cookies);
  b.historyAllowed = false;
  b.appPath = app;
  return b;
}
}  // namespace

QList<BrowserData> detect(const BrowserPlaces& places) {
  QList<BrowserData> out;
  if (auto s = safari(places)) out << *s;
  for (const ChromiumBrowser& b : ChromiumBrowser::all())
    if (auto c = chromium(places, b)) out << *c;
  if (auto f = firefox(places)) out << *f;
  return out;
}

BrowserData measure(const BrowserData& browser) {
  auto sum = [](const QStringList& paths) {
    qint64 total = 0;
    for (const QString& p : paths) total += Disk::size(p);
    return total;
  };
  BrowserData b = browser;
  b.cacheSize = sum(b.caches);
  b.cookieSize = sum(b.cookies);
  b.historySize = sum(b.history);
  return b;
}

}  // namespace BrowserCatalog
