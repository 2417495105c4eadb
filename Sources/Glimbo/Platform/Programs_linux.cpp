// The one program runner: every program the application starts goes through `run` below.
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <string>
#include <vector>

#include "Platform/Log.h"
#include "Platform/Programs.h"

namespace Platform {
namespace {

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// One output of the child, read without blocking and kept up to its limit; what comes beyond
// is read and dropped, so the child never stalls on a full pipe.
struct Channel {
  Fd fd;
  QByteArray* into = nullptr;
  qint64 limit = 0;
  bool truncated = false;
  bool open() const { return fd.fd >= 0; }
  // Reads what is there now (a few megabytes at most, so a writer that never pauses cannot hold
  // the caller here); closes the channel at its end.
  void drain() {
    char chunk[65536];
    for (int round = 0; round < 64; ++round) {
      const ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
      if (n > 0) {
        const qint64 room = std::max<qint64>(0, limit - into->size());
        if (n > room) truncated = true;
        into->append(chunk, qsizetype(std::min<qint64>(n, room)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      fd.reset();  // end of output, or an error: nothing more comes
      return;
    }
  }
};

// Waits up to `ms` for any open channel to have data, and reads it.
void pump(Channel* channels, int count, int ms) {
  pollfd fds[2];
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (channels[i].open()) fds[n++] = {channels[i].fd.fd, POLLIN, 0};
  if (n == 0) {
    ::usleep(useconds_t(ms) * 1000);
    return;
  }
  if (::poll(fds, nfds_t(n), ms) <= 0) return;
  for (int i = 0; i < count; ++i)
    if (channels[i].open()) channels[i].drain();
}

struct Ended {
  int code = -1;    // exit status
  int signal = 0;   // or the signal that ended it
};

std::optional<Ended> reaped(pid_t pid, bool block) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) break;
    if (r == 0) return std::nullopt;
    if (errno == EINTR) continue;
    return Ended{};  // not our child any more: nothing left to wait for
  }
  if (WIFEXITED(status)) return Ended{WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return Ended{-1, WTERMSIG(status)};
  return Ended{};
}

// A pipe whose read end is ours (non-blocking) and whose write end goes to the child. Both ends
// close on exec, so programs started by other threads meanwhile never hold them.
bool makePipe(Fd& readEnd, Fd& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd.fd = ends[0];
  writeEnd.fd = ends[1];
  ::fcntl(readEnd.fd, F_SETFL, ::fcntl(readEnd.fd, F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

RunResult run(const QString& program, const QStringList& args, const RunOptions& options) {
  RunResult r;
  // A bare name is looked up on the search path, as a shell would; nothing else of a shell.
  QString path = program;
  if (!path.contains(u'/')) path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) {
    qCDebug(lcRunner) << "not found:" << program;
    return r;
  }

  // The environment: ours, with the caller's entries set over it.
  std::vector<std::string> envStrings, argStrings;
  if (options.env.isEmpty()) {
    for (char** e = environ; e && *e; ++e) envStrings.emplace_back(*e);
  } else {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = options.env.begin(); it != options.env.end(); ++it) environment.insert(it.key(), it.value());
    for (const QString& key : environment.keys())
      envStrings.push_back(QFile::encodeName(key + u'=' + environment.value(key)).toStdString());
  }
  const QByteArray file = QFile::encodeName(path);
  argStrings.push_back(file.toStdString());
  for (const QString& a : args) argStrings.push_back(a.toStdString());
  std::vector<char*> argv, envp;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  Channel channels[2];
  Fd outWrite, errWrite;
  if (!makePipe(channels[0].fd, outWrite)) return r;
  channels[0].into = &r.out;
  channels[0].limit = options.maxOutput;
  const bool captureErrors = options.errors == RunOptions::Errors::capture;
  if (captureErrors) {
    if (!makePipe(channels[1].fd, errWrite)) return r;
    channels[1].into = &r.err;
    channels[1].limit = options.maxOutput;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so a child that reads it never waits for us.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
  switch (options.errors) {
    case RunOptions::Errors::discard:
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      break;
    case RunOptions::Errors::merge: posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDERR_FILENO); break;
    case RunOptions::Errors::capture: posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO); break;
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so the deadline reaches whatever it started too; default signal
  // handling and an empty mask, whatever this process ignores or blocks.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, file.constData(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // Only the child writes now: end of output means every writer is gone.
  outWrite.reset();
  errWrite.reset();
  if (spawned != 0) {
    // An absent program is an answer (the tool is not installed here), as for a bare name.
    if (spawned == ENOENT) qCDebug(lcRunner) << "not found:" << path;
    else qCWarning(lcRunner) << "could not start" << path << std::strerror(spawned);
    return r;
  }
  r.started = true;

  const int count = captureErrors ? 2 : 1;
  QElapsedTimer clock;
  clock.start();
  const qint64 deadline = options.timeoutMs < 0 ? defaultTimeoutMs : options.timeoutMs;
  std::optional<Ended> ended;
  while (!(ended = reaped(pid, false))) {
    const qint64 left = deadline - clock.elapsed();
    if (left <= 0) break;
    // Output is drained while the program runs, so a full pipe never stalls it.
    pump(channels, count, int(std::min<qint64>(left, 50)));
  }

  if (!ended) {
    // The deadline: the whole group is asked to end, then made to; it is always reaped.
    qCWarning(lcRunner) << path << "stopped after its time limit of" << deadline << "ms";
    r.timedOut = true;
    ::kill(-pid, SIGTERM);
    QElapsedTimer grace;
    grace.start();
    while (!(ended = reaped(pid, false)) && grace.elapsed() < killGraceMs) pump(channels, count, 20);
    ::kill(-pid, SIGKILL);
    if (!ended) reaped(pid, true);
    for (Channel& c : channels)
      if (c.open()) c.drain();
  } else {
    // What the program wrote before it ended is in the pipes; a program it left behind holding
    // them open is given only a short while.
    QElapsedTimer drain;
    drain.start();
    while ((channels[0].open() || channels[1].open()) && drain.elapsed() < drainAfterExitMs)
      pump(channels, count, int(std::min<qint64>(drainAfterExitMs - drain.elapsed(), 50)) + 1);
    for (Channel& c : channels)
      if (c.open()) c.drain();
    r.exitCode = ended->code;
    r.signal = ended->signal;
  }
  r.truncated = channels[0].truncated || channels[1].truncated;
  return r;
}

RunResult run(const QString& program, const QStringList& args, int timeoutMs) {
  RunOptions options;
  options.timeoutMs = timeoutMs;
  return run(program, args, options);
}

ScriptResult appleScript(const QString& source) {
  return appleScript(source, QStringLiteral("/usr/bin/osascript"));
}

ScriptResult appleScript(const QString& source, const QString& runner) {
  ScriptResult r;
  const QFileInfo fi(runner);
  if (!fi.isFile() || !fi.isExecutable()) {
    // No script runner on this system: callers must take their failure path (and say it).
    r.error = QString();
    return r;
  }
  // One "-e" per line: the runner joins them back into the script, and nothing of the source
  // ever passes through a shell.
  QStringList args;
  const QStringList lines = source.split(u'\n');
  for (const QString& line : lines) args << QStringLiteral("-e") << line;
  RunOptions options;
  options.errors = RunOptions::Errors::capture;
  const RunResult p = run(runner, args, options);
  if (!p.started) {
    r.error = QString();
    return r;
  }
  const QString out = QString::fromUtf8(p.out);
  const QString err = QString::fromUtf8(p.err).trimmed();
  if (p.timedOut || p.signal != 0 || p.exitCode != 0) {
    // The runner prefixes its message with the failing range ("12:20: "); the message and its
    // error number are what callers look at.
    static const QRegularExpression range(QStringLiteral("^\\d+:\\d+:\\s*"));
    QString message = err;
    message.remove(range);
    r.error = message;
    return r;
  }
  // The result is printed on one line (a list as its items joined with ", ").
  QString text = out;
  if (text.endsWith(u'\n')) text.chop(1);
  r.result = text;
  return r;
}

bool startDetached(const QString& program, const QStringList& args) {
  if (program.isEmpty()) return false;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  return p.startDetached();
}

}  // namespace Platform
