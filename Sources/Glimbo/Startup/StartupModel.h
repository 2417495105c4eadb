#pragma once
// What starts with the user's session: login items, per-user background agents with their state
// in launchd, and the programs named in the recent slow-shutdown reports.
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
#include "Core/Clock.h"
#include "Core/Disk.h"

// One login item, known by its name; two entries may share a name.
struct LoginItem {
  QString id;
  QString file;           // the entry that decides it (empty where the system gives only names)
  QString icon;           // its icon: a theme name or a file
  bool system = false;    // a system-wide entry, switched off by an entry of the user's own
  bool off = false;       // switched off, and can be switched on again
  bool operator==(const LoginItem&) const = default;
};

// One per-user launch agent, read from one property list of the user's launch-agents folder.
struct BackgroundAgent {
  struct State {
    // unknown: read from its file alone, with no manager to tell its state (and no switch)
    enum Kind { broken, running, idle, off, unknown } kind = idle;
    qint32 status = 0;  // last exit status (broken only)
    bool operator==(const State&) const = default;
  };

  QString id;       // the "Label" (a unit's name for a user unit)
  QString plist;    // the property-list file (the unit file)
  QString program;  // the command line shown to the user
  std::optional<QString> appPath;
  bool enabled = true;
  std::optional<qint64> interval;
  bool keepAlive = false;
  State state;
  bool programMissing = false;
  bool unit = false;     // one of the user's service-manager units
  QString description;   // the unit's own description

  QString friendlyName() const;
  QString publisher() const;
  // Its program is gone while it is enabled, or launchd saw it fail.
  bool countsAsBroken() const { return (programMissing && enabled) || state.kind == State::broken; }
  bool operator==(const BackgroundAgent&) const = default;
};

// One program named in slow-shutdown reports.
struct ShutdownCulprit {
  QString id;
  QString name;
  qint64 count = 0;
  bool isSystem = false;
  bool operator==(const ShutdownCulprit&) const = default;
};

// A login item just stopped from opening, until it is undone or the list is read again.
struct RemovedLogin {
  QString name;
  QString fileName;            // its entry's file name (none where the system gives only names)
  std::optional<Moved> moved;  // the user's own entry, in the Trash
  QUuid entry;                 // the journal's row of the removal, which the undo puts back
  bool operator==(const RemovedLogin&) const = default;
};

// How the login items are read and removed on this system.
struct LoginItems {
  struct Listing {
    QList<LoginItem> items;
    std::optional<QString> error;
  };
  std::function<Listing()> list;
  // Stops the item from opening; the error text when it could not.
  std::function<std::optional<QString>(const LoginItem& item)> remove;
  // Lets a switched-off item open again; absent where the system cannot.
  std::function<std::optional<QString>(const LoginItem& item)> restore;
  // After a change the list is read again (a switched-off item stays listed).
  bool relist = false;

  // The autostart entries of the user's folder and of the system's, merged: a user entry
  // overrides the system's of the same file name. A system entry is switched off by a user
  // entry that hides it (removing that switches it on again); an entry of the user's own goes
  // to the Trash through the removal gate. Every change is journalled, hiding entries written
  // or removed included, so that each can be undone from the journal.
  static LoginItems autostart(const QString& userFolder, const QStringList& systemFolders = {});
  // Through System Events, where the system has it.
  static LoginItems systemEvents();
};

// Where the model looks and how it asks the system; tests give fixture folders and fixed answers.
struct StartupEnv {
  QString uid;            // the user's identifier, in decimal
  QString agentsFolder;   // the user's launch-agents folder
  QString reportsFolder;  // where slow-shutdown reports are kept
  // Runs a program (launchctl) and gives its standard output; empty when it cannot start.
  std::function<QString(const QString& program, const QStringList& args)> run;
  // The decoded text of a slow-shutdown report; nothing when it could not be decoded.
  std::function<std::optional<QString>(const QString& report)> decode;
  LoginItems logins;
  // "systemctl --user": its output, nothing when no user manager answered. Where it is set, the
  // background agents are the user's units.
  std::function<std::optional<QString>(const QStringList& args)> units;
  // The user's unit folder: only the units whose file lies there (or that the user linked
  // there) are the user's agents; the units the distribution ships are not.
  QString unitFolder;
  // journalctl: its output, nothing when it failed. Where it is set, slow shutdowns are read
  // from the journal of the previous boots.
  std::function<std::optional<QString>(const QStringList& args)> journal;
  QString bootId;  // the running boot, whose shutdown has not happened yet
  std::function<QDateTime()> now = [] { return Clock::now(); };

