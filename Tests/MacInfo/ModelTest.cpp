// The information model: when it reads, the report it copies, and the firewall switch.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <atomic>

#include "MacInfo/MacInfoModel.h"
#include "MacInfoSupport.h"
#include "Support.h"

using namespace macinfofx;
using testsupport::waitFor;

namespace {
// A full description as a laptop's reporter would give it, except that gpuCores stays empty, which
// the report test relies on. The firewall is the second security row, and the firewall tests read
// it by that position.
MacInfo sample() {
  MacInfo i;
  i.marketingName = QStringLiteral("MacBook Air 13 pouces (M2, 2022)");
  i.computerName = QStringLiteral("Atelier");
  i.modelIdentifier = QStringLiteral("Mac14,2");
  i.modelNumber = QStringLiteral("MLY33FN/A");
  i.serial = QStringLiteral("C02ABCDEFG");
  i.chip = QStringLiteral("Apple M2");
  i.cpuCores = QStringLiteral("8 cœurs (4 performance, 4 efficacité)");
  i.memory = QStringLiteral("16 Go");
  i.memoryType = QStringLiteral("LPDDR5");
  i.macOS = QStringLiteral("macOS 14.5");
  i.firmware = QStringLiteral("10151.121.1");
  i.ssdName = QStringLiteral("APPLE SSD");
  // Bytes in decimal units: 494'000'000'000 is written "494 Go" in the report and 62'500'000'000
  // "62,5 Go".
  i.ssdTotal = 494'000'000'000;
  i.ssdFree = 62'500'000'000;
  i.ssdSmart = QStringLiteral("Vérifié, aucun problème");
  i.hasBattery = true;
  i.batteryCharge = 80;
  i.batteryCycles = 120;
  i.batteryMaxCapacity = 95;
  i.batteryCondition = QStringLiteral("Bon état");
  i.displays = {MacInfo::Row(QStringLiteral("Écran intégré"), QStringLiteral("2560 × 1664 · 60 Hz")),
                MacInfo::Row(QStringLiteral("DELL"), QStringLiteral("3840 × 2160 · 60 Hz"))};
  i.security = {MacInfo::Row(QStringLiteral("Chiffrement (FileVault)"), QStringLiteral("Activé"), true),
                MacInfo::Row(QStringLiteral("Pare-feu"), QStringLiteral("Désactivé"), false)};
  return i;
}

// Stands in for the machine behind a model. The functions from sources() capture this object by
// pointer, so it must outlive the model: declare it first, as each test does. reads and switched
// are atomic so that a source running on another thread can change them while the test looks; the
// other members are plain and should be changed only while nothing runs.
struct Fake {
  std::atomic<int> reads{0};
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  QStringList copies;
  bool switchable = true;
  std::atomic<bool> switched{false};
  Platform::AdminOutcome outcome = Platform::AdminOutcome::done;
  std::optional<bool> state = true;
  MacInfoModel::Sources sources() {
    MacInfoModel::Sources s;
    s.read = [this] { ++reads; return sample(); };
    s.screens = [] { return QList<MacInfo::Row>{MacInfo::Row(QStringLiteral("Écran"), QStringLiteral("1 × 1"))}; };
    s.now = [this] { return now; };
    s.firewallSwitchable = [this] { return switchable; };
    s.switchFirewallOn = [this] { switched = true; return outcome; };
    s.firewallOn = [this] { return state; };
    s.copy = [this](const QString& t) { copies << t; };
    return s;
  }
};
}  // namespace

TEST(MacInfoModel, ReadsWhenDueOnly) {
  Fake f;
  MacInfoModel m(f.sources());
  m.load();
  EXPECT_TRUE(m.loading());
  m.load();  // a read runs: ignored
  ASSERT_TRUE(waitFor([&] { return !m.loading(); }));
  EXPECT_EQ(f.reads, 1);
  ASSERT_TRUE(m.info());
  EXPECT_EQ(m.info()->displays.size(), 1);  // the screens replace the reporter's displays
  // The clock moves only when the test moves it. The description is therefore exactly 60 seconds
  // old here, which is not yet due; one second more makes 61 and starts the second read.
  f.now = f.now.addSecs(60);
  m.load();
  EXPECT_FALSE(m.loading());
  f.now = f.now.addSecs(1);
  m.load();
  EXPECT_TRUE(m.loading());
  EXPECT_TRUE(m.info());  // the old description stays while the new one is read
  ASSERT_TRUE(waitFor([&] { return !m.loading(); }));
  EXPECT_EQ(f.reads, 2);

  // Unlike load(), reload() does not look at the age and drops the old description at once. The
  // count of 3 at the end shows that the second call, made during the read, started nothing.
  m.reload();
  EXPECT_FALSE(m.info());
  EXPECT_TRUE(m.loading());
  m.reload();  // while reading: nothing
  ASSERT_TRUE(waitFor([&] { return !m.loading(); }));
  EXPECT_EQ(f.reads, 3);
}

