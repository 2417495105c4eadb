// Self-test: a file through the real Trash and back by the journal, a partial undo, and the
// duplicate rules on files that differ only where the fingerprint does not look.
#include <QDir>
#include <QFileInfo>

#include "Core/Disk.h"
#include "DevModes/SelfTest.h"
#include "Files/Duplicates.h"
#include "Files/FilesModel.h"
#include "Platform/Platform.h"

namespace SelfTest {

namespace {
bool there(const QString& path) { return Platform::existsNoFollow(path); }

// Null for an empty journal. The checks call this right after add() and expect the entry just
// added, so they rely on the newest one being first.
const JournalEntry* first(const Journal& j) { return j.entries().isEmpty() ? nullptr : &j.entries().first(); }

// 3,000,000 bytes, byte i of value i modulo 251.
QByteArray sample() {
  // Left uninitialised because the loop sets each byte.
  QByteArray b(3'000'000, Qt::Uninitialized);
  for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(i % 251);
  return b;
}
}  // namespace

// Needs the temoin.txt that run() wrote and a journal still empty, since the count after the first
// add() must be exactly 1. Files sent to the real Trash are brought back before the end, also
// after a failed check, so that samples do not stay among the user's own.
void journalChecks(Run& run) {
  Report& r = run.report;
  Journal& journal = run.journal;
  const QString title = QStringLiteral("autotest");

  // The witness file through the Trash and back by the journal.
  const QString witness = run.path(QStringLiteral("temoin.txt"));
  const std::optional<Moved> moved = Disk::trashKeepingTrace(witness);
  r.check(QStringLiteral("mise à la Corbeille"), moved && !there(witness));
  if (moved) journal.add(JournalEntry::Kind::file, title, 50'000, {*moved}, {}, {{witness, 50'000}});
  r.check(QStringLiteral("entrée ajoutée au journal"), journal.entries().size() == 1);
  // The 50,000 bytes still take up disk space while the file sits in the Trash, so the total has
  // to stay at 0.
  r.check(QStringLiteral("mis à la Corbeille : pas encore compté comme libéré"), journal.totalFreed() == 0);
  if (const JournalEntry* e = first(journal)) {
    const JournalEntry entry = *e;
    r.check(QStringLiteral("entrée restaurable"), entry.restorable().size() == 1);
    const int back = journal.restore(entry);
    r.check(QStringLiteral("restauration depuis le journal"), back == 1 && there(witness));
    // Fetched again because entry is a copy made before the restore and cannot show the new
    // restoredAt.
    const JournalEntry* again = first(journal);
    r.check(QStringLiteral("entrée marquée restaurée"), again && again->restoredAt.has_value());
  } else {
    // Without an entry the same label is reported as failed, so the missing subject still counts
    // in the summary.
    r.check(QStringLiteral("entrée restaurable"), false);
  }
  // Fallback for when the journal did not bring the witness back: it is restored straight from its
  // trace.
  if (moved && there(moved->inTrash)) Disk::restore({*moved});

  // A partial undo: one of two items back, both paths marked, only the one really back counts.
  const QString b1 = run.path(QStringLiteral("b1.txt"));
  const QString b2 = run.path(QStringLiteral("b2.txt"));
  writeFile(b1, QByteArray(1'000, char(1)));
  writeFile(b2, QByteArray(1'000, char(2)));
  const std::optional<Moved> m1 = Disk::trashKeepingTrace(b1);
  const std::optional<Moved> m2 = Disk::trashKeepingTrace(b2);
  // Holds whichever moves succeeded, so the restore after this block also covers the case where
  // just one of the two worked.
  QList<Moved> records;
  if (m1) records << *m1;
  if (m2) records << *m2;
  if (m1 && m2) {
    journal.add(JournalEntry::Kind::duplicates, title, 2'000, {*m1, *m2}, {}, {{b1, 1'000}, {b2, 1'000}});
    Disk::restore({*m1});
    // Both paths are marked though only b1 was put back. The journal must notice that b2 is still
    // in the Trash: restorable() gives b2 alone and restoredAt stays unset.
    journal.markRestored({b1, b2});
    const JournalEntry* e = first(journal);
    QStringList left;
    if (e)
      for (const JournalEntry::Item& i : e->restorable()) left << i.original;
    r.check(QStringLiteral("annulation partielle : le reste reste restaurable"),
            e && !e->restoredAt && left == QStringList{b2});
    if (const JournalEntry* entry = first(journal)) {
      const int back = journal.restore(*entry);
      const JournalEntry* after = first(journal);
      // One file comes back, not two, since b1 is already in place; with nothing left to restore,
      // the entry as a whole now gets its restoredAt.
      r.check(QStringLiteral("reste restauré depuis le journal"), back == 1 && there(b2) && after && after->restoredAt);
    }
  } else {
    r.check(QStringLiteral("annulation partielle"), false);
  }
  Disk::restore(records);

  // Duplicates: the fingerprint reads the two ends only; the bytes decide.
  const QString copies = run.path(QStringLiteral("copie"));
  QDir().mkpath(copies);
  const QByteArray bytes = sample();
  const QString kept = run.path(QStringLiteral("video.mp4"));
  const QString copy = copies + QStringLiteral("/video.mp4");
  const QString renamed = copies + QStringLiteral("/video-ROAS3.mp4");
  const QString other = run.path(QStringLiteral("autre.mp4"));
  writeFile(kept, bytes);
  writeFile(copy, bytes);
  writeFile(renamed, bytes);
  QByteArray lastDiffers = bytes;
  // Byte 2,999,999 of the sample is 2,999,999 % 251 = 47, so writing 9 really changes it. It is
  // the last byte, within the end that the fingerprint reads, so the prints must differ.
  lastDiffers[2'999'999] = char(9);
  writeFile(other, lastDiffers);
  r.check(QStringLiteral("doublons reconnus"), Duplicates::fingerprint(kept) == Duplicates::fingerprint(copy));
  r.check(QStringLiteral("fichier différent non confondu"), Duplicates::fingerprint(kept) != Duplicates::fingerprint(other));

  const QString middle = run.path(QStringLiteral("milieu.mp4"));
  QByteArray middleDiffers = bytes;
  // Here the value was 1,500,000 % 251 = 24, and the change is far from both ends.
  middleDiffers[1'500'000] = char(9);
  writeFile(middle, middleDiffers);
  // Equal prints are part of what is expected: if the fingerprint saw the middle byte, the check
  // below would no longer show that sameContent() is what tells the two files apart.
  const bool samePrint = Duplicates::fingerprint(kept) == Duplicates::fingerprint(middle);
  r.check(QStringLiteral("empreinte identique, contenu différent au milieu : pas un doublon"),
          samePrint && !Duplicates::sameContent(kept, middle));
  r.check(QStringLiteral("copie exacte confirmée octet par octet"), Duplicates::sameContent(kept, copy));
  // With no original at that path the copy may be the last one left, so the answer must be no,
  // whatever the copy holds.
  r.check(QStringLiteral("original disparu : la copie n'est pas jetée"),
          !Duplicates::stillIdentical(run.path(QStringLiteral("absent.mp4")), copy));

  {
    FilesModel files(FilesPlaces::system(), &journal);
    // Both entries give "video.mp4" and point to kept, so the path is what sets them apart. The
    // renamed copy has the same bytes, yet its own file name, video-ROAS3.mp4, must keep it out of
    // the selection.
    auto duplicate = [&](const QString& path) {
      return BigFile{path, path, 3'000'000, std::nullopt, QStringLiteral("video.mp4"), kept, false, false};
    };
    files.setFiles({duplicate(copy), duplicate(renamed)});
    files.openDuplicates();
    r.check(QStringLiteral("aperçu : copie identique cochée, copie renommée laissée"), files.dupSelection() == QSet<QString>{copy});
  }

  // The desktop and downloads folders under the names this desktop gives them.
  const FilesPlaces& places = FilesPlaces::system();
  const QString desktop = places.home + u'/' + places.workNames.value(0) + QStringLiteral("/x.mp4");
  const QString downloads = places.home + u'/' + places.downloadNames.value(0) + QStringLiteral("/x.mp4");
  // The lower rank is the less preferred place, so of two copies the one in the downloads folder
  // is the one to go.
  r.check(QStringLiteral("on garde le Bureau plutôt que Téléchargements"),
          Duplicates::placeRank(downloads) < Duplicates::placeRank(desktop));

  const std::optional<Moved> gone = Disk::trashKeepingTrace(copy);
  r.check(QStringLiteral("copie partie, original intact"), gone && there(kept) && !there(copy));
  // Also takes the copy out of the real Trash. If the move failed, the check above has already
  // reported it and there is nothing to undo.
  if (gone) r.check(QStringLiteral("annulation"), Disk::restore({*gone}) == 1 && there(copy));
}

}  // namespace SelfTest
