#pragma once
// Which application a running process belongs to, read from the desktop entries, Flatpak and
// the process itself.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Platform/Platform.h"

namespace Platform {
// Whether this system measures an energy figure per process: it does not here.
bool processEnergyAvailable();

// The Flatpak application a process runs in: from its control group
// ("app-flatpak-<id>-<n>.scope"), else from the ".flatpak-info" of its root; nothing otherwise.
std::optional<QString> flatpakApplication(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// The Flatpak application whose scope a control group names ("app-flatpak-<id>-<n>.scope"), if any.
std::optional<QString> flatpakOfControlGroup(const QString& cgroup);

// The desktop entries by what they launch.
class Launchers {
 public:
  struct Entry {
    QString file;  // the entry's file
    QString name;
    QString icon;
  };
  // Reads the "*.desktop" entries of `dirs` (the first folder holding an entry's file name wins);
  // their Exec and TryExec programs are resolved on `path` (a PATH value), links followed, and
  // the programs a wrapper script they name starts are theirs too.
  static Launchers read(const QStringList& dirs, const QString& path);
  // The entry that launches this executable, or the script an interpreter runs (its arguments).
  std::optional<Entry> ofExecutable(const QString& executable, const QStringList& arguments) const;
  // The entry named after a Flatpak application identifier.
  std::optional<Entry> ofFlatpak(const QString& id) const;

 private:
  QHash<QString, Entry> byProgram_;  // resolved program path -> entry
  QHash<QString, Entry> byStem_;     // file name without ".desktop" -> entry
};

// The application of a process: its Flatpak application (named by its entry; the install folder
// stands for it), else the entry that launches its executable (the install folder where the
// executable lies in one, else the entry's file stands for it), else `applicationOf`.
struct ProcessAppSources {
  QString procRoot = QStringLiteral("/proc");
  QStringList flatpakRoots;  // folders holding Flatpak installations' "app" folders
  std::function<std::optional<AppOwner>(const QString& executable)> byFolder;
};
std::optional<AppOwner> applicationOfProcess(qint64 pid, const QString& executable, const Launchers& launchers,
                                             const ProcessAppSources& sources);
// The same with this machine's desktop entries (read once, re-read every few minutes).
std::optional<AppOwner> applicationOfProcess(qint64 pid, const QString& executable);
}  // namespace Platform
