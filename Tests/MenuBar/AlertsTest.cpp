// The alert engine with a fake clock and a recording notifier: streaks, cool-downs, the order of
// the rules and the settings that switch each one off.
#include <gtest/gtest.h>

#include "Support.h"
#include "Core/Fmt.h"
#include "MenuBar/Alerts.h"
#include "MenuBarSupport.h"

using namespace menubarfx;

namespace {

struct Notice {
  QString id, title, body;
};

struct Rig {
  QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  QList<Notice> sent;
  Alerts alerts{Alerts::Env{[this] { return now; },
                            [this](const QString& id, const QString& t, const QString& b) { sent.append({id, t, b}); }}};

  QStringList ids() const {
    QStringList out;
    for (const Notice& n : sent) out << n.id;
    return out;
  }
  // Checks every 30 seconds, as the timer does.
  void check(const AlertReadings& r, const AlertSwitches& on = {}) {
    alerts.check(r, on);
    now = now.addSecs(30);
  }
};

AlertReadings fine() {
  AlertReadings r;
  r.memUsed = 50;
  r.memTotal = 100;
  r.topApp = std::pair{QStringLiteral("Éditeur <b>&"), qint64(3) << 30};
  r.diskFree = 50;
  r.diskTotal = 100;
  r.uptime = 3600;
  return r;
}

AlertReadings highMemory() {
  AlertReadings r = fine();
  r.memUsed = 91;
  return r;
}

}  // namespace

TEST(Alerts, MemoryNeedsFourHighChecksInARowAndAnHourBetweenNotices) {
  const testsupport::SourceWording sourceWording;
  English french(false);
  Rig rig;
  for (int i = 0; i < 3; ++i) rig.check(highMemory());
  EXPECT_TRUE(rig.sent.isEmpty());
  // Exactly 90 % is not high: the streak starts again.
  AlertReadings ninety = fine();
  ninety.memUsed = 90;
  rig.check(ninety);
  EXPECT_EQ(rig.alerts.memoryStreak(), 0);
  for (int i = 0; i < 3; ++i) rig.check(highMemory());
  EXPECT_TRUE(rig.sent.isEmpty());
  rig.check(highMemory());
  ASSERT_EQ(rig.sent.size(), 1);
  EXPECT_EQ(rig.sent[0].id, QStringLiteral("glimbo.mem"));
  EXPECT_EQ(rig.sent[0].title, QStringLiteral("Ta mémoire est presque pleine"));
  EXPECT_EQ(rig.sent[0].body, QStringLiteral("Éditeur <b>& utilise ") + Fmt::bytes(qint64(3) << 30, true) +
                                  QStringLiteral(". Ferme ce qui ne sert pas pour que ton Mac reste rapide."));

  // Memory stays high: the next notice comes once an hour has passed since the last one.
  const QDateTime first = *rig.alerts.lastSent(QStringLiteral("mem"));
  while (first.secsTo(rig.now) < 3600) rig.check(highMemory());
  EXPECT_EQ(rig.sent.size(), 1);
  EXPECT_EQ(first.secsTo(rig.now), 3600);
  rig.check(highMemory());
  EXPECT_EQ(rig.sent.size(), 2);

  // No heavy application to name: no memory notice, but the streak goes on.
  Rig empty;
  AlertReadings noApps = highMemory();
  noApps.topApp.reset();
  for (int i = 0; i < 6; ++i) empty.check(noApps);
  EXPECT_TRUE(empty.sent.isEmpty());
  EXPECT_EQ(empty.alerts.memoryStreak(), 6);
  // A memory total of 0 divides by 1.
  AlertReadings zero = fine();
  zero.memTotal = 0;
  zero.memUsed = 1;
  empty.check(zero);
  EXPECT_EQ(empty.alerts.memoryStreak(), 7);
}

TEST(Alerts, SwitchingTheMemoryAlertOffKeepsTheStreak) {
  Rig rig;
  AlertSwitches off;
  off.memory = false;
  for (int i = 0; i < 5; ++i) rig.check(highMemory(), off);
  EXPECT_TRUE(rig.sent.isEmpty());
  EXPECT_EQ(rig.alerts.memoryStreak(), 5);
  rig.check(highMemory());
  EXPECT_EQ(rig.ids(), QStringList{QStringLiteral("glimbo.mem")});
}

