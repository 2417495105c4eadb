// Moving large files and duplicate copies to the Trash: the re-check, the journal, the freed
// bytes, and both undos, including what cannot come back.
#include <gtest/gtest.h>

#include <cstdio>

#include "Core/I18n.h"
#include "FilesSupport.h"
#include "Platform/PathBytes.h"

using fx::big;

namespace {
// Two sets of copies and one large file:
//   Desktop/a.mov kept, Movies/a.mov and Stuff/a.mov its copies;
//   Desktop/b.mov kept, Movies/b.mov its copy; Movies/big.iso alone.
struct Sets : fx::Scanned {
  Sets() {
    for (const char* p : {"Desktop/a.mov", "Movies/a.mov", "Stuff/a.mov"}) fx::copy(*this / p, 'a');
    for (const char* p : {"Desktop/b.mov", "Movies/b.mov"}) fx::copy(*this / p, 'b');
    fx::unique(*this / "Movies/big.iso", 40'000'000);
  }
  BigFile record(const char* rel) const {
    const BigFile* f = fx::byPath(model->files(), *this / rel);
    return f ? *f : BigFile{};
  }
  bool listed(const char* rel) const { return fx::byPath(model->files(), *this / rel) != nullptr; }
  void batch() {
    model->trashDuplicates();
    EXPECT_TRUE(model->dupRunning());
    EXPECT_FALSE(model->showDuplicates());
    fx::waitFor([this] { return !model->dupRunning(); });
  }
  // One file to the Trash, waited for.
  void trashOne(const BigFile& f) {
    EXPECT_TRUE(testsupport::waitForSignal(model.get(), &FilesModel::trashFinished, [&] { model->trash(f); }));
  }
  // The one-step undo, waited for.
  void undoLast() {
    int done = 0;
    const QMetaObject::Connection c = QObject::connect(model.get(), &FilesModel::revertFinished, [&done] { ++done; });
    model->revertLast();
    EXPECT_TRUE(fx::waitFor([&done] { return done == 1; }));
    QObject::disconnect(c);
  }
  const JournalEntry* lastEntry() const { return journal.entries().isEmpty() ? nullptr : &journal.entries().first(); }
};
}  // namespace

TEST(FilesTrash, OneFileGoesAndItsCopiesBecomePlainRecords) {
  Sets s;
  FilesModel& m = s.scan(FileWalk::smallest);
  m.openDuplicates();
  ASSERT_EQ(m.dupSelection().size(), 3);
  const BigFile kept = s.record("Desktop/a.mov");
  ASSERT_EQ(kept.id, s / "Desktop/a.mov");

  s.trashOne(kept);
  EXPECT_FALSE(fx::exists(kept.url));
  EXPECT_FALSE(s.listed("Desktop/a.mov"));
  for (const char* copy : {"Movies/a.mov", "Stuff/a.mov"}) {
    EXPECT_TRUE(s.listed(copy)) << copy;
    EXPECT_FALSE(s.record(copy).duplicateOf.has_value()) << copy;
    EXPECT_FALSE(s.record(copy).keepPath.has_value()) << copy;
    EXPECT_FALSE(m.dupSelection().contains(s / copy)) << copy;
  }
  EXPECT_TRUE(s.record("Movies/b.mov").duplicateOf.has_value());
  EXPECT_EQ(m.freed(), kept.size);
  ASSERT_EQ(m.undo().size(), 1);
  EXPECT_TRUE(m.dupUndo().isEmpty());
  const JournalEntry* e = s.lastEntry();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, JournalEntry::Kind::file);
  EXPECT_EQ(e->title, "a.mov mis à la Corbeille");
  EXPECT_EQ(e->freed, kept.size);
  ASSERT_EQ(e->items.size(), 1);
  EXPECT_EQ(e->items.first().original, kept.url);
  EXPECT_EQ(e->items.first().size, kept.size);

  // Undo puts it back, marks it restored and searches again.
  s.undoLast();
  EXPECT_TRUE(fx::exists(kept.url));
  EXPECT_EQ(m.freed(), 0);
  EXPECT_TRUE(m.undo().isEmpty());
  EXPECT_TRUE(m.scanning());
  EXPECT_TRUE(s.journal.entries().first().items.first().restoredAt.has_value());
  s.settle();
  EXPECT_TRUE(s.record("Movies/a.mov").duplicateOf.has_value());
}

