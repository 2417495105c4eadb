// The administrator side of the maintenance: started through pkexec with task names only, it
// runs the fixed commands of those tasks, one after the other, and prints each one's status.
// Nothing else is taken from its caller: no path, no argument, no environment.
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Startup/MaintenanceCommands.h"

namespace {
const MaintenanceCommands::Command* find(const char* id) {
  for (const auto& c : MaintenanceCommands::kCommands)
    if (c.admin && std::strcmp(c.id, id) == 0) return &c;
  return nullptr;
}

int runCommand(const MaintenanceCommands::Command& c) {
  const char* program = nullptr;
  for (const char* p : c.programs)
    if (p && access(p, X_OK) == 0) {
      program = p;
      break;
    }
  if (!program) return 127;
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const char* a : c.args)
    if (a) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char locale[] = "LC_ALL=C";
  char* env[] = {path, locale, nullptr};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execve(program, argv.data(), env);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
}  // namespace

int main(int argc, char** argv) {
  // Only as root, through pkexec (which names its caller) or started by root itself: a run as the
  // user would fail task by task, late and unclearly.
  if (geteuid() != 0 || (getuid() != 0 && !std::getenv("PKEXEC_UID"))) {
    std::fprintf(stderr, "glimbo-maintenance : réservé à l'administrateur, lancé par Glimbo au travers de pkexec.\n");
    return EX_NOPERM;
  }
  int unknown = 0;
  for (int i = 1; i < argc; ++i) {
    const MaintenanceCommands::Command* c = find(argv[i]);
    if (!c) {
      ++unknown;
      continue;
    }
    const int status = runCommand(*c);
    std::printf("%s %s %d\n", MaintenanceCommands::kMarker, c->id, status);
    std::fflush(stdout);
  }
  return unknown ? 2 : 0;
}
