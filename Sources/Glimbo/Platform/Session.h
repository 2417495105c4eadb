#pragma once
// The login session: restarting the machine, this user's running programs, the event sounds.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace Platform {

// Asks the login manager to restart the machine, letting it ask the user for authorisation.
// `done` runs later on the thread of `context` with the refusal's text, or nothing when the
// restart was accepted.
void requestReboot(QObject* context, std::function<void(std::optional<QString> error)> done);
// A process of this user: its number and its parent's.
struct UserProcess {
  qint64 pid = 0;
  qint64 parent = 0;
  QString exe;     // its executable, as the process sees it (a Flatpak's under "/app")
  QString cgroup;  // its control group's path, which names a Flatpak's or a Snap's scope
  bool operator==(const UserProcess&) const = default;
};
// This user's processes whose executable's file name is one of `names` (the executable itself,
// never a command line).
QList<UserProcess> userProcessesRunning(const QStringList& names, const QString& procRoot = QStringLiteral("/proc"));
// Whether the process still runs (one that ended but was not yet reaped counts as ended).
bool processRunning(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// Plays an event of the desktop's sound theme ("complete", …) where the sound library is
// installed and a sound server answers; silence otherwise. Returns at once.
void playEventSound(const QString& eventId);

}  // namespace Platform
