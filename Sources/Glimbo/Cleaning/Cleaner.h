#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "Cleaning/CleanCategory.h"
#include "Core/Disk.h"

class Journal;
namespace Platform {
class OpenTrash;
}

// Where a cleaning scan looks and how it asks the system what runs; the defaults are the user's
// folders and this machine, tests give fixture trees and fixed answers.
struct CleanEnv {
  QString home;
  QString caches;      // the user's cache folder
  QString logs;        // the applications' log folder
  // Where applications keep their own logs besides it: each application folder directly inside
  // these roots (state, configuration, cache) may hold a "log" or "logs" folder and "*.log" files.
  QStringList logRoots;
  QStringList sessionLogs;  // the display session's own log files
  QString trash;       // the Trash's files folder
  QString trashInfo;   // the Trash's records of where items came from (empty where there are none)
  QList<Platform::TrashFolder> volumeTrashes;  // this user's Trash folders on other volumes
  QString downloads;
  QString library;     // the folder whose subfolders hold applications' settings and data
  QString appSupport;  // where desktop applications keep their data
  QStringList appFolders;  // where applications are installed

  // Running keys (lower-case); see Cleaner::isRunning.
  std::function<QSet<QString>()> runningKeys;
  // Whether a process whose command line holds the text runs; true when that cannot be known.
  std::function<bool(const QString& pattern)> processRunning;
  // Whether the system knows an application with that identifier.
  std::function<bool(const QString& identifier)> knownApp;
  // The removal gate's two ways out; replaced only by tests.
  // Each acts only while the item is still what the scan saw (identity given) or unconditionally.
  using Seen = std::optional<Platform::FileIdentity>;
  std::function<bool(const QString&, const Seen&)> remove;
  std::function<std::optional<Moved>(const QString&, const Seen&)> moveToTrash;
  // Emptying the Trash: the item `name` of an opened Trash, only while still what the scan saw.
  std::function<bool(Platform::OpenTrash&, const QString& name, const Seen&)> removeFromTrash;

  static CleanEnv system();
  // The same layout under another home folder, asking the system nothing: no application runs
  // or is known, removal goes through the gate.
  static CleanEnv under(const QString& home);
};

// The cleaning engine: the categories of the last scan, scan, clean, emptying the Trash, undo.
// Main thread only; file work runs on the thread pool and publishes back here.
class Cleaner : public QObject {
  Q_OBJECT
 public:
  struct Phase {
    enum Kind { idle, scanning, ready, cleaning, done } kind = idle;
    qint64 freed = 0;  // bytes freed for good by the run that just ended (done only)
    bool operator==(const Phase&) const = default;
  };

  Cleaner();
  explicit Cleaner(CleanEnv env, Journal* journal = nullptr, QObject* parent = nullptr);
  ~Cleaner() override;

  const CleanEnv& env() const { return env_; }
  const Phase& phase() const { return phase_; }
  const QList<CleanCategory>& categories() const { return categories_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }
  const QList<Moved>& undo() const { return undo_; }
  // What the undo can still put back now: the Trash copy still there and the original place free
  // (items put back from the journal meanwhile, or emptied from the Trash, are not offered).
  QList<Moved> undoAvailable() const;
  const std::optional<int>& undoneCount() const { return undoneCount_; }
  qint64 lastTrashed() const { return lastTrashed_; }
  int trashFailures() const { return trashFailures_; }
  // Whether a scan, clean, emptying or undo is running; another one is refused meanwhile.
  bool busy() const { return busy_ != Run::none; }

  // Edits made by the screen, the optimisation and the demonstration modes.
  void setCategories(const QList<CleanCategory>& categories);
  void setPhase(const Phase& phase);
  void setLastScan(const std::optional<QDateTime>& date);
  void setSelected(const QString& categoryId, bool selected);
  void setExpanded(const QString& categoryId, bool expanded);
  // Ticking an item under an unticked category ticks the category with that item alone, as the
  // boxes showed it; unticking the last ticked item unticks the category.
  void setItemSelected(const QString& categoryId, const QUuid& itemId, bool selected);
  // What a category's box does: ticking a category none of whose items is ticked ticks them all,
  // so that a ticked box never stands beside nothing; unticking keeps the items' ticks for later.
  void setTicked(const QString& categoryId, bool on);
  // What the check boxes show: a category only when something of it would be cleaned, an item
  // only under a ticked category, so that a tick always means the next cleaning acts on it.
  static bool ticked(const CleanCategory& category);
  static bool ticked(const CleanCategory& category, const CleanItem& item);
  void setUndo(const QList<Moved>& undo);
  void setUndoneCount(const std::optional<int>& count);
  void setLastTrashed(qint64 bytes);
  void setTrashFailures(int count);

