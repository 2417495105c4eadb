#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "Platform/Platform.h"

// Chip, battery and storage temperatures in degrees C; absent where no sensor gave a value.
struct Temperatures {
  std::optional<double> chip;     // mean of the chip sensors
  std::optional<double> chipMax;  // hottest chip sensor
  std::optional<double> battery;
  std::optional<double> ssd;
  bool operator==(const Temperatures&) const = default;

  // A word for a temperature: "Frais", "Tiède", "Chaud", "Très chaud".
  static QString label(double celsius);
};

// The system's thermal state. Here: nominal unless the kernel reports throttling.
enum class ThermalState { nominal, fair, serious, critical };

enum class SensorKind { chip = 0, battery = 1, storage = 2 };

// Reads the machine's temperature sensors. The sensors are chosen once, at creation.
class ThermalReader {
 public:
  static ThermalReader& shared();
  explicit ThermalReader(const QString& sysRoot = Platform::deviceRoot());

  Temperatures read();
  // Serious while the processors are being throttled for heat (the throttle counters grew since
  // the previous call, or a processor cooling device is engaged); nominal otherwise.
  ThermalState state();

  // Which kind a sensor is, from its chip (or zone) name and label; none when it is not kept.
  static std::optional<SensorKind> classify(const QString& chip, const QString& label);
  // Readings strictly between these bounds are plausible; others are dropped.
  static constexpr double minPlausible = 5.0;
  static constexpr double maxPlausible = 130.0;
  // Means and maximum of the plausible values per kind.
  static Temperatures summarise(const QList<std::pair<SensorKind, double>>& values);

  struct Sensor {
    SensorKind kind;
    Platform::SensorReading reading;
  };
  const QList<Sensor>& sensors() const { return sensors_; }

 private:
  QString sysRoot_;
  QList<Sensor> sensors_;
  std::optional<quint64> lastThrottleEvents_;
};