TEST(Alerts, HeatBodiesAndCoolDowns) {
  const testsupport::SourceWording sourceWording;
  English french(false);
  Rig rig;
  AlertReadings fair = fine();
  fair.thermal = ThermalState::fair;
  fair.chip = 99;
  rig.check(fair);
  EXPECT_TRUE(rig.sent.isEmpty());

  AlertReadings serious = fine();
  serious.thermal = ThermalState::serious;
  rig.check(serious);
  ASSERT_EQ(rig.sent.size(), 1);
  EXPECT_EQ(rig.sent[0].title, QStringLiteral("Ton Mac chauffe"));
  EXPECT_EQ(rig.sent[0].body, QStringLiteral("macOS ralentit la puce pour la refroidir. Ferme les apps gourmandes ou pose le Mac sur une surface dure."));

  rig.now = rig.now.addSecs(3600);
  AlertReadings critical = fine();
  critical.thermal = ThermalState::critical;
  critical.chip = 89.5;
  rig.check(critical);
  ASSERT_EQ(rig.sent.size(), 2);
  EXPECT_EQ(rig.sent[1].body, QStringLiteral("La puce est à 90 °C et macOS la ralentit. Ferme les apps gourmandes ou pose le Mac sur une surface dure."));
  rig.check(critical);
  EXPECT_EQ(rig.sent.size(), 2) << "within the hour";
}

TEST(Alerts, RulesInOrderEachWithItsOwnCoolDownAndSwitch) {
  const testsupport::SourceWording sourceWording;
  English english(true);
  AlertReadings all = highMemory();
  all.diskFree = 5;
  all.thermal = ThermalState::serious;
  all.uptime = 8 * 86'400 + 5;

  Rig rig;
  for (int i = 0; i < 3; ++i) rig.check(all);
  // Disk, heat and restart at the first check, in that order; memory at the fourth.
  EXPECT_EQ(rig.ids(), (QStringList{"glimbo.disk", "glimbo.heat", "glimbo.restart"}));
  EXPECT_EQ(rig.sent[0].title, QStringLiteral("Your disk is almost full"));
  EXPECT_EQ(rig.sent[2].body, QStringLiteral("Your Mac has been running for 8 days. A restart clears the memory and makes it faster."));
  rig.check(all);
  EXPECT_EQ(rig.ids().last(), QStringLiteral("glimbo.mem"));

  // Heat comes back after 3,600 s, disk after 43,200 s and restart after 86,400 s.
  AlertReadings noMem = all;
  noMem.memUsed = 10;
  const auto sentAfter = [&](qint64 seconds) {
    Rig r;
    r.check(noMem);
    r.sent.clear();
    r.now = r.now.addSecs(seconds - 30);
    r.check(noMem);
    return r.ids();
  };
  EXPECT_EQ(sentAfter(3'599), QStringList());
  EXPECT_EQ(sentAfter(3'600), (QStringList{"glimbo.heat"}));
  EXPECT_EQ(sentAfter(43'199), (QStringList{"glimbo.heat"}));
  EXPECT_EQ(sentAfter(43'200), (QStringList{"glimbo.disk", "glimbo.heat"}));
  EXPECT_EQ(sentAfter(86'399), (QStringList{"glimbo.disk", "glimbo.heat"}));
  EXPECT_EQ(sentAfter(86'400), (QStringList{"glimbo.disk", "glimbo.heat", "glimbo.restart"}));

  // Each switch silences its own kind only.
  const auto with = [&](void (*change)(AlertSwitches&)) {
    Rig r;
    AlertSwitches on;
    change(on);
    for (int i = 0; i < 4; ++i) r.check(all, on);
    return r.ids();
  };
  EXPECT_EQ(with([](AlertSwitches& s) { s.memory = false; }), (QStringList{"glimbo.disk", "glimbo.heat", "glimbo.restart"}));
  EXPECT_EQ(with([](AlertSwitches& s) { s.disk = false; }), (QStringList{"glimbo.heat", "glimbo.restart", "glimbo.mem"}));
  EXPECT_EQ(with([](AlertSwitches& s) { s.heat = false; }), (QStringList{"glimbo.disk", "glimbo.restart", "glimbo.mem"}));
  EXPECT_EQ(with([](AlertSwitches& s) { s.restart = false; }), (QStringList{"glimbo.disk", "glimbo.heat", "glimbo.mem"}));

  // A new engine (a relaunch) has forgotten every cool-down.
  Rig again;
  again.check(all);
  EXPECT_EQ(again.ids().size(), 3);
}