  static StartupEnv system();
};

class StartupModel : public QObject {
  Q_OBJECT
 public:
  StartupModel();
  explicit StartupModel(StartupEnv env, QObject* parent = nullptr);
  ~StartupModel() override;

  // ---- Published state (main thread) ----
  const QList<LoginItem>& loginItems() const { return loginItems_; }
  const QList<BackgroundAgent>& agents() const { return agents_; }
  bool loading() const { return loading_; }
  const std::optional<QString>& loginError() const { return loginError_; }
  const std::optional<QString>& removeError() const { return removeError_; }
  // The outcome of the last removal, with what its undo needs; gone after a load.
  const std::optional<RemovedLogin>& lastRemoved() const { return lastRemoved_; }
  // The name of the item an undo brought back, or why it could not; gone after a load.
  const std::optional<QString>& loginBack() const { return loginBack_; }
  const std::optional<QString>& undoError() const { return undoError_; }
  bool undoing() const { return undoing_; }
  // The agents could not be listed (no user manager answered): the list says nothing.
  const std::optional<QString>& agentsError() const { return agentsError_; }
  // The last slow-shutdown analysis could not read what it needs.
  bool stallsUnreadable() const { return stallsUnreadable_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }
  qint64 stalls() const { return stalls_; }
  qint64 stallsDecoded() const { return stallsDecoded_; }
  const QList<ShutdownCulprit>& culprits() const { return culprits_; }
  bool stallsScanning() const { return stallsScanning_; }
  bool stallsScanned() const { return stallsScanned_; }
  // Agents that count as broken, computed at each call.
  int brokenCount() const;

  // Direct edits, for the demonstration data.
  void setLoginItems(const QList<LoginItem>& items);
  void setAgents(const QList<BackgroundAgent>& agents);
  void setLoading(bool loading);
  void setLoginError(const std::optional<QString>& error);
  void setLastScan(const std::optional<QDateTime>& date);
  void setStalls(qint64 stalls, qint64 decoded, const QList<ShutdownCulprit>& culprits);
  void setStallsScanning(bool scanning);
  void setStallsScanned(bool scanned);
  void setAgentsError(const std::optional<QString>& error);
  void setStallsUnreadable(bool unreadable);

  // ---- Operations (main thread) ----
  // Reads the login items and scans the agents in the background (their files come from outside),
  // and runs the first shutdown analysis.
  void load();
  // Something it shows changed elsewhere (a login item put back from the journal): the screen
  // loads again when it is on view or next shown.
  void markStale() { stale_ = true; }
  bool stale() const { return stale_; }
  // Loads again when marked stale (and not loading already).
  void loadIfStale();
  // Scans the agents again in the background and replaces them; nothing else changes.
  void refreshAgents();
  // Switches an agent off when it is enabled, on otherwise, then rescans.
  void toggle(const BackgroundAgent& agent);
  void removeLogin(const LoginItem& item);
  // Switches a switched-off login item on again.
  void restoreLogin(const LoginItem& item);
  // Undoes the last removal as the journal screen puts its row back: the entry written to hide a
  // system entry goes, the user's own entry comes back from the Trash.
  void undoRemoveLogin();
  // Starts the slow-shutdown analysis unless one is running.
  void scanStalls();

  // A label may be passed to launchctl only when it names one service of the domain.
  static bool safeLabel(const QString& label);

  const StartupEnv& env() const { return env_; }

 Q_SIGNALS:
  void changed();

 private:
  void relistLogins();
  void dropStaleOutcomes();
  StartupEnv env_;
  QList<LoginItem> loginItems_;
  QList<BackgroundAgent> agents_;
  bool loading_ = false;
  Background::Generation loads_;       // a newer load supersedes the results of an older one
  Background::Generation agentScans_;  // and a newer agent scan those of an older one
  std::optional<QString> loginError_;
  std::optional<QString> removeError_;
  std::optional<RemovedLogin> lastRemoved_;
  std::optional<QString> loginBack_;
  std::optional<QString> undoError_;
  bool undoing_ = false;
  std::optional<QString> agentsError_;
  bool stallsUnreadable_ = false;
  std::optional<QDateTime> lastScan_;
  qint64 stalls_ = 0;
  qint64 stallsDecoded_ = 0;
  QList<ShutdownCulprit> culprits_;
  bool stallsScanning_ = false;
  bool stallsScanned_ = false;
  bool stale_ = false;
};
