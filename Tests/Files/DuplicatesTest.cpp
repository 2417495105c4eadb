// Duplicate detection: the fingerprint and the byte comparison, the places, which copy stays,
// the pre-ticks of the sheet, and the re-check before a copy goes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <algorithm>
#include <set>
#include <tuple>

#include "Files/Duplicates.h"
#include "Platform/FileContents.h"

#include "FilesSupport.h"

using fx::big;
using fx::Home;

TEST(FilesFingerprint, CoversTheFirstAndLastMebibyteOnly) {
  Home h;
  const qint64 len = 3'000'000;
  const QString f = fx::file(h / "f", len, {{0, 'a'}, {len - 1, 'z'}});
  const std::optional<QString> base = Duplicates::fingerprint(f);
  ASSERT_TRUE(base.has_value());
  EXPECT_EQ(base->size(), 64);
  // The digest of bytes 0..1,048,575 then 1,951,424..2,999,999.
  QFile in(f);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray all = in.readAll();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(all.left(1'048'576));
  hash.addData(all.mid(1'951'424));
  EXPECT_EQ(*base, QString::fromLatin1(hash.result().toHex()));

  struct Case {
    qint64 offset;
    bool changes;
  };
  for (const Case c : {Case{1'500'000, false}, Case{1'048'575, true}, Case{1'048'576, false}, Case{1'951'423, false},
                       Case{1'951'424, true}, Case{0, true}}) {
    fx::file(h / "g", len, {{0, 'a'}, {len - 1, 'z'}, {c.offset, 'Q'}});
    EXPECT_EQ(Duplicates::fingerprint(h / "g") != base, c.changes) << c.offset;
  }
  // A file of 1.5 MiB hashes its overlapping windows; an empty file hashes nothing.
  fx::file(h / "mid", 1'572'864, {{5, 'x'}});
  QCryptographicHash twice(QCryptographicHash::Sha256);
  QFile mid(h / "mid");
  ASSERT_TRUE(mid.open(QIODevice::ReadOnly));
  const QByteArray m = mid.readAll();
  twice.addData(m.left(1'048'576));
  twice.addData(m.mid(m.size() - 1'048'576));
  EXPECT_EQ(Duplicates::fingerprint(h / "mid"), QString::fromLatin1(twice.result().toHex()));
  fx::file(h / "empty", 0);
  EXPECT_EQ(Duplicates::fingerprint(h / "empty"),
            QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex()));
  EXPECT_FALSE(Duplicates::fingerprint(h / "missing").has_value());
}

TEST(FilesSameContent, ComparesEveryByte) {
  Home h;
  const qint64 len = 20'000'000;  // more than two comparison chunks
  const QString a = fx::copy(h / "a", 'k', len);
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
    bool same;
  };
  const QList<Case> cases = {
      {"identical", [&](const QString& p) { fx::copy(p, 'k', len); }, true},
      {"last chunk differs", [&](const QString& p) { fx::copy(p, 'k', len); fx::poke(p, len - 2, 'x'); }, false},
      {"middle byte differs", [&](const QString& p) { fx::copy(p, 'k', len); fx::poke(p, 9'000'000, 'x'); }, false},
      {"shorter", [&](const QString& p) { fx::file(p, len - 1, {{0, 'k'}, {len / 2, 'k'}}); }, false},
      {"missing", [](const QString&) {}, false},
  };
  for (const Case& c : cases) {
    const QString b = h / QString::fromUtf8(c.name);
    c.make(b);
    EXPECT_EQ(Duplicates::sameContent(a, b), c.same) << c.name;
    EXPECT_EQ(Duplicates::sameContent(b, a), c.same) << c.name;
  }
}

