#pragma once
// The background alert checks: memory that stays nearly full, a nearly full startup disk, a
// machine slowed down by heat and a long uptime, each posted as a desktop notification at most
// once per cool-down. The state lives in memory only, so it starts afresh at every launch.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Activity/ThermalReader.h"

class QTimer;
class SystemMonitor;

// The measurements one check reads.
struct AlertReadings {
  qint64 memUsed = 0;
  qint64 memTotal = 0;
  // The heaviest application (name, memory), when the list is not empty.
  std::optional<std::pair<QString, qint64>> topApp;
  qint64 diskFree = 0;
  qint64 diskTotal = 0;
  ThermalState thermal = ThermalState::nominal;
  std::optional<double> chip;
  double uptime = 0;  // seconds

  static AlertReadings from(const SystemMonitor& monitor);
};

// Which alerts the user wants (the settings' switches).
struct AlertSwitches {
  bool memory = true;
  bool disk = true;
  bool heat = true;
  bool restart = true;

  static AlertSwitches fromPrefs();
};

class Alerts : public QObject {
  Q_OBJECT
 public:
  struct Env {
    std::function<QDateTime()> now;
    // Posts one notification; `id` is the same for every notice of a kind.
    std::function<void(const QString& id, const QString& title, const QString& body)> notify;
    static Env system();
  };

  static Alerts& shared();
  explicit Alerts(Env env, QObject* parent = nullptr);

  // The repeating check timer, set by the background-services start.
  QTimer* timer = nullptr;

  // One pass over the four rules with the live measurements and the user's settings.
  void check();
  void check(const AlertReadings& r, const AlertSwitches& on);

  int memoryStreak() const { return memoryStreak_; }
  std::optional<QDateTime> lastSent(const QString& key) const;

  // Seconds between two notices of one kind.
  static constexpr qint64 memoryCooldown = 3'600;
  static constexpr qint64 diskCooldown = 43'200;
  static constexpr qint64 heatCooldown = 3'600;
  static constexpr qint64 restartCooldown = 86'400;

 private:
  // Posts under "glimbo.<key>" unless a notice of that kind went out less than `cooldown` ago.
  void post(const QString& key, qint64 cooldown, const std::function<std::pair<QString, QString>()>& content);

  Env env_;
  int memoryStreak_ = 0;
  QHash<QString, QDateTime> lastSent_;
};
