// The cleaning engine: clean, emptying the Trash, undo, what is journalled and counted, and the
// re-checks that keep it from removing what it should not.
#include <gtest/gtest.h>

#include <QSettings>

#include "Cleaning/AITools.h"
#include "CleaningSupport.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Stats.h"
#include "Kit/ZibouView.h"
#include "Platform/Trash.h"

using fixture::block;
using fixture::category;
using fixture::exists;
using fixture::Home;

namespace {
// A fixture home with its own journal, and a cleaner over both.
struct Bench : Home {
  // The journal file lies in the temporary home, so each bench starts without entries. It is
  // declared before cleaner, which is given a pointer to it, so that the cleaner is destroyed
  // first.
  Journal journal{*this / QStringLiteral("journal.json")};
  std::unique_ptr<Cleaner> cleaner;
  // This total and the celebration count below are shared by the whole process and carry over from
  // one test to the next, so a baseline is taken here and tests compare differences.
  qint64 freedBefore = Stats::freedTotal();
  int celebrationsBefore = ZibouState::shared().celebrations();

  // A second call destroys the previous cleaner, and references to it die with it. Hooks in env
  // must be set before this call, because the cleaner receives env here.
  Cleaner& make() {
    cleaner = std::make_unique<Cleaner>(env, &journal);
    return *cleaner;
  }
  // EXPECT is used because gtest's ASSERT macros return void and would not compile in a function
  // that returns a value. scan() returns before its work is finished, so the results are read
  // after settle has seen the cleaner idle.
  Cleaner& scanned() {
    Cleaner& c = make();
    EXPECT_TRUE(c.scan());
    EXPECT_TRUE(fixture::settle(c));
    return c;
  }
  // op is a Cleaner method such as &Cleaner::clean, which returns true when it accepts the run.
  // make() or scanned() must have been called first. Events are processed after settling, since
  // celebrations() could otherwise miss some still in the queue.
  void run(bool (Cleaner::*op)()) {
    EXPECT_TRUE(((*cleaner).*op)());
    EXPECT_TRUE(fixture::settle(*cleaner));
    QCoreApplication::processEvents();  // queued celebrations
  }
  qint64 freedDelta() const { return Stats::freedTotal() - freedBefore; }
  int celebrations() const { return ZibouState::shared().celebrations() - celebrationsBefore; }
  // Ticks the listed ids as well as unticking the rest, so the selection does not depend on what a
  // scan ticks by itself.
  void untickAllBut(const QStringList& ids) {
    for (const CleanCategory& c : cleaner->categories()) cleaner->setSelected(c.id, ids.contains(c.id));
  }
};

// A category that found nothing ("Déjà propre") took no part in the cleaning: the journal does
// not name it.
TEST(CleanerClean, JournalNamesOnlyCategoriesThatHadSomethingToClean) {
  Bench b;
  fixture::file(b.env.caches + QStringLiteral("/com.some.app/data"), 300 * block);
  fixture::file(b.env.logs + QStringLiteral("/App.log"), 2 * block);
  b.scanned();
  b.run(&Cleaner::clean);
  ASSERT_EQ(b.journal.entries().size(), 1);
  EXPECT_EQ(b.journal.entries()[0].title.toStdString(), "Nettoyage (fichiers temporaires des apps, journaux des apps)");
}

TEST(CleanerClean, DeletesTrashesJournalsAndCounts) {
  Bench b;
  const QString cache = fixture::file(b.env.caches + QStringLiteral("/com.some.app/data"), 300 * block);
  const QString log = fixture::file(b.env.logs + QStringLiteral("/App.log"), 2 * block);
  const QString dmg = fixture::file(b.env.downloads + QStringLiteral("/Setup.dmg"), 3 * block);
  fixture::mark(dmg);
  Cleaner& c = b.scanned();
  EXPECT_EQ(c.phase().kind, Cleaner::Phase::ready);
  // Deleted and trashed items both count towards the selection: 300 + 2 + 3 = 305 blocks.
  EXPECT_EQ(c.selectedTotal(), 305 * block);

  b.run(&Cleaner::clean);
  // The amount in the done phase covers deleted bytes alone, 300 + 2 blocks. The three blocks of
  // the installer still occupy the disk from within the Trash, so they go to lastTrashed() and
  // stay out of the freed total as well.
  EXPECT_EQ(c.phase(), (Cleaner::Phase{Cleaner::Phase::done, 302 * block}));
  EXPECT_FALSE(exists(QFileInfo(cache).path()));
  EXPECT_FALSE(exists(log));
  EXPECT_FALSE(exists(dmg));
  ASSERT_EQ(c.undo().size(), 1);
  EXPECT_EQ(c.undo()[0].original, dmg);
  EXPECT_EQ(c.lastTrashed(), 3 * block);
  EXPECT_EQ(b.freedDelta(), 302 * block);
  EXPECT_EQ(b.celebrations(), 2);  // one for the deleted bytes, one for the trashed ones

  ASSERT_EQ(b.journal.entries().size(), 1);
  const JournalEntry& e = b.journal.entries()[0];
  EXPECT_EQ(e.kind, JournalEntry::Kind::cleanup);
  EXPECT_EQ(e.title, QStringLiteral("Nettoyage (fichiers temporaires des apps, journaux des apps, fichiers d'installation)"));
  // Unlike the freed total, the journal entry counts trashed bytes too: 302 + 3 = 305 blocks.
  EXPECT_EQ(e.freed, 305 * block);
  ASSERT_EQ(e.items.size(), 3);
  EXPECT_EQ(e.items[0].original, dmg);  // moved items first
  EXPECT_EQ(e.items[0].size, 3 * block);
  EXPECT_TRUE(e.items[0].inTrash.has_value());
  // An item without inTrash was deleted outright, so there is no place to restore it from.
  EXPECT_FALSE(e.items[1].inTrash.has_value());
  // Cleaned items stay listed until the next scan.
  EXPECT_EQ(category(c.categories(), "caches")->items.size(), 1);
}

TEST(CleanerClean, NothingSelectedEndsAtDoneZeroWithoutTraces) {
  Bench b;
  fixture::file(b.env.logs + QStringLiteral("/a.log"));
  Cleaner& c = b.scanned();
  b.untickAllBut({"trash"});  // a ticked Trash is never part of a clean
  EXPECT_EQ(c.selectedTotal(), 0);
  // run() expects true, so a clean with nothing to do is accepted and ends at done instead of
  // being refused.
  b.run(&Cleaner::clean);
  EXPECT_EQ(c.phase(), (Cleaner::Phase{Cleaner::Phase::done, 0}));
  EXPECT_TRUE(c.undo().isEmpty());
  EXPECT_EQ(b.freedDelta(), 0);
  // The settings key is expected to exist even though the total did not move.
  EXPECT_TRUE(QSettings().contains(QStringLiteral("freedTotal")));
  EXPECT_EQ(b.celebrations(), 0);
  EXPECT_TRUE(b.journal.entries().isEmpty());
  EXPECT_TRUE(exists(b.env.logs + QStringLiteral("/a.log")));
}

TEST(CleanerClean, ToCleanKeepsSelectedReadableNonTrashCategories) {
  // toClean works on the list alone, so "/x" need not exist on disk. Each category holds one item
  // of 10 bytes, which makes the total show how many passed.
  auto cat = [](const char* id, CleanMode mode, bool selected, bool needsAccess) {
    CleanCategory c;
    c.id = QString::fromUtf8(id);
    c.mode = mode;
    c.selected = selected;
    c.needsAccess = needsAccess;
    c.items = {CleanItem(QStringLiteral("/x"), 10)};
    return c;
  };
  // Three of the five fail on one condition each: trash by its mode, logs by not being selected,
  // installers by needing access. The two that pass keep their order and add up to 2 * 10 = 20.
  const QList<CleanCategory> all = {cat("caches", CleanMode::delete_, true, false), cat("trash", CleanMode::emptyTrash, true, false),
                                    cat("logs", CleanMode::delete_, false, false), cat("installers", CleanMode::trash, true, true),
                                    cat("orphans", CleanMode::trash, true, false)};
  QStringList ids;
  qint64 total = 0;
  for (const CleanCategory& c : Cleaner::toClean(all)) {
    ids << c.id;
    total += c.total();
  }
  EXPECT_EQ(ids, (QStringList{"caches", "orphans"}));
  EXPECT_EQ(total, 20);
}

// Between the scan and the clean the disk may change; the clean acts only on what it listed.
TEST(CleanerClean, RechecksEveryItemBeforeRemovingIt) {
  Bench b;
  const QString outside = fixture::file(b / QStringLiteral("outside/precious"), 2 * block);
  // The five cache folders differ in size by one block, so the freed amount alone tells which of
  // them was removed.
  const QString gone = fixture::file(b.env.caches + QStringLiteral("/gone/data"), 250 * block);
  const QString replaced = fixture::file(b.env.caches + QStringLiteral("/replaced/data"), 251 * block);
  const QString toLink = fixture::file(b.env.caches + QStringLiteral("/becomes-link/data"), 252 * block);
  const QString withLink = fixture::file(b.env.caches + QStringLiteral("/with-link/data"), 253 * block);
  // This folder is legitimately removed, and the link inside it must go as a link: following it
  // would delete the precious file.
  fixture::link(QFileInfo(outside).path(), b.env.caches + QStringLiteral("/with-link/out"));
  const QString started = fixture::file(b.env.caches + QStringLiteral("/org.late.starter/data"), 254 * block);
  const QString trashedGone = fixture::file(b.env.downloads + QStringLiteral("/Old.pkg"));
  fixture::mark(trashedGone);
  QSet<QString> running;
  // The hook reads running by reference, so a key inserted after the scan is seen when the clean
  // checks again.
  b.env.runningKeys = [&running] { return running; };
  Cleaner& c = b.scanned();
  ASSERT_EQ(category(c.categories(), "caches")->items.size(), 5);

  QDir(QFileInfo(gone).path()).removeRecursively();
  // The new folder has the same path but is another item on disk, so comparing paths would not be
  // enough to protect it.
  fixture::replace(QFileInfo(replaced).path(), [](const QString& p) { fixture::file(p + QStringLiteral("/data"), block); });
  QDir(QFileInfo(toLink).path()).removeRecursively();
  // The listed path now leads to the outside folder. Removing through it would take the precious
  // file, so both the link and its target have to survive.
  fixture::link(QFileInfo(outside).path(), QFileInfo(toLink).path());
  QFile::remove(trashedGone);
  running.insert(QStringLiteral("org.late.starter"));
  // Taken after the changes but before the clean: the selection still reports the sizes from the
  // scan, whatever has happened on disk since.
  const qint64 counted = c.selectedTotal();

  b.run(&Cleaner::clean);
  EXPECT_EQ(counted, (250 + 251 + 252 + 253 + 254) * block + block);
  // Of the 1261 blocks counted, 253 are freed: with-link is the one item that still matches what
  // was listed and has no running owner.
  EXPECT_EQ(c.phase(), (Cleaner::Phase{Cleaner::Phase::done, 253 * block}));
  EXPECT_FALSE(exists(QFileInfo(withLink).path()));
  EXPECT_TRUE(exists(outside));  // reached only through links: untouched
  EXPECT_TRUE(exists(replaced));
  EXPECT_TRUE(QFileInfo(QFileInfo(toLink).path()).isSymLink());
  EXPECT_TRUE(exists(started));
  // The only item bound for the Trash had vanished, so there is nothing to undo, and the journal
  // below holds the single deleted folder.
  EXPECT_TRUE(c.undo().isEmpty());
  ASSERT_EQ(b.journal.entries().size(), 1);
  EXPECT_EQ(b.journal.entries()[0].items.size(), 1);
}

TEST(CleanerClean, ToolCachesWaitForTheirOwners) {
  Bench b;
  const QString versions = b / QStringLiteral(".local/share/claude/versions");
  for (const char* v : {"1.0.1", "1.0.2", "1.0.3", "1.0.4"}) fixture::file(versions + u'/' + QString::fromUtf8(v), 250 * block);
  // fixture::link returns the path of the link itself, not its target, so this variable can be
  // used to remove and remake it.
  const QString link = fixture::link(versions + QStringLiteral("/1.0.4"), b / QStringLiteral(".local/bin/claude"));
  const QString profileCache = fixture::file(b / QString::fromUtf8(AITools::mcpProfile) + QStringLiteral("/Default/Cache/d"), 250 * block);
  bool serverRuns = false;
  b.env.processRunning = [&serverRuns](const QString&) { return serverRuns; };
  Cleaner& c = b.scanned();
  const CleanCategory* ai = category(c.categories(), "ai");
  ASSERT_TRUE(ai);
  // With 1.0.4 in use the two newest versions stay, which leaves 1.0.2 and 1.0.1 to be listed
  // beside the profile cache.
  EXPECT_EQ(fixture::names(ai->items), (QStringList{"Cache", "1.0.2", "1.0.1"}));

  // Meanwhile the tool went back to an older version and the automation server started.
  QFile::remove(link);
  // The old link has to be removed first, because QFile::link does not replace an existing file.
  fixture::link(versions + QStringLiteral("/1.0.2"), link);
  serverRuns = true;
  b.run(&Cleaner::clean);
  // Both versions were listed, but the link now leads to 1.0.2, so that one is spared while 1.0.1
  // goes. The profile cache is kept because the server hook is asked again at clean time.
  EXPECT_TRUE(exists(versions + QStringLiteral("/1.0.2")));
  EXPECT_FALSE(exists(versions + QStringLiteral("/1.0.1")));
  EXPECT_TRUE(exists(profileCache));
}

TEST(CleanerClean, CompanionsFollowTheirItemAndAFailedMoveIsSkipped) {
  Bench b;
  const QString store = b / QStringLiteral(".ollama/models");
  const QString blobA = fixture::file(store + QStringLiteral("/blobs/sha256-a1"), 200 * block);
  const QString blobB = fixture::file(store + QStringLiteral("/blobs/sha256-b2"), 100 * block);
  const QString manifest = store + QStringLiteral("/manifests/r/library/m/1b");
  fixture::dir(QFileInfo(manifest).path());
  {
    // The inner scope closes the file, so that the manifest is complete on disk before the scan
    // reads it.
    QFile f(manifest);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"config":{"digest":"sha256:a1"},"layers":[{"digest":"sha256:b2"}]})");
  }
  const QString model2 = fixture::file(b / QStringLiteral(".cache/huggingface/hub/models--o--n/w"), 400 * block);
  // The list is copied on purpose: make() below destroys this cleaner, while cats and the ia
  // pointer into it must stay valid.
  QList<CleanCategory> cats = b.scanned().categories();
  const CleanCategory* ia = category(cats, "ia");
  ASSERT_TRUE(ia);
  ASSERT_EQ(ia->items.size(), 2);
  ASSERT_EQ(ia->items[1].url, manifest);
  const qint64 manifestSize = ia->items[1].size;
  // A model's size includes its companions: the manifest file plus 200 + 100 blocks of blobs.
  EXPECT_EQ(manifestSize, Disk::size(manifest) + 300 * block);

  // A Trash that refuses the first model: skipped, its companions not attempted.
  const QString hfModel = QFileInfo(model2).path();
  // An empty result means the move failed. Other paths go to the real Trash, and the identity
  // recorded in seen is passed on when there is one, so the move can be tied to the listed item.
  b.env.moveToTrash = [hfModel](const QString& path, const CleanEnv::Seen& seen) -> std::optional<Moved> {
    if (path == hfModel) return std::nullopt;
    return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
  };
  Cleaner& c2 = b.make();
  // The new cleaner has not scanned; it takes over the earlier listing, so the changed hook meets
  // exactly the items checked above.
  c2.setCategories(cats);
  b.untickAllBut({"ia"});
  b.run(&Cleaner::clean);
  ASSERT_EQ(c2.undo().size(), 3);  // the manifest and its two blobs
  EXPECT_EQ(c2.undo()[0].original, manifest);
  // The three moves add up to the one listed size, since the companions' bytes are already part of
  // it. The 400 blocks of the refused model are not counted.
  EXPECT_EQ(c2.lastTrashed(), manifestSize);
  EXPECT_FALSE(exists(blobA));
  EXPECT_FALSE(exists(blobB));
  EXPECT_TRUE(exists(model2));
  // Zero although the clean did work: everything was moved to the Trash and nothing was deleted.
  EXPECT_EQ(c2.phase(), (Cleaner::Phase{Cleaner::Phase::done, 0}));
}