TEST(FilesPlaces, RanksAndSyncedFolders) {
  const FilesPlaces p = FilesPlaces::under(QStringLiteral("/home/u"));
  struct Case {
    const char* path;
    int rank;
    bool synced;
  };
  const QList<Case> cases = {
      {"/home/u/Desktop", 4, false},
      {"/home/u/Desktop/a/f", 4, false},
      {"/home/u/Documents/Dropbox/f", 4, false},
      {"/home/u/Movies/f", 3, false},
      {"/home/u/Pictures/f", 3, false},
      {"/home/u/Music/f", 3, false},
      {"/home/u/Downloads/f", 1, false},
      {"/home/u/Downloads2/f", 2, false},
      {"/home/u/f.iso", 2, false},
      {"/home/u/desktop/f", 2, false},
      {"/media/disk/Desktop/f", 2, false},
      {"/home/uu/Desktop/f", 2, false},
      {"/home/u/Dropbox (Personal)/f", 2, true},
      {"/home/u/Google Drive/f", 2, true},
      {"/home/u/MEGAsync/f", 2, true},
      {"/home/u/Creative Cloud Files/f", 2, true},
      {"/home/u/dropbox/f", 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Duplicates::placeRank(QString::fromUtf8(c.path), p), c.rank) << c.path;
    EXPECT_EQ(Duplicates::inSyncedFolder(QString::fromUtf8(c.path), p.home), c.synced) << c.path;
  }
  // Role folders named in another language count by the name the desktop gives them.
  FilesPlaces fr = p;
  fr.workNames = {QStringLiteral("Bureau"), QStringLiteral("Documents")};
  fr.downloadNames = {QStringLiteral("Téléchargements")};
  EXPECT_EQ(Duplicates::placeRank(QStringLiteral("/home/u/Bureau/f"), fr), 4);
  EXPECT_EQ(Duplicates::placeRank(QStringLiteral("/home/u/Téléchargements/f"), fr), 1);
}

namespace {
QStringList dupIds(const QList<BigFile>& found) {
  QStringList out;
  for (const BigFile& f : found)
    if (f.duplicateOf) out << f.id;
  out.sort();
  return out;
}
}  // namespace

TEST(FilesDuplicates, WhichCopyStays) {
  struct Case {
    const char* name;
    QStringList paths;  // created in this order
    const char* kept;
  };
  const QList<Case> cases = {
      {"desktop over movies", {"Movies/clip.mov", "Desktop/clip.mov"}, "Desktop/clip.mov"},
      {"older of two in documents", {"Documents/b/r.pdf", "Documents/a/r.pdf"}, "Documents/b/r.pdf"},
      {"pictures over downloads", {"Downloads/p.raw", "Pictures/p.raw"}, "Pictures/p.raw"},
      {"other folder over downloads", {"Downloads/x.iso", "Stuff/x.iso"}, "Stuff/x.iso"},
      {"downloads only", {"Downloads/a/d.iso", "Downloads/b/d.iso"}, "Downloads/a/d.iso"},
  };
  for (const Case& c : cases) {
    Home h;
    for (const QString& p : c.paths) {
      fx::copy(h / p, 'd');
      QThread::msleep(15);  // distinct birth times
    }
    const QList<BigFile> found = h.find(FileWalk::smallest);
    const QString kept = h / QString::fromUtf8(c.kept);
    QStringList expected;
    for (const QString& p : c.paths)
      if (h / p != kept) expected << h / p;
    EXPECT_EQ(dupIds(found), expected) << c.name;
    for (const BigFile& f : found) {
      if (!f.duplicateOf) continue;
      EXPECT_EQ(f.keepPath, kept) << c.name;
      EXPECT_EQ(f.duplicateOf, QFileInfo(kept).fileName()) << c.name;
      EXPECT_EQ(f.size, fx::allocated(f.url)) << c.name;
    }
  }
}

