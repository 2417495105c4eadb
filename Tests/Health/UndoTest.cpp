#include "BoostSupport.h"

#include "Core/Changes.h"
#include "Core/Stats.h"
#include "Platform/Platform.h"

using namespace healthtest;

namespace {
BigFile old(const QString& path) {
  BigFile f;
  f.id = f.url = path;
  f.size = 4096;
  f.oldDownload = true;
  return f;
}
}  // namespace

// Three old downloads moved by a run; then one original place is taken again, one Trash copy is
// deleted and its Trash name reused by another item, and one copy is deleted outright.
class AfterRun : public BoostFixture {
 protected:
  void SetUp() override {
    BoostFixture::SetUp();
    for (const char* n : {"taken.iso", "reused.iso", "intact.iso", "gone.iso"})
      paths << write(home + "/Downloads/" + n, 8192);
    QList<BigFile> list;
    for (const QString& p : paths) list << old(p);
    files->setFiles(list);
    make();
    boost->construire();
    tick({"vieux"});
    ASSERT_TRUE(ran());
    ASSERT_EQ(boost->deplaces().size(), 4);
    for (const Moved& m : boost->deplaces()) trashed[QFileInfo(m.original).fileName()] = m.inTrash;
  }
  void spoil() {
    write(paths[0], 10);  // the original place of "taken.iso" is in use again
    // "reused.iso": its copy deleted with its record, and a new item trashed under the same name.
    ASSERT_TRUE(Disk::remove(trashed["reused.iso"]));
    QFile::remove(Platform::trashInfoRecord(trashed["reused.iso"]));
    const QString other = write(home + "/elsewhere/reused.iso", 12288);
    const std::optional<QString> newcomer = Platform::moveToTrash(other);
    ASSERT_EQ(newcomer, trashed["reused.iso"]);
    ASSERT_TRUE(Disk::remove(trashed["gone.iso"]));
  }
  QStringList paths;
  QHash<QString, QString> trashed;
};

TEST_F(AfterRun, UndoPutsBackOnlyTheRunsOwnCopiesOntoFreePlaces) {
  spoil();
  ASSERT_TRUE(boost->annuler());
  EXPECT_FALSE(boost->annuler());  // taken already: cannot run twice at once
  ASSERT_TRUE(testsupport::waitFor([this] { return boost->etape() == Boost::Etape::pret && !boost->occupe(); }));
  EXPECT_TRUE(QFile::exists(paths[2]));                           // intact: back
  EXPECT_FALSE(QFile::exists(Platform::trashInfoRecord(trashed["intact.iso"])));
  EXPECT_EQ(QFileInfo(paths[0]).size(), 10);                      // taken place: not replaced
  EXPECT_TRUE(QFile::exists(trashed["taken.iso"]));
  EXPECT_FALSE(QFile::exists(paths[1]));                          // a newer item never comes back
  EXPECT_EQ(QFileInfo(trashed["reused.iso"]).size(), 12288);
  int restored = 0;
  for (const JournalEntry::Item& i : journal->entries().value(0).items) restored += i.restoredAt ? 1 : 0;
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(fullScans, 1);  // a new analysis ran
  EXPECT_TRUE(boost->deplaces().isEmpty());
  EXPECT_FALSE(boost->annulable());
}

TEST_F(AfterRun, MakePermanentCountsOnlyWhatItRemoved) {
  spoil();
  const qint64 before = Stats::freedTotal();
  const qint64 libere = boost->libere();
  const qint64 expected = Disk::size(trashed["taken.iso"]) + Disk::size(trashed["intact.iso"]);
  ASSERT_GT(expected, 0);
  // What the Trash lost is announced, so the cleaning screen no longer lists those copies.
  QList<std::pair<Changes::Kinds, QStringList>> announced;
  const QMetaObject::Connection heard = QObject::connect(
      &Changes::shared(), &Changes::changed, boost.get(), [&](Changes::Kinds kinds, const QObject* source, const QStringList& touched) {
        if (source == boost.get()) announced.append({kinds, touched});
      });
  ASSERT_TRUE(boost->viderCeQueJaiRange());
  EXPECT_FALSE(boost->viderCeQueJaiRange());
  EXPECT_FALSE(boost->annuler());
  ASSERT_TRUE(testsupport::waitFor([this] { return !boost->occupe(); }));
  QCoreApplication::processEvents();
  QObject::disconnect(heard);
  ASSERT_EQ(announced.size(), 1);
  EXPECT_TRUE(announced.first().first & Changes::trash);
  QStringList touched = announced.first().second;
  touched.sort();
  QStringList gone{trashed["taken.iso"], trashed["intact.iso"]};
  gone.sort();
  EXPECT_EQ(touched, gone);
  EXPECT_EQ(Stats::freedTotal() - before, expected);  // neither the gone copy nor the newcomer
  EXPECT_EQ(boost->libere() - libere, Stats::freedTotal() - before);
  EXPECT_FALSE(QFile::exists(trashed["taken.iso"]));
  EXPECT_FALSE(QFile::exists(trashed["intact.iso"]));
  EXPECT_FALSE(QFile::exists(Platform::trashInfoRecord(trashed["intact.iso"])));
  EXPECT_EQ(QFileInfo(trashed["reused.iso"]).size(), 12288);  // the newcomer is left alone
  EXPECT_TRUE(QFile::exists(Platform::trashInfoRecord(trashed["reused.iso"])));
  EXPECT_EQ(boost->enCorbeille(), 0);
  EXPECT_FALSE(boost->annulable());
  EXPECT_EQ(boost->etape(), Boost::Etape::fini);
  ASSERT_TRUE(boost->apres().has_value());
}

TEST_F(AfterRun, RestartAsksFirst) {
  boost->redemarrer();
  EXPECT_EQ(restarts, 0);
  acceptRestart = true;
  boost->redemarrer();
  EXPECT_EQ(restarts, 1);
}
