/*
 * Checks how measured facts become a health score and a list of issues. Most tests begin with
 * facts that trigger no rule, change a few, and compare the report with fixed penalties, icons,
 * texts and actions. The score is 100 minus the penalties, never below 0, and issues come with the
 * largest penalty first. The language flag and the demonstration score are global, so the tests
 * that set them put them back. The restart test needs a running event loop, and the last test uses
 * live readings.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include "Core/I18n.h"
#include "Core/Demo.h"
#include "Health/Health.h"
#include "Support.h"

namespace {

// Decimal gigabyte: the swap rows place the limit at exactly this many bytes, not at 2^30.
constexpr qint64 GB = 1'000'000'000;

// Baseline that costs nothing, so a penalty in a test comes from what that test changed.
Health::Facts calm() {
  Health::Facts f;
  f.memTotal = 100;
  f.memUsed = 10;
  f.diskRatio = 0.1;
  f.uptime = 3600;
  return f;
}

// Gives the memory, cpu and heat rules an application to offer for quitting; without one they
// report the issue with no action.
AppUsage heavy() {
  AppUsage a;
  a.id = a.name = QStringLiteral("Mailer");
  a.memory = 3 * GB;
  a.bundlePath = QStringLiteral("/opt/mailer");
  return a;
}

struct Case {
  const char* name;
  // Gets the broken agent count as well as the facts, because evaluate() takes that count
  // separately.
  std::function<void(Health::Facts&, int&)> set;
  int penalty;           // total taken off 100
  const char* icon;      // the first issue's, or "" for none
  const char* action;    // "quit", "go", "restart", or "" for none
};

// The empty check must come first, as an empty optional cannot be dereferenced. Whatever is
// neither Quit nor Go is reported as restart.
const char* actionName(const HealthIssue& i) {
  if (!i.action) return "";
  if (std::holds_alternative<HealthIssue::Quit>(*i.action)) return "quit";
  if (std::holds_alternative<HealthIssue::Go>(*i.action)) return "go";
  return "restart";
}

}  // namespace

TEST(HealthRules, BoundariesOfEachRule) {
  // Memory, disk and uptime limits include the boundary, so 90 of 100 already costs 30. Swap and
  // cpu must exceed theirs. Agents cost 5 each up to 15, so four cost 15 and not 20.
  const QList<Case> cases = {
      {"memory 0.90", [](auto& f, int&) { f.memUsed = 90; }, 30, "memorychip", "quit"},
      {"memory 0.75", [](auto& f, int&) { f.memUsed = 75; }, 15, "memorychip", "quit"},
      {"memory 0.60", [](auto& f, int&) { f.memUsed = 60; }, 5, "memorychip", ""},
      {"memory just below 0.60", [](auto& f, int&) { f.memTotal = 1000; f.memUsed = 599; }, 0, "", ""},
      {"memory total 0 divides by 1", [](auto& f, int&) { f.memTotal = 0; f.memUsed = 1; }, 30, "memorychip", "quit"},
      {"swap exactly 1 GB", [](auto& f, int&) { f.swapUsed = GB; }, 0, "", ""},
      {"swap one byte more", [](auto& f, int&) { f.swapUsed = GB + 1; }, 10, "externaldrive.badge.exclamationmark", "restart"},
      {"disk 0.90", [](auto& f, int&) { f.diskRatio = 0.90; }, 30, "internaldrive", "go"},
      {"disk 0.80", [](auto& f, int&) { f.diskRatio = 0.80; }, 15, "internaldrive", "go"},
      {"disk 0.70", [](auto& f, int&) { f.diskRatio = 0.70; }, 5, "internaldrive", ""},
      {"cpu exactly 0.80", [](auto& f, int&) { f.cpu = 0.80; }, 0, "", ""},
      {"cpu 0.81", [](auto& f, int&) { f.cpu = 0.81; }, 10, "cpu", "quit"},
      {"chip 95 nominal", [](auto& f, int&) { f.temps.chip = 95; }, 15, "thermometer.high", "quit"},
      {"chip 85", [](auto& f, int&) { f.temps.chip = 85; }, 5, "thermometer.medium", ""},
      {"serious, no chip", [](auto& f, int&) { f.thermal = ThermalState::serious; }, 15, "thermometer.high", "quit"},
      {"fair, no chip", [](auto& f, int&) { f.thermal = ThermalState::fair; }, 0, "", ""},
      {"6 days 23 hours", [](auto& f, int&) { f.uptime = 6 * 86400 + 23 * 3600; }, 0, "", ""},
      {"7 days", [](auto& f, int&) { f.uptime = 7 * 86400; }, 10, "arrow.triangle.2.circlepath", "restart"},
      {"one broken agent", [](auto&, int& n) { n = 1; }, 5, "exclamationmark.triangle", "go"},
      {"two broken agents", [](auto&, int& n) { n = 2; }, 10, "exclamationmark.triangle", "go"},
      {"four broken agents", [](auto&, int& n) { n = 4; }, 15, "exclamationmark.triangle", "go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh facts for each row, so one row's change cannot add a penalty to the next.
    Health::Facts f = calm();
    f.topApps = {heavy()};
    int broken = 0;
    c.set(f, broken);
    const HealthReport r = Health::evaluate(f, broken);
    EXPECT_EQ(r.score, 100 - c.penalty);
    if (QByteArray(c.icon).isEmpty()) {
      EXPECT_TRUE(r.issues.isEmpty());
      continue;
    }
    // Has to stop the test on a mismatch, because first() needs a non-empty list.
    ASSERT_EQ(r.issues.size(), 1);
    EXPECT_EQ(r.issues.first().icon, QString::fromLatin1(c.icon));
    EXPECT_STREQ(actionName(r.issues.first()), c.action);
    EXPECT_EQ(r.issues.first().action.has_value(), r.issues.first().actionTitle.has_value());
  }
}

TEST(HealthRules, TextsCarryTheirValues) {
  const testsupport::SourceWording sourceWording;
  Health::Facts f = calm();
  f.temps.chip = 89.9;
  f.memUsed = 93;
  EXPECT_EQ(Health::evaluate(f, 1).issues.size(), 3);
  const HealthReport fr = Health::evaluate(f, 1);
  // Memory costs 30 and leads. The chip and the single agent cost 5 each, and the tie keeps the
  // chip first.
  EXPECT_EQ(fr.issues[0].text, QStringLiteral("Ta mémoire est presque pleine (93 %). Ton Mac ralentit."));
  EXPECT_EQ(fr.issues[1].text, QStringLiteral("Ta puce est chaude (89 °C)."));  // 89.9 is below 90, shown as 89
  EXPECT_EQ(fr.issues[2].text, QStringLiteral("Un programme d'arrière-plan est en panne."));
  I18n::english = true;
  const HealthReport en = Health::evaluate(f, 3);
  // Texts are fixed when evaluate() runs, so the flag can go back before they are compared.
  I18n::english = false;
  EXPECT_EQ(en.issues[0].text, QStringLiteral("Your memory is almost full (93%). Your Mac is slowing down."));
  EXPECT_EQ(en.issues[1].text, QStringLiteral("3 background programs are broken."));  // 15 before the warm chip's 5
  EXPECT_NE(fr.issues[0].id, Health::evaluate(f, 1).issues[0].id);  // fresh identities
}

TEST(HealthRules, EverythingWrongGivesZeroInRuleOrder) {
  Health::Facts f = calm();
  f.memUsed = 95;
  f.diskRatio = 0.95;
  f.swapUsed = 2 * GB;
  f.cpu = 0.95;
  f.temps.chip = 99;
  f.uptime = 30 * 86400;
  f.topApps = {heavy()};
  const HealthReport r = Health::evaluate(f, 3);
  // The penalties add up to 120, which would give -20 without the floor at 0.
  EXPECT_EQ(r.score, 0);
  QStringList icons;
  QList<int> penalties;
  for (const HealthIssue& i : r.issues) {
    icons << i.icon;
    penalties << i.penalty;
  }
  EXPECT_EQ(penalties, (QList<int>{30, 30, 15, 15, 10, 10, 10}));
  // Equal penalties keep rule order: memory before disk at 30, heat before agents at 15, then
  // swap, cpu and uptime at 10.
  EXPECT_EQ(icons, (QStringList{"memorychip", "internaldrive", "thermometer.high", "exclamationmark.triangle",
                                "externaldrive.badge.exclamationmark", "cpu", "arrow.triangle.2.circlepath"}));
  EXPECT_EQ(r.issues[0].actionTitle, QStringLiteral("Quitter Mailer"));
}

// Triggers the three rules that can offer to quit an application, but leaves topApps empty.
TEST(HealthRules, NoHeavyApplicationMeansNoQuitAction) {
  Health::Facts f = calm();
  f.memUsed = 95;
  f.cpu = 0.9;
  f.thermal = ThermalState::critical;
  for (const HealthIssue& i : Health::evaluate(f, 0).issues) {
    EXPECT_FALSE(i.action.has_value()) << i.icon.toStdString();
    EXPECT_FALSE(i.actionTitle.has_value());
  }
}

TEST(HealthRules, DemonstrationScoreWins) {
  Health::showScoreFrom([] { return Demo::score.load(); });
  const HealthReport r = Health::evaluate(calm(), 0);
  // Removes the score source again; otherwise later tests would get the demonstration score
  // instead of a computed one.
  Health::showScoreFrom({});
  EXPECT_EQ(r.score, Demo::score.load());
  EXPECT_TRUE(r.issues.isEmpty());
}

TEST(HealthRestart, RefusalIsExplainedAcceptanceIsSilent) {
  QObject context;
  // An empty answer means the restart was accepted; a text is the reason for refusal and must
  // reach the alert callback unchanged.
  for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QStringLiteral("denied"))}) {
    QStringList alerts;
    bool answered = false;
    Health::restart(
        &context,
        [&answer](QObject* ctx, std::function<void(std::optional<QString>)> done) {
          // Replies from the event loop, after this function has returned, so the timer keeps its
          // own copies of done and answer.
          QTimer::singleShot(0, ctx, [done, answer] { done(answer); });
        },
        [&](const QString& why) { alerts << why; });
    // Queued behind the reply as a marker: once it has run, an empty alert list means silence and
    // not a reply still pending.
    QTimer::singleShot(0, &context, [&answered] { answered = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }));
    EXPECT_EQ(alerts, answer ? QStringList{*answer} : QStringList{});
  }
}

// Live values cannot be predicted, so this checks only what must hold on any machine: the range,
// and a score that matches its own penalties.
TEST(HealthRules, ThisMachineFromLiveMeasurements) {
  SystemMonitor live(MonitorSources::system());
  live.refresh(true);
  ASSERT_GT(live.memTotal(), 0);
  const HealthReport r = Health::evaluate(live, 0);
  EXPECT_GE(r.score, 0);
  EXPECT_LE(r.score, 100);
  int sum = 0;
  for (const HealthIssue& i : r.issues) sum += i.penalty;
  EXPECT_EQ(r.score, std::max(0, 100 - sum));
}
