// The panel's own measures: network rates from successive counter readings, and the battery and
// counters read from a fixture tree laid out like the kernel's /sys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Core/Demo.h"
#include "MenuBar/MesuresPanneau.h"
#include "Support.h"

namespace {

struct Fake {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  Platform::NetworkTotals totals;
  std::optional<MesuresPanneau::Batterie> battery;

  MesuresPanneau::Sources sources() {
    MesuresPanneau::Sources s;
    s.batterie = [this] { return battery; };
    s.reseau = [this] { return totals; };
    s.now = [this] { return now; };
    return s;
  }
  void advance(qint64 ms, quint64 sent, quint64 received) {
    now = now.addMSecs(ms);
    totals = {sent, received};
  }
};

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text + '\n');
}

}  // namespace

TEST(PanelMeasures, RatesFromSuccessiveReadings) {
  Fake fake;
  fake.totals = {1'000'000, 5'000'000};
  MesuresPanneau m(fake.sources());

  // First reading: nothing to compare with, the rates stay as they were.
  m.lire();
  EXPECT_EQ(m.envoi(), 0.0);
  EXPECT_EQ(m.reception(), 0.0);
  ASSERT_TRUE(m.dernier().has_value());

  fake.advance(2000, 1'004'000, 5'010'000);
  m.lire();
  EXPECT_DOUBLE_EQ(m.envoi(), 2000.0);
  EXPECT_DOUBLE_EQ(m.reception(), 5000.0);

  // Readings less than half a second apart divide by half a second.
  fake.advance(100, 1'005'000, 5'010'500);
  m.lire();
  EXPECT_DOUBLE_EQ(m.envoi(), 2000.0);
  EXPECT_DOUBLE_EQ(m.reception(), 1000.0);
  // A clock that went back counts as half a second too, never as a negative time.
  fake.advance(-5000, 1'006'000, 5'011'000);
  m.lire();
  EXPECT_DOUBLE_EQ(m.envoi(), 2000.0);

  // A total that fell gives 0 for that direction only; the next interval counts from it.
  fake.advance(2000, 10, 5'013'000);
  m.lire();
  EXPECT_EQ(m.envoi(), 0.0);
  EXPECT_DOUBLE_EQ(m.reception(), 1000.0);
  fake.advance(2000, 4010, 5'013'000);
  m.lire();
  EXPECT_DOUBLE_EQ(m.envoi(), 2000.0);
  EXPECT_EQ(m.reception(), 0.0);

  // Stopped: no previous reading, the figures keep what they showed; started again, the first
  // reading does not touch the rates.
  m.arreter();
  EXPECT_FALSE(m.dernier().has_value());
  fake.advance(60'000, 9'999'999, 9'999'999);
  m.lire();
  EXPECT_DOUBLE_EQ(m.envoi(), 2000.0);
  EXPECT_EQ(m.reception(), 0.0);
}

TEST(PanelMeasures, TimerReadsEveryTwoSecondsWhileStarted) {
  Fake fake;
  int reads = 0;
  MesuresPanneau::Sources s = fake.sources();
  s.reseau = [&reads] { ++reads; return Platform::NetworkTotals{}; };
  MesuresPanneau m(s);
  m.demarrer();
  EXPECT_EQ(reads, 1) << "first reading at once";
  EXPECT_TRUE(m.running());
  auto* timer = m.findChild<QTimer*>(QStringLiteral("panelMeasures"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 2000);
  EXPECT_FALSE(timer->isSingleShot());
  m.demarrer();  // a second start replaces the timer
  EXPECT_EQ(m.findChildren<QTimer*>().size(), 1);
  m.arreter();
  EXPECT_FALSE(m.running());
  EXPECT_EQ(m.findChildren<QTimer*>().size(), 0);
}

TEST(PanelMeasures, DemonstrationPicturesShowTheSampleBatteryRealPicturesTheMachine) {
  Fake fake;
  fake.battery = MesuresPanneau::Batterie{3, false};
  {
    MesuresPanneau m(fake.sources());
    testsupport::SnapshotMode snap;
    testsupport::DemoMode demo;
    m.lire();
    EXPECT_EQ(m.batterie(), (MesuresPanneau::Batterie{Demo::batteryCharge, Demo::batteryCharging}));
    EXPECT_EQ(m.envoi(), 6000.0);
    EXPECT_EQ(m.reception(), 8000.0);
    EXPECT_FALSE(m.dernier().has_value()) << "no counter was read";
  }
  // The real-data run shows this machine: the battery it has, never one it was not read from.
  MesuresPanneau m(fake.sources());
  testsupport::SnapshotMode snap;
  m.lire();
  EXPECT_EQ(m.batterie(), (MesuresPanneau::Batterie{3, false}));
  EXPECT_TRUE(m.dernier().has_value());
}

TEST(PanelMeasures, BatteryAndCountersFromSys) {
  QTemporaryDir sys;
  const QString ps = sys.path() + QStringLiteral("/class/power_supply/");
  const QString net = sys.path() + QStringLiteral("/class/net/");

  // No power supply at all: no battery, not on mains.
  EXPECT_FALSE(MesuresPanneau::batterie(sys.path()).has_value());
  EXPECT_FALSE(Platform::onExternalPower(sys.path()));

  // A mouse's battery is not the machine's.
  write(ps + QStringLiteral("hidpp_battery_0/type"), "Battery");
  write(ps + QStringLiteral("hidpp_battery_0/scope"), "Device");
  write(ps + QStringLiteral("hidpp_battery_0/capacity"), "40");
  EXPECT_FALSE(MesuresPanneau::batterie(sys.path()).has_value());

  // The internal battery, charging paused on mains: counts as on charge.
  write(ps + QStringLiteral("BAT0/type"), "Battery");
  write(ps + QStringLiteral("BAT0/capacity"), "57");
  write(ps + QStringLiteral("BAT0/status"), "Not charging");
  write(ps + QStringLiteral("AC/type"), "Mains");
  write(ps + QStringLiteral("AC/online"), "1");
  EXPECT_EQ(MesuresPanneau::batterie(sys.path()), (MesuresPanneau::Batterie{57, true}));
  write(ps + QStringLiteral("AC/online"), "0");
  write(ps + QStringLiteral("BAT0/status"), "Discharging");
  EXPECT_EQ(MesuresPanneau::batterie(sys.path()), (MesuresPanneau::Batterie{57, false}));
  write(ps + QStringLiteral("BAT0/status"), "Charging");
  EXPECT_EQ(MesuresPanneau::batterie(sys.path()), (MesuresPanneau::Batterie{57, true}));
  // A USB-C supply of the machine counts as mains; a peripheral's does not.
  write(ps + QStringLiteral("BAT0/status"), "Discharging");
  write(ps + QStringLiteral("ucsi-source-psy-USBC000:001/type"), "USB");
  write(ps + QStringLiteral("ucsi-source-psy-USBC000:001/scope"), "Device");
  write(ps + QStringLiteral("ucsi-source-psy-USBC000:001/online"), "1");
  EXPECT_FALSE(Platform::onExternalPower(sys.path()));
  write(ps + QStringLiteral("ucsi-source-psy-USBC000:001/scope"), "System");
  EXPECT_TRUE(Platform::onExternalPower(sys.path()));

  // Counters: every interface that is up and has a device; loopback, interfaces that are down,
  // and those without a device (whose traffic a device interface counts already) left out.
  EXPECT_EQ(MesuresPanneau::octetsReseau(sys.path()).sent, 0u);
  const auto iface = [&](const char* name, const char* flags, const char* tx, const char* rx, bool device = true) {
    write(net + QLatin1String(name) + QStringLiteral("/flags"), flags);
    write(net + QLatin1String(name) + QStringLiteral("/statistics/tx_bytes"), tx);
    write(net + QLatin1String(name) + QStringLiteral("/statistics/rx_bytes"), rx);
    if (device) QDir().mkpath(net + QLatin1String(name) + QStringLiteral("/device"));
  };
  iface("lo", "0x9", "1000000", "1000000", false);
  iface("eth0", "0x1003", "100", "200");
  iface("wlan0", "0x1003", "18446744073709551000", "5");  // beyond 32 bits
  iface("docker0", "0x1002", "7", "7");                    // down
  iface("broken", "garbage", "9", "9");
  iface("tun0", "0x1091", "30", "30", false);               // a VPN tunnel, up
  iface("br0", "0x1003", "40", "40", false);                // a bridge, up
  iface("veth1a2b", "0x1003", "50", "50", false);           // a container's virtual pair, up
  const Platform::NetworkTotals t = MesuresPanneau::octetsReseau(sys.path());
  EXPECT_EQ(t.sent, 100u + 18446744073709551000u);
  EXPECT_EQ(t.received, 205u);
}
