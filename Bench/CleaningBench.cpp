// The cleaning scan of a generated home (caches of 120,000 files in nested folders) beside
// `du -s -B1` of the same folders: the sizes must agree, and the time ratio is reported as the
// counter "vs_du" (below 1 is faster than du). The home is generated once and kept.
//
// Where: $GLIMBO_CLEANING_HOME, else the benchmark tree given with --tree plus "-cleaning",
// else "bench-cleaning-home" in the current folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Cleaning/Cleaner.h"

namespace {
// Builds a fake home from a fixed seed, then compares the in-process scan with a child du process.
// Each call of the benchmark finds or generates the home and makes an untimed check first: the
// scan's bytes plus the blocks of folders must equal du's total, or the run ends in an error
// before any timing. The loop then times scan and du in turn, and only the scan's time goes to the
// library.
constexpr int kApps = 40;
constexpr int kFiles = 120'000;

// A benchmark function receives only its State, so the arguments are read back from /proc, where a
// NUL ends each one: "--tree /x/t" gives "/x/t-cleaning".
std::string cleaningHome() {
  if (const char* env = std::getenv("GLIMBO_CLEANING_HOME"); env && *env) return env;
  QFile cmdline(QStringLiteral("/proc/self/cmdline"));
  if (cmdline.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--tree" && !args[i + 1].isEmpty()) return args[i + 1].toStdString() + "-cleaning";
  }
  return "bench-cleaning-home";
}

bool writeFile(const std::string& path, size_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const std::vector<char> chunk(1 << 16, 'c');
  while (bytes > 0) {
    const size_t n = std::min(bytes, chunk.size());
    if (::write(fd, chunk.data(), n) != ssize_t(n)) break;
    bytes -= n;
  }
  return ::close(fd) == 0;
}

// Forty application caches, each a tree up to five folders deep, mostly small files.
bool generate(const std::string& home) {
  // The marker is written last, so an interrupted generation leaves none and the next run starts
  // over. A finished home is reused as it stands: delete it after changing the counts, seed or
  // sizes.
  const std::string done = home + "/.complete";
  if (::access(done.c_str(), F_OK) == 0) return true;
  std::fprintf(stderr, "Generating %d cache files in %s ...\n", kFiles, home.c_str());
  QDir(QString::fromStdString(home)).removeRecursively();
  std::mt19937_64 rng(20241216);
  std::vector<std::vector<std::string>> dirs(kApps);
  for (int a = 0; a < kApps; ++a) {
    const std::string app = home + "/.cache/app" + std::to_string(a);
    if (!QDir().mkpath(QString::fromStdString(app))) return false;
    dirs[size_t(a)].push_back(app);
  }
  for (int i = 0; i < kFiles; ++i) {
    auto& own = dirs[size_t(rng() % kApps)];
    const std::string parent = own[rng() % own.size()];
    const long depth = std::count(parent.begin(), parent.end(), '/');
    // The file below still goes into parent, so the total stays exactly kFiles; the new folder
    // only becomes a candidate for later files.
    if (rng() % 20 == 0 && depth < 12) {
      const std::string d = parent + "/d" + std::to_string(i);
      if (::mkdir(d.c_str(), 0755) != 0) return false;
      own.push_back(d);
    }
    const unsigned s = unsigned(rng() % 100);
    // About 10 files in 100 are empty, 80 have up to 4,095 bytes and 10 have 4,096 to 102,399.
    const size_t bytes = s < 10 ? 0 : s < 90 ? rng() % 4096 : 4096 + rng() % (96 << 10);
    if (!writeFile(parent + "/f" + std::to_string(i), bytes)) return false;
  }
  return writeFile(done, 0);
}

// nftw hands its callback no user pointer, so the sum is a global that must be zeroed before each
// round of walks.
qint64 nonRegular = 0;
int addNonRegular(const char*, const struct stat* st, int, struct FTW*) {
  if (!S_ISREG(st->st_mode)) nonRegular += qint64(st->st_blocks) * 512;
  return 0;
}

// du's total over the folders, -1 when it failed.
qint64 du(const QStringList& folders) {
  QProcess p;
  p.start(QStringLiteral("du"), QStringList{QStringLiteral("-s"), QStringLiteral("-B1")} + folders);
  if (!p.waitForFinished(600'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
  qint64 sum = 0;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty()) sum += line.split('\t').value(0).toLongLong();
  return sum;
}

void BM_CleaningScan(benchmark::State& state) {
  const std::string home = cleaningHome();
  if (!generate(home)) {
    state.SkipWithError("could not generate the home");
    return;
  }
  const CleanEnv env = CleanEnv::under(QString::fromStdString(home));
  const QList<CleanCategory> first = Cleaner::buildCategories(env);
  QStringList folders;
  qint64 ours = 0;
  nonRegular = 0;
  // An empty category list makes value(0) an empty category: no folder is collected, and the count
  // check below ends the run.
  for (const CleanItem& i : first.value(0).items) {
    folders << i.url;
    ours += i.size;
    ::nftw(QFile::encodeName(i.url).constData(), addNonRegular, 64, FTW_PHYS);
  }
  const qint64 theirs = du(folders);
  static bool told = false;
  if (!std::exchange(told, true))
    std::printf("Cleaning scan: %lld bytes in %lld caches (+ %lld in folders) = %lld; du -s -B1: %lld\n", (long long)ours,
              (long long)folders.size(), (long long)nonRegular, (long long)(ours + nonRegular), (long long)theirs);
  if (folders.size() != kApps || theirs < 0 || ours + nonRegular != theirs) {
    state.SkipWithError("sizes differ from du");
    return;
  }
  double scanMs = 0, duMs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(Cleaner::buildCategories(env));
    const double s = double(t.nsecsElapsed()) / 1e6;
    // The library expects seconds: a scan of 250 ms is passed as 0.25.
    state.SetIterationTime(s / 1000);
    scanMs += s;
    t.restart();
    benchmark::DoNotOptimize(du(folders));
    duMs += double(t.nsecsElapsed()) / 1e6;
  }
  state.counters["du_ms"] = duMs / double(state.iterations());
  // A ratio of sums, so long iterations weigh more: 600 ms of scans against 800 ms of du gives
  // 0.75.
  state.counters["vs_du"] = duMs > 0 ? scanMs / duMs : 0;
}
BENCHMARK(BM_CleaningScan)->Unit(benchmark::kMillisecond)->UseManualTime();
}  // namespace
