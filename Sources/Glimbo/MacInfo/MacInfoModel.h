#pragma once
// The model of the information screen: the current description of the machine, read again in
// the background when it is older than a minute and somebody asks, the copied report, and the
// firewall switch.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "MacInfo/MacInfo.h"
#include "Platform/Admin.h"

class MacInfoModel : public QObject {
  Q_OBJECT
 public:
  // How the model reaches the system; tests replace each part.
  struct Sources {
    std::function<MacInfo()> read;                  // blocking, run off the main thread
    std::function<QList<MacInfo::Row>()> screens;   // main thread
    std::function<QDateTime()> now;
    std::function<bool()> firewallSwitchable;       // whether the switch is offered here
    std::function<Platform::AdminOutcome()> switchFirewallOn;  // blocking: the administrator prompt
    std::function<std::optional<bool>()> firewallOn;  // blocking: the state read again
    std::function<void(const QString&)> copy;       // puts a text on the clipboard
    static Sources system();
  };

  MacInfoModel();
  explicit MacInfoModel(Sources sources);

  const std::optional<MacInfo>& info() const { return info_; }
  bool loading() const { return loading_; }
  bool showSerial() const { return showSerial_; }
  bool copied() const { return copied_; }
  bool firewallBusy() const { return firewallBusy_; }
  // How the last switch ended when it left the firewall off: cancelled or failed; nothing once it
  // is on, before any switch, and while one runs.
  const std::optional<Platform::AdminOutcome>& firewallMiss() const { return firewallMiss_; }
  const std::optional<QDateTime>& loadedAt() const { return loadedAt_; }
  bool canEnableFirewall() const;

  void setShowSerial(bool on);
  // A description placed from outside (demonstration data): without a read time, `load` keeps it.
  void setInfo(const std::optional<MacInfo>& info);

  // Starts a read when none runs and the description is absent or more than 60 s old.
  void load();
  // Forgets a present description and reads again (the language changed).
  void reload();
  void copyReport();
  void copySerial();
  // Switches the firewall on in the background and shows its state again when that ends.
  void enableFirewall();

  // The readers: the whole description (blocking), the screens as rows (main thread), and the
  // machine's address on the local network.
  static MacInfo read();
  static QList<MacInfo::Row> screens();
  static std::optional<QString> localIP();
  // The plain-text report, one line per fact.
  static QString report(const MacInfo& info);

  static constexpr int copiedMs = 2000;
  static constexpr qint64 freshSeconds = 60;

 Q_SIGNALS:
  void changed();

 private:
  Sources src_;
  std::optional<MacInfo> info_;
  bool loading_ = false;
  bool showSerial_ = false;
  bool copied_ = false;
  bool firewallBusy_ = false;
  std::optional<Platform::AdminOutcome> firewallMiss_;
  std::optional<QDateTime> loadedAt_;
};