// A description given through setInfo() does not age: three days later load() still starts no
// read. The final count of 0 also covers the reload() made while the model was empty.
TEST(MacInfoModel, PlacedDescriptionIsKept) {
  Fake f;
  MacInfoModel m(f.sources());
  m.reload();  // nothing to reload yet
  EXPECT_FALSE(m.loading());
  m.setInfo(sample());
  f.now = f.now.addDays(3);
  m.load();
  EXPECT_FALSE(m.loading());
  EXPECT_EQ(f.reads, 0);
}

TEST(MacInfoModel, ReportText) {
  // sample() has no graphics cores, yet their place is kept, which is why the processor line ends
  // with a separator and a space. Trimming that end would change the copied text.
  const QString expected = QStringLiteral(
      "MacBook Air 13 pouces (M2, 2022)\nAtelier\n\n"
      "Numéro de série : C02ABCDEFG\nRéférence : MLY33FN/A\nIdentifiant : Mac14,2\n"
      "Processeur : Apple M2 · 8 cœurs (4 performance, 4 efficacité) · \n"
      "Mémoire : 16 Go LPDDR5\n"
      "Stockage : APPLE SSD · 494 Go · 62,5 Go libres · Vérifié, aucun problème\n"
      "Batterie : 80 % · 120 cycles · capacité 95 % · Bon état\n"
      "Système : macOS 14.5 · firmware 10151.121.1\n"
      "Écran intégré : 2560 × 1664 · 60 Hz\nDELL : 3840 × 2160 · 60 Hz\n"
      "Chiffrement (FileVault) : Activé\nPare-feu : Désactivé\n");
  EXPECT_EQ(MacInfoModel::report(sample()), expected);

  // A desktop: no battery line. Read from the kernel: no graphics cores nor drive status places.
  MacInfo k = sample();
  k.hasBattery = false;
  // The drive status is still set in k, so its absence from the storage line comes from this flag
  // and not from an empty value. The processor line likewise loses its trailing separator.
  k.fromKernel = true;
  const QString r = MacInfoModel::report(k);
  EXPECT_FALSE(r.contains(QStringLiteral("Batterie")));
  EXPECT_TRUE(r.contains(QStringLiteral("\nProcesseur : Apple M2 · 8 cœurs (4 performance, 4 efficacité)\n")));
  EXPECT_TRUE(r.contains(QStringLiteral("\nStockage : APPLE SSD · 494 Go · 62,5 Go libres\n")));
  // The kernel, a row of its own on the screen, follows the system's name on its line.
  k.macOS = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
  k.kernel = QStringLiteral("6.1.0-28-amd64");
  EXPECT_TRUE(MacInfoModel::report(k).contains(
      QStringLiteral("\nSystème : Debian GNU/Linux 12 (bookworm) · noyau 6.1.0-28-amd64 · firmware 10151.121.1\n")));

  // No serial read: no serial line, the reference right after the names.
  MacInfo none = sample();
  none.serial.clear();
  const QString n = MacInfoModel::report(none);
  EXPECT_FALSE(n.contains(QStringLiteral("Numéro de série"))) << n.toStdString();
  EXPECT_TRUE(n.contains(QStringLiteral("Atelier\n\nRéférence : MLY33FN/A\n"))) << n.toStdString();

  // Values are filled in one pass: a placeholder inside a value stays as written.
  MacInfo odd = sample();
  // If the values were filled in one after the other, the reference "x" would land in the serial's
  // own placeholder and the later values would shift.
  odd.serial = QStringLiteral("%@%@");
  odd.modelNumber = QStringLiteral("x");
  EXPECT_TRUE(MacInfoModel::report(odd).contains(QStringLiteral("Numéro de série : %@%@\nRéférence : x\n")));

  // Only the report's own words follow the language. "Bon état" is text already stored in the
  // description, so it stays French in the English line.
  English en;
  const QString e = MacInfoModel::report(sample());
  EXPECT_TRUE(e.contains(QStringLiteral("\nBattery: 80% · 120 cycles · capacity 95% · Bon état\n")));
  EXPECT_TRUE(e.contains(QStringLiteral("\nSerial number: C02ABCDEFG\n")));
}

TEST(MacInfoModel, CopiesAndTheCopiedPulse) {
  Fake f;
  MacInfoModel m(f.sources());
  m.copyReport();
  m.copySerial();
  EXPECT_TRUE(f.copies.isEmpty());  // nothing to copy yet
  EXPECT_FALSE(m.copied());
  m.setInfo(sample());
  m.copyReport();
  EXPECT_TRUE(m.copied());
  m.copySerial();
  ASSERT_EQ(f.copies.size(), 2);
  EXPECT_EQ(f.copies[0], MacInfoModel::report(sample()));
  EXPECT_EQ(f.copies[1], QStringLiteral("C02ABCDEFG"));
  // The flag falls back without any call from the test, so it is waited for, with a limit of 3000.
  EXPECT_TRUE(waitFor([&] { return !m.copied(); }, 3000));
}

