#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusObjectPath>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <limits>

#include "Platform/Applications.h"
#include "Platform/DesktopEntry.h"
#include "Platform/PathBytes.h"
#include "Platform/Platform.h"

namespace Platform {
namespace {

// Categories and keys that mark an entry as part of the desktop itself (its settings panels, its
// core programs): the system's own, not the user's applications.
bool coreComponent(const QStringList& categories, bool settingsPanel) {
  if (settingsPanel) return true;
  static const QStringList marks = {QStringLiteral("Core"), QStringLiteral("X-GNOME-Settings-Panel"),
                                    QStringLiteral("X-XFCE-SettingsDialog"), QStringLiteral("X-KDE-settings-hardware"),
                                    QStringLiteral("DesktopSettings")};
  for (const QString& c : categories)
    if (marks.contains(c)) return true;
  return false;
}

bool under(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(QDir::cleanPath(folder) + u'/');
}

QString realProgram(const QString& program) {
  const QString real = QFileInfo(program).canonicalFilePath();
  return real.isEmpty() ? program : real;
}

// A name as loosely as people write it: case, spaces, dashes and underscores aside
// ("android-studio" for "Android Studio").
QString loose(const QString& name) {
  QString out;
  for (const QChar c : name)
    if (c != u' ' && c != u'-' && c != u'_') out += c.toLower();
  return out;
}

// Whether a folder's name is the application's: one of its names, loosely, or one followed by a
// version ("blender-4.0.2-linux-x64"). A reverse-DNS id counts by its last part too.
bool namesApplication(const QString& folder, const QStringList& names) {
  QStringList wanted;
  for (const QString& n : names) {
    wanted << loose(n);
    if (isReverseDns(n)) wanted << loose(n.section(u'.', -1));
  }
  wanted.removeAll(QString());
  QStringList forms{loose(folder)};
  static const QRegularExpression version(QStringLiteral("[-_ ][0-9]"));
  if (const qsizetype at = folder.indexOf(version); at > 0) forms << loose(folder.left(at));
  for (const QString& form : forms)
    if (!form.isEmpty() && wanted.contains(form)) return true;
  return false;
}

// What an entry calls its application, for telling its install folder: its names (the one shown
// and the untranslated one), its desktop file id and the window class it declares.
QStringList namesOf(const DesktopEntry& keys, const QString& shown, const QString& id) {
  QStringList names{shown, keys.value(QStringLiteral("Name")), id, keys.value(QStringLiteral("StartupWMClass"))};
  names.removeAll(QString());
  return names;
}

// An application of the home without a folder of its own: only its menu entry can go, and only
// when that entry is the user's.
void withoutOwnFolder(DesktopApp& a, const QString& program, const AppFolders& f) {
  a.origin = under(a.entryFile, f.applications.value(0)) ? AppOrigin::launcher : AppOrigin::other;
  a.location = program;
}

void readEntry(const QString& file, const QString& id, const AppFolders& f, const QStringList& userFolders,
               QHash<QString, DesktopApp>& out, QSet<QString>& seen) {
  if (seen.contains(id)) return;
  seen.insert(id);  // the first folder's entry wins, even a hidden one
  const std::optional<DesktopEntry> keys = DesktopEntry::read(file);
  if (!keys) return;
  if (keys->value(QStringLiteral("Type")) != QLatin1String("Application") || keys->isTrue(QStringLiteral("Hidden")) ||
      keys->isTrue(QStringLiteral("NoDisplay")))
    return;
  if (!keys->shownIn(f.desktops)) return;
  const QStringList categories = keys->list(QStringLiteral("Categories"));
  if (coreComponent(categories, keys->contains(QStringLiteral("X-GNOME-Settings-Panel")))) return;
  const QString tryExec = keys->value(QStringLiteral("TryExec"));
  if (!tryExec.isEmpty() && programFile(tryExec).isEmpty()) return;

  DesktopApp a;
  a.entryId = id;
  a.entryFile = file;
  // The name the desktop shows: the most precise localised one.
  a.name = keys->localized(QStringLiteral("Name"), f.locale);
  if (a.name.isEmpty()) return;
  a.icon = keys->value(QStringLiteral("Icon"));
  const QString exec = keys->value(QStringLiteral("Exec"));
  const QString program = execProgram(exec);
  a.program = programFile(program);
  if (!f.ownProgram.isEmpty() && !a.program.isEmpty() &&
      QFileInfo(a.program).canonicalFilePath() == QFileInfo(f.ownProgram).canonicalFilePath())
    return;  // the running program itself
  if (id == QLatin1String("glimbo")) return;

  // Flatpak: an exported entry, or one that names its application.
  QString flatpak = keys->value(QStringLiteral("X-Flatpak"));
  const bool userExport = under(file, f.userFlatpak + QStringLiteral("/exports"));
  const bool systemExport = under(file, f.systemFlatpak + QStringLiteral("/exports"));
  if (flatpak.isEmpty() && (userExport || systemExport)) flatpak = id;
  if (!flatpak.isEmpty() && isPlainName(flatpak)) {
    a.flatpakId = flatpak;
    const bool user = userExport || (!systemExport && QFileInfo::exists(f.userFlatpak + QStringLiteral("/app/") + flatpak));
    a.origin = user ? AppOrigin::flatpakUser : AppOrigin::flatpakSystem;
    a.location = (user ? f.userFlatpak : f.systemFlatpak) + QStringLiteral("/app/") + flatpak;
  } else if (program.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive) && !a.program.isEmpty()) {
    a.origin = AppOrigin::appImage;
    a.location = a.program;
  } else if (!a.program.isEmpty()) {
    // A link in a bin folder (~/.local/bin/tool) stands for the program where it is installed.
    const QString p = realProgram(a.program);
    if (under(p, f.home)) {
      if (p.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive)) {
        a.origin = AppOrigin::appImage;
        a.location = p;
      } else if (const QString own = ownFolder(p, f.home, userFolders);
                 // Only a folder named after the application is plainly one installation:
                 // ~/apps/scripts, ~/opt/tools hold other work beside the program.
                 !own.isEmpty() && namesApplication(QFileInfo(own).fileName(), namesOf(*keys, a.name, id))) {
        a.origin = AppOrigin::home;
        a.location = own;
      } else {
        withoutOwnFolder(a, p, f);
      }
    } else {
      a.origin = AppOrigin::other;  // a package's, once dpkg says so
      a.location = p;
    }
  } else {
    return;  // nothing to start: not an application of this machine
  }
  out.insert(id, a);
}