// The Trash as the scan listed it, then changed before the confirmation.
TEST(CleanerEmptyTrash, RemovesOnlyWhatIsStillTheListedItem) {
  Bench b;
  const QString trash = b.env.trash;
  // Creates the item together with its .trashinfo record, the pair that a freedesktop Trash keeps
  // for each entry.
  auto trashed = [&](const QString& name, qint64 bytes) {
    fixture::file(b.env.trashInfo + u'/' + name + QStringLiteral(".trashinfo"), 1);
    return fixture::file(trash + u'/' + name, bytes);
  };
  const QString removed = trashed(QStringLiteral("removed.txt"), 2 * block);
  const QString locked = trashed(QStringLiteral("locked.txt"), 3 * block);
  const QString vanished = trashed(QStringLiteral("vanished.txt"), 4 * block);
  const QString replaced = trashed(QStringLiteral("replaced.txt"), 5 * block);
  // The capture copies the existing hook before the assignment replaces it; calling
  // b.env.removeFromTrash from inside would recurse without end. The name test comes first, so
  // locked.txt is refused without being touched.
  b.env.removeFromTrash = [gate = b.env.removeFromTrash](Platform::OpenTrash& t, const QString& name, const CleanEnv::Seen& seen) {
    return name != QLatin1String("locked.txt") && gate(t, name, seen);
  };
  Cleaner& c = b.scanned();
  ASSERT_EQ(c.trashCategory()->items.size(), 4);
  QFile::remove(vanished);
  // Same name, different item: the replacement must survive although its path was listed.
  fixture::replace(replaced, [](const QString& p) { fixture::file(p, 6 * block); });
  const QString arrived = trashed(QStringLiteral("arrived-later.txt"), block);
  const int undoBefore = int(c.undo().size());
  EXPECT_EQ(undoBefore, 0);

  b.run(&Cleaner::emptyTrash);
  EXPECT_EQ(c.phase(), (Cleaner::Phase{Cleaner::Phase::done, 2 * block}));
  // Only locked.txt counts as a failure. An item that vanished or was replaced is passed over
  // without being reported.
  EXPECT_EQ(c.trashFailures(), 1);
  EXPECT_EQ(c.lastTrashed(), 0);
  EXPECT_FALSE(exists(removed));
  EXPECT_FALSE(exists(b.env.trashInfo + QStringLiteral("/removed.txt.trashinfo")));
  // The record must outlive a failed removal, or the item left in the Trash would lose the note of
  // where it came from.
  EXPECT_TRUE(exists(b.env.trashInfo + QStringLiteral("/locked.txt.trashinfo")));
  EXPECT_TRUE(exists(locked));
  EXPECT_TRUE(exists(replaced));
  EXPECT_TRUE(exists(arrived));
  EXPECT_EQ(b.freedDelta(), 2 * block);
  ASSERT_EQ(b.journal.entries().size(), 1);
  EXPECT_EQ(b.journal.entries()[0].title, QStringLiteral("Corbeille vidée"));
  ASSERT_EQ(b.journal.entries()[0].items.size(), 1);
  // The journal names the item by its path in the Trash, where it was when it was removed.
  EXPECT_EQ(b.journal.entries()[0].items[0].original, removed);
}

