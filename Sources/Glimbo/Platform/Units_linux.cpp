// systemctl and journalctl through the one program runner.
#include <QFile>
#include <QStandardPaths>

#include "Platform/Platform.h"
#include "Platform/Units.h"

namespace Platform {
namespace {
// Both tool calls put their fixed options ahead of the caller's arguments and share this helper,
// which looks the program up anew on each call and folds a missing tool, a failed run and a
// non-zero exit into one nullopt. The boot id needs no tool and is read from procfs.
std::optional<QString> runTool(const char* tool, const QStringList& args, int timeoutMs) {
  const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
  if (program.isEmpty()) return std::nullopt;
  RunOptions options;
  options.timeoutMs = timeoutMs;
  // Plain, untranslated output for the parsers; no pager, no colours.
  options.env = {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                 {QStringLiteral("SYSTEMD_PAGER"), QString()},
                 {QStringLiteral("SYSTEMD_COLORS"), QStringLiteral("0")}};
  const RunResult r = run(program, args, options);
  // Truncated output is refused even with exit code 0, so a parser never takes part of a listing
  // for the whole; a success that printed nothing still yields a string, not nullopt.
  if (!r.started || r.exitCode != 0 || r.truncated) return std::nullopt;
  return QString::fromUtf8(r.out);
}
}  // namespace

std::optional<QString> userSystemctl(const QStringList& args, int timeoutMs) {
  return runTool("systemctl", QStringList{QStringLiteral("--user"), QStringLiteral("--no-pager")} + args, timeoutMs);
}

std::optional<QString> journalctl(const QStringList& args, int timeoutMs) {
  return runTool("journalctl", QStringList{QStringLiteral("--no-pager"), QStringLiteral("--quiet")} + args, timeoutMs);
}

QString currentBootId(const QString& procRoot) {
  QFile f(procRoot + QStringLiteral("/sys/kernel/random/boot_id"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // The kernel gives a dashed UUID and a newline: trimming leaves 36 characters, and dropping the
  // four dashes leaves 32.
  return QString::fromLatin1(f.readAll()).trimmed().remove(u'-');
}
}  // namespace Platform
