// The walk of the home folder: what it examines, what it lists and with which roles.
#include <gtest/gtest.h>

#include "Core/ScanActivity.h"
#include "FilesSupport.h"

using fx::big;
using fx::Home;

namespace {
const QDateTime now = QDateTime::currentDateTime();
const QDateTime longAgo = now.addDays(-91);

struct Expect {
  const char* path;
  bool listed;
  bool old = false;
  bool extracted = false;
};
}  // namespace

TEST(FilesWalk, RulesOfWhatIsListed) {
  Home h;
  // Large enough (threshold 30,000,000) unless said otherwise; `big` is just above the floor.
  const qint64 large = 40'000'000;
  fx::unique(h / "Movies/film.mov", large);
  fx::unique(h / "Movies/.hidden/film.mov", large);
  fx::unique(h / ".cache/blob", large);
  fx::unique(h / "Library/Caches/blob", large);
  fx::unique(h / ".Trash/old.iso", large);
  fx::unique(h / "Apps/Tool.app/Contents/payload", large);
  fx::unique(h / "Code/site/node_modules/dep/blob", large);
  fx::unique(h / "node_modules/top/blob", large);  // directly under the home: walked
  fx::unique(h / "top.iso", large);                 // a file directly in the home folder
  fx::unique(h / "small.bin", big);                 // above the floor, below the threshold
  for (const char* p : {"Downloads/sub/old.bin", "Downloads2/old.bin", "Documents/old.bin", "Downloads/never.bin"})
    fx::unique(h / p, big);
  for (const char* p : {"Downloads/sub/old.bin", "Downloads2/old.bin", "Documents/old.bin"})
    fx::setAccessed(h / p, longAgo);
  fx::setAccessed(h / "Downloads/never.bin", QDateTime::fromSecsSinceEpoch(0));
  fx::unique(h / "Downloads/fresh.bin", big);
  fx::unique(h / "Downloads/below.bin", fx::under);
  fx::setAccessed(h / "Downloads/below.bin", longAgo);
  fx::unique(h / "Pictures/Photos.ZIP", big);
  QDir().mkpath(h / "Pictures/Photos");
  fx::unique(h / "Pictures/Notes.zip", big);
  fx::file(h / "Pictures/Notes", fx::block);
  fx::unique(h / "Pictures/Mix.7z", big);
  QDir().mkpath(h / "Pictures/Mix");
  fx::unique(h / "Pictures/Tar.tar", big);
  QDir().mkpath(h / "Pictures/Tar");
  // A link at the top and one inside a folder, both to a folder holding a large file.
  QTemporaryDir outside;
  fx::file(outside.path() + "/far.iso", large);
  QFile::link(outside.path(), h / "Linked");
  QFile::link(outside.path(), h / "Movies/Linked");
  QFile::link(h / "Movies/film.mov", h / "Movies/film-link.mov");
  ASSERT_GE(fx::allocated(h / "small.bin"), 20'000'000);
  ASSERT_LT(fx::allocated(h / "Downloads/below.bin"), 20'000'000);

  const QList<BigFile> found = h.find(30'000'000, now);
  const QList<Expect> table = {
      {"Movies/film.mov", true},
      {"Movies/.hidden/film.mov", false},
      {".cache/blob", false},
      {"Library/Caches/blob", false},
      {".Trash/old.iso", false},
      {"Apps/Tool.app/Contents/payload", false},
      {"Code/site/node_modules/dep/blob", false},
      {"node_modules/top/blob", true},
      {"top.iso", true},
      {"small.bin", false},
      {"Downloads/sub/old.bin", true, true},
      {"Downloads2/old.bin", false},
      {"Documents/old.bin", false},
      {"Downloads/never.bin", true, true},
      {"Downloads/fresh.bin", false},
      {"Downloads/below.bin", false},
      {"Pictures/Photos.ZIP", true, false, true},
      {"Pictures/Notes.zip", false},
      {"Pictures/Mix.7z", true, false, true},
      {"Pictures/Tar.tar", false},
      {"Linked/far.iso", false},
      {"Movies/Linked/far.iso", false},
      {"Movies/film-link.mov", false},
  };
  for (const Expect& e : table) {
    const BigFile* f = fx::byPath(found, h / e.path);
    EXPECT_EQ(f != nullptr, e.listed) << e.path;
    if (!f) continue;
    EXPECT_EQ(f->oldDownload, e.old) << e.path;
    EXPECT_EQ(f->alreadyExtracted, e.extracted) << e.path;
    EXPECT_EQ(f->size, fx::allocated(h / e.path)) << e.path;
    EXPECT_EQ(f->url, f->id);
    EXPECT_FALSE(f->duplicateOf.has_value()) << e.path;
  }
  // Old downloads and unpacked archives are listed whatever the threshold.
  const QList<BigFile> high = h.find(1'000'000'000'000, now);
  EXPECT_TRUE(fx::byPath(high, h / "Downloads/sub/old.bin"));
  EXPECT_TRUE(fx::byPath(high, h / "Pictures/Photos.ZIP"));
  EXPECT_FALSE(fx::byPath(high, h / "Movies/film.mov"));
}

TEST(FilesWalk, LastUseIsTheAccessDate) {
  Home h;
  const QString f = fx::unique(h / "Movies/a.mov", 40'000'000);
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'600'000'000);
  fx::setAccessed(f, when);
  EXPECT_EQ(FileWalk::lastUsed(f), when);
  EXPECT_FALSE(FileWalk::lastUsed(h / "missing").has_value());
  const QList<BigFile> found = h.find();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.first().lastOpened, when);
}

TEST(FilesWalk, ProgressCountsEnumeratedEntriesOnly) {
  Home h;
  fx::unique(h / "top.iso", 40'000'000);  // examined, not enumerated
  fx::unique(h / "Movies/a/b.txt", fx::block);
  fx::unique(h / "Movies/.hidden/c", fx::block);
  QDir().mkpath(h / "Code/node_modules/x");
  ScanActivity::shared().reset();
  h.find();
  // Movies/a, Movies/a/b.txt, Code/node_modules (reported, not entered).
  EXPECT_EQ(ScanActivity::shared().files, 3);
  EXPECT_FALSE(ScanActivity::shared().path.isEmpty());
}

TEST(FilesWalk, KeepsTheLargest150InDescendingOrder) {
  Home h;
  // 200 large names over 8 files of distinct lengths, 25 names each: a hard-linked name is
  // listed under its own path, and the test needs 160 MB of disk rather than 4 GB.
  for (int k = 0; k < 8; ++k) {
    const QString first = fx::file(h / QStringLiteral("Movies/f%1-00").arg(k), big + k * fx::block);
    for (int n = 1; n < 25; ++n)
      ASSERT_EQ(::link(QFile::encodeName(first).constData(),
                       QFile::encodeName(h / QStringLiteral("Movies/f%1-%2").arg(k).arg(n, 2, 10, QChar(u'0'))).constData()),
                0);
  }
  const QList<BigFile> found = h.find(FileWalk::smallest);
  ASSERT_EQ(found.size(), 150);
  for (qsizetype i = 0; i < found.size(); ++i)
    EXPECT_EQ(found.at(i).size, big + (7 - i / 25) * fx::block) << i;
}

TEST(FilesWalk, UnreadableHomeGivesNothing) {
  FilesPlaces p = FilesPlaces::under(QStringLiteral("/nonexistent/glimbo-home"));
  EXPECT_TRUE(FileWalk::find(0, p).isEmpty());
}