TEST(FilesTrash, AListedFileReplacedSinceStays) {
  Sets s;
  FilesModel& m = s.scan();
  const BigFile iso = s.record("Movies/big.iso");
  ASSERT_TRUE(QFile::remove(iso.url));
  fx::file(iso.url + "/inside", fx::block);  // a folder now stands where the file was
  m.trash(iso);
  EXPECT_TRUE(fx::exists(iso.url + "/inside"));
  EXPECT_TRUE(m.undo().isEmpty());
  EXPECT_EQ(m.freed(), 0);
  EXPECT_TRUE(s.journal.entries().isEmpty());
  EXPECT_TRUE(s.listed("Movies/big.iso"));
  // A search clears the last batch's note at once.
  m.setDupSelection({s / "Movies/a.mov"});
  QFile::remove(s / "Desktop/a.mov");
  s.batch();
  ASSERT_TRUE(m.dupNote().has_value());
  m.scan();
  EXPECT_FALSE(m.dupNote().has_value());
  s.settle();
}

// Something put at a listed path since the scan, by renaming over it: never moved in its place.
TEST(FilesTrash, AFileRenamedOverAListedOneStays) {
  Sets s;
  FilesModel& m = s.scan();
  const BigFile iso = s.record("Movies/big.iso");
  ASSERT_TRUE(iso.seen.has_value());
  fx::unique(s / "Movies/other.iso", 40'000'000);
  ASSERT_EQ(::rename(QFile::encodeName(s / "Movies/other.iso").constData(), QFile::encodeName(iso.url).constData()), 0);
  m.trash(iso);
  EXPECT_TRUE(fx::exists(iso.url));
  EXPECT_TRUE(m.undo().isEmpty());
  EXPECT_TRUE(s.journal.entries().isEmpty());

  // A copy renamed over by another identical copy is not the copy that was found either.
  m.openDuplicates();
  m.setDupSelection({s / "Movies/b.mov"});
  fx::copy(s / "Movies/b2.mov", 'b');
  ASSERT_EQ(::rename(QFile::encodeName(s / "Movies/b2.mov").constData(), QFile::encodeName(s / "Movies/b.mov").constData()), 0);
  s.batch();
  EXPECT_TRUE(fx::exists(s / "Movies/b.mov"));
  EXPECT_FALSE(m.dupDone().has_value());
  EXPECT_EQ(m.dupNote(), Lk("1 copie laissée en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche."));
}