TEST(CleanerEmptyTrash, DoesNothingWithoutAReadableNonEmptyTrash) {
  struct Case {
    const char* what;
    std::function<void(Bench&)> make;
  };
  const Case cases[] = {
      {"empty", [](Bench& b) { fixture::dir(b.env.trash); }},
      {"missing", [](Bench&) {}},
      {"unreadable", [](Bench& b) { fixture::file(b.env.trash); }},
  };
  for (const Case& k : cases) {
    Bench b;
    k.make(b);
    Cleaner& c = b.scanned();
    // A refused call returns false and starts nothing, so the phase stays at ready and the journal
    // stays empty.
    EXPECT_FALSE(c.emptyTrash()) << k.what;
    EXPECT_EQ(c.phase().kind, Cleaner::Phase::ready) << k.what;
    EXPECT_TRUE(b.journal.entries().isEmpty()) << k.what;
  }
  Bench b;
  EXPECT_FALSE(b.make().emptyTrash());  // never scanned: no Trash category
  EXPECT_EQ(b.cleaner->phase().kind, Cleaner::Phase::idle);
}

TEST(CleanerPurge, CountsRemovedAndStuckButNotAlreadyGone) {
  Home h;
  const QString a = fixture::file(h / QStringLiteral("w/a"), 2 * block);
  const QString stuck = fixture::file(h / QStringLiteral("w/stuck"), block);
  h.env.remove = [stuck](const QString& path, const CleanEnv::Seen&) { return path != stuck && Disk::remove(path); };
  // The sizes differ from those on disk to show what is added up: the file "a" takes 8192 bytes,
  // but the listed 2000 are reported as freed. The last path was never created, so it counts
  // neither as deleted nor as failed.
  const Cleaner::Purged p = Cleaner::purge({CleanItem(a, 2000), CleanItem(stuck, 10), CleanItem(h / QStringLiteral("w/never"), 99)}, h.env);
  EXPECT_EQ(p.freed, 2000);
  ASSERT_EQ(p.deleted.size(), 1);
  EXPECT_EQ(p.deleted[0].first, a);
  EXPECT_EQ(p.failed, 1);
}

