#pragma once
// What the maintenance needs of the system: the administrator prompt and a few facts.
#include <QString>

namespace Platform {
// The administrator prompt's program (pkexec), absolute; empty when it is not installed.
QString adminPromptProgram();
// Whether the system's DNS resolver service (systemd-resolved) runs.
bool resolverServiceRuns(const QString& runRoot = QStringLiteral("/run"));
// Whether a disk of the machine accepts discards (what a trim asks of it).
bool anyDiscardingDisk(const QString& sysRoot = QStringLiteral("/sys"));
}  // namespace Platform