QString lineValue(const QString& text, const QString& group, const QString& key) {
  bool in = false;
  for (const QString& raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      in = line == group;
      continue;
    }
    if (in && line.startsWith(key + u'=')) return line.mid(key.size() + 1).trimmed();
  }
  return {};
}

std::optional<QString> onPath(const QString& name) {
  const QString p = QStandardPaths::findExecutable(name);
  if (p.isEmpty()) return std::nullopt;
  return p;
}

}  // namespace

bool isReverseDns(const QString& id) {
  const QStringList parts = id.split(u'.');
  if (parts.size() < 3) return false;
  for (const QString& p : parts)
    if (p.isEmpty()) return false;
  for (const QChar c : parts.first())
    if (!c.isLetter()) return false;
  return true;
}

QStringList EntryFolders::all() const {
  QStringList out{user};
  out << data << flatpakUser << flatpakSystem << snap;
  out.removeAll(QString());
  out.removeDuplicates();
  return out;
}

EntryFolders EntryFolders::of(const QString& dataHome, const QString& dataDirs) {
  const QString applications = QStringLiteral("/applications");
  EntryFolders f;
  if (!dataHome.isEmpty()) {
    f.user = QDir::cleanPath(dataHome) + applications;
    f.flatpakUser = QDir::cleanPath(dataHome) + QStringLiteral("/flatpak/exports/share") + applications;
  }
  const QString dirs = dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs;
  for (const QString& d : dirs.split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) f.data << QDir::cleanPath(d) + applications;
  f.data.removeDuplicates();
  f.flatpakSystem = QStringLiteral("/var/lib/flatpak/exports/share") + applications;
  f.snap = QStringLiteral("/var/lib/snapd/desktop") + applications;
  return f;
}

EntryFolders EntryFolders::system() { return of(appDataFolder(), qEnvironmentVariable("XDG_DATA_DIRS")); }

QStringList desktopEntryFolders() { return EntryFolders::system().all(); }

