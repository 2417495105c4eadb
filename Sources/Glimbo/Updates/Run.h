#pragma once
// Running an outside program that may take minutes, wait on the network or hang (Homebrew, the
// system's update tool), off the main thread and with a deadline.
#include <QThreadPool>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Run {
struct Output {
  QString output;  // standard output (and standard error when merged), UTF-8 with bad bytes replaced
  int status = 0;  // the exit status, or the number of the signal that ended the program
  bool operator==(const Output&) const = default;
};

// Runs the executable at `path` through the platform's program runner with `arguments` (separate
// arguments, never a shell), with `env`
// set over the inherited environment. Blocks its caller until the result is known: the output
// and status when the program ended by itself before `timeout` seconds, nothing when it could not
// be started or was stopped at the deadline. Any thread but the main one.
//
// The program can never block the runner: its standard input is the null device, standard error
// goes to the null device unless merged, it runs in a process group of its own which is asked to
// end (TERM) at the deadline and is killed shortly after, it is always reaped, and once it has
// ended its output is read for a short while only, so a program it left behind holding the
// output open cannot hold the result back.
std::optional<Output> commandStatus(const QString& path, const QStringList& arguments, double timeout,
                                    const QHash<QString, QString>& env = {}, bool mergeErrors = false);

// The runner's own threads: a run may last many minutes and must not occupy the shared pool.
QThreadPool& pool();

// How long a stopped program is given between TERM and KILL, and how long the output is still
// read once the program has ended (seconds).
inline constexpr double killGrace = 2.0;       // Platform::killGraceMs
inline constexpr double drainAfterExit = 1.0;  // Platform::drainAfterExitMs
}  // namespace Run
