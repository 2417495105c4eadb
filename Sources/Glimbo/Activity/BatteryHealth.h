#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

#include "Platform/Platform.h"

// The internal battery's health: cycles against designed cycles, full capacity against design.
struct BatteryHealth {
  int cycles = 0;
  int designCycles = 1000;
  int designCapacity = 0;  // always above 0 in a value from parse or fromFacts
  int maxCapacity = 0;
  std::optional<int> charge;  // percent
  bool charging = false;
  std::optional<double> temperature;  // degrees C
  bool failure = false;
  std::optional<bool> optimized;
  bool operator==(const BatteryHealth&) const = default;

  // The battery of this machine: the registry tool's output where that tool exists, else the
  // kernel's power-supply entry. None without a battery.
  static std::optional<BatteryHealth> read();
  // The registry tool's property-list output (an array of the battery entries' dictionaries).
  static std::optional<BatteryHealth> parse(const QByteArray& output);
  // The same record from the kernel's battery facts.
  static std::optional<BatteryHealth> fromFacts(const Platform::BatteryFacts& facts);

  // Full capacity against design, percent, halves rounded away from zero.
  int health() const;
  // One sentence of advice for the user.
  QString advice() const;
};