AppFolders AppFolders::system() {
  AppFolders f;
  f.home = homeFolder();
  f.userFlatpak = appDataFolder() + QStringLiteral("/flatpak");
  f.systemFlatpak = QStringLiteral("/var/lib/flatpak");
  f.applications = desktopEntryFolders();
  f.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
  f.locale = QLocale::system().name();
  if (QCoreApplication::instance()) f.ownProgram = QCoreApplication::applicationFilePath();
  f.config = configFolder();
  return f;
}

QString ownFolder(const QString& program, const QString& home, const QStringList& userFolders) {
  static const QStringList places = {QStringLiteral("Applications"), QStringLiteral("applications"), QStringLiteral("Apps"),
                                     QStringLiteral("apps"),         QStringLiteral("opt"),          QStringLiteral("Programs"),
                                     QStringLiteral("programs"),     QStringLiteral(".local/opt")};
  // A prefix's folders hold the files of many programs.
  static const QStringList prefixNames = {
      QStringLiteral("bin"),   QStringLiteral("sbin"),  QStringLiteral("lib"),     QStringLiteral("lib32"),
      QStringLiteral("lib64"), QStringLiteral("libexec"), QStringLiteral("share"), QStringLiteral("include"),
      QStringLiteral("etc"),   QStringLiteral("man"),   QStringLiteral("src"),     QStringLiteral("var"),
      QStringLiteral("local"), QStringLiteral("opt"),   QStringLiteral("games"),   QStringLiteral("doc")};
  const QString h = QDir::cleanPath(home);
  if (h.isEmpty() || h == QLatin1String("/")) return {};
  for (const QString& place : places) {
    const QString base = h + u'/' + place;
    if (!program.startsWith(base + u'/')) continue;
    // The program's nearest folder that is not a prefix's: a folder higher up may hold other
    // things beside the application (~/apps/work holding a thesis beside work/tool).
    QStringList below = program.mid(base.size() + 1).split(u'/');
    below.removeLast();  // the program itself
    while (!below.isEmpty() && prefixNames.contains(below.last(), Qt::CaseInsensitive)) below.removeLast();
    if (below.isEmpty() || below.contains(QString())) return {};  // straight in the place, or in a prefix of it
    const QString folder = base + u'/' + below.join(u'/');
    struct stat st;
    if (::lstat(encodePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    for (const QString& u : userFolders) {
      const QString user = QDir::cleanPath(u);
      if (user == folder || under(user, folder) || under(folder, user)) return {};
    }
    return folder;
  }
  return {};
}

QList<DesktopApp> desktopApps(const AppFolders& f) {
  const QStringList userFolders =
      xdgUserFolders(f.home, f.config.isEmpty() ? QDir::cleanPath(f.home) + QStringLiteral("/.config") : f.config);
  QHash<QString, DesktopApp> found;
  QSet<QString> seen;
  QStringList order;
  for (const QString& folder : f.applications) {
    const QString base = QDir::cleanPath(folder);
    QDirIterator it(base, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& file : files) {
      // The desktop file id: the path below the folder, "/" turned into "-".
      QString id = file.mid(base.size() + 1);
      id.chop(8);
      id.replace(u'/', u'-');
      const qsizetype before = found.size();
      readEntry(file, id, f, userFolders, found, seen);
      if (found.size() > before) order << id;
    }
  }
  QList<DesktopApp> out;
  for (const QString& id : order) out << found.value(id);
  // A folder that holds another application's program (a tool box's folder, a suite) is no
  // single application's own.
  QStringList programs;
  for (const DesktopApp& a : out) programs << (a.program.isEmpty() ? QString() : realProgram(a.program));
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out[i].origin != AppOrigin::home) continue;
    for (qsizetype j = 0; j < out.size(); ++j) {
      if (j == i || programs[j].isEmpty() || programs[j] == programs[i] || !under(programs[j], out[i].location)) continue;
      withoutOwnFolder(out[i], programs[i], f);
      break;
    }
  }
  return out;
}

QHash<QString, QString> parseDpkgSearch(const QString& output) {
  QHash<QString, QString> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    if (raw.startsWith(QLatin1String("diversion by "))) continue;
    const qsizetype at = raw.indexOf(QLatin1String(": /"));
    if (at <= 0) continue;
    const QString package = raw.left(at).section(u',', 0, 0).trimmed();
    const QString path = raw.mid(at + 2).trimmed();
    if (!package.isEmpty() && !out.contains(path)) out.insert(path, package);
  }
  return out;
}

