// The large-file walk and its duplicate pass on a generated home (200,000 small files and 200
// files of 20 MB or more, with sets of identical copies and look-alikes that differ only in the
// middle), beside `find` listing the files of 20 MB or more and `jdupes -r` restricted to them.
// The lists must agree (same large files as find, same duplicate sets as jdupes); the time ratios
// are reported as the counters "vs_find" and "vs_jdupes" (below 1 is faster). The home takes
// about 4 GB and is removed at the end (kept when $GLIMBO_FILES_KEEP is set).
//
// Where: $GLIMBO_FILES_HOME, else the benchmark tree given with --tree plus "-files", else
// "bench-files-home" in the current folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QString>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Duplicates.h"

namespace {
constexpr int kSmall = 200'000;
constexpr int kSets = 40;       // sets of 2 to 4 identical copies
constexpr int kLookAlikes = 40;  // same length, ends and fingerprint as a set, another middle byte
constexpr int kLoners = 40;      // lengths of their own
constexpr qint64 kFloor = 20'000'000;

std::string filesHome() {
  if (const char* env = std::getenv("GLIMBO_FILES_HOME"); env && *env) return env;
  QFile cmdline(QStringLiteral("/proc/self/cmdline"));
  if (cmdline.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--tree" && !args[i + 1].isEmpty()) return args[i + 1].toStdString() + "-files";
  }
  return "bench-files-home";
}

bool writeSmall(const std::string& path, size_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const std::vector<char> chunk(8192, 's');
  const bool ok = bytes == 0 || ::write(fd, chunk.data(), bytes) == ssize_t(bytes);
  return ::close(fd) == 0 && ok;
}

// A large file whose bytes follow from `seed`; `flip` >= 0 changes the byte at that offset.
bool writeLarge(const std::string& path, qint64 length, quint64 seed, qint64 flip = -1) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<quint64> base(1 << 17);  // 1 MiB
  std::mt19937_64 rng(seed);
  for (quint64& v : base) v = rng();
  std::vector<char> buf(1 << 20);
  bool ok = true;
  for (qint64 off = 0, k = 0; off < length && ok; off += qint64(buf.size()), ++k) {
    std::memcpy(buf.data(), base.data(), buf.size());
    std::memcpy(buf.data(), &k, sizeof k);  // every mebibyte differs from the others
    const size_t n = size_t(std::min<qint64>(qint64(buf.size()), length - off));
    if (flip >= off && flip < off + qint64(n)) buf[size_t(flip - off)] ^= 0x5a;
    ok = ::write(fd, buf.data(), n) == ssize_t(n);
  }
  return ::close(fd) == 0 && ok;
}

struct Expected {
  std::set<std::set<std::string>> sets;  // duplicate sets
  std::set<std::string> large;           // every file of 20 MB or more
};

bool generate(const std::string& home, Expected& out) {
  const std::string done = home + "/.complete";
  std::mt19937_64 rng(20251216);
  const std::vector<std::string> places = {"Desktop", "Documents/Projets", "Movies", "Pictures/2024", "Downloads",
                                           "Music", "Archives/vieux", "Travail/clients/a"};
  // The expected lists are rebuilt from the same seed whether or not the files exist already.
  const bool exists = ::access(done.c_str(), F_OK) == 0;
  if (!exists) {
    std::fprintf(stderr, "Generating %d small files and about 200 large ones in %s ...\n", kSmall, home.c_str());
    QDir(QString::fromStdString(home)).removeRecursively();
  }
  for (const std::string& p : places)
    if (!QDir().mkpath(QString::fromStdString(home + "/" + p))) return false;
  auto large = [&](const std::string& path, qint64 length, quint64 seed, qint64 flip) {
    out.large.insert(path);
    return exists || writeLarge(path, length, seed, flip);
  };
  for (int s = 0; s < kSets; ++s) {
    const qint64 length = kFloor + s * 4096 + qint64(rng() % 4096);
    const int copies = 2 + s % 3;
    std::set<std::string> set;
    for (int c = 0; c < copies; ++c) {
      const std::string path = home + "/" + places[(s + c * 3) % places.size()] + "/set" + std::to_string(s) + "-" +
                               std::to_string(c) + ".bin";
      if (!large(path, length, 1000 + quint64(s), -1)) return false;
      set.insert(path);
    }
    out.sets.insert(set);
    if (s < kLookAlikes) {
      const std::string path = home + "/" + places[(s + 1) % places.size()] + "/alike" + std::to_string(s) + ".bin";
      if (!large(path, length, 1000 + quint64(s), length / 2)) return false;
    }
  }
  for (int l = 0; l < kLoners; ++l) {
    const std::string path = home + "/" + places[l % places.size()] + "/alone" + std::to_string(l) + ".bin";
    if (!large(path, kFloor + 1'000'000 + l * 8192, 5000 + quint64(l), -1)) return false;
  }
  if (exists) return true;
  std::vector<std::string> dirs;
  for (const std::string& p : places) dirs.push_back(home + "/" + p);
  for (int i = 0; i < kSmall; ++i) {
    const std::string parent = dirs[rng() % dirs.size()];
    if (rng() % 25 == 0 && std::count(parent.begin(), parent.end(), '/') < 14) {
      const std::string d = parent + "/d" + std::to_string(i);
      if (::mkdir(d.c_str(), 0755) != 0) return false;
      dirs.push_back(d);
    }
    const unsigned r = unsigned(rng() % 100);
    if (!writeSmall(parent + "/f" + std::to_string(i), r < 15 ? 0 : size_t(rng() % 8192))) return false;
  }
  return writeSmall(done, 0);
}

