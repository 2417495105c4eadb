// The scan body of the cleaning engine: the categories, found in the user's folders.
#include <QFileInfo>
#include <algorithm>

#include "Cleaning/AITools.h"
#include "Cleaning/Cleaner.h"
#include "Cleaning/Orphans.h"
#include "Cleaning/RunningApps.h"
#include "Core/BrowserInstallations.h"
#include "Core/BrowserSandboxes.h"
#include "Core/I18n.h"
#include "Core/Symbol.h"
#include "Platform/Platform.h"
#include "Platform/Trash.h"

namespace {
bool gateRemove(const QString& path, const CleanEnv::Seen& seen) {
  return seen ? Platform::removeSeen(path, *seen) : Disk::remove(path);
}
bool gateRemoveFromTrash(Platform::OpenTrash& trash, const QString& name, const CleanEnv::Seen& seen) {
  return trash.remove(name, seen);
}
std::optional<Moved> gateTrash(const QString& path, const CleanEnv::Seen& seen) {
  return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
}

// Entries of the cache folder that belong to the AI stores: models go to the Trash with their own
// category, and a tool's browser profile is judged by its own rule, never deleted as a cache.
bool aiStore(const QString& lowerName) {
  static const QSet<QString> names = {QStringLiteral("huggingface"), QStringLiteral("lm-studio"), QStringLiteral("torch"),
                                      QStringLiteral("whisper"), QStringLiteral("chrome-devtools-mcp")};
  return names.contains(lowerName);
}

QString lowerName(const QString& path) { return QFileInfo(path).fileName().toLower(); }

// Installers by their extension: disk images and packages of every kind this desktop installs.
bool installerName(const QString& fileName) {
  static const QSet<QString> suffixes = {
      QStringLiteral("dmg"),     QStringLiteral("pkg"),        QStringLiteral("mpkg"),    QStringLiteral("deb"),
      QStringLiteral("rpm"),     QStringLiteral("appimage"),   QStringLiteral("flatpakref"), QStringLiteral("flatpak"),
      QStringLiteral("snap"),    QStringLiteral("run"),        QStringLiteral("iso"),     QStringLiteral("img")};
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot > 0 && suffixes.contains(fileName.mid(dot + 1).toLower());
}

// Log files and folders kept by applications in their own folders under the roots: a "log" or
// "logs" folder, and "*.log" files lying directly in the application's folder. Nothing else of
// those folders (settings, data) is ever taken; links are not followed.
QList<CleanItem> applicationLogs(const CleanEnv& env, const QSet<QString>& taken) {
  QList<CleanItem> out;
  QStringList found;
  QHash<QString, QString> owners;
  auto take = [&](const QString& path, const QString& owner) {
    found << path;
    owners.insert(path, owner);
  };
  for (const QString& f : env.sessionLogs) {
    const QFileInfo fi(f);
    if (!fi.isSymLink() && fi.isFile()) take(f, QString());
  }
  for (const QString& root : env.logRoots) {
    for (const QString& app : CleanItems::withoutTrashes(CleanItems::list(root))) {
      const QFileInfo afi(app);
      if (afi.isSymLink() || !afi.isDir() || taken.contains(app)) continue;
      const QString owner = afi.fileName().toLower();
      if (owner.contains(QLatin1String("glimbo"))) continue;
      for (const QString& entry : CleanItems::list(app)) {
        const QFileInfo efi(entry);
        if (efi.isSymLink()) continue;
        const QString n = efi.fileName().toLower();
        if ((n == QLatin1String("log") || n == QLatin1String("logs")) && efi.isDir()) take(entry, owner);
        else if (n.endsWith(QLatin1String(".log")) && n.size() > 4 && efi.isFile()) take(entry, owner);
      }
    }
  }
  out = CleanItems::sized(found, 1);
  for (CleanItem& i : out) i.guard.ownerKey = owners.value(i.url);
  return out;
}

bool hasDownloadMark(const QString& path) {
  // Downloads carry the quarantine mark; browsers here record the origin address instead.
  return Platform::extendedAttribute(path, QStringLiteral("com.apple.quarantine")).has_value() ||
         Platform::extendedAttribute(path, QStringLiteral("xdg.origin.url")).has_value();
}

CleanCategory make(const char* id, QList<CleanItem> items) {
  CleanCategory c = Cleaner::category(id);
  c.items = std::move(items);
  return c;
}

QStringList minus(QStringList paths, const QSet<QString>& taken) {
  paths.removeIf([&taken](const QString& p) { return taken.contains(p); });
  return paths;
}

// Running key of the tool that owns a developer cache.
QString devOwner(const QString& rel) {
  if (rel.contains(QLatin1String("CoreSimulator"))) return QStringLiteral("simulator");
  if (rel.contains(QLatin1String("Xcode"))) return QStringLiteral("xcode");
  if (rel.startsWith(QLatin1String(".npm"))) return QStringLiteral("npm");
  if (rel.endsWith(QLatin1String("Homebrew"))) return QStringLiteral("brew");
  if (rel.endsWith(QLatin1String("pip"))) return QStringLiteral("pip");
  return {};
}

// What guards an AI tool cache: its application, the automation server or the version link.
void guardAiItem(CleanItem& item, const CleanEnv& env) {
  for (const AITools::ElectronApp& app : AITools::electronApps()) {
    const QString folder = env.appSupport + u'/' + QString::fromUtf8(app.folder) + u'/';
    if (item.url.startsWith(folder)) item.guard.ownerKey = QString::fromUtf8(app.runningKey);
  }
  if (item.url.startsWith(env.home + u'/' + QString::fromUtf8(AITools::mcpProfile) + u'/'))
    item.guard.ownerPattern = QString::fromUtf8(AITools::mcpProcess);
  for (const AITools::CliTool& t : AITools::cliTools())
    if (item.url.startsWith(env.home + u'/' + QString::fromUtf8(t.versions) + u'/'))
      item.guard.currentLink = env.home + u'/' + QString::fromUtf8(t.current);
}
}  // namespace

