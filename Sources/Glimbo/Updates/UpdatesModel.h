#pragma once
// Which installed applications have a newer version (their own update feeds and Homebrew's
// outdated casks), whether the system has updates, and the Homebrew upgrade of one cask with its
// log. State changes only on the main thread and is published with `changed`.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "Updates/Run.h"
#include "Updates/FeedFetcher.h"

struct FeedRelease;

// One application for which a newer version exists.
struct AppUpdate {
  struct Source {
    enum Kind { brew, feed, flatpakUser, flatpakSystem } kind = feed;
    QString token;  // the cask token of a Homebrew row, the application id of a Flatpak row
    bool operator==(const Source&) const = default;
    static Source cask(const QString& token) { return {brew, token}; }
    bool flatpak() const { return kind == flatpakUser || kind == flatpakSystem; }
  };
  QString name;                 // feed rows: the bundle's name without ".app"; Homebrew rows: the token
  std::optional<QString> path;  // feed rows: the bundle's path
  QString installed;
  QString available;
  Source source;

  QString id() const { return name + u'|' + installed; }
  bool operator==(const AppUpdate&) const = default;
};

// One update the system offers: its title, with its version when the title lacks it.
struct SystemUpdate {
  QString title;
  bool operator==(const SystemUpdate&) const = default;
};

// What a check of the system's updates found: whether any source exists here, and the titles
// (nothing: the source failed).
struct SystemCheck {
  bool available = false;
  std::optional<QList<SystemUpdate>> updates;
};

// What Flatpak said: the rows, how many installed applications were checked (their installation
// answered), and how many are installed.
struct FlatpakResult {
  QList<AppUpdate> rows;
  int answered = 0;
  int found = 0;
};

// An installed application that declares an HTTPS update feed.
struct FeedEntry {
  QString name;  // the bundle's file name without ".app"
  QString path;
  QString installedShort;
  QString installedBuild;
  QUrl feed;
  bool operator==(const FeedEntry&) const = default;
};

// What the update checks ask of the system; tests give fixture folders, fake programs and a
// fetch that serves fixture bodies.
struct UpdatesEnv {
  QStringList folders;          // application folders, in order
  QString ownBundle;            // the running program's own bundle, never checked
  QStringList brewCandidates;   // where Homebrew's executable may be, in order
  QString softwareUpdate;       // the system's update tool
  QString systemVersion;        // the running system's version, for feeds' minimum versions
  FeedFetcher fetch;
  // Time limits of the outside programs, in seconds.
  double brewTimeout = 90;
  double systemTimeout = 180;
  double upgradeTimeout = 900;
  // Flatpak's program (none: no Flatpak here), and where each installation exports its entries.
  std::optional<QString> flatpak;
  QString flatpakUserEntries;
  QString flatpakSystemEntries;
  double flatpakTimeout = 90;
  // The system's updates where the platform reads them itself (none: the update tool above).
  std::function<SystemCheck(double timeout)> systemCheck;
  // Whether a software center exists to open (its buttons are not shown otherwise).
  bool softwareCenter = false;
  std::function<void()> openSoftwareUpdates;
  // False: nothing is ever checked, the lists stay as given (the demonstration's machine).
  bool checks = true;

  static UpdatesEnv system();
};

class UpdatesModel : public QObject {
  Q_OBJECT
 public:
  UpdatesModel();
  explicit UpdatesModel(UpdatesEnv env, QObject* parent = nullptr);
  ~UpdatesModel() override;

