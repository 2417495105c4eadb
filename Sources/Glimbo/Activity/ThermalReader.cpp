/*
 * Sorts the machine's temperature sensors into chip, battery and storage, and tells whether the
 * processors are being throttled. The constructor picks the sensors once; read() polls just those
 * and passes the values to summarise(), so a sensor that appears later is not picked up. state()
 * works apart from the temperatures and compares a throttle counter with the one kept from an
 * earlier call, so callers sharing an instance affect each other's answer.
 */
#include "Activity/ThermalReader.h"

#include <QSet>
#include <algorithm>

#include "Core/I18n.h"

QString Temperatures::label(double t) {
  // Each bound belongs to the warmer word: 69.9 gives "Tiède", 70 gives "Chaud".
  if (t < 50) return L("Frais");
  if (t < 70) return L("Tiède");
  if (t < 90) return L("Chaud");
  return L("Très chaud");
}

ThermalReader& ThermalReader::shared() {
  static ThermalReader* r = new ThermalReader;
  return *r;
}

std::optional<SensorKind> ThermalReader::classify(const QString& chip, const QString& label) {
  const QString c = chip.toLower();
  const QString l = label.toLower();
  const QString all = c + u' ' + l;
  // Chip: die and package sensors of the processor.
  if (all.contains(QLatin1String("tdie")) || (all.contains(QLatin1String("tp")) && all.contains(QLatin1String("cpu"))))
    return SensorKind::chip;
  if (c == QLatin1String("coretemp") && (l.startsWith(QLatin1String("package")) || l.startsWith(QLatin1String("core"))))
    return SensorKind::chip;
  // An unlabelled sensor of these drivers still counts as the chip.
  if ((c == QLatin1String("k10temp") || c == QLatin1String("zenpower")) &&
      (l.isEmpty() || l.startsWith(QLatin1String("tctl")) || l.startsWith(QLatin1String("tccd"))))
    return SensorKind::chip;
  static const QSet<QString> chipZones{
      QStringLiteral("x86_pkg_temp"), QStringLiteral("cpu_thermal"), QStringLiteral("cpu-thermal"),
      QStringLiteral("soc_thermal"),  QStringLiteral("soc-thermal"), QStringLiteral("tcpu"),
      QStringLiteral("cpu"),          QStringLiteral("cpu0-thermal"), QStringLiteral("cpu0_thermal")};
  if (chipZones.contains(c)) return SensorKind::chip;
  // Battery: the battery's own sensor or its power-supply entry.
  if (all.contains(QLatin1String("battery")) || c.startsWith(QLatin1String("bat"))) return SensorKind::battery;
  // Storage: flash and drive sensors.
  if (all.contains(QLatin1String("nand")) || c == QLatin1String("nvme") || c == QLatin1String("drivetemp"))
    return SensorKind::storage;
  return std::nullopt;
}

ThermalReader::ThermalReader(const QString& sysRoot) : sysRoot_(sysRoot) {
  const QList<Platform::SensorReading> all = Platform::temperatureSensors(sysRoot);
  // hwmon first; a thermal zone or a battery's own entry only for a kind hwmon does not cover,
  // since they usually repeat an hwmon sensor.
  QSet<SensorKind> fromHwmon;
  // Filled in a separate pass, since a chip's tctl entry may be listed before its tdie entry.
  QSet<QString> chipsWithTdie;
  for (const auto& r : all)
    if (r.source == QLatin1String("hwmon") && r.label.toLower().startsWith(QLatin1String("tdie"))) chipsWithTdie.insert(r.chip);
  for (const QString& source : {QStringLiteral("hwmon"), QStringLiteral("thermal"), QStringLiteral("power_supply")}) {
    QSet<SensorKind> here;
    for (const auto& r : all) {
      if (r.source != source) continue;
      const auto kind = classify(r.chip, r.label);
      if (!kind) continue;
      if (source != QLatin1String("hwmon") && fromHwmon.contains(*kind)) continue;
      // Where the die temperature exists, the control value (offset on some chips) is left out.
      if (chipsWithTdie.contains(r.chip) && r.label.toLower().startsWith(QLatin1String("tctl"))) continue;
      sensors_.append({*kind, r});
      here.insert(*kind);
    }
    // Merged after the whole source is done, so several sensors of one kind from the same source
    // are all kept. Kinds found among the thermal zones also rule out power_supply entries.
    fromHwmon.unite(here);
  }
}

Temperatures ThermalReader::summarise(const QList<std::pair<SensorKind, double>>& values) {
  // Indexed by the numeric values of SensorKind, which must stay 0 to 2.
  QList<double> per[3];
  // Chip values 0, 45 and 55 lose the 0, giving a mean of 50 and a maximum of 55.
  for (const auto& [kind, v] : values)
    if (v > minPlausible && v < maxPlausible) per[int(kind)].append(v);
  auto mean = [](const QList<double>& l) -> std::optional<double> {
    if (l.isEmpty()) return std::nullopt;
    double s = 0;
    for (double v : l) s += v;
    return s / double(l.size());
  };
  Temperatures t;
  t.chip = mean(per[0]);
  // max_element returns the end iterator for an empty list, which must not be dereferenced.
  if (!per[0].isEmpty()) t.chipMax = *std::max_element(per[0].begin(), per[0].end());
  t.battery = mean(per[1]);
  t.ssd = mean(per[2]);
  return t;
}

Temperatures ThermalReader::read() {
  QList<std::pair<SensorKind, double>> values;
  for (const Sensor& s : sensors_)
    if (const auto v = Platform::readSensor(s.reading)) values.append({s.kind, *v});
  return summarise(values);
}

ThermalState ThermalReader::state() {
  const Platform::ThrottleFacts t = Platform::throttling(sysRoot_);
  // The first call has no earlier count, so it cannot report growth. Counts of 12, 15, 15 give
  // growth on the second call alone.
  const bool grew = t.events && lastThrottleEvents_ && *t.events > *lastThrottleEvents_;
  // A missing count leaves the last known one as the baseline.
  if (t.events) lastThrottleEvents_ = t.events;
  return grew || t.coolingEngaged ? ThermalState::serious : ThermalState::nominal;
}
