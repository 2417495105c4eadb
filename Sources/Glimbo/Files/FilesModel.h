#pragma once
// Large files, old downloads, unpacked archives and duplicate copies of the home folder: the
// records, the walk that finds them, the proof that two files are identical, and the moves to the
// Trash with their undo.
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "Core/Background.h"
#include "Core/Disk.h"

class Journal;
namespace Platform {
struct SeenFile;
}

// One listed file or duplicate copy.
struct BigFile {
  QString id;  // the path as the scan found it; unique in the list
  QString url;  // the file's path
  qint64 size = 0;  // allocated bytes; for a duplicate copy, what removing it frees
  std::optional<QDateTime> lastOpened;
  std::optional<QString> duplicateOf;  // the kept copy's file name (a duplicate copy only)
  std::optional<QString> keepPath;     // the kept copy's path, set together with duplicateOf
  bool alreadyExtracted = false;
  bool oldDownload = false;
  bool operator==(const BigFile&) const = default;
};

enum class FileFilter { all, duplicates, extracted, old };

// Where the walk looks and how it names the places of the home folder. The defaults are the
// user's folders as the desktop names them (whatever their language); tests give fixture homes.
struct FilesPlaces {
  QString home;
  QString downloads;  // full path of the downloads folder (old-downloads rule)
  // Names of the home folder's children by the rank of the place (keeper order).
  QStringList workNames;      // desktop and documents: 4
  QStringList mediaNames;     // movies, pictures, music: 3
  QStringList downloadNames;  // downloads: 1
  static const FilesPlaces& system();
  // The English names under another home folder.
  static FilesPlaces under(const QString& home);
};

// A duplicate candidate of one walk.
struct DupCandidate {
  QString path;
  qint64 size = 0;    // reclaimable bytes
  qint64 length = 0;  // logical length, 0 when unreadable
};

// What the walk itself gathers, before the duplicate pass: records by path (in the order first
// stored) and the candidates in the order found.
struct WalkResult {
  QHash<QString, BigFile> results;
  QStringList order;
  QList<DupCandidate> candidates;
};

class FilesModel : public QObject {
  Q_OBJECT
 public:
  struct DupDone {
    int count = 0;
    qint64 bytes = 0;
    bool operator==(const DupDone&) const = default;
  };
  struct Group {
    QString keep;
    QList<BigFile> extras;
  };

  static constexpr qint64 smallest = 20'000'000;
  static constexpr qint64 oldAfterSeconds = 7'776'000;
  static constexpr int maxRecords = 150;
  static constexpr qint64 window = 1'048'576;
  static constexpr qint64 chunk = 8'388'608;

  FilesModel();
  explicit FilesModel(FilesPlaces places, Journal* journal = nullptr, QObject* parent = nullptr);
  ~FilesModel() override;

  const FilesPlaces& places() const { return places_; }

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

  // ---- Without state, any thread ----
  static QList<BigFile> find(qint64 threshold);
  static QList<BigFile> find(qint64 threshold, const FilesPlaces& places,
                             const QDateTime& now = QDateTime::currentDateTime());
  // The walk alone (no file is read).
  static WalkResult walk(qint64 threshold, const FilesPlaces& places, const QDateTime& now);
  // The last use of a file: its access date here (no metadata index to ask).
  static std::optional<QDateTime> lastUsed(const QString& path);
  // Bytes that removing the file frees: its allocated size less the blocks it shares with other
  // files (a reflink clone frees nothing); the allocated size where the extents cannot be read.
  static qint64 reclaimableSize(const QString& path, qint64 allocated);
  // Runs the body and puts the files' access dates back as they were before it.
  static bool keepingAccessDates(const QStringList& paths, const std::function<bool()>& body);
  static std::optional<QString> fingerprint(const QString& path);
  // A fast 64-bit digest of the same two windows, used by the duplicate pass to bucket files.
  static std::optional<quint64> quickPrint(const QString& path);
  static bool sameContent(const QString& a, const QString& b);
  static int placeRank(const QString& path);
  static int placeRank(const QString& path, const FilesPlaces& places);
  static bool inSyncedFolder(const QString& path);
  static bool inSyncedFolder(const QString& path, const QString& home);
  static bool stillIdentical(const QString& keep, const QString& copy);
  // The birth time where the file system records it.
  static std::optional<QDateTime> creationDate(const QString& path);
  // Whether a folder is a package (an application bundle and the like), never entered.
  static bool isPackage(const QString& name);

  // The duplicate pass of a walk over its candidates; writes into `results` (path -> record,
  // `order` keeps the order in which paths were first stored).
  // Splits files of one length, in keeper order, into sets of identical bytes (indexes into
  // `files`, each set in the order given); files that cannot be read are left out.
  static QList<QList<qsizetype>> identicalSets(const QList<Platform::SeenFile>& files, qint64 length);
  static void duplicatePass(const QList<DupCandidate>& candidates, const FilesPlaces& places,
                            QHash<QString, BigFile>& results, QStringList& order);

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
  // Stores the copies of one cluster (its first member is the kept copy) in the results.
  static void record(const QList<DupCandidate>& candidates, const QList<qsizetype>& cluster,
                     QHash<QString, BigFile>& results, QStringList& order);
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
  bool stale_ = false;
  QHash<QString, qint64> movedSizes_;  // what each move of the undo lists freed, by its Trash copy
  Background::Generation scans_;
};

Q_DECLARE_METATYPE(FileFilter)