CleanEnv CleanEnv::system() {
  CleanEnv e;
  e.home = Disk::home();
  e.caches = Platform::userFolder(QStringLiteral("Library/Caches"));
  e.logs = Platform::userFolder(QStringLiteral("Library/Logs"));
  e.logRoots = {Platform::stateFolder(), Platform::configFolder(), e.caches};
  e.sessionLogs = {e.home + QStringLiteral("/.xsession-errors"), e.home + QStringLiteral("/.xsession-errors.old")};
  e.trash = Platform::userFolder(QStringLiteral(".Trash"));
  e.trashInfo = Platform::trashInfoFolder();
  for (const Platform::TrashFolder& t : Platform::trashFolders())
    if (!t.top.isEmpty()) e.volumeTrashes.append(t);
  e.downloads = Platform::userFolder(QStringLiteral("Downloads"));
  e.library = e.home + QStringLiteral("/Library");
  e.appSupport = AITools::appSupportFor(e.home);
  e.appFolders = {QStringLiteral("/Applications"), QStringLiteral("/System/Applications"),
                  QStringLiteral("/System/Applications/Utilities"), e.home + QStringLiteral("/Applications")};
  e.runningKeys = [] { return Cleaner::runningKeys(); };
  e.processRunning = RunningApps::processRunning;
  e.knownApp = [](const QString& id) { return RunningApps::knownApp(id); };
  e.remove = gateRemove;
  e.moveToTrash = gateTrash;
  e.removeFromTrash = gateRemoveFromTrash;
  return e;
}