TEST(CleanerRevert, PutsBackWhatItCanAndNeverOverwrites) {
  Bench b;
  QStringList paths;
  for (int i = 0; i < 5; ++i) {
    paths << fixture::file(b.env.downloads + QStringLiteral("/Setup%1.dmg").arg(i));
    fixture::mark(paths.last());
  }
  Cleaner& c = b.scanned();
  b.run(&Cleaner::clean);
  ASSERT_EQ(c.undo().size(), 5);
  // The file is made between the clean and the revert, so one of the five undo records finds its
  // place taken.
  fixture::file(paths[2], 2 * block);  // a new file took one former place

  b.run(&Cleaner::revert);
  EXPECT_EQ(c.undoneCount(), 4);
  // The list is emptied even though one item could not be put back, so a second revert would not
  // try it again.
  EXPECT_TRUE(c.undo().isEmpty());
  EXPECT_EQ(c.phase().kind, Cleaner::Phase::done);
  // Two blocks is the size of the new file; the trashed installer had one. This shows that the
  // newcomer was not overwritten.
  EXPECT_EQ(QFileInfo(paths[2]).size(), 2 * block);
  for (const QString& p : paths) EXPECT_TRUE(exists(p));
  ASSERT_EQ(b.journal.entries().size(), 1);
  int marked = 0;
  // restoredAt is set on the items of the existing entry, and no second entry is added. The bool
  // counts as 0 or 1, giving four of five.
  for (const JournalEntry::Item& i : b.journal.entries()[0].items) marked += i.restoredAt.has_value();
  EXPECT_EQ(marked, 4);
}

