/*
 * Finds the browsers on this machine and collects the cache, cookie and history paths that exist
 * for each. BrowserApps settles where an application is and which installations are running, while
 * BrowserCatalog turns folders into records. In detect, a browser's roots are grouped by
 * installation, a builder for its family lists candidate paths, and existing drops those that are
 * absent. Sizes stay unset until measure is called on a record. The one-argument find shares a
 * cache between threads, guarded by a mutex.
 */
#include "Privacy/BrowserCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include "Activity/ChromiumBrowser.h"
#include "Core/BrowserInstallations.h"
#include "Core/BrowserSandboxes.h"
#include "Core/Disk.h"
#include "Platform/Applications.h"
#include "Platform/Desktop.h"

// A sandboxed installation answers only with its own entry, even when that is empty; it never
// borrows the native icon. Every other value, the empty string included, means the native
// installation.
std::optional<QString> BrowserApp::iconPath(const QString& installation) const {
  if (installation == BrowserInstallations::flatpak) return flatpakEntry;
  if (installation == BrowserInstallations::snap) return snapEntry;
  if (entry) return entry;
  if (program) return program;
  if (!installs.isEmpty()) return installs.first();
  return std::nullopt;
}

// A native command wins over the sandboxes. A native installation known only by its entry or
// folder has no command to run, so the sandboxes are tried for it too.
std::optional<QStringList> BrowserApp::command(const QString& bundleID, const QStringList& args, const QStringList& searchPath) const {
  if (program) return QStringList{*program} + args;
  // Installed only in a sandbox: started the way its sandbox starts it, arguments as a list.
  const BrowserSandboxes::Sandboxes s = BrowserSandboxes::of(bundleID);
  // Both the exported entry and the launcher are needed. If the flatpak program is not on the
  // search path, the Snap still gets its turn.
  if (flatpakEntry && !s.flatpak.isEmpty())
    if (const QString flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak"), searchPath); !flatpak.isEmpty())
      return QStringList{flatpak, QStringLiteral("run"), s.flatpak} + args;
  if (snapEntry && !s.snap.isEmpty())
    if (const QString snap = QStandardPaths::findExecutable(QStringLiteral("snap"), searchPath); !snap.isEmpty())
      return QStringList{snap, QStringLiteral("run"), s.snap} + args;
  return std::nullopt;
}

namespace BrowserApps {
namespace {
// One browser's lookup names. Entries and programs are tried in list order and the first hit is
// kept, so their order is a preference.
struct Known {
  QString bundleID;
  QStringList entries;
  QStringList programs;
  QStringList installs;  // beyond the shared browser table's
};

const QList<Known>& table() {
  // Built once and never changed, so the pointers known() hands out stay valid. A browser has to
  // be listed here for running and quit to consider it.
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
       // Not "/snap/firefox": that is its Snap's.
       {QStringLiteral("/usr/lib/firefox"), QStringLiteral("/usr/lib/firefox-esr"), QStringLiteral("/opt/firefox")}},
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
  return k ? k->entries : QStringList{};
}

QStringList programNames(const QString& bundleID) {
  const Known* k = known(bundleID);
  return k ? k->programs : QStringList{};
}

QStringList installFolders(const QString& bundleID) {
  QStringList out;
  // Both sources add to the list, and a browser found in neither gets an empty one.
  if (const auto b = ChromiumBrowser::byID(bundleID)) out << b->installs;
  if (const Known* k = known(bundleID)) out << k->installs;
  return out;
}

namespace {
// The closing slash matters: "/snap/bin/chromium" matches, "/snapshots/chromium" does not.
bool isSnaps(const QString& path) { return path.startsWith(QLatin1String("/snap/")); }

// The first folder holding the file wins, so callers pass folders in order of precedence.
std::optional<QString> entryIn(const QStringList& entryFolders, const QString& name) {
  for (const QString& folder : entryFolders) {
    const QString file = folder + u'/' + name + QStringLiteral(".desktop");
    if (QFileInfo(file).isFile()) return file;
  }
  return std::nullopt;
}
}  // namespace

std::optional<BrowserApp> find(const QString& bundleID, const QStringList& entryFolders, const QStringList& searchPath) {
  BrowserApp app;
  // Names outrank folders: "chromium" in the last folder is preferred to "chromium-browser" in the
  // first. If no name matches, the last assignment leaves the entry empty.
  for (const QString& name : entryNames(bundleID))
    if ((app.entry = entryIn(entryFolders, name))) break;
  for (const QString& name : programNames(bundleID)) {
    // Links are resolved as well, because a link placed elsewhere on the path can still lead into
    // "/snap/" or to the snap launcher itself. A rejected hit moves on to the next name.
    const QString found = QStandardPaths::findExecutable(name, searchPath);
    // A Snap puts its command on the search path too ("/snap/bin/chromium"): that one is the
    // Snap's, not the user's own browser.
    if (found.isEmpty() || isSnaps(found) || isSnaps(QFileInfo(found).canonicalFilePath()) ||
        QFileInfo(found).canonicalFilePath().endsWith(QLatin1String("/bin/snap")))
      continue;
    // The path is kept as found, not resolved, so a stable link such as "/usr/bin/firefox" is what
    // gets started.
    app.program = found;
    break;
  }
  // A Snap's folder under "/snap" is its Snap's, as its command is.
  for (const QString& folder : installFolders(bundleID))
    if (QFileInfo(folder).isDir() && !isSnaps(folder)) app.installs << QDir::cleanPath(folder);
  // A Flatpak exports its entry under its identifier, a Snap as "<name>_<app>".
  const BrowserSandboxes::Sandboxes s = BrowserSandboxes::of(bundleID);
  if (!s.flatpak.isEmpty()) app.flatpakEntry = entryIn(entryFolders, s.flatpak);
  // The app is taken to share the Snap's name: for a Snap named "chromium" the file is
  // "chromium_chromium.desktop".
  if (!s.snap.isEmpty()) app.snapEntry = entryIn(entryFolders, s.snap + u'_' + s.snap);
  // One native or sandboxed trace is enough; data folders left in the home do not count here.
  if (!app.native() && !app.flatpakEntry && !app.snapEntry) return std::nullopt;
  return app;
}

QStringList searchPath() {
  QStringList path;
  for (const QString& d : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) path << d;  // a relative entry would depend on where we run
  return path;
}

std::optional<BrowserApp> find(const QString& bundleID) {
  // Reached from the background load and from the screen.
  static QMutex lock;
  static QHash<QString, std::optional<BrowserApp>> found;
  // Held during the lookup too, so two threads asking at once do the disk work once. The
  // three-argument find takes no lock, which makes calling it from here free of deadlock. A
  // browser installed later is not noticed until the next run.
  QMutexLocker guard(&lock);
  if (auto it = found.constFind(bundleID); it != found.constEnd()) return it.value();
  const std::optional<BrowserApp> app = find(bundleID, Platform::desktopEntryFolders(), searchPath());
  found.insert(bundleID, app);
  return app;
}

// A browser's many processes collapse into one key per installation, while a native and a Flatpak
// copy running together give two.
QSet<QString> running(const QList<Platform::UserProcess>& processes) {
  QSet<QString> out;
  for (const Known& k : table())
    for (const Platform::UserProcess& p : processes)
      if (const std::optional<QString> installation = BrowserInstallations::of(p, k.bundleID))
        out.insert(BrowserInstallations::key(k.bundleID, *installation));
  return out;
}

QSet<QString> running(const QString& procRoot) {
  return running(Platform::userProcessesRunning(BrowserInstallations::allExecutables(), procRoot));
}

// The key is not parsed. The keys of all known browsers and installations are rebuilt and
// compared, so an unknown key matches nothing and no process is touched. The process list is read
// anew on each call, and only the top processes are asked to quit.
void quit(const QString& key, const QString& procRoot) {
  const QList<Platform::UserProcess> procs = Platform::userProcessesRunning(BrowserInstallations::allExecutables(), procRoot);
  for (const Known& k : table())
    for (const QString& installation : {QString(), BrowserInstallations::flatpak, BrowserInstallations::snap})
      if (BrowserInstallations::key(k.bundleID, installation) == key)
        for (const Platform::UserProcess& p : BrowserInstallations::tops(BrowserInstallations::processesOf(procs, k.bundleID, installation)))
          Platform::quitProcess(p.pid);
}
}  // namespace BrowserApps

BrowserPlaces BrowserPlaces::system() {
  BrowserPlaces p;
  p.home = Disk::home();
  p.config = Platform::configFolder();
  p.cache = Platform::cacheFolder();
  // The function captures nothing, so copies of the places stay valid on their own. A browser can
  // be found and still give nothing here, when the installation asked for is not the one present.
  p.app = [](const QString& bundleID, const QString& installation) -> std::optional<QString> {
    const std::optional<BrowserApp> app = BrowserApps::find(bundleID);
    return app ? app->iconPath(installation) : std::nullopt;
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
std::optional<QString> appOf(const BrowserPlaces& places, const QString& bundleID, const QString& installation = {}) {
  // Calling an empty std::function would throw, so places without a lookup report no application.
  return places.app ? places.app(bundleID, installation) : std::nullopt;
}

// A browser's installations that may hold its data: its user's own folders first, then each
// sandbox's folders that exist (a Snap's "common" and revision folders are one installation).
QList<std::pair<QString, QList<BrowserRoot>>> installations(const QString& bundleID, const BrowserPlaces& places) {
  QList<std::pair<QString, QList<BrowserRoot>>> out;
  for (const BrowserRoot& root : BrowserSandboxes::all(bundleID, places.home, places.config, places.cache)) {
    // Only neighbouring roots are merged, so the roots of one sandbox must arrive together. Roots
    // marked "", "Snap", "Snap" give two groups, the second with two roots.
    if (out.isEmpty() || out.last().first != root.sandbox) out.append({root.sandbox, {}});
    out.last().second << root;
  }
  return out;
}

// The entries of a folder in name order, hidden ones too; none when it cannot be read.
QStringList entriesOf(const QString& folder) {
  // The System filter also lets in broken links and special files, which QDir would otherwise
  // skip.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Safari needs its application to be found; unlike the other families, data left behind does not
// list it.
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
  // SQLite keeps recent changes in the "-wal" file and its index in "-shm". They belong to the
  // database and are listed with it.
  for (const char* f : {"History.db", "History.db-wal", "History.db-shm", "History.db-lock"})
    history << lib + QStringLiteral("Safari/") + QString::fromLatin1(f);
  b.history = existing(history);
  b.historyAllowed = true;
  b.needsAccess = !Disk::canRead(lib + QStringLiteral("Safari")) && !places.demo;
  b.appPath = app;
  return b;
}

std::optional<BrowserData> chromium(const BrowserPlaces& places, const ChromiumBrowser& browser, const QString& installation,
                                    const QList<BrowserRoot>& roots) {
  const std::optional<QString> app = appOf(places, browser.bundleID, installation);
  // Its profiles and caches wherever this installation keeps them.
  QStringList supports, profiles, caches;
  // Paths from all roots are pooled, so a Snap with several revision folders gives one record.
  // Only an existing support folder counts as a leftover, while the cache folders are added
  // without a check and filtered later.
  for (const BrowserRoot& root : roots) {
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
  // These caches live inside each profile, apart from the shared cache folder added above.
  for (const QString& p : profiles) caches << p + QStringLiteral("/Code Cache") << p + QStringLiteral("/GPUCache");
  // Cookies may sit in the profile itself or in its "Network" folder. Both places are listed with
  // their journals, and existing keeps what is there.
  for (const QString& p : profiles)
    cookies << p + QStringLiteral("/Cookies") << p + QStringLiteral("/Cookies-journal") << p + QStringLiteral("/Network/Cookies")
            << p + QStringLiteral("/Network/Cookies-journal");
  for (const QString& p : profiles) history << p + QStringLiteral("/History") << p + QStringLiteral("/History-journal");
  BrowserData b;
  b.name = browser.name;
  b.bundleID = browser.bundleID;
  b.installation = installation;
  b.caches = existing(caches);
  b.cookies = existing(cookies);
  b.history = existing(history);
  b.historyAllowed = true;
  b.appPath = app;
  return b;
}

std::optional<BrowserData> firefox(const BrowserPlaces& places, const QString& installation, const QList<BrowserRoot>& roots) {
  QStringList cookies, caches;
  bool profiles = false;
  for (const BrowserRoot& root : roots) {
    const QString profilesFolder = root.home + QStringLiteral("/.mozilla/firefox");
    const QStringList entries = entriesOf(profilesFolder);
    profiles = profiles || !entries.isEmpty();
    // Every entry is treated as a profile, even a file such as "profiles.ini". The paths built
    // under one that is not a profile do not exist and drop out in existing.
    for (const QString& e : entries)
      for (const char* f : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-shm"})
        cookies << profilesFolder + u'/' + e + u'/' + QString::fromLatin1(f);
    caches << root.cache + QStringLiteral("/mozilla/firefox");
  }
  const std::optional<QString> app = appOf(places, BrowserApps::firefoxID(), installation);
  // A cache folder alone does not list a removed Firefox; something must remain in its profiles
  // folder.
  if (!app && !profiles) return std::nullopt;
  BrowserData b;
  b.name = QStringLiteral("Firefox");
  b.bundleID = BrowserApps::firefoxID();
  b.installation = installation;
  b.caches = existing(caches);
  b.cookies = existing(cookies);
  // The history list stays empty, so measure gives it 0. Firefox stores history and bookmarks in
  // one database.
  b.historyAllowed = false;
  b.appPath = app;
  return b;
}
}  // namespace

// The order of the calls is the order of the result, and a browser with several installations
// gives one record for each.
QList<BrowserData> detect(const BrowserPlaces& places) {
  QList<BrowserData> out;
  if (auto s = safari(places)) out << *s;
  for (const ChromiumBrowser& b : ChromiumBrowser::all())
    for (const auto& [installation, roots] : installations(b.bundleID, places))
      if (auto c = chromium(places, b, installation, roots)) out << *c;
  for (const auto& [installation, roots] : installations(BrowserApps::firefoxID(), places))
    if (auto f = firefox(places, installation, roots)) out << *f;
  return out;
}

BrowserData measure(const BrowserData& browser) {
  // Each path adds its full size, so a list holding both a folder and something inside it would
  // count that part twice. An empty list gives 0.
  auto sum = [](const QStringList& paths) {
    qint64 total = 0;
    for (const QString& p : paths) total += Disk::size(p);
    return total;
  };
  // Works on a copy, so the caller's record keeps its old sizes.
  BrowserData b = browser;
  b.cacheSize = sum(b.caches);
  b.cookieSize = sum(b.cookies);
  b.historySize = sum(b.history);
  return b;
}

}  // namespace BrowserCatalog
