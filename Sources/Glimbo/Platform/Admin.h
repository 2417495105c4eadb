#pragma once
// What the maintenance needs of the system: the administrator prompt, its helper and a few facts.
#include <sys/stat.h>

#include <QString>
#include <functional>
#include <optional>

namespace Platform {
struct RunResult;

// The administrator prompt's program (pkexec), absolute; empty when it is not installed.
QString adminPromptProgram();
// How a command run through the administrator prompt ended: it succeeded, the user dismissed the
// prompt (pkexec's status 126), or anything else (refused, not started, failed, out of time).
enum class AdminOutcome { done, cancelled, failed };
AdminOutcome adminOutcome(const RunResult& r);
// Switches the firewall in use on through the administrator prompt, blocking until it ends.
AdminOutcome switchFirewallOn();
// The maintenance's administrator helper: the one place a system-wide install puts it, fixed when
// the program is built (never found beside the program, which the user can change).
QString maintenanceHelperPath();
// Whether the helper may be run as the administrator: an absolute clean path to a regular,
// executable file owned by root:root that neither group nor others can write, in folders up to
// "/" each owned by root and not writable by group or others; a link anywhere is refused.
// Anyone else who could change the file or a folder above it could choose what runs as root.
// `lstat` answers for each path (tests give a table); nothing when the path cannot be read.
using LstatFn = std::function<std::optional<struct stat>(const QString& path)>;
bool trustedHelper(const QString& path, const LstatFn& lstat);
bool trustedHelper(const QString& path);
// Whether the system's DNS resolver service (systemd-resolved) runs.
bool resolverServiceRuns(const QString& runRoot = QStringLiteral("/run"));
// Whether a disk of the machine accepts discards (what a trim asks of it).
bool anyDiscardingDisk(const QString& sysRoot = QStringLiteral("/sys"));
}  // namespace Platform
