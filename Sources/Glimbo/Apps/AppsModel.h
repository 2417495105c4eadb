#pragma once
// The installed applications with their size and last use, and the uninstall flow: the search of
// an application's support files, the uninstall that quits it and moves it with the chosen files
// to the Trash, and the undo that puts them back. Main thread only; file and process work runs on
// the thread pool and publishes its whole result back here.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

#include "Core/Background.h"
#include "Core/Disk.h"
#include "Platform/Applications.h"

class Journal;

// Who installed an application, which says how it leaves: a bundle, an AppImage and a folder in
// the home go to the Trash; of a program in the home without a folder of its own (a launcher),
// only the user's menu entry does; Flatpak removes its own; a package is the package manager's.
enum class AppKind { bundle, package, flatpakUser, flatpakSystem, appImage, home, launcher, other };

// One installed application. Two records are the same application exactly when their `id` (the
// bundle's path, or the desktop entry's file of a desktop application) is the same.
struct InstalledApp {
  QString id;
  QString url;  // the ".app" bundle, the AppImage, the install folder, the Flatpak deployment or the program
  // (for a launcher, its size is its menu entry's: all that leaves with it)
  QString name;
  std::optional<QString> bundleID;  // as the bundle declares it (case kept), or the Flatpak or reverse-DNS id
  qint64 size = 0;
  std::optional<QDateTime> lastUsed;
  AppKind kind = AppKind::bundle;
  QString entry;    // the desktop entry that puts it in the menus
  QString entryId;  // its desktop file id
  QString package;  // the package that installed it
  // What the scan saw at `url` and at `entry`, so that the uninstall moves only those same items.
  std::optional<Platform::FileIdentity> seen;
  std::optional<Platform::FileIdentity> entrySeen;

  bool operator==(const InstalledApp& o) const { return id == o.id; }
  // Whether the application itself goes to the Trash (and comes back from it).
  bool trashable() const {
    return kind == AppKind::bundle || kind == AppKind::appImage || kind == AppKind::home || kind == AppKind::launcher;
  }
  bool flatpak() const { return kind == AppKind::flatpakUser || kind == AppKind::flatpakSystem; }
  // Whether this program can uninstall it.
  bool removable() const { return trashable() || flatpak(); }
  // The file its icon comes from: the desktop entry when it has one.
  QString iconSource() const { return entry.isEmpty() ? url : entry; }
};
size_t qHash(const InstalledApp& app, size_t seed = 0);

// A support file or folder offered for removal with an application.
struct Leftover {
  QUuid id;
  QString url;
  qint64 size = 0;
  bool selected = false;
  // What the search saw, so that the uninstall moves only that same item.
  std::optional<Platform::FileIdentity> seen;
};

// A running instance of an application, as the system lists it.
struct RunningApp {
  qint64 pid = 0;
  std::optional<QString> bundleID;
  std::optional<QString> bundlePath;
  QString executable;  // what the process ran when listed (tells a reused process number apart)
};

// What the applications model asks of the system; the defaults are this machine, tests give
// fixture trees and fake answers. Every function may be called from any thread.
struct AppsEnv {
  QStringList roots;           // application folders, in scan order
  QStringList libraryFolders;  // the folders searched for leftovers, in order
  // The folders of what starts at login (autostart entries, the user's service units), searched
  // after them with each entry's type removed from its name.
  QStringList loginFolders;
  QString ownBundle;           // the running program's own bundle (never listed)

