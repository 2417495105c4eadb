// Battery health: the registry tool's output, the kernel's record, the health and its advice.
#include <gtest/gtest.h>

#include <QFile>
#include <limits>

#include "Activity/BatteryHealth.h"
#include "Core/I18n.h"
#include "Support.h"

namespace {
// Fixture names are relative to the battery folder, so a test passes just the file name.
QByteArray fixture(const char* name) { return testsupport::fixtureBytes(QStringLiteral("Activity/battery/") + QLatin1String(name)); }

// One battery entry as the registry tool prints it, with the given keys.
QByteArray entry(const char* keys) {
  // The keys land in the only dictionary of an array, the shape parse() accepts; a bare dictionary
  // is refused further down.
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>") + keys +
         "</dict></array></plist>";
}
}  // namespace

TEST(Battery, ParsesALaptopsOutput) {
  const auto b = BatteryHealth::parse(fixture("ioreg-laptop.plist"));
  // ASSERT ends the test here when there is no result, since the lines below dereference it.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->cycles, 412);           // the entry's own count wins over its data's
  EXPECT_EQ(b->designCycles, 1000);
  EXPECT_EQ(b->designCapacity, 5000);
  EXPECT_EQ(b->maxCapacity, 4012);     // the data's nominal capacity wins
  EXPECT_EQ(b->charge, 75);            // 3,000 of 4,000
  EXPECT_TRUE(b->charging);
  // value_or(0) turns a missing temperature into a plain mismatch with 30.5 instead of reading an
  // empty optional.
  EXPECT_DOUBLE_EQ(b->temperature.value_or(0), 30.5);
  EXPECT_FALSE(b->failure);
  EXPECT_EQ(b->optimized, true);
  EXPECT_EQ(b->health(), 80);          // 80.24
}

TEST(Battery, FallbacksOfEachField) {
  // The count and design capacity exist only inside BatteryData, the other figures only at the top
  // level, so parse() has to search both places.
  const auto nested = BatteryHealth::parse(entry(
      "<key>BatteryData</key><dict><key>CycleCount</key><integer>321</integer>"
      "<key>DesignCapacity</key><integer>5000</integer></dict>"
      "<key>NominalChargeCapacity</key><integer>3975</integer>"
      "<key>AppleRawMaxCapacity</key><integer>3000</integer>"
      "<key>CurrentCapacity</key><integer>76</integer><key>MaxCapacity</key><integer>100</integer>"
      "<key>Temperature</key><integer>0</integer><key>IsCharging</key><string>yes</string>"));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->cycles, 321);
  EXPECT_EQ(nested->designCycles, 1000);  // not reported
  EXPECT_EQ(nested->designCapacity, 5000);
  EXPECT_EQ(nested->maxCapacity, 3975);   // top level before the raw value
  EXPECT_EQ(nested->charge, 76);          // already a percentage
  // A reported temperature of 0 counts as no reading.
  EXPECT_FALSE(nested->temperature);
  EXPECT_FALSE(nested->charging);         // not a boolean
  EXPECT_FALSE(nested->optimized);
  EXPECT_EQ(nested->health(), 80);        // 79.5 rounds up

  // Neither nominal capacity nor BatteryData is given here, which leaves the raw maximum as the
  // last source for the capacity.
  const auto raw = BatteryHealth::parse(entry(
      "<key>DesignCapacity</key><integer>5000</integer><key>AppleRawMaxCapacity</key><integer>3974</integer>"
      "<key>DesignCycleCount9C</key><integer>1500</integer><key>PermanentFailureStatus</key><integer>4</integer>"
      "<key>CurrentCapacity</key><integer>10</integer><key>MaxCapacity</key><integer>0</integer>"
      "<key>OptimizedBatteryChargingEngaged</key><false/>"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->maxCapacity, 3974);
  // 3974 of 5000 is 79.48, rounded down to 79. One unit more, the 3975 above, gives 80, so the two
  // cases hold both sides of the rounding.
  EXPECT_EQ(raw->health(), 79);
  EXPECT_EQ(raw->designCycles, 1500);
  // A missing cycle count reads as 0, whereas a missing design count reads as 1000.
  EXPECT_EQ(raw->cycles, 0);
  EXPECT_FALSE(raw->charge);  // a maximum below 1
  // A status of 4 is enough: the failure isn't tied to the value 1.
  EXPECT_TRUE(raw->failure);
  EXPECT_EQ(raw->optimized, false);
}

