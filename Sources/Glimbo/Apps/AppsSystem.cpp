// What the applications model asks of this machine. Application bundles exist here only where
// the user put them in the application folders; the processes running from inside a bundle are
// its running instances.
#include <QCoreApplication>

#include "Apps/AppInventory.h"
#include "Apps/AppsModel.h"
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
  for (const QString& name : libraryNames()) env.libraryFolders << Platform::userFolder(QStringLiteral("Library/") + name);
  if (QCoreApplication::instance()) env.ownBundle = bundleOf(QCoreApplication::applicationFilePath()).value_or(QString());

  env.runningApps = [] {
    QList<RunningApp> out;
    for (const Platform::ProcessFacts& p : Platform::processes()) {
      const std::optional<QString> exe = Platform::executablePath(p.pid);
      if (!exe) continue;
      const std::optional<QString> bundle = bundleOf(*exe);
      if (!bundle) continue;
      RunningApp r;
      r.pid = p.pid;
      r.bundlePath = bundle;
      r.executable = *exe;
      if (const auto info = AppInventory::read(*bundle)) r.bundleID = info->identifier;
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
    return out;
  };
  // No index of last use exists here.
  env.lastUsed = [](const QString&) { return std::optional<QDateTime>(); };
  env.quit = [](const RunningApp& r) { return Platform::quitProcess(r.pid); };
  env.hasEnded = [](const RunningApp& r) {
    // Gone, a zombie waiting for its parent, or the number now given to another program.
    const std::optional<QString> exe = Platform::executablePath(r.pid);
    return !exe || *exe != r.executable;
  };
  env.moveToTrash = [](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
    return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
  };
  env.reveal = [](const QString& path) { Platform::revealInFileManager(path); };
  return env;
}