TEST(CleanerRuns, AnotherRunIsRefusedWhileOneIsInProgress) {
  Bench b;
  for (int i = 0; i < 50; ++i) fixture::file(b.env.caches + QStringLiteral("/c%1/f").arg(i));
  Cleaner& c = b.make();
  ASSERT_TRUE(c.scan());
  // No events are processed between scan() and the refusals below, and settle() is what waits for
  // the run to end.
  EXPECT_TRUE(c.busy());
  EXPECT_FALSE(c.scan());
  EXPECT_FALSE(c.scanIfStale());
  EXPECT_FALSE(c.clean());
  EXPECT_FALSE(c.emptyTrash());
  EXPECT_FALSE(c.revert());
  EXPECT_EQ(c.phase().kind, Cleaner::Phase::scanning);
  ASSERT_TRUE(fixture::settle(c));
  EXPECT_EQ(c.phase().kind, Cleaner::Phase::ready);
  EXPECT_TRUE(c.clean());
  EXPECT_FALSE(c.revert());
  // Waits for the clean to end before the bench and its temporary home are destroyed.
  ASSERT_TRUE(fixture::settle(c));
}

TEST(CleanerRuns, ScanIfStaleByPhaseAndAge) {
  struct Case {
    const char* what;
    Cleaner::Phase::Kind phase;
    qint64 age;
    bool scans;
  };
  // A ready result goes stale after more than 1800 seconds, so 1800 does not scan and 1801 does.
  // In the done phase age does not matter: even after a day the result stays on show.
  const Case cases[] = {
      {"never scanned", Cleaner::Phase::idle, 0, true},   {"ready, 1800 s", Cleaner::Phase::ready, 1800, false},
      {"ready, 1801 s", Cleaner::Phase::ready, 1801, true}, {"done, a day", Cleaner::Phase::done, 86400, false},
      {"scanning", Cleaner::Phase::scanning, 86400, false},
  };
  for (const Case& k : cases) {
    Bench b;
    Cleaner& c = b.make();
    const QDateTime now = QDateTime::currentDateTime();
    // The clock is frozen, so the age is exact. With a moving clock the 1800 s case could become
    // 1801 s during the test and fail.
    c.setClock([now] { return now; });
    c.setPhase({k.phase, 0});
    if (k.phase != Cleaner::Phase::idle) c.setLastScan(now.addSecs(-k.age));
    EXPECT_EQ(c.scanIfStale(), k.scans) << k.what;
    // In the scanning case the phase was set by hand, so it is excluded here: seeing that phase
    // would not prove that a scan had started.
    EXPECT_EQ(c.phase().kind == Cleaner::Phase::scanning && k.phase != Cleaner::Phase::scanning, k.scans) << k.what;
    ASSERT_TRUE(fixture::settle(c));
  }
}

TEST(CleanerTexts, EmptyTrashMessage) {
  // The language is a global switch, so it is set here to make the French texts independent of
  // earlier tests.
  I18n::english = false;
  EXPECT_EQ(Cleaner::emptyTrashMessage(1, 2000),
            QStringLiteral("1 élément (%1) sera supprimé pour de bon. Tu ne pourras pas le récupérer.").arg(Fmt::bytes(2000)));
  // Zero takes the plural here, in the noun, the verb and the pronoun alike; 1 is the singular
  // case above.
  EXPECT_EQ(Cleaner::emptyTrashMessage(0, 0),
            QStringLiteral("0 éléments (%1) seront supprimés pour de bon. Tu ne pourras pas les récupérer.").arg(Fmt::bytes(0)));
  EXPECT_TRUE(Cleaner::emptyTrashMessage(2, 5000).startsWith(QStringLiteral("2 éléments (") + Fmt::bytes(5000) + u')'));
}
}  // namespace
