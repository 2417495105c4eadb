#pragma once
// Running other programs: with an argument list, under a time limit, or detached; scripts.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// The one program runner. A program runs with an argument list (never through a shell), with
// standard input empty, in a process group of its own, and always under a time limit: at the
// deadline the group is asked to end (TERM), killed two seconds later, and always reaped. Its
// output is read while it runs, at most `maxOutput` bytes of each stream (the rest is read and
// dropped); once it has ended, a program it left behind holding the output open is waited for
// only briefly. Blocks the calling thread: any thread.
inline constexpr int defaultTimeoutMs = 120'000;
inline constexpr int killGraceMs = 2'000;
inline constexpr int drainAfterExitMs = 1'000;
struct RunOptions {
  int timeoutMs = defaultTimeoutMs;  // negative: the default limit (there is no "no limit")
  qint64 maxOutput = 64 * 1024 * 1024;
  // Standard error: to the null device, into standard output, or read on its own.
  enum class Errors { discard, merge, capture } errors = Errors::discard;
  QHash<QString, QString> env;  // set over the inherited environment
};
struct RunResult {
  bool started = false;
  int exitCode = -1;     // the exit status when it ended by itself in time, otherwise -1
  int signal = 0;        // the signal that ended it, when one did before the deadline
  bool timedOut = false; // stopped at the deadline; what it wrote so far is kept
  bool truncated = false;
  QByteArray out;
  QByteArray err;        // with Errors::capture only
};
RunResult run(const QString& program, const QStringList& args, const RunOptions& options);
RunResult run(const QString& program, const QStringList& args, int timeoutMs = defaultTimeoutMs);
// Runs AppleScript through osascript where it exists; otherwise an error (empty when unexplained).
struct ScriptResult {
  std::optional<QString> result;
  std::optional<QString> error;
};
// Starts a program with an argument list, detached: it outlives this process. False when it
// could not be started.
bool startDetached(const QString& program, const QStringList& args);
ScriptResult appleScript(const QString& source);
// The same through the given script runner (osascript's command line).
ScriptResult appleScript(const QString& source, const QString& runner);

}  // namespace Platform