std::pair<QByteArray, bool> run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(3'600'000) || p.exitStatus() != QProcess::NormalExit) return {{}, false};
  return {p.readAllStandardOutput(), true};
}

std::set<std::string> findLarge(const std::string& home) {
  const auto [out, ok] = run(QStringLiteral("find"), {QString::fromStdString(home), QStringLiteral("-type"), QStringLiteral("f"),
                                                     QStringLiteral("-size"), QStringLiteral("+19999999c")});
  std::set<std::string> s;
  if (!ok) return s;
  for (const QByteArray& line : out.split('\n'))
    if (!line.isEmpty()) s.insert(line.toStdString());
  return s;
}

std::set<std::set<std::string>> jdupes(const std::string& home) {
  const auto [out, ok] = run(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-X"),
                                                       QStringLiteral("size+=:20000000"), QString::fromStdString(home)});
  std::set<std::set<std::string>> sets;
  if (!ok) return sets;
  std::set<std::string> current;
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty()) {
      if (!current.empty()) sets.insert(current);
      current.clear();
    } else {
      current.insert(line.toStdString());
    }
  }
  if (!current.empty()) sets.insert(current);
  return sets;
}

// The duplicate pass over a whole walk (the screen's list keeps only the 150 largest records).
std::set<std::set<std::string>> ourSets(const FilesPlaces& places) {
  FileWalk::Result w = FileWalk::walk(kFloor, places, QDateTime::currentDateTime());
  Duplicates::duplicatePass(w.candidates, places, w.results, w.order);
  QHash<QString, std::set<std::string>> byKeep;
  for (const BigFile& f : std::as_const(w.results))
    if (f.keepPath) {
      byKeep[*f.keepPath].insert(f.url.toStdString());
      byKeep[*f.keepPath].insert(f.keepPath->toStdString());
    }
  std::set<std::set<std::string>> sets;
  for (const auto& s : std::as_const(byKeep)) sets.insert(s);
  return sets;
}

void BM_FilesWalkAndDuplicates(benchmark::State& state) {
  const std::string home = QDir::cleanPath(QString::fromStdString(filesHome())).toStdString();
  Expected expected;
  if (!generate(home, expected)) {
    state.SkipWithError("could not generate the home");
    return;
  }
  const FilesPlaces places = FilesPlaces::under(QString::fromStdString(home));
  // Agreement first: the same large files as find, the same duplicate sets as jdupes.
  std::set<std::string> walked;
  for (const QString& p : FileWalk::walk(kFloor, places, QDateTime::currentDateTime()).order) walked.insert(p.toStdString());
  const std::set<std::string> found = findLarge(home);
  const auto theirSets = jdupes(home);
  const auto mine = ourSets(places);
  std::printf("Large files: walk %zu, find %zu, generated %zu; duplicate sets: ours %zu, jdupes %zu, generated %zu\n",
              walked.size(), found.size(), expected.large.size(), mine.size(), theirSets.size(), expected.sets.size());
  const bool sameLarge = walked == found && found == expected.large;
  const bool sameSets = mine == theirSets && mine == expected.sets;
  std::printf("%s\n%s\n", sameLarge ? "Same large files as find." : "MISMATCH of large files with find",
              sameSets ? "Same duplicate sets as jdupes." : "MISMATCH of duplicate sets with jdupes");
  if (!sameLarge || !sameSets) {
    state.SkipWithError("results differ from find or jdupes");
    QDir(QString::fromStdString(home)).removeRecursively();
    return;
  }
  double walkMs = 0, findMs = 0, dupMs = 0, jdupesMs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(FileWalk::walk(kFloor, places, QDateTime::currentDateTime()));
    const double w = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    benchmark::DoNotOptimize(findLarge(home));
    findMs += double(t.nsecsElapsed()) / 1e6;
    t.restart();
    benchmark::DoNotOptimize(FileWalk::find(kFloor, places));
    const double d = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    benchmark::DoNotOptimize(jdupes(home));
    jdupesMs += double(t.nsecsElapsed()) / 1e6;
    walkMs += w;
    dupMs += d;
    state.SetIterationTime(d / 1000);
  }
  const double n = double(state.iterations());
  state.counters["walk_ms"] = walkMs / n;
  state.counters["find_ms"] = findMs / n;
  state.counters["jdupes_ms"] = jdupesMs / n;
  state.counters["vs_find"] = findMs > 0 ? walkMs / findMs : 0;
  state.counters["vs_jdupes"] = jdupesMs > 0 ? dupMs / jdupesMs : 0;
  if (!std::getenv("GLIMBO_FILES_KEEP")) QDir(QString::fromStdString(home)).removeRecursively();
}
BENCHMARK(BM_FilesWalkAndDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}  // namespace
