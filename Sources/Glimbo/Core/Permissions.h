#pragma once
// The two system permissions the settings and the welcome flow show: open at login and
// notifications. Both act only when the program runs as an application bundle.
#include <QObject>
#include <QString>
#include <functional>

class LaunchAtLogin : public QObject {
  Q_OBJECT
 public:
  enum class Status { notRegistered, enabled, requiresApproval, notFound };
  static LaunchAtLogin& shared();

  Status status() const { return status_; }
  // The last refusal, shown under the switch; empty when none.
  QString error() const { return error_; }

  void refresh();
  // Registers (on) or unregisters (off) the program to open at login.
  void set(bool on);
  QString stateText() const;
  static QString stateText(Status s);

 Q_SIGNALS:
  void changed();

 private:
  LaunchAtLogin();
  Status status_ = Status::notRegistered;
  QString error_;
};

class NotifAccess : public QObject {
  Q_OBJECT
 public:
  // `unavailable`: no notification service answers, so there is nothing to allow or refuse.
  enum class Status { notDetermined, denied, authorized, provisional, ephemeral, unavailable };
  static NotifAccess& shared();

  // How the system is asked; tests replace these.
  struct System {
    // Asks for the current status; `answer` is called on the main thread.
    std::function<void(std::function<void(Status)> answer)> settings;
    // Asks for the permission; `done` is called on the main thread whatever the answer.
    std::function<void(std::function<void()> done)> request;
    std::function<bool(const QString& url)> openUrl;
  };
  static System& system();

  Status status() const { return status_; }
  bool granted() const { return status_ == Status::authorized || status_ == Status::provisional; }
  // Whether asking can change anything: not granted, and a service answers.
  bool canAsk() const { return !granted() && status_ != Status::unavailable; }
  void refresh();
  // Asks for the permission, or opens the notification settings when it was refused.
  void request();
  QString stateText() const;
  static QString stateText(Status s);

 Q_SIGNALS:
  void changed();

 private:
  NotifAccess();
  void setStatus(Status s);
  Status status_ = Status::notDetermined;
};