  std::function<QList<RunningApp>()> runningApps;
  // Every application bundle the system knows for an identifier (compared case-insensitively).
  std::function<QStringList(const QString& identifier)> bundlesFor;
  std::function<std::optional<QDateTime>(const QString& bundle)> lastUsed;
  // The polite quit request (never a forced end), and whether the instance has ended.
  std::function<bool(const RunningApp&)> quit;
  std::function<bool(const RunningApp&)> hasEnded;
  // The removal gate: moves the item to the Trash while it is still what was seen (when given).
  std::function<std::optional<Moved>(const QString&, const std::optional<Platform::FileIdentity>&)> moveToTrash;
  // Shows the item selected in the file manager; false when no file manager could be asked.
  std::function<bool(const QString&)> reveal;
  // How long an application is given to quit before the uninstall gives up.
  double quitTimeout = 10.0;
  // The desktop's applications (the menus' entries), measured; nothing where there are none.
  std::function<QList<InstalledApp>()> desktopApps;
  // The user's own applications folder: an entry there goes with its application.
  QString userEntries;
  // Removes a Flatpak application through Flatpak itself; true once it is gone. None where
  // Flatpak's program is not installed: its applications are then not offered for removal.
  std::function<bool(const InstalledApp&)> removeFlatpak;
  // Only identifiers and exact names match in the searched folders (shared folders of tools and
  // libraries), never a name followed by more.
  bool exactNames = false;

  static AppsEnv system();
  // Whether the application can be uninstalled here: it goes to the Trash, or Flatpak removes it.
  bool canUninstall(const InstalledApp& app) const { return app.trashable() || (app.flatpak() && removeFlatpak); }
  // The twelve Library folders, by the names the system gives them.
  static const QStringList& libraryNames();
};

class AppsModel : public QObject {
  Q_OBJECT
 public:
  struct Removed {
    QString name;
    qint64 freed = 0;
    bool appInTrash = true;  // false: Flatpak removed it, only its files are in the Trash
    qint64 trashed = 0;      // what of `freed` went to the Trash (all of it but a Flatpak application)
    bool entryOnly = false;  // only its menu entry went: its program stays where it is
    qsizetype files = 0;     // how many of its hidden files went
    bool operator==(const Removed&) const = default;
  };

  AppsModel();
  explicit AppsModel(AppsEnv env, Journal* journal = nullptr, QObject* parent = nullptr);
  ~AppsModel() override;

  const AppsEnv& env() const { return env_; }

  // ---- State ----
  const QList<InstalledApp>& apps() const { return apps_; }
  bool loading() const { return loading_; }
  const QString& search() const { return search_; }
  bool sortBySize() const { return sortBySize_; }
  const std::optional<InstalledApp>& target() const { return target_; }
  const QList<Leftover>& leftovers() const { return leftovers_; }
  bool findingLeftovers() const { return findingLeftovers_; }
  const std::optional<Removed>& lastRemoved() const { return lastRemoved_; }
  const std::optional<QString>& blocked() const { return blocked_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }
  const QList<Moved>& undo() const { return undo_; }
  const QHash<QString, quint64>& undoIDs() const { return undoIDs_; }
  const std::optional<QString>& restored() const { return restored_; }
  // The last undo put back the files of an application that Flatpak had removed.
  bool restoredFilesOnly() const { return restoredFilesOnly_; }
  const std::optional<QString>& undoFailed() const { return undoFailed_; }
  const QStringList& notMoved() const { return notMoved_; }
  const std::optional<QString>& notClosed() const { return notClosed_; }
  // The application Flatpak did not remove (nothing was moved).
  const std::optional<QString>& notRemoved() const { return notRemoved_; }
  bool uninstalling() const { return uninstalling_; }
  // Whether the application runs now, as the last reading of the process list found it.
  bool runsNow(const InstalledApp& app) const { return running_.contains(app.id); }
  const std::optional<QString>& leftoversOwner() const { return leftoversOwner_; }

  // Edits made by the screens, the demonstration data and the self-test.
  void setApps(const QList<InstalledApp>& apps);
  void setLastScan(const std::optional<QDateTime>& date);
  void setSearch(const QString& text);
  void setSortBySize(bool bySize);
  // The sheet's dismissal by the system's means clears the target only.
  void setTarget(const std::optional<InstalledApp>& app);
  void setLeftoverSelected(const QUuid& id, bool selected);