TEST(MacInfoModel, FirewallSwitchRunsInTheBackgroundAndReplacesItsRow) {
  Fake f;
  MacInfoModel m(f.sources());
  m.setInfo(sample());
  m.enableFirewall();
  // Busy must be set before enableFirewall() returns; a caller can then show the wait at once and
  // poll the flag for the end.
  EXPECT_TRUE(m.firewallBusy());
  ASSERT_TRUE(waitFor([&] { return !m.firewallBusy(); }));
  EXPECT_TRUE(f.switched);
  // sample() starts this row as "Désactivé", so the new value can only come from the switch. The
  // row before it must keep its own text.
  const MacInfo::Row& row = m.info()->security.at(1);
  EXPECT_EQ(row.value, QStringLiteral("Activé"));
  EXPECT_EQ(row.good, true);
  EXPECT_EQ(m.info()->security.at(0).value, QStringLiteral("Activé"));

  // Cancelled: the state read again stays off.
  Fake g;
  // Only the state differs from the first run: the outcome is still done. The row follows the
  // state read after the switch, not what the switch reported.
  g.state = false;
  MacInfoModel n(g.sources());
  n.setInfo(sample());
  n.enableFirewall();
  ASSERT_TRUE(waitFor([&] { return !n.firewallBusy(); }));
  EXPECT_EQ(n.info()->security.at(1).good, false);

  // Where it cannot be switched here, nothing runs.
  Fake h;
  h.switchable = false;
  MacInfoModel o(h.sources());
  o.enableFirewall();
  EXPECT_FALSE(o.firewallBusy());
  // Reading this straight after the call is enough, since a model that is not busy has no switch
  // under way.
  EXPECT_FALSE(h.switched);
}

// A switch that leaves the firewall off says how it ended; the state read again has the last word.
TEST(MacInfoModel, FirewallSwitchThatLeavesItOffSaysWhy) {
  using Platform::AdminOutcome;
  // state is what the firewall answers after the switch, with nullopt for no answer. miss is the
  // reason the model should keep, with nullopt when there is none to show.
  struct Case {
    const char* name;
    AdminOutcome outcome;
    std::optional<bool> state;
    std::optional<AdminOutcome> miss;
    QString value;
  };
  // The state outranks the outcome both ways: done with the firewall still off counts as failed,
  // and failed with the firewall on leaves no miss. With no state to read, the row keeps the
  // "Désactivé" it had.
  const QList<Case> cases = {
      {"prompt cancelled", AdminOutcome::cancelled, false, AdminOutcome::cancelled, "Désactivé"},
      {"command failed", AdminOutcome::failed, false, AdminOutcome::failed, "Désactivé"},
      {"said done, still off", AdminOutcome::done, false, AdminOutcome::failed, "Désactivé"},
      {"cancelled, state unknown", AdminOutcome::cancelled, std::nullopt, AdminOutcome::cancelled, "Désactivé"},
      {"failed, yet on", AdminOutcome::failed, true, std::nullopt, "Activé"},
      {"done", AdminOutcome::done, true, std::nullopt, "Activé"},
  };
  for (const Case& c : cases) {
    Fake f;
    f.outcome = c.outcome;
    f.state = c.state;
    MacInfoModel m(f.sources());
    m.setInfo(sample());
    m.enableFirewall();
    ASSERT_TRUE(waitFor([&] { return !m.firewallBusy(); })) << c.name;
    EXPECT_EQ(m.firewallMiss(), c.miss) << c.name;
    EXPECT_EQ(m.info()->security.at(1).value, c.value) << c.name;
    EXPECT_EQ(m.info()->security.at(1).good, c.value == QStringLiteral("Activé")) << c.name;
  }

  // Tried again and through: the miss goes, also while the new switch runs.
  Fake f;
  f.outcome = AdminOutcome::cancelled;
  f.state = false;
  MacInfoModel m(f.sources());
  m.setInfo(sample());
  m.enableFirewall();
  ASSERT_TRUE(waitFor([&] { return !m.firewallBusy(); }));
  ASSERT_EQ(m.firewallMiss(), AdminOutcome::cancelled);
  // The outcome and state are changed only after the first run has ended, because that run reads
  // these plain members.
  f.outcome = AdminOutcome::done;
  f.state = true;
  m.enableFirewall();
  // The earlier miss is cleared as the new switch starts, not when it ends, so an old reason is
  // not shown during the new attempt.
  EXPECT_FALSE(m.firewallMiss());
  ASSERT_TRUE(waitFor([&] { return !m.firewallBusy(); }));
  EXPECT_FALSE(m.firewallMiss());
}
