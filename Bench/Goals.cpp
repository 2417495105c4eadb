// The goals of `make bench`: each work of ours beside the same work of a standard tool on the same
// data, run as pairs (interleaved, in both orders, several samples), printed as the median ratio
// with its spread beside the target. Ours runs in a child process like the peers (glimbo_measure,
// beside this program, linked with only what the work needs), so that times include a start-up
// and the peak memory is its own. Each figure has its own folder under the one given, so two runs
// at once never share a tree; the trees are kept for later runs.
//
//   glimbo_bench --goals FOLDER        runs every goal
#include "Goals.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Activity/SystemMonitor.h"
#include "Core/Changes.h"
#include "Core/Disk.h"
#include "Core/DiskWatch.h"
#include "Core/Journal.h"
#include "Files/CarteModel.h"
#include "Files/FilesModel.h"

extern char** environ;

namespace {

// ---- Child processes ----

struct Ran {
  double ms = 0;
  long peakKiB = 0;
  QByteArray out;
  bool ok = false;
};

double now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Ran spawn(const std::vector<std::string>& args) {
  Ran r;
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const double start = now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  char buf[65536];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) r.out.append(buf, n);
  ::close(pipefd[0]);
  if (rc != 0) return r;
  int status = 0;
  rusage use{};
  ::wait4(pid, &status, 0, &use);
  r.ms = now() - start;
  r.peakKiB = use.ru_maxrss;
  r.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || (args[0] == "rmlint" && WEXITSTATUS(status) == 1));
  return r;
}

// The program that measures ours, beside this one.
std::string measurer() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string exe = n > 0 ? std::string(path, size_t(n)) : std::string("./glimbo_bench");
  return exe.substr(0, exe.rfind('/') + 1) + "glimbo_measure";
}

// ---- Pairs ----

struct Figure {
  std::string what;
  double median = 0, low = 0, high = 0;  // ratios of ours to theirs
  double target = 0;
  std::string note;
};
std::vector<Figure> figures;