// Two names told apart only by a leading byte-order mark, in a folder whose name is not UTF-8:
// the listed file is the one moved, and the journal counts what went.
TEST(FilesTrash, ANameWithAByteOrderMarkMovesItsOwnFile) {
  fx::Scanned s;
  // Made by their bytes: these names have no text the file helpers could take.
  auto raw = [](const QByteArray& path, qint64 length, bool reserve) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool made = fd >= 0 && (reserve ? ::posix_fallocate(fd, 0, length) == 0
                                          : ::write(fd, QByteArray(length, 's').constData(), size_t(length)) == length);
    if (fd >= 0) ::close(fd);
    return made;
  };
  ASSERT_TRUE(QDir().mkpath(s / "Downloads"));
  const QByteArray folder = Platform::encodePath(s / "Downloads") + "/fotos-\xE9t\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray marked = folder + "/\xEF\xBB\xBFholiday.mkv", plain = folder + "/holiday.mkv";
  ASSERT_TRUE(raw(marked, fx::big, true) && raw(plain, 34, false));

  FilesModel& m = s.scan(FileWalk::smallest);
  ASSERT_EQ(m.files().size(), 1);
  const BigFile listed = m.files().first();
  EXPECT_EQ(listed.url, Platform::decodePath(marked));
  EXPECT_TRUE(testsupport::waitForSignal(&m, &FilesModel::trashFinished, [&] { m.trash(listed); }));
  EXPECT_FALSE(Platform::existsNoFollow(Platform::decodePath(marked)));
  struct stat st {};
  EXPECT_TRUE(::lstat(plain.constData(), &st) == 0 && st.st_size == 34);
  ASSERT_EQ(m.undo().size(), 1);
  EXPECT_EQ(fx::allocated(m.undo().first().inTrash), listed.size);
  ASSERT_FALSE(s.journal.entries().isEmpty());
  const JournalEntry& e = s.journal.entries().first();
  EXPECT_EQ(e.freed, listed.size);
  EXPECT_EQ(e.items.first().original, listed.url);
  // The temporary folder's own removal reads names as text: these go by their bytes.
  ::unlink(plain.constData());
  ::rmdir(folder.constData());
}

TEST(FilesTrash, NothingMovesWhileABatchRuns) {
  Sets s;
  FilesModel& m = s.scan();
  m.openDuplicates();
  const BigFile iso = s.record("Movies/big.iso");
  m.trashDuplicates();
  m.trash(iso);
  EXPECT_TRUE(fx::exists(iso.url));
  s.settle();
}

TEST(FilesTrash, BatchMovesOnlyCopiesThatPassTheReCheck) {
  Sets s;
  FilesModel& m = s.scan();
  m.openDuplicates();
  ASSERT_EQ(m.dupSelection().size(), 3);
  const qint64 each = s.record("Movies/a.mov").size;
  // The kept copy of b changes after the scan: its copy must stay.
  fx::poke(s / "Desktop/b.mov", big / 2, 'X');
  s.batch();

  EXPECT_TRUE(fx::exists(s / "Movies/b.mov"));
  EXPECT_FALSE(fx::exists(s / "Movies/a.mov"));
  EXPECT_FALSE(fx::exists(s / "Stuff/a.mov"));
  EXPECT_TRUE(fx::exists(s / "Desktop/a.mov"));
  EXPECT_EQ(m.dupNote(), Lk("1 copie laissée en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche."));
  ASSERT_TRUE(m.dupDone().has_value());
  EXPECT_EQ(*m.dupDone(), (FilesModel::DupDone{2, 2 * each}));
  EXPECT_EQ(m.freed(), 2 * each);
  EXPECT_EQ(m.dupUndo().size(), 2);
  EXPECT_EQ(m.undo(), m.dupUndo());
  EXPECT_FALSE(s.listed("Movies/a.mov"));
  EXPECT_TRUE(s.listed("Movies/b.mov"));
  const JournalEntry* e = s.lastEntry();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, JournalEntry::Kind::duplicates);
  EXPECT_EQ(e->title, "2 copies en double mises à la Corbeille");
  EXPECT_EQ(e->freed, 2 * each);
  EXPECT_EQ(e->items.size(), 2);

  // A second batch where every ticked copy fails: nothing journalled, the first batch stays undoable.
  QFile::remove(s / "Desktop/b.mov");
  const qsizetype entries = s.journal.entries().size();
  s.batch();
  EXPECT_EQ(m.dupNote(), Lk("1 copie laissée en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche."));
  EXPECT_EQ(s.journal.entries().size(), entries);
  EXPECT_EQ(*m.dupDone(), (FilesModel::DupDone{2, 2 * each}));

  // One step back: the batch's last copy returns and the banner shrinks; then the other.
  const Moved last = m.undo().last();
  s.undoLast();
  EXPECT_TRUE(fx::exists(last.original));
  ASSERT_TRUE(m.dupDone().has_value());
  EXPECT_EQ(m.dupDone()->count, 1);
  EXPECT_EQ(m.dupDone()->bytes, std::max<qint64>(0, 2 * each - fx::allocated(last.original)));
  EXPECT_TRUE(m.scanning());
  s.settle();
  s.undoLast();
  EXPECT_FALSE(m.dupDone().has_value());
  EXPECT_TRUE(m.dupUndo().isEmpty());
  EXPECT_EQ(m.freed(), 0);
  s.settle();
}