QHash<QString, qint64> parseDpkgSizes(const QString& output) {
  QHash<QString, qint64> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = raw.split(u'\t');
    if (cols.size() < 2 || cols[0].trimmed().isEmpty()) continue;
    bool ok = false;
    const qint64 kib = cols[1].trimmed().toLongLong(&ok);
    // A size too large to count in bytes is no size.
    if (ok && kib >= 0 && kib <= std::numeric_limits<qint64>::max() / 1024) out.insert(cols[0].trimmed(), kib * 1024);
  }
  return out;
}

QHash<QString, QString> packagesOwning(const QStringList& paths) {
  const std::optional<QString> dpkg = onPath(QStringLiteral("dpkg-query"));
  if (!dpkg || paths.isEmpty()) return {};
  QStringList args{QStringLiteral("-S")};
  args << paths;
  // Paths the packages do not own are reported on standard error; the others still come out.
  return parseDpkgSearch(QString::fromUtf8(run(*dpkg, args, 30'000).out));
}

QHash<QString, qint64> packageSizes(const QStringList& packages) {
  const std::optional<QString> dpkg = onPath(QStringLiteral("dpkg-query"));
  if (!dpkg || packages.isEmpty()) return {};
  QStringList args{QStringLiteral("-W"), QStringLiteral("-f=${Package}\t${Installed-Size}\n")};
  for (const QString& p : packages) args << p.section(u':', 0, 0);
  const QHash<QString, qint64> sizes = parseDpkgSizes(QString::fromUtf8(run(*dpkg, args, 30'000).out));
  QHash<QString, qint64> out;
  for (const QString& p : packages) out.insert(p, sizes.value(p.section(u':', 0, 0)));
  return out;
}

std::optional<QDateTime> accessDate(const QString& path) {
  struct stat st;
  if (::stat(encodePath(path).constData(), &st) != 0) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(qint64(st.st_atim.tv_sec) * 1000 + st.st_atim.tv_nsec / 1'000'000);
}

ProcessApp parseFlatpakInfo(const QString& text) {
  ProcessApp p;
  p.flatpakId = lineValue(text, QStringLiteral("[Application]"), QStringLiteral("name"));
  p.flatpakPath = lineValue(text, QStringLiteral("[Instance]"), QStringLiteral("app-path"));
  return p;
}

ProcessApp processApp(qint64 pid, const QString& procRoot) {
  ProcessApp p;
  const QString dir = procRoot + u'/' + QString::number(pid);
  if (const auto info = readOutsideFile(dir + QStringLiteral("/root/.flatpak-info"), 64 * 1024)) {
    p = parseFlatpakInfo(QString::fromUtf8(*info));
  }
  // Another user's process, or one gone meanwhile, tells nothing.
  if (const auto env = readOutsideFile(dir + QStringLiteral("/environ"), 1024 * 1024)) {
    for (const QByteArray& entry : env->split('\0'))
      if (entry.startsWith("APPIMAGE=")) p.appImage = QString::fromUtf8(entry.mid(9));
  }
  return p;
}

std::optional<QString> flatpakProgram() { return onPath(QStringLiteral("flatpak")); }

bool flatpakInstalled(const QString& id, const QString& home, const QString& systemInstallation) {
  if (!isPlainName(id)) return false;
  // The user's installation lives in the data folder; under another home, at its default place.
  const QString userData = QDir::cleanPath(home) == homeFolder() ? appDataFolder() : home + QStringLiteral("/.local/share");
  return existsNoFollow(userData + QStringLiteral("/flatpak/app/") + id) ||
         existsNoFollow(systemInstallation + QStringLiteral("/app/") + id);
}

std::optional<SoftwareCenter> softwareCenter() {
  if (const auto g = onPath(QStringLiteral("gnome-software"))) return SoftwareCenter{SoftwareCenter::Kind::gnome, *g};
  if (const auto d = onPath(QStringLiteral("plasma-discover"))) return SoftwareCenter{SoftwareCenter::Kind::discover, *d};
  return std::nullopt;
}

bool openSoftwareUpdates() {
  const auto c = softwareCenter();
  if (!c) return false;
  return c->kind == SoftwareCenter::Kind::gnome ? startDetached(c->program, {QStringLiteral("--mode=updates")})
                                                : startDetached(c->program, {QStringLiteral("--mode"), QStringLiteral("Update")});
}

bool openInSoftwareCenter(const QString& entryId) {
  const auto c = softwareCenter();
  if (!c || entryId.isEmpty()) return false;
  // The catalogue names applications by their desktop file id.
  const QString component = isReverseDns(entryId) ? entryId : entryId + QStringLiteral(".desktop");
  return c->kind == SoftwareCenter::Kind::gnome
             ? startDetached(c->program, {QStringLiteral("--details=") + component})
             : startDetached(c->program, {QStringLiteral("--application"), QStringLiteral("appstream://") + component});
}

QStringList parsePackageKitIds(const QStringList& ids) {
  QStringList out;
  for (const QString& id : ids) {
    const QStringList parts = id.split(u';');
    if (parts.size() < 2 || parts[0].isEmpty()) continue;
    out << (parts[1].isEmpty() ? parts[0] : parts[0] + u' ' + parts[1]);
  }
  return out;
}

QStringList parseAptUpgradable(const QString& output) {
  QStringList out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    // "name/suite version arch [upgradable from: old]"
    const QStringList cols = raw.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (cols.size() < 2 || !cols[0].contains(u'/') || !raw.contains(QLatin1String("upgradable"))) continue;
    const QString name = cols[0].section(u'/', 0, 0);
    if (!name.isEmpty()) out << name + u' ' + cols[1];
  }
  return out;
}

namespace {
// Collects a PackageKit transaction's packages until it finishes.
class PackageKitSink : public QObject {
  Q_OBJECT
 public:
  QStringList ids;
  bool ok = false;
  QEventLoop loop;

 public Q_SLOTS:
  void package(uint, const QString& id, const QString&) { ids << id; }
  void finished(uint exit, uint) {
    ok = exit == 1;  // success
    loop.quit();
  }
  void error(uint, const QString&) { ok = false; }
};

// PackageKit's list of updates, asked on this thread with its own event loop; nothing when it
// does not answer or fails.
std::optional<QStringList> packageKitUpdates(int timeoutMs) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return std::nullopt;
  const QString service = QStringLiteral("org.freedesktop.PackageKit");
  if (!bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
    // Activatable services start on the first call; a missing one is not listed at all.
    const QDBusReply<QStringList> names = bus.interface() ? bus.interface()->activatableServiceNames()
                                                          : QDBusReply<QStringList>();
    if (!names.isValid() || !names.value().contains(service)) return std::nullopt;
  }
  QDBusInterface pk(service, QStringLiteral("/org/freedesktop/PackageKit"), service, bus);
  pk.setTimeout(timeoutMs);
  const QDBusReply<QDBusObjectPath> tid = pk.call(QStringLiteral("CreateTransaction"));
  if (!tid.isValid()) return std::nullopt;
  const QString path = tid.value().path();
  const QString iface = QStringLiteral("org.freedesktop.PackageKit.Transaction");
  PackageKitSink sink;
  bus.connect(service, path, iface, QStringLiteral("Package"), &sink, SLOT(package(uint, QString, QString)));
  bus.connect(service, path, iface, QStringLiteral("ErrorCode"), &sink, SLOT(error(uint, QString)));
  bus.connect(service, path, iface, QStringLiteral("Finished"), &sink, SLOT(finished(uint, uint)));
  QDBusInterface tr(service, path, iface, bus);
  tr.setTimeout(timeoutMs);
  // The filter "none": every update.
  const QDBusMessage sent = tr.call(QStringLiteral("GetUpdates"), QVariant::fromValue(qulonglong(1) << 1));
  if (sent.type() == QDBusMessage::ErrorMessage) return std::nullopt;
  QTimer::singleShot(timeoutMs, &sink.loop, &QEventLoop::quit);
  sink.loop.exec();
  if (!sink.ok) return std::nullopt;
  return sink.ids;
}
}  // namespace

SystemUpdateList systemUpdates(int timeoutMs) {
  SystemUpdateList out;
  if (const auto pk = packageKitUpdates(timeoutMs)) {
    out.available = true;
    out.titles = parsePackageKitIds(*pk);
    return out;
  }
  const std::optional<QString> apt = onPath(QStringLiteral("apt"));
  if (!apt) return out;
  out.available = true;
  const RunResult r = run(*apt, {QStringLiteral("list"), QStringLiteral("--upgradable")}, timeoutMs);
  if (r.started && !r.timedOut && r.exitCode == 0) out.titles = parseAptUpgradable(QString::fromUtf8(r.out));
  return out;
}

PackageTool systemPackageTool() {
  // The system bus starts the service from this file on the first call.
  for (const char* dir : {"/usr/share/dbus-1/system-services", "/usr/local/share/dbus-1/system-services"})
    if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/org.freedesktop.PackageKit.service")))
      return PackageTool::packageKit;
  return onPath(QStringLiteral("apt")) ? PackageTool::apt : PackageTool::none;
}

}  // namespace Platform

#include "Applications_linux.moc"

// ---- Program owners: the application an executable belongs to ----
#include <QMutex>
#include <QRegularExpression>
#include <array>

#include "Platform/Processes.h"

namespace Platform {

namespace {
struct Placement {
  QString folder;
  bool sharedRoot = false;  // /usr/lib, /usr/lib64, /usr/share: the system's own unless launched
  bool appImage = false;
};

// The install folder that holds an executable: the first folder below one of the roots where
// applications install themselves, or an AppImage's mount.
std::optional<Placement> placementOf(const QString& executable, const QString& home) {
  const QString path = QDir::cleanPath(executable);
  if (!path.startsWith(u'/')) return std::nullopt;
  static const QRegularExpression mount(QStringLiteral("^(/(?:[^/]+/)*\\.mount_[^/]+)/"));
  if (const auto m = mount.match(path); m.hasMatch()) return Placement{m.captured(1), false, true};
  struct Root {
    QString prefix;
    bool shared;
  };
  const QString localShare = QDir::cleanPath(home) + QStringLiteral("/.local/share/");
  const std::array<Root, 6> roots{{{QStringLiteral("/opt/"), false},
                                   {QStringLiteral("/snap/"), false},
                                   {localShare, false},
                                   {QStringLiteral("/usr/lib/"), true},
                                   {QStringLiteral("/usr/lib64/"), true},
                                   {QStringLiteral("/usr/share/"), true}}};
  for (const Root& r : roots) {
    if (!path.startsWith(r.prefix)) continue;
    const QString rel = path.mid(r.prefix.size());
    const qsizetype slash = rel.indexOf(u'/');
    if (slash <= 0) return std::nullopt;  // the root's own file, no install folder
    const QString first = rel.left(slash);
    // Programs dropped straight into a bin folder belong to no application.
    if (first == QLatin1String("bin") || first == QLatin1String("sbin")) return std::nullopt;
    return Placement{r.prefix + first, r.shared, false};
  }
  return std::nullopt;
}

QString folderName(const Placement& p) {
  QString name = p.folder.mid(p.folder.lastIndexOf(u'/') + 1);
  if (p.appImage) {
    name = name.mid(7);  // ".mount_"
    if (name.size() > 6) name.chop(6);  // the runtime's random suffix
  }
  return name;
}

}  // namespace

namespace {
// What an application's desktop entry tells about the programs it launches.
struct LaunchEntry {
  QString name;
  QString icon;
  QString stem;  // the file's name without ".desktop"
  bool noDisplay = false;
  QStringList programs;
};

struct DesktopIndex {
  QHash<QString, QString> names;  // install folder -> display name
  QHash<QString, QString> icons;  // install folder -> icon name or file
  QHash<QString, int> ranks;      // how well the entry that named the folder fits it
};

std::optional<LaunchEntry> readDesktopEntry(const QString& file) {
  const std::optional<DesktopEntry> entry = DesktopEntry::read(file);
  if (!entry || entry->value(QStringLiteral("Type")) != QLatin1String("Application") ||
      entry->isTrue(QStringLiteral("Hidden")))
    return std::nullopt;
  LaunchEntry e;
  e.name = entry->value(QStringLiteral("Name"));
  if (e.name.isEmpty()) return std::nullopt;
  e.icon = entry->value(QStringLiteral("Icon"));
  e.noDisplay = entry->isTrue(QStringLiteral("NoDisplay"));
  e.stem = QFileInfo(file).completeBaseName();
  if (const QString program = execProgram(entry->value(QStringLiteral("Exec"))); !program.isEmpty()) e.programs.append(program);
  if (const QString tryExec = entry->value(QStringLiteral("TryExec")); !tryExec.isEmpty()) e.programs.append(tryExec);
  return e;
}
}  // namespace

std::optional<AppOwner> applicationOf(const QString& executable, const QString& home,
                                      const QHash<QString, QString>& names) {
  const auto p = placementOf(executable, home);
  if (!p) return std::nullopt;
  if (auto it = names.constFind(p->folder); it != names.constEnd()) return AppOwner{p->folder, it.value(), {}};
  if (p->sharedRoot) return std::nullopt;
  return AppOwner{p->folder, folderName(*p), {}};
}

namespace {
DesktopIndex indexDesktopEntries(const QStringList& dirs, const QString& home) {
  DesktopIndex index;
  QHash<QString, QString>& names = index.names;
  // Several entries may launch one folder (a main entry, a URL handler): the entry named after
  // the folder wins, then a shown one, then the first met.
  auto claim = [&](const QString& folder, const LaunchEntry& e) {
    const QString base = folder.mid(folder.lastIndexOf(u'/') + 1);
    const int rank = e.stem.compare(base, Qt::CaseInsensitive) == 0 ? 2 : e.noDisplay ? 0 : 1;
    if (names.contains(folder) && index.ranks.value(folder) >= rank) return;
    names.insert(folder, e.name);
    index.ranks.insert(folder, rank);
    if (e.icon.isEmpty()) index.icons.remove(folder);
    else index.icons.insert(folder, e.icon);
  };
  for (const QString& dir : dirs) {
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
      const auto entry = readDesktopEntry(fi.filePath());
      if (!entry) continue;
      for (const QString& program : entry->programs) {
        QStringList candidates;
        // Snap launchers live in /snap/bin and are named after their snap ("name" or "name.cmd").
        if (program.startsWith(QLatin1String("/snap/bin/"))) {
          const QString snap = program.mid(10).section(u'.', 0, 0);
          if (!snap.isEmpty()) claim(QStringLiteral("/snap/") + snap, *entry);
          continue;
        }
        const QString found = program.startsWith(u'/') ? program : QStandardPaths::findExecutable(program);
        if (found.isEmpty()) continue;
        candidates << found;
        const QString canonical = QFileInfo(found).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != found) candidates << canonical;
        for (const QString& c : candidates) {
          const auto p = placementOf(c, home);
          if (p) claim(p->folder, *entry);
        }
      }
    }
  }
  return index;
}
}  // namespace

QHash<QString, QString> desktopApplications(const QStringList& dirs, const QString& home) {
  return indexDesktopEntries(dirs, home).names;
}

std::optional<AppOwner> applicationOf(const QString& executable) {
  static QMutex lock;
  static DesktopIndex index;
  static QDateTime readAt;
  const QString home = homeFolder();
  DesktopIndex current;
  {
    QMutexLocker guard(&lock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Re-read now and then, so an application installed meanwhile gets its name.
    if (!readAt.isValid() || readAt.secsTo(now) > 300) {
      index = indexDesktopEntries(desktopEntryFolders(), home);
      readAt = now;
    }
    current = index;
  }
  const auto p = placementOf(executable, home);
  if (p && p->appImage && !current.names.contains(p->folder)) {
    // An AppImage carries its own desktop entry at the root of its mount.
    const QFileInfoList own = QDir(p->folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : own) {
      if (auto e = readDesktopEntry(fi.filePath())) {
        QMutexLocker guard(&lock);
        index.names.insert(p->folder, e->name);
        current.names.insert(p->folder, e->name);
        if (!e->icon.isEmpty()) {
          // Its icon file sits beside the entry.
          const QString file = QDir(p->folder).filePath(e->icon + QStringLiteral(".png"));
          const QString icon = QFileInfo::exists(file) ? file : e->icon;
          index.icons.insert(p->folder, icon);
          current.icons.insert(p->folder, icon);
        }
        break;
      }
    }
  }
  auto owner = applicationOf(executable, home, current.names);
  if (owner) owner->icon = current.icons.value(owner->folder);
  return owner;
}

}  // namespace Platform