int samples() { return std::max(3, qEnvironmentVariableIntValue("GLIMBO_BENCH_SAMPLES") ? qEnvironmentVariableIntValue("GLIMBO_BENCH_SAMPLES") : 5); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs ours and theirs in turn, the order flipped every sample, after one untimed warm run of
// each (both then read from the same warm caches) unless `warmUp` is false (each run brings its
// own conditions). Records the ratio of each pair.
void pair(const std::string& what, const std::function<double()>& ours, const std::function<double()>& theirs,
          double target, const std::string& note = {}, bool warmUp = true) {
  if (warmUp) {
    ours();
    theirs();
  }
  std::vector<double> ratios, a, b;
  for (int s = 0; s < samples(); ++s) {
    double x, y;
    if (s % 2 == 0) {
      x = ours();
      y = theirs();
    } else {
      y = theirs();
      x = ours();
    }
    a.push_back(x);
    b.push_back(y);
    if (y > 0) ratios.push_back(x / y);
  }
  std::sort(ratios.begin(), ratios.end());
  Figure f{what, median(ratios), ratios.empty() ? 0 : ratios.front(), ratios.empty() ? 0 : ratios.back(), target,
           note};
  char times[160];
  std::snprintf(times, sizeof times, "%.1f ms vs %.1f ms", median(a), median(b));
  f.note = f.note.empty() ? times : f.note + "; " + times;
  std::printf("  %-44s %.2f (%.2f-%.2f)  target <= %.2f  %s\n", what.c_str(), f.median, f.low, f.high, target, f.note.c_str());
  std::fflush(stdout);
  figures.push_back(f);
}

double timed(const std::vector<std::string>& args) { return spawn(args).ms; }

// The peak memory of a command, in KiB. A child's peak starts from the memory of the process
// that started it, so the command is started by a small process of its own (`--peak`).
long peakOf(const std::string& dir, std::vector<std::string> args) {
  const std::string file = dir + "/peak";
  args.insert(args.begin(), {measurer(), "--peak", file});
  if (!spawn(args).ok) return 0;
  QFile f(QString::fromStdString(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : 0;
}

// ---- Generated data ----

bool fallocated(const std::string& path, qint64 bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = bytes == 0 || ::posix_fallocate(fd, 0, bytes) == 0;
  return ::close(fd) == 0 && ok;
}

// A tree of `entries` entries below `root`: folders up to eight levels, small files of a few
// kilobytes (`large` in a hundred of 200 KB more), some links.
bool fill(const std::string& root, int entries, unsigned seed, unsigned large = 3) {
  std::mt19937 rng(seed);
  std::vector<std::string> dirs{root};
  if (!QDir().mkpath(QString::fromStdString(root))) return false;
  for (int i = 0; i < entries; ++i) {
    const std::string& parent = dirs[rng() % dirs.size()];
    const unsigned roll = rng() % 100;
    const std::string name = parent + "/e" + std::to_string(i);
    if (roll < 7 && std::count(parent.begin() + long(root.size()), parent.end(), '/') < 8) {
      if (::mkdir(name.c_str(), 0755) != 0) return false;
      dirs.push_back(name);
    } else if (roll < 9) {
      if (::symlink(dirs[rng() % dirs.size()].c_str(), name.c_str()) != 0) return false;
    } else if (!fallocated(name, qint64(rng() % 4) * 4096 + (roll < 9 + large ? 200 << 10 : 0))) {
      return false;
    }
  }
  return true;
}

// Runs `make` once per folder: a marker file says the folder is complete.
bool once(const std::string& folder, const std::function<bool()>& make) {
  const std::string done = folder + "/.complete";
  if (::access(done.c_str(), F_OK) == 0) return true;
  std::fprintf(stderr, "Generating %s ...\n", folder.c_str());
  QDir(QString::fromStdString(folder)).removeRecursively();
  QDir().mkpath(QString::fromStdString(folder));
  return make() && fallocated(done, 0);
}

// A file of `length` bytes from `seed`, with the byte at `flip` (when >= 0) set to `value`.
bool content(const std::string& path, qint64 length, quint64 seed, qint64 flip = -1, char value = 0) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<quint64> block(1 << 17);  // 1 MiB
  std::mt19937_64 rng(seed);
  for (quint64& v : block) v = rng();
  bool ok = true;
  for (qint64 off = 0, k = 0; off < length && ok; off += 1 << 20, ++k) {
    block[0] = quint64(k) ^ seed;  // every mebibyte differs
    const size_t n = size_t(std::min<qint64>(1 << 20, length - off));
    char* bytes = reinterpret_cast<char*>(block.data());
    const char saved = flip >= off && flip < off + qint64(n) ? bytes[flip - off] : 0;
    if (flip >= off && flip < off + qint64(n)) bytes[flip - off] = value;
    ok = ::write(fd, bytes, n) == ssize_t(n);
    if (flip >= off && flip < off + qint64(n)) bytes[flip - off] = saved;
  }
  return ::close(fd) == 0 && ok;
}

int scaled(const char* name, int fallback) {
  const int v = qEnvironmentVariableIntValue(name);
  return v > 0 ? v : fallback;
}

// ---- Agreement ----

using Sets = std::set<std::set<std::string>>;
Sets parseSets(const QByteArray& out) {
  Sets sets;
  std::set<std::string> current;
  for (const QByteArray& line : out.split('\n')) {
    if (line.trimmed().isEmpty()) {
      if (current.size() > 1) sets.insert(current);
      current.clear();
    } else {
      current.insert(line.toStdString());
    }
  }
  if (current.size() > 1) sets.insert(current);
  return sets;
}

qint64 firstNumber(const QByteArray& out) { return out.trimmed().split('\t').value(0).split(' ').value(0).toLongLong(); }

// Blocks of folders and links, which du counts and the size walk leaves out by design.
qint64 nonRegular(const std::string& root) {
  qint64 sum = 0;
  std::vector<std::string> stack{root};
  struct stat st;
  if (::lstat(root.c_str(), &st) == 0) sum += qint64(st.st_blocks) * 512;
  while (!stack.empty()) {
    const std::string d = stack.back();
    stack.pop_back();
    QDir dir(QString::fromStdString(d));
    for (const QString& n : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const std::string p = d + "/" + n.toStdString();
      if (::lstat(p.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
      sum += qint64(st.st_blocks) * 512;
      if (S_ISDIR(st.st_mode)) stack.push_back(p);
    }
  }
  return sum;
}

bool agree(const std::string& what, bool same, const std::string& detail) {
  std::printf("  %-44s %s  %s\n", what.c_str(), same ? "agree" : "MISMATCH", detail.c_str());
  return same;
}

// ---- The goals ----

void treeGoals(const std::string& dir, bool& fine) {
  const std::string root = dir + "/tree";
  const int entries = scaled("GLIMBO_BENCH_ENTRIES", 300'000);
  if (!once(root, [&] { return fill(root + "/t", entries, 11); })) return void(fine = false);
  const std::string t = root + "/t";
  const Ran ours = spawn({measurer(), "--measure", "size", t});
  const Ran du = spawn({"du", "-s", "-B1", t});
  const qint64 mine = firstNumber(ours.out), theirs = firstNumber(du.out), extra = nonRegular(t);
  fine &= agree("tree size vs du -s -B1", ours.ok && du.ok && mine + extra == theirs,
                std::to_string(mine) + " + " + std::to_string(extra) + " (folders, links) vs " + std::to_string(theirs));
  pair("tree size / du -s -B1 (" + std::to_string(entries) + " entries)", [&] { return timed({measurer(), "--measure", "size", t}); },
       [&] { return timed({"du", "-s", "-B1", t}); }, 0.5);
  pair("tree size / gdu -n -s", [&] { return timed({measurer(), "--measure", "size", t}); },
       [&] { return timed({"gdu", "-n", "-p", "-s", "--no-prefix", t}); }, 1.0);
  const long ourPeak = peakOf(dir, {measurer(), "--measure", "size", t});
  const long gduPeak = peakOf(dir, {"gdu", "-n", "-p", "-s", "--no-prefix", t});
  figures.push_back(Figure{"tree size peak memory / gdu", gduPeak ? double(ourPeak) / double(gduPeak) : 0, 0, 0, 0.1,
                           std::to_string(ourPeak / 1024) + " MiB vs " + std::to_string(gduPeak / 1024) + " MiB"});
  std::printf("  %-44s %.2f  target <= 0.10  %s\n", figures.back().what.c_str(), figures.back().median, figures.back().note.c_str());
}

void cleaningGoals(const std::string& dir, bool& fine) {
  const std::string home = dir + "/cleaning";
  const int entries = scaled("GLIMBO_BENCH_CACHE_ENTRIES", 150'000);
  if (!once(home, [&] {
        for (int a = 0; a < 40; ++a)
          if (!fill(home + "/.cache/app" + std::to_string(a), entries / 40, 100 + unsigned(a))) return false;
        return true;
      }))
    return void(fine = false);
  std::vector<std::string> du{"du", "-s", "-B1"};
  for (int a = 0; a < 40; ++a) du.push_back(home + "/.cache/app" + std::to_string(a));
  const Ran ours = spawn({measurer(), "--measure", "cleaning", home});
  const Ran theirs = spawn(du);
  qint64 sum = 0, extra = 0;
  for (const QByteArray& line : theirs.out.split('\n'))
    if (!line.trimmed().isEmpty()) sum += firstNumber(line);
  for (int a = 0; a < 40; ++a) extra += nonRegular(home + "/.cache/app" + std::to_string(a));
  fine &= agree("cleaning scan vs du -s -B1", ours.ok && theirs.ok && firstNumber(ours.out) + extra == sum,
                std::to_string(firstNumber(ours.out)) + " + " + std::to_string(extra) + " vs " + std::to_string(sum));
  pair("cleaning scan / du -s -B1", [&] { return timed({measurer(), "--measure", "cleaning", home}); }, [&] { return timed(du); }, 0.5);
  pair("cleaning scan / gdu -n -s", [&] { return timed({measurer(), "--measure", "cleaning", home}); },
       [&] { return timed({"gdu", "-n", "-p", "-s", "--no-prefix", home + "/.cache"}); }, 1.0);
}

struct Shape {
  std::string name;
  std::function<bool(const std::string& home)> make;
};

void duplicateGoals(const std::string& dir, bool& fine) {
  const qint64 mb = 1'000'000;
  const int smallFiles = scaled("GLIMBO_BENCH_SMALL_FILES", 100'000);
  const int largest = scaled("GLIMBO_BENCH_LARGEST_MB", 500);
  std::vector<Shape> shapes;
  shapes.push_back({"real sets 20-" + std::to_string(largest) + " MB among " + std::to_string(smallFiles) + " files",
                    [=](const std::string& home) {
                      if (!fill(home + "/Documents/small", smallFiles, 21)) return false;
                      const std::vector<qint64> sizes = {20, 50, 100, 200, 350, 500};
                      const char* places[] = {"Documents", "Movies", "Downloads", "Desktop", "Pictures"};
                      for (size_t s = 0; s < sizes.size(); ++s) {
                        const qint64 length = std::min<qint64>(sizes[s], largest) * mb + qint64(s) * 4096 + 1;
                        for (size_t c = 0; c < 2 + s % 2; ++c)
                          if (!content(home + "/" + places[(s + c) % 5] + "/set" + std::to_string(s) + "-" + std::to_string(c) + ".bin",
                                       length, 900 + s))
                            return false;
                        // One more of the same length and ends, another middle.
                        if (!content(home + "/Movies/alike" + std::to_string(s) + ".bin", length, 900 + s, length / 2, 'M'))
                          return false;
                      }
                      return true;
                    }});
  for (const char* where : {"middle", "last"})
    for (int count : {40, 80})
      shapes.push_back({std::to_string(count) + " files of 21 MB differing in the " + where + " byte",
                        [=](const std::string& home) {
                          const qint64 length = 21 * mb;
                          const qint64 at = std::string(where) == "middle" ? length / 2 : length - 1;
                          for (int k = 0; k < count; ++k)
                            if (!content(home + "/Documents/f" + std::to_string(k) + ".bin", length, 77, at, char(k + 1)))
                              return false;
                          return true;
                        }});
  int n = 0;
  for (const Shape& s : shapes) {
    const std::string home = dir + "/dups" + std::to_string(n++);
    if (!once(home, [&] { return s.make(home + "/home"); })) {
      fine = false;
      continue;
    }
    const std::string h = home + "/home";
    const std::vector<std::string> ours{measurer(), "--measure", "dups", h};
    const std::vector<std::string> jd{"jdupes", "-r", "-q", "-X", "size+=:20000000", h};
    const std::vector<std::string> rm{"rmlint", "-T", "df", "-o", "fdupes:stdout", "--size", "20000000-1000000000000", h};
    const Sets a = parseSets(spawn(ours).out), b = parseSets(spawn(jd).out), c = parseSets(spawn(rm).out);
    fine &= agree("duplicates: " + s.name, a == b && b == c,
                  std::to_string(a.size()) + " sets, jdupes " + std::to_string(b.size()) + ", rmlint " + std::to_string(c.size()));
    pair("duplicates / jdupes -r: " + s.name, [&] { return timed(ours); }, [&] { return timed(jd); }, 0.5);
    pair("duplicates / rmlint: " + s.name, [&] { return timed(ours); }, [&] { return timed(rm); }, 1.0);
  }
}

// ---- Cold caches ----

// Empties the system's caches of files and folders, so that the next run reads from the disk.
// Only root may; a sandbox may refuse even root. Says why not when it cannot.
bool dropCaches(std::string* why = nullptr) {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::write(fd, "3", 1) == 1;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok && why)
    *why = "writing /proc/sys/vm/drop_caches " + std::string(::geteuid() == 0 ? "was refused to root" : "needs root") + " (" +
           std::strerror(error) + ")";
  return ok;
}

// A home of about `entries` entries: documents, pictures, downloads, caches, projects with their
// dependency folders, application data.
bool fillHome(const std::string& home, int entries) {
  const std::pair<const char*, int> parts[] = {{"Documents", 15}, {"Pictures", 5},  {"Downloads", 5},
                                               {".cache", 25},    {"Projects", 35}, {".local/share", 15}};
  unsigned seed = 300;
  for (const auto& [where, share] : parts)
    if (!fill(home + "/" + where, entries * share / 100, seed++, 1)) return false;
  return true;
}

// The size of a tree read with the caches warm and with them dropped before every run of either
// side: /usr, and a generated home.
void coldGoals(const std::string& dir, bool& fine) {
  const std::string home = dir + "/home";
  const int entries = scaled("GLIMBO_BENCH_HOME_ENTRIES", 150'000);
  if (!once(home, [&] { return fillHome(home + "/h", entries); })) return void(fine = false);
  std::string why;
  const bool cold = dropCaches(&why);
  const std::pair<std::string, std::string> trees[] = {{"/usr", "/usr"}, {"generated home (" + std::to_string(entries) + ")", home + "/h"}};
  for (const auto& [name, path] : trees) {
    const std::vector<std::string> ours{measurer(), "--measure", "size", path};
    const std::vector<std::string> gdu{"gdu", "-n", "-p", "-s", "--no-prefix", path};
    const std::vector<std::string> du{"du", "-s", "-B1", path};
    const Ran a = spawn(ours), b = spawn(du);
    const qint64 mine = firstNumber(a.out), theirs = firstNumber(b.out), extra = nonRegular(path);
    // Folders this user may not read are left out by both (du then ends with an error).
    fine &= agree(name + " size vs du -s -B1", a.ok && !b.out.isEmpty() && mine + extra == theirs,
                  std::to_string(mine) + " + " + std::to_string(extra) + " (folders, links) vs " + std::to_string(theirs) +
                      (b.ok ? "" : " (du could not read everything)"));
    pair("warm: " + name + " size / gdu -n -s", [&] { return timed(ours); }, [&] { return timed(gdu); }, 0.6);
    if (!cold) continue;
    const auto coldly = [](const std::vector<std::string>& args) {
      return [&args] {
        dropCaches();
        return timed(args);
      };
    };
    pair("cold: " + name + " size / gdu -n -s", coldly(ours), coldly(gdu), 0.7, "caches dropped before each run", false);
    pair("cold: " + name + " size / du -s", coldly(ours), coldly(du), 0.5, "caches dropped before each run", false);
  }
  if (!cold) {
    std::printf("  %-44s %s\n", "cold pairs skipped:", why.c_str());
    std::fflush(stdout);
  }
  // The peak memory where the walk has the most readers: /usr read from the disk.
  const std::vector<std::string> usr{measurer(), "--measure", "size", "/usr"};
  if (cold) dropCaches();
  const long ourPeak = peakOf(dir, usr);
  if (cold) dropCaches();
  const long gduPeak = peakOf(dir, {"gdu", "-n", "-p", "-s", "--no-prefix", "/usr"});
  figures.push_back(Figure{std::string(cold ? "cold" : "warm") + ": /usr size peak memory / gdu", gduPeak ? double(ourPeak) / double(gduPeak) : 0,
                           0, 0, 0.2, std::to_string(ourPeak / 1024) + " MiB vs " + std::to_string(gduPeak / 1024) + " MiB"});
  std::printf("  %-44s %.2f  target <= 0.20  %s\n", figures.back().what.c_str(), figures.back().median, figures.back().note.c_str());
  std::fflush(stdout);
}

// ---- Event-loop latency ----

// The longest time the event loop went without turning while `start` ran its work in the
// background, until `done` holds.
double longestStall(const std::function<void()>& start, const std::function<bool()>& done) {
  double worst = 0, last = now();
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double t = now();
    worst = std::max(worst, t - last);
    last = t;
  });
  tick.start();
  start();
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 600'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
  worst = std::max(worst, now() - last);
  return worst;
}

// A longest stall, printed beside its 50 ms target.
void reportStall(const std::string& what, double ms, const std::string& note = {}) {
  figures.push_back(Figure{"longest event-loop stall: " + what, ms, ms, ms, 50, "ms (the target is in ms)"});
  std::printf("  %-44s %.1f ms  target <= 50 ms%s\n", figures.back().what.c_str(), ms, note.empty() ? "" : ("  " + note).c_str());
  std::fflush(stdout);
}

void latencyGoals(const std::string& dir, bool& fine) {
  // The map of a folder with 3,000 children of 1 MB or more.
  const std::string carte = dir + "/carte";
  if (!once(carte, [&] {
        for (int i = 0; i < 3000; ++i) {
          const std::string p = carte + "/c/" + (i % 2 ? "d" + std::to_string(i) + "/x" : "f" + std::to_string(i));
          QDir().mkpath(QFileInfo(QString::fromStdString(p)).path());
          if (!fallocated(p, 1'000'000 + (i % 50) * 4096)) return false;
        }
        return true;
      }))
    return void(fine = false);
  const auto report = [](const std::string& what, double ms) { reportStall(what, ms); };
  {
    CarteModel m(QString::fromStdString(carte + "/c"));
    report("disk map of 3,000 children", longestStall([&] { m.ouvrir(); }, [&] { return !m.enCours(); }));
    m.entrer(QString::fromStdString(carte + "/c/d1"));
    report("disk map, a subfolder from the totals", longestStall([] {}, [&] { return !m.enCours(); }));
  }
  // The program reads its journal once at its start, before any of this.
  Journal::shared();
  // The large-file scan with its duplicate pass, then moving the copies to the Trash and back.
  const std::string home = dir + "/dups0/home";
  FilesModel files(FilesPlaces::under(QString::fromStdString(home)));
  bool over = false;
  QObject::connect(&files, &FilesModel::scanFinished, [&] { over = true; });
  report("large files and duplicates scan", longestStall([&] { files.scan(); }, [&] { return over; }));
  files.openDuplicates();
  QSet<QString> every;
  for (const BigFile& f : files.duplicates()) every.insert(f.id);
  files.setDupSelection(every);
  bool moved = false, back = false;
  QObject::connect(&files, &FilesModel::batchFinished, [&] { moved = true; });
  QObject::connect(&files, &FilesModel::revertFinished, [&] { back = true; });
  report("duplicates to the Trash", longestStall([&] { files.trashDuplicates(); }, [&] { return moved; }));
  over = false;
  report("duplicates put back", longestStall([&] { files.revertDuplicates(); }, [&] { return back && over; }));
  // One file to the Trash and back while the journal is large (a few months of big cleanings):
  // its pending entry is written before the move, and never while the window waits.
  {
    Journal& journal = Journal::shared();
    QList<Moved> many;
    for (int i = 0; i < 1000; ++i)
      many.append(Moved{QStringLiteral("%1/Documents/some/rather/long/folder/name/file-%2.bin").arg(QString::fromStdString(home)).arg(i),
                        QStringLiteral("%1/.local/share/Trash/files/file-%2.bin").arg(QString::fromStdString(dir + "/env")).arg(i)});
    // Kept between runs: filled up to about 4 MB once.
    journal.flush();
    for (int e = 0; e < 40 && QFileInfo(journal.file()).size() < (4 << 20); ++e) {
      journal.add(JournalEntry::Kind::duplicates, QStringLiteral("bench %1").arg(e), 1, many);
      journal.flush();
    }
    const qint64 bytes = QFileInfo(journal.file()).size();
    QList<BigFile> listed = files.duplicates();
    if (!listed.isEmpty()) {
      const int before = int(files.undo().size());
      report("one file to the Trash, " + std::to_string(bytes >> 20) + " MB journal",
             longestStall([&] { files.trash(listed.first()); }, [&] { return int(files.undo().size()) > before; }));
      bool put = false;
      QObject::connect(&files, &FilesModel::revertFinished, [&] { put = true; });
      files.revertLast();
      longestStall([] {}, [&] { return put; });
    }
  }
  const std::string tree = dir + "/tree/t";
  std::atomic<bool> measured{false};
  report("tree size in the background", longestStall([&] { (void)QtConcurrent::run([&] { Disk::size(QString::fromStdString(tree)); measured = true; }); },
                                                     [&] { return measured.load(); }));
  // The same with the caches dropped first, where the walk has the most readers.
  if (dropCaches()) {
    measured = false;
    report("tree size in the background, cold", longestStall([&] { (void)QtConcurrent::run([&] { Disk::size(QStringLiteral("/usr")); measured = true; }); },
                                                             [&] { return measured.load(); }));
  }
}

// ---- The disk watch ----

long residentKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// A Trash of `items` items as the disk watch of the window's thread meets it: watched at the
// start, then an item leaving it and one coming in. Its items are names of a few empty files
// (hard links: nothing to write but the names).
void watchGoals(const std::string& dir, bool& fine) {
  const int items = scaled("GLIMBO_BENCH_TRASH_ITEMS", 1'000'000);
  const std::string trash = dir + "/trash-" + std::to_string(items);
  const std::string files = trash + "/Trash/files";
  if (!once(trash, [&] {
        if (!QDir().mkpath(QString::fromStdString(files))) return false;
        std::string source;
        for (int i = 0; i < items; ++i) {
          const std::string name = files + "/item-" + std::to_string(i);
          // A file system allows only so many links to one file: a new one past that.
          if (i % 50'000 == 0 || ::link(source.c_str(), name.c_str()) != 0) {
            if (!fallocated(name, 0)) return false;
            source = name;
          }
        }
        return true;
      }))
    return void(fine = false);
  bool heard = false;
  QCoreApplication::processEvents();
  const QMetaObject::Connection c =
      QObject::connect(&Changes::shared(), &Changes::changed, [&heard](Changes::Kinds k) { heard = heard || (k & Changes::trash); });
  // The item a run puts back and trashes again; an interrupted run may have left it out.
  const std::string item = files + "/item-" + std::to_string(items / 2), away = trash + "/put-back";
  ::rename(away.c_str(), item.c_str());
  const long before = residentKiB();
  {
    DiskWatch watch(100, 0);
    const QString folder = QString::fromStdString(files);
    const double start = longestStall([&] { watch.watch({folder}, Changes::trash); }, [&] { return watch.watching(folder); });
    const std::string size = "Trash of " + std::to_string(items) + " items";
    reportStall("disk watch: start", start, size + ", memory +" + std::to_string((residentKiB() - before) / 1024) + " MiB");
    // Another program puts an item back elsewhere, then trashes it again.
    heard = false;
    QElapsedTimer waited;
    waited.start();
    reportStall("disk watch: item out",
                longestStall([&] { ::rename(item.c_str(), away.c_str()); }, [&] { return heard || waited.elapsed() > 10'000; }), size);
    fine &= agree("disk watch: an item out is news", heard, heard ? "announced" : "nothing announced within 10 s");
    waited.restart();
    reportStall("disk watch: item in", longestStall([&] { ::rename(away.c_str(), item.c_str()); }, [&] { return waited.elapsed() > 500; }),
                size);
  }
  QObject::disconnect(c);
}

void monitorPair() {
  SystemMonitor monitor([] {
    MonitorSources s = MonitorSources::system();
    s.icon = nullptr;
    s.windowVisible = [] { return false; };
    return s;
  }());
  monitor.refresh(true);
  pair("monitor sample / ps -eo pid,rss,comm", [&] {
        const double t = now();
        monitor.refresh(true);
        return now() - t;
      },
       [] { return timed({"ps", "-eo", "pid,rss,comm"}); }, 1.0, "in-process sample vs the ps process");
}

}  // namespace

int goalsMain(int argc, char** argv, const std::string& folder) {
  const std::string dir = QDir(QString::fromStdString(folder)).absolutePath().toStdString();
  QDir().mkpath(QString::fromStdString(dir));
  // The moves to the Trash and the journal of the latency goal stay inside the bench folder.
  const std::string env = dir + "/env";
  for (const char* sub : {"data", "config", "cache"}) QDir().mkpath(QString::fromStdString(env + "/" + sub));
  ::setenv("XDG_DATA_HOME", (env + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (env + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (env + "/cache").c_str(), 1);
  ::setenv("HOME", env.c_str(), 1);
  QCoreApplication app(argc, argv);
  std::printf("Goals (ratio of our time to the peer's: median (lowest-highest) of %d paired samples, both orders).\n"
              "Other work on the machine makes these noisy: take final figures on a quiet machine.\n",
              samples());
  bool fine = true;
  // GLIMBO_BENCH_ONLY=tree,cold,cleaning,dups,monitor,latency,watch runs only those groups.
  const QStringList only = qEnvironmentVariable("GLIMBO_BENCH_ONLY").split(u',', Qt::SkipEmptyParts);
  const auto wanted = [&only](const char* group) { return only.isEmpty() || only.contains(QLatin1String(group)); };
  if (wanted("tree")) treeGoals(dir, fine);
  if (wanted("cold")) coldGoals(dir, fine);
  if (wanted("cleaning")) cleaningGoals(dir, fine);
  if (wanted("dups") || wanted("latency")) duplicateGoals(dir, fine);
  if (wanted("monitor")) monitorPair();
  if (wanted("latency")) latencyGoals(dir, fine);
  if (wanted("watch")) watchGoals(dir, fine);
  int met = 0;
  for (const Figure& f : figures) met += f.median <= f.target ? 1 : 0;
  std::printf("%d of %zu goals met%s\n", met, figures.size(), fine ? "; every result agrees with the peers" : "; SOME RESULTS DIFFER");
  return fine ? 0 : 1;
}