TEST(FilesTrash, BatchWithNothingTicked) {
  Sets s;
  FilesModel& m = s.scan();
  m.setDupSelection({});
  s.batch();
  EXPECT_FALSE(m.dupNote().has_value());
  EXPECT_FALSE(m.dupDone().has_value());
  EXPECT_TRUE(s.journal.entries().isEmpty());
  EXPECT_EQ(m.freed(), 0);
}

TEST(FilesTrash, TwoNamesOfOneFileNeverSendTheOnlyCopy) {
  Sets s;
  FilesModel& m = s.scan();
  // The kept copy became another name of its copy after the scan.
  QFile::remove(s / "Desktop/b.mov");
  ASSERT_EQ(::link(QFile::encodeName(s / "Movies/b.mov").constData(), QFile::encodeName(s / "Desktop/b.mov").constData()), 0);
  m.setDupSelection({s / "Movies/b.mov"});
  s.batch();
  EXPECT_TRUE(fx::exists(s / "Movies/b.mov"));
  EXPECT_TRUE(m.dupNote().has_value());
  EXPECT_TRUE(s.journal.entries().isEmpty());
}

TEST(FilesTrash, UndoOntoATakenPlaceLeavesEverything) {
  Sets s;
  FilesModel& m = s.scan();
  const BigFile iso = s.record("Movies/big.iso");
  s.trashOne(iso);
  ASSERT_EQ(m.undo().size(), 1);
  const Moved moved = m.undo().first();
  fx::file(iso.url, fx::block, {{0, 'n'}});  // something new took the place
  s.undoLast();
  EXPECT_TRUE(m.undo().isEmpty());
  EXPECT_EQ(m.freed(), iso.size);
  EXPECT_FALSE(m.scanning());
  EXPECT_EQ(fx::allocated(iso.url), fx::block);
  EXPECT_TRUE(fx::exists(moved.inTrash));
  EXPECT_FALSE(s.journal.entries().first().items.first().restoredAt.has_value());
}

TEST(FilesTrash, BatchUndoCountsOnlyWhatCameBack) {
  Sets s;
  FilesModel& m = s.scan();
  m.openDuplicates();
  s.batch();
  ASSERT_EQ(m.dupDone()->count, 3);
  const qint64 each = fx::allocated(s / "Desktop/a.mov");
  // One place is taken again before the undo.
  fx::file(s / "Stuff/a.mov", fx::block, {{0, 'n'}});
  int reverted = 0;
  QObject::connect(&m, &FilesModel::revertFinished, [&reverted] { ++reverted; });
  m.revertDuplicates();
  EXPECT_FALSE(m.dupDone().has_value());
  EXPECT_TRUE(m.undo().isEmpty());
  m.revertDuplicates();  // a second call finds nothing to do
  fx::waitFor([&] { return reverted == 1; });
  EXPECT_EQ(m.freed(), each);
  QSet<QString> restored;
  for (const JournalEntry::Item& i : s.journal.entries().first().items)
    if (i.restoredAt) restored.insert(i.original);
  EXPECT_EQ(restored, (QSet<QString>{s / "Movies/a.mov", s / "Movies/b.mov"}));
  EXPECT_EQ(fx::allocated(s / "Stuff/a.mov"), fx::block);
  s.settle();
  EXPECT_EQ(reverted, 1);
}
