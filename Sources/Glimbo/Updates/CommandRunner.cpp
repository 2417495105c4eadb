#include "Updates/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <QtConcurrent>
#include <cerrno>
#include <string>
#include <vector>

namespace Run {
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

// Reads what is there now into `buffer`; false once the write end is closed everywhere.
bool readAvailable(int fd, QByteArray& buffer) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, qsizetype(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Waits up to `ms` for the output to become readable; reads it. False at end of output.
bool pump(int fd, QByteArray& buffer, int ms) {
  pollfd p{fd, POLLIN, 0};
  const int r = ::poll(&p, 1, ms);
  if (r > 0) return readAvailable(fd, buffer);
  return true;
}

std::optional<int> reaped(pid_t pid, bool block) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) break;
    if (r == 0) return std::nullopt;
    if (errno == EINTR) continue;
    return -1;  // not our child any more: nothing left to wait for
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  return status;
}

}  // namespace

QThreadPool& pool() {
  // Never released: a run may still be under way when the program ends.
  static QThreadPool* p = [] {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(6);
    return pool;
  }();
  return *p;
}

std::optional<Output> commandStatus(const QString& path, const QStringList& arguments, double timeout,
                                    const QHash<QString, QString>& env, bool mergeErrors) {
  // The environment: ours, with the caller's entries set over it.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
  std::vector<std::string> envStrings, argStrings;
  for (const QString& key : environment.keys())
    envStrings.push_back((key + u'=' + environment.value(key)).toStdString());
  const QByteArray program = QFile::encodeName(path);
  argStrings.push_back(program.toStdString());
  for (const QString& a : arguments) argStrings.push_back(a.toStdString());
  std::vector<char*> argv, envp;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // Both ends close on exec, so programs started by other threads meanwhile never hold them.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  Fd readEnd(ends[0]), writeEnd(ends[1]);
  ::fcntl(readEnd.fd, F_SETFL, ::fcntl(readEnd.fd, F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
  if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDERR_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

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
  const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  writeEnd.reset();  // only the child writes now: end of output means every writer is gone
  if (spawned != 0) return std::nullopt;

  QByteArray buffer;
  QElapsedTimer clock;
  clock.start();
  const qint64 deadline = qint64(std::max(timeout, 0.0) * 1000);
  bool open = true;
  std::optional<int> status;
  while (!(status = reaped(pid, false))) {
    const qint64 left = deadline - clock.elapsed();
    if (left <= 0) break;
    // Output is drained while the program runs, so a full pipe never stalls it.
    const int wait = int(std::min<qint64>(left, 50));
    if (open) open = pump(readEnd.fd, buffer, wait);
    else ::usleep(useconds_t(wait) * 1000);
  }

  if (!status) {
    // The deadline: the whole group is asked to end, then made to.
    ::kill(-pid, SIGTERM);
    QElapsedTimer grace;
    grace.start();
    while (!(status = reaped(pid, false)) && grace.elapsed() < qint64(killGrace * 1000)) ::usleep(20000);
    ::kill(-pid, SIGKILL);
    if (!status) reaped(pid, true);
    return std::nullopt;
  }

  // What the program wrote before it ended is in the pipe; a program it left behind holding the
  // pipe open is given only a short while.
  QElapsedTimer drain;
  drain.start();
  while (open) {
    const qint64 left = qint64(drainAfterExit * 1000) - drain.elapsed();
    if (left <= 0) {
      readAvailable(readEnd.fd, buffer);
      break;
    }
    open = pump(readEnd.fd, buffer, int(std::min<qint64>(left, 50)));
  }
  return Output{QString::fromUtf8(buffer), *status};
}

QFuture<std::optional<Output>> start(const QString& path, const QStringList& arguments, double timeout,
                                     const QHash<QString, QString>& env, bool mergeErrors) {
  return QtConcurrent::run(&pool(), [=] { return commandStatus(path, arguments, timeout, env, mergeErrors); });
}

}  // namespace Run