TEST(Battery, HugeRegistryFiguresStayInRange) {
  // A charge of 9e18 against a maximum of 3 is 3e20 percent: clamped, not converted out of range.
  const auto b = BatteryHealth::parse(entry(
      "<key>DesignCapacity</key><integer>5000</integer><key>MaxCapacity</key><integer>3</integer>"
      "<key>CurrentCapacity</key><integer>9000000000000000000</integer>"));
  ASSERT_TRUE(b);
  // Converting a double beyond the range of int is undefined in C++, so the limit has to apply
  // before the conversion. Multiplying 9e18 by 100 would also overflow 64 bits, so the percentage
  // can't be worked out in integers.
  EXPECT_EQ(b->charge, std::numeric_limits<int>::max());
}

TEST(Battery, NoResultWithoutAUsableBattery) {
  // Each label is printed when its row fails. The uninstalled battery has both capacities, so its
  // flag alone can be what rejects it.
  const std::pair<const char*, QByteArray> cases[] = {
      {"desktop (empty output)", fixture("ioreg-desktop.plist")},
      {"not a property list", "ioreg: command not found"},
      {"empty array", "<plist version=\"1.0\"><array/></plist>"},
      {"array of texts", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
      {"a dictionary, not an array", "<plist version=\"1.0\"><dict><key>DesignCapacity</key><integer>5000</integer></dict></plist>"},
      {"battery not installed",
       entry("<key>BatteryInstalled</key><false/><key>DesignCapacity</key><integer>5000</integer>"
             "<key>NominalChargeCapacity</key><integer>4000</integer>")},
      {"no design capacity", entry("<key>NominalChargeCapacity</key><integer>4000</integer>")},
      {"design capacity as text", entry("<key>DesignCapacity</key><string>5000</string>")},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(BatteryHealth::parse(bytes)) << what;
  // The counterpart of the rejected rows: a design capacity is enough for a result, even with no
  // current maximum. BatteryInstalled may also be absent, as in the entries of the tests above; an
  // explicit false is what rules the battery out.
  EXPECT_TRUE(BatteryHealth::parse(entry("<key>BatteryInstalled</key><true/><key>DesignCapacity</key><integer>5000</integer>")));
}

// The kernel's record goes through fromFacts() instead of parse(), but must give the same kind of
// result: 4250 of 5000 is 85, and the design count falls back to 1000.
TEST(Battery, FromTheKernelsRecord) {
  Platform::BatteryFacts f;
  f.cycles = 1200;
  f.designCapacity = 5000;
  f.fullCapacity = 4250;
  f.charge = 64;
  f.temperature = 29.5;
  const auto b = BatteryHealth::fromFacts(f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->health(), 85);
  EXPECT_EQ(b->designCycles, 1000);
  EXPECT_EQ(b->charge, 64);
  EXPECT_FALSE(BatteryHealth::fromFacts(Platform::BatteryFacts{}));
  // The other fields keep their valid values, so the refusal can come only from the zero design
  // capacity.
  f.designCapacity = 0;
  EXPECT_FALSE(BatteryHealth::fromFacts(f));
}

TEST(Battery, Advice) {
  // The language is static state shared by the whole test program. It is set here because the
  // expected sentences are French.
  I18n::english = false;
  // With the design capacity fixed at 5000, every 50 units are one percent: 4100 is 82, 4250 is 85
  // and 3974 is 79.48.
  auto make = [](int cycles, int max, bool failure) {
    BatteryHealth b;
    b.cycles = cycles;
    b.designCycles = 1000;
    b.designCapacity = 5000;
    b.maxCapacity = max;
    b.failure = failure;
    return b;
  };
  // A reported failure comes before everything else, even with full capacity and only 10 cycles.
  EXPECT_EQ(make(10, 5000, true).advice(),
            Lk(QString::fromUtf8("macOS signale un défaut de la batterie. Fais-la vérifier par Apple ou un réparateur agréé.")));
  // Health above 80 and fewer cycles than designed give the ordinary sentence. The comparison
  // stops before the design count, whose grouping isn't fixed here.
  EXPECT_TRUE(make(412, 4100, false).advice().startsWith(QString::fromUtf8("Capacité de 82 % par rapport au neuf, 412 cycles sur les ")));
  // 1200 cycles exceed the 1000 designed, and that message is chosen although health is still 85.
  const QString passed = make(1200, 4250, false).advice();
  EXPECT_TRUE(passed.startsWith(QString::fromUtf8("Ta batterie a dépassé les "))) << passed.toStdString();
  EXPECT_FALSE(passed.contains(QStringLiteral("1000")));  // written as a grouped count
  // The advice shows the rounded health, 79, which is below the 80 percent limit it mentions.
  EXPECT_EQ(make(100, 3974, false).advice(),
            Lk(QString::fromUtf8("Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %."), {"79"}));
  // A record that neither parse() nor fromFacts() has filled must still answer, with 0.
  BatteryHealth zero;
  EXPECT_EQ(zero.health(), 0);
}