  // Each returns at once; false when refused because another run is in progress.
  bool scan();
  // Scans when nothing was scanned yet, the last scan is old, the data changed elsewhere since
  // (markStale), or the outcome on show is old.
  bool scanIfStale();
  // Something this engine shows changed elsewhere: the next scanIfStale scans, whatever the phase.
  void markStale();
  bool stale() const { return stale_; }
  bool clean();
  bool emptyTrash();
  bool revert();

  const CleanCategory* trashCategory() const;
  qint64 selectedTotal() const;

  // The clock of the staleness test; tests set a fixed one.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  static constexpr qint64 staleAfterSeconds = 1800;  // Freshness::staleAfterSeconds

  // ---- Without state, any thread ----
  static QList<CleanCategory> toClean(const QList<CleanCategory>& categories);
  struct Purged {
    qint64 freed = 0;
    QList<std::pair<QString, qint64>> deleted;
    int failed = 0;
  };
  static Purged purge(const QList<CleanItem>& items);
  static Purged purge(const QList<CleanItem>& items, const CleanEnv& env);
  static QString emptyTrashMessage(int count, qint64 size);
  // Every Trash of `env` that may be listed and emptied: the home Trash first, then the volumes';
  // a Trash (or its "files" or "info" folder) that is a link is left out.
  static QList<Platform::TrashFolder> trashes(const CleanEnv& env);
  static QSet<QString> runningKeys();
  static bool isRunning(const QString& name, const QSet<QString>& keys);

  // A category with its fixed facts (title, explanation, icon, mode, ticked at first) and no items.
  static CleanCategory category(const char* id);
  // The categories of what nobody needs (the applications' caches and logs, installers, the AI
  // tools' copies), which the optimisation offers together as useless files; in the table's order.
  static QStringList uselessIds();
  // How the items of a category are named in its list: by their file name, by their folder and
  // name, as an AI tool's copy (an old version by its number), or as a model.
  enum class ItemLabel { name, parentAndName, toolCopy, model };
  static ItemLabel itemLabel(const QString& categoryId);
  // The scan body: every category, from the folders of `env`.
  static QList<CleanCategory> buildCategories();
  static QList<CleanCategory> buildCategories(const CleanEnv& env);

  struct CleanResult {
    qint64 deleted = 0;
    qint64 trashed = 0;
    QList<Moved> moved;
    QList<std::pair<QString, qint64>> deletedList;
  };
  // The clean's background work over the jobs (the selected items of the categories to clean).
  static CleanResult runJobs(const QList<CleanCategory>& jobs, const CleanEnv& env);
  // Whether the item may be removed for good now: still what the scan saw, its owner not running.
  static bool safeToRemove(const CleanItem& item, const QSet<QString>& keys, const CleanEnv& env);

 Q_SIGNALS:
  void changed();
  // A scan, clean, emptying or undo has published its result.
  void finished();

 private:
  enum class Run { none, scan, clean, emptyTrash, revert };
  template <typename T, typename Work, typename Done>
  void start(Run run, Work work, Done done);
  Journal& journal() const;

  CleanEnv env_;
  Journal* journal_ = nullptr;
  Phase phase_;
  QList<CleanCategory> categories_;
  std::optional<QDateTime> lastScan_;
  QList<Moved> undo_;
  std::optional<int> undoneCount_;
  qint64 lastTrashed_ = 0;
  int trashFailures_ = 0;
  bool stale_ = false;
  std::optional<QDateTime> doneAt_;    // when the outcome on show was reached
  QHash<QString, qint64> undoSizes_;   // bytes of each main item the last clean trashed
  Run busy_ = Run::none;
  std::function<QDateTime()> clock_;
};