  // ---- State ----
  const QList<AppUpdate>& apps() const { return apps_; }
  const QList<SystemUpdate>& system() const { return system_; }
  bool scanning() const { return scanning_; }
  bool systemScanning() const { return systemScanning_; }
  bool systemChecked() const { return systemChecked_; }
  bool systemError() const { return systemError_; }
  const std::optional<QDateTime>& lastSystemCheck() const { return lastSystemCheck_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }
  bool brewFound() const { return brewFound_; }
  bool flatpakFound() const { return flatpakFound_; }
  // No source of application updates exists here (no feed, no Homebrew, no Flatpak).
  bool noSource() const { return lastScan_ && feedCount_ == 0 && !brewFound_ && !flatpakFound_; }
  // No way of reading the system's updates exists here.
  bool systemUnavailable() const { return systemUnavailable_; }
  // The tool of the last upgrade ("Homebrew", "Flatpak"), named in the log's title.
  const QString& logTool() const { return logTool_; }
  int checkedCount() const { return checkedCount_; }
  int feedCount() const { return feedCount_; }
  // The one update count every screen gives: what the updates screen lists, application and
  // system updates together.
  int listedCount() const { return int(apps_.size() + system_.size()); }
  // Whether anything was read: an application source answered (or Homebrew was there to list its
  // casks while nothing else was to be checked), or the system's updates were read.
  bool anythingChecked() const;
  const std::optional<QString>& upgrading() const { return upgrading_; }
  const QString& log() const { return log_; }
  bool showLog() const { return showLog_; }
  const UpdatesEnv& env() const { return env_; }
  // Replaced before any check starts.
  void setEnv(UpdatesEnv env) { env_ = std::move(env); }

  // The log sheet's closing; the upgrade goes on.
  void setShowLog(bool show);

  // ---- Operations (main thread) ----
  // Starts an application check, and the system check when it is due (none yet, the last one
  // more than an hour ago, or the last one failed). Nothing in demonstration mode or while an
  // application check runs.
  void scan();
  // The screen's "Vérifier": the applications and the system both, whenever it was last read.
  void checkNow();
  // Either check runs.
  bool checking() const { return scanning_ || systemScanning_; }
  void scanSystem();
  // Upgrades a Homebrew row's cask, one at a time; anything else is ignored.
  void upgrade(const AppUpdate& app);
  // Applications changed elsewhere (uninstalled, put back): a row whose application is gone from
  // a touched place leaves the list at once, and the next showing checks again.
  void markStale(const QStringList& touched);
  bool stale() const { return stale_; }
  // Sample data for the demonstration screens; nothing runs.
  void loadDemo(const QList<AppUpdate>& apps, const QList<SystemUpdate>& system);

  // ---- Without state, any thread ----
  // The key under which a feed row and a Homebrew row count as the same application; empty for a
  // name that keeps nothing (such a row is never matched with another).
  static QString dedupeKey(const QString& name);
  // Homebrew rows, then the feed rows Homebrew does not cover, sorted by name (stable).
  static QList<AppUpdate> merge(const QList<AppUpdate>& feed, const QList<AppUpdate>& brew);

  static void openSystemUpdate();
  static void openAppStoreUpdates();

  // The sentences an upgrade's log ends with.
  static QString timeoutText();
  static QString failureText(int status, const QString& token);
  static QString flatpakFailureText(int status, const QString& id, bool user);

 Q_SIGNALS:
  void changed();

 private:
  struct FeedResult {
    QList<AppUpdate> rows;
    int answered = 0;
    int found = 0;
  };
  void checkFeeds(std::function<void(FeedResult)> done);
  void finishScan();

  UpdatesEnv env_;
  QList<AppUpdate> apps_;
  QList<SystemUpdate> system_;
  bool scanning_ = false;
  bool systemScanning_ = false;
  bool systemChecked_ = false;
  bool systemError_ = false;
  std::optional<QDateTime> lastSystemCheck_;
  std::optional<QDateTime> lastScan_;
  bool brewFound_ = false;
  int checkedCount_ = 0;
  int feedCount_ = 0;
  std::optional<QString> upgrading_;
  QString log_;
  bool showLog_ = false;
  bool stale_ = false;

  // The two halves of the running application check.
  std::optional<FeedResult> feedDone_;
  std::optional<QList<AppUpdate>> brewDone_;
  std::optional<FlatpakResult> flatpakDone_;
  bool flatpakFound_ = false;
  bool systemUnavailable_ = false;
  QString logTool_ = QStringLiteral("Homebrew");
  void upgradeFlatpak(const AppUpdate& app);
  // Writes an upgrade's end into the log; a success takes the application's rows off the list.
  void finishUpgrade(const std::optional<Run::Output>& result, const AppUpdate::Source& source, const QString& failure);
};
