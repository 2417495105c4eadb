#pragma once
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Core/Changes.h"
#include "Core/Disk.h"
#include "Core/JournalFormat.h"

class JournalWriter;

// What the journal says was handled since installation, the one source of the screens that show
// it: every entry but those of kind restore and those that came back whole, each counting what it
// removed less what came back since.
struct JournalTotals {
  qint64 nettoyages = 0;      // cleanups
  qint64 doublons = 0;        // duplicates
  qint64 appsEtFichiers = 0;  // files and uninstalls
  qint64 enCorbeille = 0;     // what can still be put back from the Trash (reads the disk)
  int actions = 0;
  qint64 total() const { return nettoyages + doublons + appsEtFichiers; }
  qint64 dansLaCorbeille() const { return std::min(total(), enCorbeille); }
  qint64 liberes() const { return total() - dansLaCorbeille(); }
  // The entries that count, in journal order.
  static QList<JournalEntry> counted(const QList<JournalEntry>& entries);
  static JournalTotals of(const QList<JournalEntry>& entries);
  // Entries whose places are made up (the demonstration's samples): each entry counts its own
  // figure, and what it moved to the Trash stays there until the entry says otherwise.
  static JournalTotals asRecorded(const QList<JournalEntry>& entries);
};

// The kinds of data an operation of that kind touches.
Changes::Kinds changeKinds(JournalEntry::Kind kind);

// The removal journal, newest first, kept in "journal.json" in the application data folder.
// Used on the main thread only. Each save reads the file again under a lock and merges it, so
// that several processes keep each other's entries. The file is written by one writer thread of
// its own (JournalWriter), one write after the other, the newest state only when several wait;
// a small file is written before the call returns, a larger one behind the window's back.
class Journal : public QObject {
  Q_OBJECT
 public:
  static constexpr int maxEntries = 300;
  // A larger file is not one the program wrote: it is set aside, never read whole.
  static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
  static Journal& shared();
  // A file of at most this size is written before save returns (a few milliseconds).
  static constexpr qint64 inlineBytes = 256 * 1024;
  explicit Journal(const QString& file);
  ~Journal() override;

  const QList<JournalEntry>& entries() const { return entries_; }
  // Replaces every entry (tests).
  void setEntries(const QList<JournalEntry>& entries);
  // Replaces every entry with samples naming made-up places (the demonstration's): from then on
  // nothing is written, nothing on disk is tested or moved, and the records are taken as they are.
  void showSamples(const QList<JournalEntry>& entries);
  // Ends the samples: `entries`, the journal's own, are shown and kept again (a run that ends its
  // demonstration without ending the process).
  void endSamples(const QList<JournalEntry>& entries);
  bool showsSamples() const { return samples_; }
  // The items of one of these entries that can be put back now (the samples': as recorded).
  QList<JournalEntry::Item> restorable(const JournalEntry& entry) const;
  JournalTotals totals() const;
  QString file() const { return file_; }

  void add(JournalEntry::Kind kind, const JournalTitle& title, qint64 freed, const QList<Moved>& moved,
           const QList<std::pair<QString, qint64>>& deleted = {}, const QHash<QString, qint64>& sizes = {});
  // What a removal did: the bytes freed, the moves to the Trash (their sizes by former place) and
  // what was deleted for good. A title replaces the one given to begin().
  struct Removed {
    std::optional<JournalTitle> title;
    qint64 freed = 0;
    QList<Moved> moved;
    QList<std::pair<QString, qint64>> deleted;
    QHash<QString, qint64> sizes;
    // Files the program wrote (or removed after writing them), by place.
    QList<std::pair<QString, JournalEntry::Made>> made;
  };
  // Records what was done at once, with nothing announced before (nothing moves to the Trash).
  void add(JournalEntry::Kind kind, const JournalTitle& title, const Removed& what);
  // A removal under way, from begin() to its record. Copied into the work and its continuation.
  class Removal {
   public:
    QUuid id() const { return id_; }
    // From the work's thread, before its first move: returns once the pending entry is on the
    // disk (or its write failed).
    void waitUntilWritten() const { written_(); }
    // After the moves, on the window's thread: the entry as add() writes it, in place of the
    // pending one (which is simply dropped when nothing moved).
    void done(const Removed& what) const;
    void nothingMoved() const { done({}); }

   private:
    friend class Journal;
    Journal* journal_ = nullptr;
    QUuid id_;
    JournalEntry::Kind kind_ = JournalEntry::Kind::cleanup;
    JournalTitle title_;
    std::function<void()> written_;
  };
  // Before a removal: an entry naming what is about to move (with sizes where known), kept in the
  // file but out of entries(), so that a crash between the moves and their record leaves an entry
  // the next start completes from the Trash's records. Returns once the entry is on the disk (or
  // its write failed), so the moves may start.
  Removal begin(JournalEntry::Kind kind, const JournalTitle& title, const QList<std::pair<QString, qint64>>& planned);
  // As begin(), but returns at once, for moves made off the window's thread: the work calls
  // waitUntilWritten() before its first move. A large journal is then never written while the
  // window waits.
  Removal beginLater(JournalEntry::Kind kind, const JournalTitle& title, const QList<std::pair<QString, qint64>>& planned);
  // Pending entries of this process and of others still running.
  const QList<JournalEntry>& pending() const { return pending_; }
  // Marks restored the items seen back in place: for each record, the newest unrestored item with
  // that former place and that Trash copy (any Trash copy when `inTrash` is empty). Every
  // put-back ends here, whichever screen started it.
  void markRestored(const QList<Moved>& back);
  void markRestored(const QSet<QString>& paths);
  // Puts an entry's restorable items back on the calling thread (the command-line self-test); the
  // screens go through PutBack::run, which moves off the window's thread and records alike.
  // Returns how many came back or were undone.
  int restore(const JournalEntry& entry);
  // Undoes, on the calling thread, the files of an entry the program made (small settings) and
  // marks them restored; the screens call it before putting the entry's Trash items back, whose
  // places such a file may hold. Returns how many were undone.
  int undoMade(const JournalEntry& entry);
  // The bytes deleted for good (the samples': every entry's own figure).
  qint64 totalFreed() const;
  // Whether the last write of the file failed (a full disk, a folder that cannot be written):
  // the put-backs recorded since exist only in memory, and the user must be told.
  bool saveFailed() const { return saveFailed_; }
  // Waits until every write asked for so far has ended, and takes in what they read.
  void flush();
  // Tests: the largest file still written before save returns.
  void setInlineBytesForTesting(qint64 bytes) { inlineBytes_ = bytes; }

  static std::optional<quint64> fileID(const QString& path);

 Q_SIGNALS:
  void changed();
  void saveFailedChanged(bool failed);

 private:
  void save();
  void complete(const QUuid& pending, JournalEntry::Kind kind, const JournalTitle& title, const Removed& what);
  // Takes in what finished writes read from the file (other processes' entries) and their outcome.
  void takeWrites();
  // Waits until every write asked for so far has ended (nothing taken in).
  void waitForWriter();
  // Pending entries whose process is gone become ordinary entries of what reached the Trash.
  bool recoverInterrupted();
  QString file_;
  std::shared_ptr<JournalWriter> writer_;
  bool saveFailed_ = false;
  bool samples_ = false;
  qint64 lastBytes_ = 0;  // the file's size at the last write
  qint64 inlineBytes_ = inlineBytes;
  QList<JournalEntry> entries_;
  QList<JournalEntry> pending_;
  QSet<QUuid> settled_;  // interrupted entries completed or dropped here
};