CleanEnv CleanEnv::under(const QString& home) {
  CleanEnv e;
  e.home = home;
  e.caches = home + QStringLiteral("/.cache");
  e.logs = home + QStringLiteral("/Library/Logs");
  e.logRoots = {home + QStringLiteral("/.local/state"), home + QStringLiteral("/.config"), e.caches};
  e.sessionLogs = {home + QStringLiteral("/.xsession-errors"), home + QStringLiteral("/.xsession-errors.old")};
  e.trash = home + QStringLiteral("/.local/share/Trash/files");
  e.trashInfo = home + QStringLiteral("/.local/share/Trash/info");
  e.downloads = home + QStringLiteral("/Downloads");
  e.library = home + QStringLiteral("/Library");
  e.appSupport = home + QStringLiteral("/.config");
  e.appFolders = {home + QStringLiteral("/Applications")};
  e.runningKeys = [] { return QSet<QString>(); };
  e.processRunning = [](const QString&) { return false; };
  e.knownApp = [](const QString&) { return false; };
  e.remove = gateRemove;
  e.moveToTrash = gateTrash;
  e.removeFromTrash = gateRemoveFromTrash;
  return e;
}

namespace {
// The categories' fixed facts, in the order the screen lists them.
struct Fixed {
  const char* id;
  QString title, explanation, icon;
  CleanMode mode;
  bool selected;
  bool useless;  // one of what the optimisation offers together as useless files
  Cleaner::ItemLabel label;
};

const QList<Fixed>& fixedCategories() {
  using Label = Cleaner::ItemLabel;
  static const QList<Fixed> fixed = {
      {"caches", K("Fichiers temporaires des apps"),
       K("Les apps gardent des copies pour aller plus vite. Elles se recréent toutes seules, tu ne perds rien. Les apps ouvertes sont épargnées."),
       "shippingbox.fill"_sym.name(), CleanMode::delete_, true, true, Label::name},
      {"logs", K("Journaux des apps"),
       K("Des carnets de bord que les apps écrivent en continu. Personne ne les lit, ils ne servent qu'en cas de panne."),
       "doc.plaintext.fill"_sym.name(), CleanMode::delete_, true, true, Label::name},
      {"trash", K("Corbeille"),
       K("Ce que tu as déjà jeté prend encore de la place. La vider est définitif : ce geste est à part, jamais compris dans « Nettoyer »."),
       "trash.fill"_sym.name(), CleanMode::emptyTrash, false, false, Label::name},
      {"installers", K("Fichiers d'installation"),
       K("Les .dmg et .pkg dans Téléchargements. Une fois l'app installée, ils ne servent plus. Ils vont à la Corbeille."),
       "externaldrive.fill.badge.checkmark"_sym.name(), CleanMode::trash, true, true, Label::name},
      {"orphans", K("Restes d'apps désinstallées"),
       K("Réglages et données laissés par des apps qui ne sont plus sur ton Mac. Vérifie la liste : tout part à la Corbeille."),
       "puzzlepiece.extension.fill"_sym.name(), CleanMode::trash, false, false, Label::parentAndName},
      {"ai", K("Fichiers temporaires des outils IA"),
       K("Copies gardées par Claude, Cursor et les outils d'IA, et leurs vieilles versions. Tout se recrée ou se retélécharge. Les apps ouvertes sont épargnées."),
       "brain"_sym.name(), CleanMode::delete_, true, true, Label::toolCopy},
      {"ia", K("Modèles d'IA téléchargés"),
       K("Modèles gardés par des outils d'IA (Hugging Face, Ollama, LM Studio, Whisper). Ils se retéléchargent si tu en as besoin. Décoche ceux que tu utilises encore : le reste va à la Corbeille."),
       "sparkles"_sym.name(), CleanMode::trash, false, false, Label::model},
      {"dev", K("Caches de développement"),
       K("Copies laissées par les outils de code (npm, Homebrew, Xcode). Ils se retéléchargent si besoin."),
       "hammer.fill"_sym.name(), CleanMode::delete_, false, false, Label::name},
  };
  return fixed;
}

const Fixed* fixedCategory(QStringView id) {
  for (const Fixed& f : fixedCategories())
    if (id == QLatin1String(f.id)) return &f;
  return nullptr;
}
}  // namespace

