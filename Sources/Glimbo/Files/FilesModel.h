#pragma once
// Large files, old downloads, unpacked archives and duplicate copies of the home folder: the
// records and the listing's state, and the moves to the Trash with their undo. The walk that finds
// them is FileWalk's, the proof that two copies are identical Duplicates'.
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "Core/Background.h"
#include "Core/Disk.h"
#include "Files/BigFile.h"
#include "Files/FilesPlaces.h"

class Journal;

enum class FileFilter { all, duplicates, extracted, old };

class FilesModel : public QObject {
  Q_OBJECT
 public:
  struct DupDone {
    int count = 0;
    qint64 bytes = 0;
    bool operator==(const DupDone&) const = default;
  };
  // What the batch's undo put back, and the copies that could not come back (their place taken,
  // or gone from the Trash, before or during the undo).
  struct DupReverted {
    int back = 0;
    int left = 0;
    bool operator==(const DupReverted&) const = default;
  };
  struct Group {
    QString keep;
    QList<BigFile> extras;
  };

  FilesModel();
  explicit FilesModel(FilesPlaces places, Journal* journal = nullptr, QObject* parent = nullptr);
  ~FilesModel() override;

  const FilesPlaces& places() const { return places_; }
  // The demonstration's sample home names its folders as the pictures' language does.
  void setPlaces(FilesPlaces places) { places_ = std::move(places); }

  // ---- Published state (main thread) ----
  const QList<BigFile>& files() const { return files_; }
  bool scanning() const { return scanning_; }
  bool scanned() const { return scanned_; }
  qint64 threshold() const { return threshold_; }
  FileFilter filter() const { return filter_; }
  qint64 freed() const { return freed_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }
  const QList<Moved>& undo() const { return undo_; }
  bool showDuplicates() const { return showDuplicates_; }
  const QSet<QString>& dupSelection() const { return dupSelection_; }
  const std::optional<DupDone>& dupDone() const { return dupDone_; }
  const QList<Moved>& dupUndo() const { return dupUndo_; }
  bool dupRunning() const { return dupRunning_; }
  // A one-step undo is putting its file back.
  bool reverting() const { return reverting_; }
  const std::optional<QString>& dupNote() const { return dupNote_; }
  const std::optional<DupReverted>& dupReverted() const { return dupReverted_; }

  // Written directly by the screens, the optimisation and the demonstration modes.
  void setFiles(const QList<BigFile>& files);
  void setScanning(bool on);
  void setScanned(bool on);
  void setThreshold(qint64 bytes);
  void setFilter(FileFilter f);
  void setLastScan(const std::optional<QDateTime>& date);
  void setShowDuplicates(bool on);
  void setDupSelection(const QSet<QString>& ids);
  void setTicked(const QString& id, bool on);

  // ---- Derived lists ----
  QList<BigFile> visible() const;
  int count(FileFilter f) const;
  QList<BigFile> duplicates() const;
  // The copies "Garder une seule copie" starts ticked, so what it would move: each copy named as
  // its kept copy and outside a synced folder.
  QList<BigFile> safeDuplicates() const;
  QList<Group> duplicateGroups() const;
  // Copies grouped by the copy each one duplicates, largest first.
  static QList<Group> groupsOf(const QList<BigFile>& copies);

  // ---- Operations (main thread) ----
  void scan();
  // Files changed elsewhere (put back from the journal, cleaned, emptied from the Trash): the undo
  // lists keep only what can still come back, and a listing made before is read again on the next
  // scanIfStale.
  void markStale();
  bool stale() const { return stale_; }
  void scanIfStale();
  void openDuplicates();
  void trash(const BigFile& file);
  void revertLast();
  void trashDuplicates();
  void revertDuplicates();

 Q_SIGNALS:
  void changed();
  // A walk, a duplicates batch or a batch undo has published its result.
  void scanFinished();
  void batchFinished();
  void revertFinished();
  // A file given to trash() has gone to the Trash, or could not.
  void trashFinished();

 private:
  struct BatchResult {
    QList<Moved> moved;
    qint64 total = 0;
    QHash<QString, qint64> sizes;
    int batch = 0;
  };
  Journal& journal() const;
  void forget(const BigFile& file);

  FilesPlaces places_;
  Journal* journal_ = nullptr;

  QList<BigFile> files_;
  bool scanning_ = false;
  bool scanned_ = false;
  qint64 threshold_ = 500'000'000;
  FileFilter filter_ = FileFilter::all;
  qint64 freed_ = 0;
  std::optional<QDateTime> lastScan_;
  QList<Moved> undo_;
  bool showDuplicates_ = false;
  QSet<QString> dupSelection_;
  std::optional<DupDone> dupDone_;
  QList<Moved> dupUndo_;
  bool dupRunning_ = false;
  bool reverting_ = false;
  QSet<QString> trashing_;  // files on their way to the Trash
  std::optional<QString> dupNote_;
  std::optional<DupReverted> dupReverted_;
  int dupLost_ = 0;  // copies of the batch that left the Trash or lost their place since it ran
  bool stale_ = false;
  QHash<QString, qint64> movedSizes_;  // what each move of the undo lists freed, by its Trash copy
  Background::Generation scans_;
};

Q_DECLARE_METATYPE(FileFilter)