TEST(FilesDuplicates, OnlyIdenticalBytesMakeCopies) {
  Home h;
  // Three copies; a fourth of the same length and ends that differs in the middle; a fifth of
  // another length; a hard-linked pair with a third identical file.
  for (const char* p : {"Desktop/three.bin", "Movies/three.bin", "Stuff/three.bin"}) fx::copy(h / p, 't');
  fx::copy(h / "Stuff/middle.bin", 't');
  fx::poke(h / "Stuff/middle.bin", big / 2 + 1, 'M');
  fx::copy(h / "Stuff/longer.bin", 't', big + fx::block);
  fx::copy(h / "Desktop/linked.bin", 'L');
  ASSERT_TRUE(QFile::link(h / "Desktop/linked.bin", h / "Desktop/symlink.bin"));
  ASSERT_EQ(::link(QFile::encodeName(h / "Desktop/linked.bin").constData(),
                   QFile::encodeName(h / "Movies/hard.bin").constData()), 0);
  fx::copy(h / "Stuff/linkedcopy.bin", 'L');
  const QList<BigFile> found = h.find(30'000'000);
  EXPECT_EQ(dupIds(found), (QStringList{h / "Movies/three.bin", h / "Stuff/three.bin"}));
  for (const BigFile& f : found)
    if (f.duplicateOf) { EXPECT_EQ(f.keepPath, h / "Desktop/three.bin"); }
}

TEST(FilesDuplicates, CopiesKeepTheirWalkRoles) {
  Home h;
  fx::copy(h / "Desktop/photos.zip", 'z');
  fx::copy(h / "Downloads/photos.zip", 'z');
  QDir().mkpath(h / "Downloads/photos");
  fx::setAccessed(h / "Downloads/photos.zip", QDateTime::currentDateTime().addDays(-120));
  const QList<BigFile> found = h.find(30'000'000);
  const BigFile* copy = fx::byPath(found, h / "Downloads/photos.zip");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->keepPath, h / "Desktop/photos.zip");
  EXPECT_TRUE(copy->oldDownload);
  EXPECT_TRUE(copy->alreadyExtracted);
  EXPECT_FALSE(fx::byPath(found, h / "Desktop/photos.zip"));  // kept copy: below the threshold, unmarked
}