CleanCategory Cleaner::category(const char* id) {
  CleanCategory c;
  c.id = QString::fromUtf8(id);
  for (const Fixed& f : fixedCategories()) {
    if (qstrcmp(f.id, id) != 0) continue;
    c.title = f.title;
    c.explanation = f.explanation;
    c.icon = f.icon;
    c.mode = f.mode;
    c.selected = f.selected;
  }
  return c;
}

QStringList Cleaner::uselessIds() {
  QStringList ids;
  for (const Fixed& f : fixedCategories())
    if (f.useless) ids << QString::fromLatin1(f.id);
  return ids;
}

Cleaner::ItemLabel Cleaner::itemLabel(const QString& categoryId) {
  const Fixed* f = fixedCategory(categoryId);
  return f ? f->label : ItemLabel::name;
}

QList<CleanCategory> Cleaner::buildCategories() { return buildCategories(CleanEnv::system()); }

QList<CleanCategory> Cleaner::buildCategories(const CleanEnv& envIn) {
  // 1. Running applications, once for the whole scan.
  const QSet<QString> keys = envIn.runningKeys ? envIn.runningKeys() : QSet<QString>();
  CleanEnv env = envIn;
  env.runningKeys = [keys] { return keys; };

  // The roots where they really lie, once for the whole scan: a folder the user keeps elsewhere
  // through a link of their own is named there, so each item is listed once, by one path, and
  // removed where it was listed. A root that another account or program could lead elsewhere is
  // not read at all, and its category says so.
  QHash<QString, QStringList> unread;
  auto settle = [&unread](QString& root, const char* category) {
    if (root.isEmpty()) return;
    const Platform::FolderPlace place = Platform::folderPlace(root, true);
    if (place.kind == Platform::FolderPlace::Kind::refused) unread[QString::fromLatin1(category)] << root;
    root = place.kind == Platform::FolderPlace::Kind::there ? place.path : QString();
  };
  settle(env.caches, "caches");
  settle(env.logs, "logs");
  for (QString& root : env.logRoots) settle(root, "logs");
  settle(env.downloads, "installers");

  // 2. Application caches.
  QStringList cachePaths;
  for (const QString& p : CleanItems::withoutTrashes(CleanItems::list(env.caches))) {
    const QString n = lowerName(p);
    if (n.startsWith(QLatin1String("com.apple.")) || n.contains(QLatin1String("murel")) || n.contains(QLatin1String("glimbo")))
      continue;
    if (aiStore(n) || isRunning(n, keys)) continue;
    cachePaths << p;
  }
  // A browser installed as a Flatpak or a Snap keeps its caches in its sandbox's cache folder:
  // all of it is that browser's, spared while it runs.
  QHash<QString, QString> sandboxOwners;
  for (const QString& browser : BrowserSandboxes::browsers()) {
    for (const BrowserRoot& root : BrowserSandboxes::roots(browser, env.home)) {
      const QString owner = BrowserInstallations::cacheKey(browser, root.sandbox);
      if (isRunning(owner, keys)) continue;
      for (const QString& p : CleanItems::withoutTrashes(CleanItems::list(root.cache, CleanItems::Root::plainFolder))) {
        cachePaths << p;
        sandboxOwners.insert(p, owner);
      }
    }
  }
  QList<CleanItem> caches = CleanItems::sized(cachePaths, 1'000'000);
  QSet<QString> taken;
  for (CleanItem& i : caches) {
    i.guard.ownerKey = sandboxOwners.value(i.url, lowerName(i.url));
    taken.insert(i.url);
  }

  // 3. Logs.
  QList<CleanItem> logs = CleanItems::sized(CleanItems::withoutTrashes(CleanItems::list(env.logs)), 1);
  for (CleanItem& i : logs) i.guard.ownerKey = lowerName(i.url);
  logs << applicationLogs(env, taken);
  std::stable_sort(logs.begin(), logs.end(), [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });

  // 4. The Trash: a missing one is empty; one that is there and cannot be listed needs access.
  //    Every entry counts, links and empty files included, so that the confirmation's count is
  //    true; the volumes' Trash folders are listed with the home one.
  const bool trashThere = QFileInfo::exists(env.trash);
  const bool trashReadable = trashThere && Disk::canRead(env.trash);
  QStringList trashPaths;
  for (const Platform::TrashFolder& t : Cleaner::trashes(env))
    if (t.files != env.trash || trashReadable) trashPaths << CleanItems::list(t.files);
  QList<CleanItem> trash = CleanItems::sized(trashPaths, 0);

  // 5. Installers in the downloads folder.
  QStringList installerPaths;
  for (const QString& p : CleanItems::list(env.downloads)) {
    const QFileInfo fi(p);
    if (fi.fileName().startsWith(u'.')) continue;
    if (!installerName(fi.fileName())) continue;
    if (hasDownloadMark(p)) installerPaths << p;
  }

  // 6. Developer caches, by their place under the home or the cache folder.
  struct DevPath {
    const char* rel;
    bool underCaches;
  };
  static const DevPath devPaths[] = {
      {"Library/Developer/Xcode/DerivedData", false},         {"Library/Developer/CoreSimulator/Caches", false},
      {".npm/_cacache", false},                              {"Homebrew", true},
      {"Library/Developer/Xcode/iOS DeviceSupport", false},   {"Library/Developer/Xcode/watchOS DeviceSupport", false},
      {"Library/Developer/Xcode/macOS DeviceSupport", false}, {"pip", true},
  };
  QStringList devFound;
  QHash<QString, QString> devOwners;
  for (const DevPath& d : devPaths) {
    const QString rel = QString::fromUtf8(d.rel);
    const QString& base = d.underCaches ? env.caches : env.home;
    const QString p = base + u'/' + rel;
    if (base.isEmpty() || !QFileInfo::exists(p)) continue;
    devFound << p;
    devOwners.insert(p, devOwner(rel));
  }

  // 7. Model caches of other tools.
  QStringList modelCaches;
  for (const char* name : {"torch", "whisper"})
    if (const QString p = env.caches + u'/' + QString::fromUtf8(name); !env.caches.isEmpty() && QFileInfo::exists(p)) modelCaches << p;

  // 8. The five categories always shown.
  QList<CleanCategory> out;
  out << make("caches", caches);
  out << make("logs", logs);
  CleanCategory trashCat = make("trash", trash);
  trashCat.needsAccess = trashThere && !trashReadable;
  out << trashCat;
  out << make("installers", CleanItems::sized(installerPaths, 1));
  out << make("orphans", CleanItems::sized(CleanItems::withoutTrashes(minus(Orphans::find(env), taken)), 1));

  // 9. Developer caches not already listed as application caches.
  QList<CleanItem> dev = CleanItems::sized(CleanItems::withoutTrashes(minus(devFound, taken)), 1);
  for (CleanItem& i : dev) i.guard.ownerKey = devOwners.value(i.url);

  // 10. Downloaded models, measured by their reader, and the other tools' model caches.
  QList<CleanItem> models;
  for (const AITools::Model& m : AITools::models(env.home)) {
    CleanItem item(m.url, m.size, true, m.companions);
    CleanItems::remember(item);
    models << item;
  }
  models << CleanItems::sized(modelCaches, 1);
  models.removeIf([](const CleanItem& i) { return i.size < 1'000'000; });
  std::stable_sort(models.begin(), models.end(), [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });

  // 11. AI tool caches and old versions.
  QList<CleanItem> ai = CleanItems::sized(CleanItems::withoutTrashes(minus(AITools::caches(env, keys), taken)), 1'000'000);
  for (CleanItem& i : ai) guardAiItem(i, env);

  // 12. The optional categories, when they found something.
  if (!ai.isEmpty()) out << make("ai", ai);
  if (!models.isEmpty()) out << make("ia", models);
  if (!dev.isEmpty()) out << make("dev", dev);
  for (CleanCategory& c : out) c.unread = unread.value(c.id);
  return out;
}