  // The inventory as the screen lists it: filtered by `search`, ordered by `sortBySize`.
  QList<InstalledApp> visible() const;
  static QList<InstalledApp> visible(const QList<InstalledApp>& apps, const QString& search, bool sortBySize);
  // Whether the screen, when shown at `now`, starts a scan.
  static constexpr qint64 staleAfterSeconds = 1800;
  static bool needsLoad(const QList<InstalledApp>& apps, const std::optional<QDateTime>& lastScan,
                        const QDateTime& now);

  // ---- Operations (main thread) ----
  void load();
  // Reads which listed applications run now, off the main thread; changed() when one started or
  // quit since the last reading (the screen asks at the process list's pace while it shows).
  void readRunning();
  // Something it shows changed elsewhere (an uninstall put back from the journal): the undo keeps
  // only what can still come back, the undo's outcome goes, and the list is read again when shown.
  void markStale();
  bool stale() const { return stale_; }
  void prepare(const InstalledApp& app);
  void cancelUninstall();
  void uninstall();
  void revert();

  // ---- Without state, any thread ----
  static QList<InstalledApp> scanApps();
  static QList<InstalledApp> scanApps(const AppsEnv& env);
  // The applications of the desktop's menus with their origin, size and last use.
  static QList<InstalledApp> desktopInventory(const QList<Platform::DesktopApp>& apps, const QString& home);
  // What the uninstall moves to the Trash of the application itself, first what must go for the
  // rest to follow: the bundle, AppImage or install folder, then its menu entry when the user's
  // own (a launcher has only that). Nothing for what Flatpak or a package manager removes.
  static QStringList ownPaths(const InstalledApp& app, const AppsEnv& env);
  QStringList ownPaths(const InstalledApp& app) const { return ownPaths(app, env_); }
  // Whether a running process is an instance of the application (links resolved).
  static bool isInstance(const InstalledApp& app, const RunningApp& r);
  // `others`: the lower-cased identifiers of every listed application, the chosen one included.
  static QList<Leftover> findLeftovers(const InstalledApp& app, const QSet<QString>& others, const AppsEnv& env);
  // The running instances of the application (links resolved; helpers inside it are not it).
  static QList<RunningApp> running(const InstalledApp& app, const AppsEnv& env);
  static QList<RunningApp> running(const InstalledApp& app);
  // Asks every running instance to quit; true once none is left, false when the time ran out.
  static bool closeAndWait(const InstalledApp& app, double timeout, const AppsEnv& env);
  static bool closeAndWait(const InstalledApp& app, double timeout);
  // Polls the condition every `every` seconds; true as soon as it holds, false past the limit.
  static bool wait(double upTo, double every, const std::function<bool()>& until);
  // A path with its symbolic links resolved (as given, cleaned, when it does not exist).
  static QString resolved(const QString& path);

 Q_SIGNALS:
  void changed();

 private:
  template <typename T, typename Work, typename Done>
  void start(Work work, Done done);
  Journal& journal() const;

  AppsEnv env_;
  Journal* journal_ = nullptr;
  QSet<QString> running_;  // identifiers of the listed applications running at the last reading
  Background::Generation runningReads_;

  QList<InstalledApp> apps_;
  bool loading_ = false;
  QString search_;
  bool sortBySize_ = true;
  std::optional<InstalledApp> target_;
  QList<Leftover> leftovers_;
  bool findingLeftovers_ = false;
  std::optional<Removed> lastRemoved_;
  std::optional<QString> blocked_;
  std::optional<QDateTime> lastScan_;
  bool stale_ = false;
  QList<Moved> undo_;
  QHash<QString, quint64> undoIDs_;
  std::optional<QString> restored_;
  bool restoredFilesOnly_ = false;
  std::optional<QString> undoFailed_;
  // The undo's outcome was just set: the reading its undo starts keeps it, a later one drops it.
  bool outcomeFresh_ = false;
  QStringList notMoved_;
  std::optional<QString> notClosed_;
  std::optional<QString> notRemoved_;
  bool uninstalling_ = false;
  bool reverting_ = false;
  QUuid leftoverSearch_ = QUuid::createUuid();
  std::optional<QString> leftoversOwner_;
};
