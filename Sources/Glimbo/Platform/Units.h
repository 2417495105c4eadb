#pragma once
// The user's service manager and the system's journal, reached through their own command-line
// tools with argument lists; their outputs are read by the callers' parsers.
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {
// "systemctl --user" with these arguments: its standard output when it ended with success;
// nothing when systemctl is missing or no user manager answered.
std::optional<QString> userSystemctl(const QStringList& args, int timeoutMs = 30'000);
// journalctl with these arguments: its standard output when it ended with success; nothing
// when journalctl is missing or failed.
std::optional<QString> journalctl(const QStringList& args, int timeoutMs = 60'000);
// The identifier of the running boot as the journal writes it (32 hex digits); empty when unknown.
QString currentBootId(const QString& procRoot = QStringLiteral("/proc"));
}  // namespace Platform