TEST(FilesDuplicates, ReadingLeavesAccessDatesAlone) {
  Home h;
  const QDateTime when = QDateTime::fromSecsSinceEpoch(1'500'000'000);
  for (const char* p : {"Desktop/a.bin", "Movies/a.bin", "Movies/b.bin"}) {
    fx::copy(h / p, 'a');
    fx::setAccessed(h / p, when);
  }
  fx::poke(h / "Movies/b.bin", 100, 'b');  // same length, another fingerprint
  fx::setAccessed(h / "Movies/b.bin", when);
  const QList<BigFile> found = h.find(30'000'000);
  EXPECT_EQ(dupIds(found), QStringList{h / "Movies/a.bin"});
  for (const char* p : {"Desktop/a.bin", "Movies/a.bin", "Movies/b.bin"})
    EXPECT_EQ(fx::accessed(h / p).tv_sec, when.toSecsSinceEpoch()) << p;
  EXPECT_EQ(fx::byPath(found, h / "Movies/a.bin")->lastOpened, when);

  // The dates come back even after a read that moves them.
  const QString f = h / "Movies/b.bin";
  auto read = [&f] {
    QFile in(f);
    return in.open(QIODevice::ReadOnly) && !in.read(64).isEmpty();
  };
  EXPECT_TRUE(Platform::keepingAccessDates({f, h / "missing"}, read));
  EXPECT_EQ(fx::accessed(f).tv_sec, when.toSecsSinceEpoch());
  read();
  if (fx::accessed(f).tv_sec == when.toSecsSinceEpoch()) GTEST_SKIP() << "this volume does not record reads";
}

TEST(FilesDuplicates, ManyOfOneLengthSplitWhereverTheyDiffer) {
  Home h;
  // Eight files of one length and the same ends: three identical, two others identical to each
  // other, three alone; they differ only at places each read of the pass meets differently (the
  // edge of one stretch, just before the last window, the middle).
  const qint64 edge = 4 << 20;
  struct Made {
    const char* name;
    qint64 at;  // -1: the plain content
    char byte;
  };
  const QList<Made> made = {{"a0", -1, 0},        {"a1", -1, 0},           {"a2", -1, 0},
                            {"b0", edge, 'B'},    {"b1", edge, 'B'},       {"c", edge - 1, 'C'},
                            {"d", big / 2 + 7, 'D'}, {"e", big - (1 << 20) - 1, 'E'}};
  for (const Made& m : made) {
    const QString path = h / (QStringLiteral("Stuff/") + QString::fromUtf8(m.name));
    fx::copy(path, 'p');
    if (m.at >= 0) fx::poke(path, m.at, m.byte);
    QThread::msleep(15);  // distinct birth times: the first made stays
  }
  const QList<BigFile> found = h.find(FileWalk::smallest);
  EXPECT_EQ(dupIds(found), (QStringList{h / "Stuff/a1", h / "Stuff/a2", h / "Stuff/b1"}));
  for (const BigFile& f : found)
    if (f.duplicateOf) { EXPECT_EQ(f.keepPath, f.id.startsWith(h / "Stuff/a") ? h / "Stuff/a0" : h / "Stuff/b0"); }
}

TEST(FilesDuplicates, ReadingChangesNoDateOfAFile) {
  Home h;
  for (const char* p : {"Desktop/a.bin", "Movies/a.bin"}) fx::copy(h / p, 'a');
  auto dates = [&](const char* p) {
    struct stat st {};
    ::stat(QFile::encodeName(h / p).constData(), &st);
    return std::tuple(st.st_atim.tv_sec, st.st_atim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  };
  const auto before = std::pair(dates("Desktop/a.bin"), dates("Movies/a.bin"));
  QThread::msleep(20);
  EXPECT_EQ(dupIds(h.find(FileWalk::smallest)), QStringList{h / "Movies/a.bin"});
  // The change time too: a date written back would make backup tools copy the file again.
  EXPECT_EQ(std::pair(dates("Desktop/a.bin"), dates("Movies/a.bin")), before);
}

TEST(FileContents, StretchesHolesAndClones) {
  Home h;
  // A sparse file reads as its bytes, holes as zeros.
  const QString sparse = h / "sparse";
  {
    QFile f(sparse);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(10 << 20);
    f.seek(5 << 20);
    f.write("xyz");
    f.seek((10 << 20) - 1);
    f.write("!");
  }
  QFile in(sparse);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray all = in.readAll();
  const std::optional<Platform::SeenFile> seen = Platform::seeFile(QFile::encodeName(sparse));
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->size, 10 << 20);
  for (const auto& [offset, length] : {std::pair<qint64, qint64>{0, 10 << 20}, {(5 << 20) - 2, 8}, {(10 << 20) - 4, 4}, {0, 0}}) {
    QByteArray got(length, 'Q');
    EXPECT_TRUE(Platform::readStretch(*seen, offset, got.data(), length)) << offset;
    EXPECT_EQ(got, all.mid(offset, length)) << offset;
  }
  QByteArray buf(16, 0);
  EXPECT_FALSE(Platform::readStretch(*seen, (10 << 20) - 8, buf.data(), 16));  // past the end
  // Another file under the name, or the same one grown, is not read.
  fx::file(h / "other", 10 << 20);
  ASSERT_TRUE(QFile::remove(sparse) && QFile::rename(h / "other", sparse));
  EXPECT_FALSE(Platform::readStretch(*seen, 0, buf.data(), 16));
  const std::optional<Platform::SeenFile> again = Platform::seeFile(QFile::encodeName(sparse));
  ASSERT_TRUE(again.has_value());
  fx::poke(sparse, 10 << 20, 'g');
  EXPECT_FALSE(Platform::readStretch(*again, 0, buf.data(), 16));
  // Only regular files, never through a link.
  ASSERT_TRUE(QFile::link(sparse, h / "link"));
  EXPECT_FALSE(Platform::seeFile(QFile::encodeName(h / "link")).has_value());
  EXPECT_FALSE(Platform::seeFile(QFile::encodeName(h.root)).has_value());

  // What removing a file frees: its blocks less those it shares with a clone.
  using E = Platform::Extent;
  struct Case {
    const char* name;
    QList<E> extents;
    qint64 allocated, freed;
  };
  const QList<Case> cases = {
      {"no extents (inline or empty)", {}, 4096, 4096},
      {"nothing shared", {E{1 << 20, false}, E{1 << 20, false}}, 2 << 20, 2 << 20},
      {"a full clone", {E{30'000'000, true}}, 30'000'000, 0},
      {"partly shared", {E{20'000'000, true}, E{10'000'000, false}}, 30'000'000, 10'000'000},
      {"shared beyond the allocated size", {E{40'000'000, true}}, 30'000'000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::privateBytes(c.extents, c.allocated), c.freed) << c.name;
  // On this volume a plain file shares nothing: all of it is freed.
  const QString plain = fx::copy(h / "plain", 'p');
  if (const auto map = Platform::extents(QFile::encodeName(plain))) {
    for (const E& e : *map) EXPECT_FALSE(e.shared);
  }
  EXPECT_EQ(FileWalk::reclaimableSize(plain, fx::allocated(plain)), fx::allocated(plain));
}

TEST(FilesStillIdentical, ReChecksBeforeACopyGoes) {
  Home h;
  const QString keep = fx::copy(h / "keep.bin", 'k');
  struct Case {
    const char* name;
    std::function<QString()> copy;
    bool identical;
  };
  const QList<Case> cases = {
      {"identical copy", [&] { return fx::copy(h / "copy.bin", 'k'); }, true},
      {"same path", [&] { return keep; }, false},
      {"same path with a dot", [&] { return h.root + "/./keep.bin"; }, false},
      {"same path with a trailing slash", [&] { return keep + "/"; }, false},
      {"hard link to the kept copy",
       [&] {
         ::link(QFile::encodeName(keep).constData(), QFile::encodeName(h / "hard.bin").constData());
         return h / "hard.bin";
       },
       false},
      {"link to the kept copy", [&] { QFile::link(keep, h / "sym.bin"); return h / "sym.bin"; }, false},
      {"edited copy", [&] { QString p = fx::copy(h / "edited.bin", 'k'); fx::poke(p, big / 3, 'e'); return p; }, false},
      {"longer copy", [&] { return fx::copy(h / "longer.bin", 'k', big + fx::block); }, false},
      {"missing copy", [&] { return h / "nothing.bin"; }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Duplicates::stillIdentical(keep, c.copy()), c.identical) << c.name;
  // The kept copy itself gone, or replaced by a link to the copy.
  const QString copy = fx::copy(h / "copy2.bin", 'k');
  EXPECT_FALSE(Duplicates::stillIdentical(h / "gone.bin", copy));
  QFile::link(copy, h / "keeplink.bin");
  EXPECT_FALSE(Duplicates::stillIdentical(h / "keeplink.bin", copy));
}

TEST(FilesModelDuplicates, PreTicksAndGroups) {
  Home h;
  FilesModel m(h.places, &h.journal);
  auto rec = [&](const char* path, qint64 size, const char* keep) {
    BigFile f{h / path, h / path, size, std::nullopt, std::nullopt, std::nullopt, false, false};
    if (keep) {
      f.keepPath = h / keep;
      f.duplicateOf = QFileInfo(h / keep).fileName();
    }
    return f;
  };
  m.setFiles({rec("Movies/film.mov", 50, "Desktop/film.mov"), rec("Big.iso", 900, nullptr),
              rec("Stuff/film copie.mov", 50, "Desktop/film.mov"), rec("Dropbox/film.mov", 50, "Desktop/film.mov"),
              rec("Stuff/z.bin", 70, "Documents/z.bin"), rec("Stuff/a.bin", 80, "Documents/z.bin")});
  m.openDuplicates();
  EXPECT_TRUE(m.showDuplicates());
  EXPECT_EQ(m.dupSelection(), (QSet<QString>{h / "Movies/film.mov", h / "Stuff/z.bin"}));

  const QList<FilesModel::Group> groups = m.duplicateGroups();
  ASSERT_EQ(groups.size(), 2);
  // Ordered by the size of each group's first copy (copies in path order).
  EXPECT_EQ(groups.at(0).keep, h / "Documents/z.bin");
  EXPECT_EQ(fx::ids(groups.at(0).extras), (QStringList{h / "Stuff/a.bin", h / "Stuff/z.bin"}));
  EXPECT_EQ(groups.at(1).keep, h / "Desktop/film.mov");
  EXPECT_EQ(fx::ids(groups.at(1).extras),
            (QStringList{h / "Dropbox/film.mov", h / "Movies/film.mov", h / "Stuff/film copie.mov"}));
}

TEST(FilesModelLists, FiltersKeepOrderAndCount) {
  FilesModel m(FilesPlaces::under(QStringLiteral("/home/u")));
  EXPECT_TRUE(m.files().isEmpty());
  EXPECT_EQ(m.threshold(), 500'000'000);
  EXPECT_EQ(m.filter(), FileFilter::all);
  EXPECT_EQ(m.count(FileFilter::all), 0);
  auto rec = [](const char* id, bool dup, bool extracted, bool old) {
    BigFile f{QString::fromUtf8(id), QString::fromUtf8(id), 1, std::nullopt, std::nullopt, std::nullopt, extracted, old};
    if (dup) {
      f.duplicateOf = QStringLiteral("k");
      f.keepPath = QStringLiteral("/k");
    }
    return f;
  };
  m.setFiles({rec("/d1", true, false, false), rec("/x", false, true, false), rec("/d2", true, false, false),
              rec("/d3", true, false, true)});
  struct Case {
    FileFilter filter;
    int count;
    QStringList ids;
  };
  for (const Case& c : {Case{FileFilter::all, 4, {"/d1", "/x", "/d2", "/d3"}}, Case{FileFilter::duplicates, 3, {"/d1", "/d2", "/d3"}},
                        Case{FileFilter::extracted, 1, {"/x"}}, Case{FileFilter::old, 1, {"/d3"}}}) {
    EXPECT_EQ(m.count(c.filter), c.count);
    m.setFilter(c.filter);
    EXPECT_EQ(fx::ids(m.visible()), c.ids);
  }
  EXPECT_EQ(fx::ids(m.duplicates()), (QStringList{"/d1", "/d2", "/d3"}));
}

namespace {
// A sparse file of `length` bytes: zeros but for `marks`, which cost no reading elsewhere.
QString sparseFile(const QString& path, qint64 length, const QList<std::pair<qint64, char>>& marks) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(length)) return path;
  for (const auto& [at, byte] : marks) {
    f.seek(at);
    f.putChar(byte);
  }
  return path;
}

Platform::SeenFile seen(const QString& path) { return Platform::seeFile(QFile::encodeName(path)).value_or(Platform::SeenFile{}); }

std::set<std::set<qsizetype>> asSets(const QList<QList<qsizetype>>& sets) {
  std::set<std::set<qsizetype>> out;
  for (const QList<qsizetype>& s : sets) out.insert(std::set<qsizetype>(s.begin(), s.end()));
  return out;
}
}  // namespace

TEST(FilesIdenticalSets, SplitWhereverTheBytesDiffer) {
  Home h;
  // Two rounds (the first 8 MiB, then the rest), read in pieces of 256 KiB: differences at the
  // start, on both sides of a piece's edge and of the rounds' edge, and at the last byte. Files
  // that differ from the first at the same place and in the same way make a set of their own.
  const qint64 piece = 256 << 10, round = 8 << 20, length = round + (1 << 20) + 5;
  struct Made {
    qint64 at;  // -1: like the first
    char byte;
  };
  const QList<Made> made = {{-1, 0},           {-1, 0},        {0, 'b'},          {0, 'b'},          {piece - 1, 'c'},
                            {piece, 'd'},      {round - 1, 'e'}, {round, 'f'},      {round + 3, 'h'},  {-1, 0},
                            {round + 3, 'h'},  {length - 1, 'g'}, {round + 3, 'i'}, {piece, 'j'},      {piece, 'j'}};
  QList<Platform::SeenFile> files;
  for (qsizetype i = 0; i < made.size(); ++i) {
    QList<std::pair<qint64, char>> marks{{1, 'x'}, {length / 2, 'y'}};
    if (made[i].at >= 0) marks.append({made[i].at, made[i].byte});
    files.append(seen(sparseFile(h / QStringLiteral("f%1").arg(i), length, marks)));
  }
  const std::set<std::set<qsizetype>> expected = {{0, 1, 9}, {2, 3}, {8, 10}, {13, 14}};
  EXPECT_EQ(asSets(Duplicates::identicalSets(files, length)), expected);
  // The first of each set is the first given, its copies in the order given.
  for (const QList<qsizetype>& s : Duplicates::identicalSets(files, length)) EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
}

TEST(FilesIdenticalSets, FilesThatCannotBeReadLeave) {
  Home h;
  const qint64 length = 3 << 20;
  const Platform::SeenFile a = seen(sparseFile(h / "a", length, {{7, 'a'}}));
  const Platform::SeenFile a2 = seen(sparseFile(h / "a2", length, {{7, 'a'}}));
  const Platform::SeenFile a3 = seen(sparseFile(h / "a3", length, {{7, 'a'}}));
  Platform::SeenFile gone = a;
  gone.number += 1'000'000;  // another file now stands under its name
  Platform::SeenFile grown = a;
  grown.path = QFile::encodeName(h / "grown");
  sparseFile(h / "grown", length, {{7, 'a'}});
  const Platform::SeenFile grownSeen = seen(h / "grown");
  sparseFile(h / "grown", length + 1, {{7, 'a'}});
  struct Case {
    const char* what;
    QList<Platform::SeenFile> files;
    std::set<std::set<qsizetype>> expected;
  };
  const QList<Case> cases = {
      {"the first gone: the next one leads", {gone, a, a2, a3}, {{1, 2, 3}}},
      {"the first gone, one left alone", {gone, a}, {}},
      {"a copy gone", {a, gone, a2}, {{0, 2}}},
      {"a copy that grew", {a, grownSeen, a2}, {{0, 2}}},
      {"only one file", {a}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(asSets(Duplicates::identicalSets(c.files, length)), c.expected) << c.what;
}

TEST(FilesIdenticalSets, ManySetsAndMoreFilesThanStayOpen) {
  Home h;
  // 130 pairs told apart by their first bytes: after the first round, more sets than one round
  // holds at once, and more files than stay open between rounds. One pair parts at its end.
  const qint64 length = (8 << 20) + (2 << 20);
  QList<Platform::SeenFile> files;
  for (int k = 0; k < 130; ++k)
    for (int copy = 0; copy < 2; ++copy) {
      QList<std::pair<qint64, char>> marks{{0, char(k & 0xff)}, {1, char(k >> 8)}, {length / 2, 'm'}};
      if (k == 77 && copy == 1) marks.append({length - 2, '!'});
      files.append(seen(sparseFile(h / QStringLiteral("p%1-%2").arg(k).arg(copy), length, marks)));
    }
  std::set<std::set<qsizetype>> expected;
  for (qsizetype k = 0; k < 130; ++k)
    if (k != 77) expected.insert({2 * k, 2 * k + 1});
  EXPECT_EQ(asSets(Duplicates::identicalSets(files, length)), expected);
}

TEST(FileContents, AnOpenFileReadsUntilItChanges) {
  Home h;
  const QString path = sparseFile(h / "f", 1 << 20, {{10, 'q'}});
  Platform::OpenFile open(seen(path));
  ASSERT_TRUE(open.isOpen());
  char c = 0;
  EXPECT_TRUE(open.read(10, &c, 1));
  EXPECT_EQ(c, 'q');
  EXPECT_FALSE(open.read((1 << 20) - 1, &c, 2));  // past the end
  fx::poke(path, 1 << 20, 'g');                    // grown since it was seen
  EXPECT_FALSE(open.read(10, &c, 1));
  Platform::SeenFile other = seen(path);
  other.number += 1;
  EXPECT_FALSE(Platform::OpenFile(other).isOpen());
}
