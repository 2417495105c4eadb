// Disk::size beside `du -s -B1` on the same generated tree: both must give the same bytes, and the
// ratio of their times is printed. The tree is generated once and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Core/Disk.h"
#include "Goals.h"

// Checks a directory-size function against du on a seeded tree, then times both. main takes its
// own arguments out, sets treeRoot, generates the tree if needed and compares the totals; a
// mismatch ends the program before any benchmark runs. The registered benchmarks then read the
// same treeRoot, and a reporter collects their times for the final ratio. With --goals as the
// first argument, none of this happens and goalsMain takes over.
extern char** environ;

namespace {

std::string treeRoot = "bench-tree";
constexpr int kEntries = 210'000;

// Zero bytes skip the loop and leave an empty file, as for the completion marker. 150,000 bytes go
// out as 65,536, 65,536 and 18,928.
bool writeFile(const std::string& path, size_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const std::vector<char> chunk(1 << 16, 'g');
  while (bytes > 0) {
    const size_t n = std::min(bytes, chunk.size());
    if (::write(fd, chunk.data(), n) != ssize_t(n)) break;
    bytes -= n;
  }
  return ::close(fd) == 0;
}

// Mixed depths (up to 9 levels), mostly small files, a few large ones, some symbolic links
// (to files, to folders of the tree, outside it, dangling), no hard links.
bool generate(const std::string& root) {
  const std::string done = root + "/.complete";
  if (::access(done.c_str(), F_OK) == 0) return true;
  std::fprintf(stderr, "Generating %d entries in %s ...\n", kEntries, root.c_str());
  std::string cmd = "rm -rf '" + root + "'";
  // mkdir makes only the last level, so the folder above root must already exist.
  if (std::system(cmd.c_str()) != 0 || ::mkdir(root.c_str(), 0755) != 0) return false;
  std::mt19937_64 rng(20240601);
  std::vector<std::string> dirs = {root};
  std::vector<std::string> files;
  int entries = 0;
  while (entries < kEntries) {
    // This reference points into dirs, and push_back may move the elements: name is built before
    // that, and parent must not be used after it.
    const std::string& parent = dirs[rng() % dirs.size()];
    // Slashes are counted after the root's own path, so where the tree lies does not matter:
    // root/e1/e5 has depth 2.
    const int depth = int(std::count(parent.begin() + long(root.size()), parent.end(), '/'));
    const unsigned roll = unsigned(rng() % 1000);
    const std::string name = parent + "/" + (roll % 7 == 0 ? "." : "") + "e" + std::to_string(entries);
    // Rolls below 60 make folders and 60 to 79 make links. In a parent already at depth 9, a
    // folder roll falls through to a link, and until a first file exists link rolls make files.
    if (roll < 60 && depth < 9) {
      if (::mkdir(name.c_str(), 0755) != 0) return false;
      dirs.push_back(name);
    } else if (roll < 80 && !files.empty()) {
      const unsigned kind = unsigned(rng() % 4);
      const std::string target = kind == 0   ? files[rng() % files.size()]
                                 : kind == 1 ? dirs[rng() % dirs.size()]
                                 : kind == 2 ? std::string("/usr/share")
                                             : std::string("/nonexistent/glimbo-bench-target-with-a-long-name-") + name;
      if (::symlink(target.c_str(), name.c_str()) != 0) return false;
    } else {
      const unsigned s = unsigned(rng() % 1000);
      // In 1,000 draws about 100 files are empty, 650 stay under 1 KiB, 230 have 1,024 to 17,407
      // bytes and 20 have 65,536 to 262,143.
      const size_t bytes = s < 100   ? 0
                           : s < 750 ? rng() % 1024
                           : s < 980 ? 1024 + rng() % (16 << 10)
                                     : (64 << 10) + rng() % (192 << 10);
      if (!writeFile(name, bytes)) return false;
      files.push_back(name);
    }
    ++entries;
  }
  return writeFile(done, 0);
}

// Blocks of everything du counts that Disk::size leaves out by design: folders and links.
qint64 nonRegularBytes = 0;
int addNonRegular(const char*, const struct stat* st, int, struct FTW*) {
  if (!S_ISREG(st->st_mode)) nonRegularBytes += qint64(st->st_blocks) * 512;
  return 0;
}

// Runs du with its standard output on a pipe and returns its total, or -1 when it could not start
// or ended with an error. The raw text goes to out when given, even after a failure.
qint64 duBytes(std::string* out = nullptr) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::string a0 = "du", a1 = "-s", a2 = "-B1";
  char* argv[] = {a0.data(), a1.data(), a2.data(), treeRoot.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "du", &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  std::string text;
  char buf[256];
  // The read ends only once all write ends are closed, which is why the parent closes its own copy
  // first. Draining the pipe before waitpid keeps du from blocking on a full one.
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(pipefd[0]);
  int status = 0;
  if (rc == 0) ::waitpid(pid, &status, 0);
  if (out) *out = text;
  // stoll stops at the tab before the path: "4096\tbench-tree" gives 4096. It runs only after a
  // successful exit, when there is a number to parse.
  return rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::stoll(text) : -1;
}

void BM_DiskSize(benchmark::State& state) {
  const QString root = QFile::decodeName(QByteArray::fromStdString(treeRoot));
  for (auto _ : state) benchmark::DoNotOptimize(Disk::size(root));
}
void BM_du(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(duBytes());
}
BENCHMARK(BM_DiskSize)->Unit(benchmark::kMillisecond)->UseRealTime();
// du works in a child process, so this process's CPU time would miss it; wall time counts both
// sides alike.
BENCHMARK(BM_du)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratio.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as the mean of repetitions are left out. With repetitions, the last run of a
    // name replaces the earlier ones.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ms[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--goals") == 0) return goalsMain(argc, argv, argv[2]);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // The extra ++i skips the folder too, so neither word reaches the library. A last --tree with
    // no value stays in the list.
    if (std::strcmp(argv[i], "--tree") == 0 && i + 1 < argc) {
      treeRoot = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (!generate(treeRoot)) {
    std::fprintf(stderr, "Could not generate the tree in %s\n", treeRoot.c_str());
    return 1;
  }
  const qint64 ours = Disk::size(QFile::decodeName(QByteArray::fromStdString(treeRoot)));
  nonRegularBytes = 0;
  ::nftw(treeRoot.c_str(), addNonRegular, 64, FTW_PHYS);
  const qint64 du = duBytes();
  std::printf("Disk.size: %lld bytes in regular files (+ %lld in folders and links) = %lld; du -s -B1: %lld\n",
              (long long)ours, (long long)nonRegularBytes, (long long)(ours + nonRegularBytes), (long long)du);
  // If regular files take 900,000 bytes and folders and links 100,000, du must say exactly
  // 1,000,000.
  if (du < 0 || ours + nonRegularBytes != du) {
    std::printf("MISMATCH between Disk.size and du\n");
    return 1;
  }
  std::printf("Same byte total as du.\n");
  Recorder rec;
  benchmark::RunSpecifiedBenchmarks(&rec);
  benchmark::Shutdown();
  // A benchmark filter may leave out either side, and then no ratio is printed.
  if (rec.ms.count("BM_DiskSize") && rec.ms.count("BM_du") && rec.ms["BM_du"] > 0)
    std::printf("Disk.size / du time ratio: %.2f (%.1f ms vs %.1f ms; below 1 is faster than du)\n",
                rec.ms["BM_DiskSize"] / rec.ms["BM_du"], rec.ms["BM_DiskSize"], rec.ms["BM_du"]);
  return 0;
}
