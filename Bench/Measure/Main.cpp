// The child of `make bench` that runs one work of ours, as the peers run theirs: linked with only
// the libraries that work needs, so its start-up and peak memory are those of the work.
//
//   glimbo_measure --measure KIND PATH   prints the result: "size" (a tree's allocated bytes),
//                                        "cleaning" (the caches of a home) or "dups" (the
//                                        duplicate sets of a home, one path per line)
//   glimbo_measure --peak FILE COMMAND…  runs COMMAND and writes its peak memory in KiB to FILE
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <cstring>
#include <string>

#include "Cleaning/Cleaner.h"
#include "Core/Disk.h"
#include "Files/Duplicates.h"

extern char** environ;

namespace {

int measure(const std::string& kind, const std::string& path) {
  const QString p = QString::fromStdString(path);
  if (kind == "size") {
    std::printf("%lld\n", (long long)Disk::size(p));
    return 0;
  }
  if (kind == "cleaning") {
    qint64 sum = 0;
    for (const CleanItem& i : Cleaner::buildCategories(CleanEnv::under(p)).value(0).items) sum += i.size;
    std::printf("%lld\n", (long long)sum);
    return 0;
  }
  if (kind == "dups") {
    const FilesPlaces places = FilesPlaces::under(p);
    FileWalk::Result w = FileWalk::walk(FileWalk::smallest, places, QDateTime::currentDateTime());
    Duplicates::duplicatePass(w.candidates, places, w.results, w.order);
    QHash<QString, QStringList> sets;
    for (const BigFile& f : std::as_const(w.results))
      if (f.keepPath) sets[*f.keepPath] << f.url;
    for (auto it = sets.constBegin(); it != sets.constEnd(); ++it) {
      std::printf("%s\n", it.key().toUtf8().constData());
      for (const QString& c : it.value()) std::printf("%s\n", c.toUtf8().constData());
      std::printf("\n");
    }
    return 0;
  }
  return 2;
}

int peak(int argc, char** argv) {
  // Started before anything else of this program is loaded, so the child's peak is its own.
  pid_t pid = 0;
  if (argc < 4 || posix_spawnp(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) return 1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  rusage use{};
  ::getrusage(RUSAGE_CHILDREN, &use);
  QFile f(QString::fromLocal8Bit(argv[2]));
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QByteArray::number(qint64(use.ru_maxrss)));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "--peak") == 0) return peak(argc, argv);
  std::fprintf(stderr, "usage: glimbo_measure --measure size|cleaning|dups PATH | --peak FILE COMMAND...\n");
  return 2;
}
