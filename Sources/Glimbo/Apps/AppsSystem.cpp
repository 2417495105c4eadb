// What the applications model asks of this machine: the desktop's applications (desktop entries,
// Flatpak, AppImages, folders in the home, packages), bundles where the user put them in the
// application folders, the processes that run them, the XDG folders for their support files and
// Flatpak for the removal of its own applications.
#include <QCoreApplication>
#include <QDir>

#include "Apps/AppInventory.h"
#include "Apps/AppsModel.h"
#include "Platform/Applications.h"
#include "Platform/Platform.h"

namespace {

// The bundle an executable runs from: the innermost ".app" folder of its path.
std::optional<QString> bundleOf(const QString& executable) {
  const qsizetype at = executable.lastIndexOf(QLatin1String(".app/"));
  if (at <= 0) return std::nullopt;
  return executable.left(at + 4);
}

}  // namespace

AppsEnv AppsEnv::system() {
  AppsEnv env;
  env.roots = {QStringLiteral("/Applications"), Disk::home() + QStringLiteral("/Applications")};
  // The XDG counterparts of the Library folders, and Flatpak's per-application data folders.
  const QString home = Platform::homeFolder();
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!Platform::acceptableUserFolder(state, home)) state = home + QStringLiteral("/.local/state");
  env.libraryFolders = {Platform::configFolder(), Platform::appDataFolder(), QDir::cleanPath(state), Platform::cacheFolder(),
                        home + QStringLiteral("/.var/app")};
  env.loginFolders = {Platform::autostartFolder(), Platform::configFolder() + QStringLiteral("/systemd/user")};
  env.exactNames = true;
  env.userEntries = Platform::EntryFolders::system().user;
  if (QCoreApplication::instance()) env.ownBundle = bundleOf(QCoreApplication::applicationFilePath()).value_or(QString());
  env.desktopApps = [home] { return AppsModel::desktopInventory(Platform::desktopApps(Platform::AppFolders::system()), home); };

  env.runningApps = [] {
    QList<RunningApp> out;
    for (const Platform::UserExecutable& p : Platform::userProcesses()) {
      RunningApp r;
      r.pid = p.pid;
      r.executable = p.executable;
      if (const std::optional<QString> bundle = bundleOf(p.executable)) {
        r.bundlePath = bundle;
        if (const auto info = AppInventory::read(*bundle)) r.bundleID = info->identifier;
        out << r;
        continue;
      }
      // An AppImage runs from its mount, a Flatpak application inside its sandbox: each says
      // where it comes from.
      const Platform::ProcessApp from = Platform::processApp(p.pid);
      if (!from.flatpakId.isEmpty()) {
        r.bundleID = from.flatpakId;
        r.bundlePath = from.flatpakPath.isEmpty() ? std::nullopt : std::optional<QString>(from.flatpakPath);
      } else {
        r.bundlePath = from.appImage.isEmpty() ? p.executable : from.appImage;
      }
      out << r;
    }
    return out;
  };
  const QStringList roots = env.roots;
  env.bundlesFor = [roots](const QString& identifier) {
    QStringList out;
    for (const QString& bundle : AppInventory::bundlesIn(roots)) {
      const auto info = AppInventory::read(bundle);
      if (info && info->identifier && info->identifier->compare(identifier, Qt::CaseInsensitive) == 0) out << bundle;
    }
    // The desktop's applications known by that identifier.
    for (const Platform::DesktopApp& d : Platform::desktopApps(Platform::AppFolders::system())) {
      const QString id = d.flatpakId.isEmpty() ? d.entryId : d.flatpakId;
      if (id.compare(identifier, Qt::CaseInsensitive) == 0) out << d.location;
    }
    return out;
  };
  // Bundles carry no date of last use here; desktop applications get theirs from the inventory.
  env.lastUsed = [](const QString&) { return std::optional<QDateTime>(); };
  // Only where Flatpak's program is installed: without it nothing could remove its applications.
  if (Platform::flatpakProgram()) env.removeFlatpak = [](const InstalledApp& app) {
    const std::optional<QString> flatpak = Platform::flatpakProgram();
    if (!flatpak || !app.bundleID || !Platform::isPlainName(*app.bundleID) || app.bundleID->startsWith(u'-')) return false;
    // The system installation asks for the administrator's authorisation itself.
    const Platform::RunResult r = Platform::run(
        *flatpak,
        {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
         app.kind == AppKind::flatpakUser ? QStringLiteral("--user") : QStringLiteral("--system"), *app.bundleID},
        600'000);
    return r.started && !r.timedOut && r.exitCode == 0;
  };
  env.quit = [](const RunningApp& r) { return Platform::quitProcess(r.pid); };
  env.hasEnded = [](const RunningApp& r) {
    // Gone, a zombie waiting for its parent, or the number now given to another program.
    const std::optional<QString> exe = Platform::executablePath(r.pid);
    return !exe || *exe != r.executable;
  };
  env.moveToTrash = [](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
    return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
  };
  env.reveal = [](const QString& path) { return Platform::revealInFileManager(path); };
  return env;
}
