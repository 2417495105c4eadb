// Temperature sensors: which are kept, their plausible bounds, and the words for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Activity/ThermalReader.h"
#include "Core/I18n.h"
#include "Support.h"

namespace {
using testsupport::write;

// Checks the sorting and summing of sensors on values given in code, then a ThermalReader on
// folder trees laid out like /sys. Temperature sensors are chosen when the reader is built, so
// their files must be written before it, while their values are read afresh at each read. The
// throttling state depends on the order of calls, because each call compares the counter with what
// the previous look found.
const QString fixtures = QStringLiteral(GLIMBO_FIXTURES "/Activity");
}  // namespace

TEST(Thermal, ClassifiesSensorsByChipAndLabel) {
  struct Case {
    const char* chip;
    const char* label;
    // Without a value, the sensor is not used at all.
    std::optional<SensorKind> kind;
  };
  // Rows with an empty chip are decided by the label alone; the others show that a known chip name
  // is enough even with no label. Tctl is accepted here, so leaving it out beside a die sensor, as
  // on the fixture machine, is the reader's work and not classify's.
  const Case cases[] = {
      {"", "PMU tdie3", SensorKind::chip},
      {"", "TP1s CPU", SensorKind::chip},     // "tp" and "cpu" in any case
      {"", "pACC MTR Temp Sensor2 tp", std::nullopt},  // "tp" alone
      {"", "gas gauge battery tdie", SensorKind::chip},  // chip first
      {"", "gas gauge battery", SensorKind::battery},
      {"", "NAND CH0 temp", SensorKind::storage},
      {"coretemp", "Package id 0", SensorKind::chip},
      {"coretemp", "Core 3", SensorKind::chip},
      {"k10temp", "Tctl", SensorKind::chip},
      {"k10temp", "Tccd1", SensorKind::chip},
      {"k10temp", "Tdie", SensorKind::chip},
      {"k10temp", "", SensorKind::chip},
      {"x86_pkg_temp", "", SensorKind::chip},
      {"cpu_thermal", "", SensorKind::chip},
      {"BAT0", "", SensorKind::battery},
      {"nvme", "Composite", SensorKind::storage},
      {"drivetemp", "", SensorKind::storage},
      {"acpitz", "", std::nullopt},
      {"iwlwifi_1", "", std::nullopt},
      {"amdgpu", "edge", std::nullopt},
      {"pch_cannonlake", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThermalReader::classify(QString::fromUtf8(c.chip), QString::fromUtf8(c.label)), c.kind)
        << c.chip << " / " << c.label;
}

TEST(Thermal, KeepsOnlyPlausibleValuesAndSumsUpPerKind) {
  using K = SensorKind;
  // Bounds are exclusive: 5.0 and 130.0 are dropped, 5.1 and 129.9 kept.
  const Temperatures t = ThermalReader::summarise(
      {{K::chip, 40}, {K::chip, 50}, {K::chip, 60}, {K::chip, 130.0}, {K::chip, 5.0}, {K::battery, 5.1},
       {K::battery, 129.9}});
  // (40 + 50 + 60) / 3. With the two dropped values it would be 285 / 5 = 57.
  EXPECT_DOUBLE_EQ(t.chip.value_or(0), 50);
  // The bounds apply before the maximum too, or 130 would win here.
  EXPECT_DOUBLE_EQ(t.chipMax.value_or(0), 60);
  EXPECT_DOUBLE_EQ(t.battery.value_or(0), (5.1 + 129.9) / 2);
  // A kind without a plausible sensor stays empty and does not become 0, which would look like a
  // real reading.
  EXPECT_FALSE(t.ssd);  // no storage sensor
  // When each value is out of bounds, the result equals that of a machine without sensors.
  EXPECT_EQ(ThermalReader::summarise({{K::chip, 131}, {K::storage, -3}}), Temperatures{});
}

TEST(Thermal, ReaderOnAFixtureMachine) {
  // The tree takes the place of /sys, so paths below it follow the kernel's layout.
  ThermalReader reader(fixtures + QStringLiteral("/sys"));
  const Temperatures t = reader.read();
  // Package 52, cores 48 and 131 (dropped), the AMD die 60; its offset control value and the
  // package zone that repeats hwmon are left out.
  EXPECT_NEAR(t.chip.value_or(0), (52.0 + 48.0 + 60.0) / 3, 1e-9);
  // Core 131 is out of bounds, which leaves the AMD die as the hottest.
  EXPECT_DOUBLE_EQ(t.chipMax.value_or(0), 60);
  EXPECT_DOUBLE_EQ(t.ssd.value_or(0), 38.85);
  EXPECT_DOUBLE_EQ(t.battery.value_or(0), 30.5);  // from the battery's own entry
}

TEST(Thermal, NoSensorGivesNoTemperature) {
  QTemporaryDir empty;
  ThermalReader reader(empty.path());
  EXPECT_EQ(reader.read(), Temperatures{});
  // A missing throttle counter reads as no throttling, not as an error.
  EXPECT_EQ(reader.state(), ThermalState::nominal);
}

TEST(Thermal, ZonesStandInOnlyForKindsHwmonLacks) {
  QTemporaryDir root;
  const QString r = root.path();
  write(r + QStringLiteral("/class/thermal/thermal_zone0/type"), "x86_pkg_temp\n");
  // The kernel gives thousandths of a degree: 71000 is 71.
  write(r + QStringLiteral("/class/thermal/thermal_zone0/temp"), "71000\n");
  // hwmon offers only a drive here, so the chip temperature has to come from the thermal zone,
  // while the drive's still comes from hwmon.
  write(r + QStringLiteral("/class/hwmon/hwmon0/name"), "nvme\n");
  write(r + QStringLiteral("/class/hwmon/hwmon0/temp1_input"), "35000\n");
  // Built after the files are in place, because this is when the sensors are looked for.
  ThermalReader reader(r);
  Temperatures t = reader.read();
  EXPECT_DOUBLE_EQ(t.chip.value_or(0), 71);
  EXPECT_DOUBLE_EQ(t.ssd.value_or(0), 35);
  // Values are read again at each reading, from the sensors chosen at creation.
  write(r + QStringLiteral("/class/thermal/thermal_zone0/temp"), "88500\n");
  t = reader.read();
  EXPECT_DOUBLE_EQ(t.chip.value_or(0), 88.5);
}

TEST(Thermal, StateIsSeriousWhileThrottled) {
  QTemporaryDir root;
  const QString r = root.path();
  const QString counter = r + QStringLiteral("/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count");
  write(counter, "10\n");
  // Remembers the count of 10 as its starting point.
  ThermalReader reader(r);
  EXPECT_EQ(reader.state(), ThermalState::nominal);  // old events are not news
  EXPECT_EQ(reader.state(), ThermalState::nominal);
  write(counter, "12\n");
  // 12 is above the remembered 10. The call then remembers 12, so the same count gives nominal on
  // the next one; asking for the state is not free of side effects.
  EXPECT_EQ(reader.state(), ThermalState::serious);
  EXPECT_EQ(reader.state(), ThermalState::nominal);  // nothing new since
  write(r + QStringLiteral("/class/thermal/cooling_device0/type"), "Processor\n");
  // A processor cooling device in a state above 0 is enough by itself, with the counter still at
  // 12. It is noticed although it appeared after the reader was built, unlike a temperature
  // sensor.
  write(r + QStringLiteral("/class/thermal/cooling_device0/cur_state"), "1\n");
  EXPECT_EQ(reader.state(), ThermalState::serious);
}

TEST(Thermal, WordsForTemperatures) {
  // Each word starts at its lower bound: 50, 70 and 90 already take the warmer one.
  const std::pair<double, const char*> cases[] = {
      {20, "Frais"}, {49.9, "Frais"}, {50, "Tiède"}, {69.99, "Tiède"}, {70, "Chaud"}, {89.99, "Chaud"}, {90, "Très chaud"}, {120, "Très chaud"}};
  // The language is a global shared by the whole test program, so it is set here and not assumed
  // from whatever ran before.
  I18n::english = false;
  for (const auto& [t, word] : cases) EXPECT_EQ(Temperatures::label(t), QString::fromUtf8(word)) << t;
}
