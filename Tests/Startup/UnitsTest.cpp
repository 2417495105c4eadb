#include <gtest/gtest.h>

#include "Startup/StartupSupport.h"

namespace {

// A user manager that answers from the fixture files, and records what it was asked.
struct FakeManager {
  QMutex lock;
  QList<QStringList> calls;
  bool answers = true;
  std::function<std::optional<QString>(const QStringList&)> units() {
    return [this](const QStringList& args) -> std::optional<QString> {
      {
        QMutexLocker l(&lock);
        calls << args;
      }
      if (!answers) return std::nullopt;
      if (args.value(0) == QLatin1String("list-unit-files")) return fixtureText("systemd/list-unit-files.txt");
      if (args.value(0) == QLatin1String("show"))
        return args.contains(QStringLiteral("backup.service")) ? fixtureText("systemd/show-services.txt") : fixtureText("systemd/show.txt");
      return QString();
    };
  }
  QList<QStringList> seen() {
    QMutexLocker l(&lock);
    return calls;
  }
};

TEST(UserUnits, ListAndShowAnswersAreRead) {
  const auto files = StartupModel::unitFiles(fixtureText("systemd/list-unit-files.txt"));
  ASSERT_EQ(files.size(), 11);
  EXPECT_EQ(files[2], (std::pair<QString, QString>{"backup.timer", "enabled"}));
  const auto shown = StartupModel::unitProperties(fixtureText("systemd/show.txt"));
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown[1].value("Id"), QStringList{"gone-tool.service"});
  EXPECT_TRUE(StartupModel::unitProperties(QString()).isEmpty());

  const std::pair<const char*, std::optional<qint64>> spans[] = {
      {"1h", 3600}, {"15min", 900}, {"1h 30min", 5400}, {"1d", 86400}, {"1w", 604800}, {"45s", 45},
      {"500ms", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt}, {"infinity", std::nullopt}, {"1h garbage", std::nullopt},
      {"2minutes", std::nullopt}};
  for (const auto& [text, seconds] : spans) EXPECT_EQ(StartupModel::timespanSeconds(QString::fromUtf8(text)), seconds) << text;
  const std::pair<const char*, std::optional<qint64>> events[] = {
      {"*-*-* *:*:00", 60}, {"*-*-* *:00:00", 3600}, {"*-*-* 03:00:00", 86400}, {"*-*-* 03:*:00", std::nullopt},
      {"Mon *-*-* 00:00:00", std::nullopt}, {"*-*-01 00:00:00", std::nullopt}};
  for (const auto& [text, seconds] : events) EXPECT_EQ(StartupModel::calendarSeconds(QString::fromUtf8(text)), seconds) << text;
}

TEST(UserUnits, AgentsWithTheirStates) {
  FakeManager manager;
  StartupEnv env = fixtureEnv();
  env.units = manager.units();
  const StartupModel::AgentListing listing = StartupModel::listAgents(env);
  EXPECT_FALSE(listing.error);
  // Only units the user can switch: no static, indirect, generated unit and no template.
  QStringList got = ids(listing.agents);
  ASSERT_EQ(got.size(), 6);
  // The broken ones come first.
  EXPECT_EQ(QSet<QString>(got.begin(), got.begin() + 2), (QSet<QString>{"backup.timer", "gone-tool.service"}));
  got.sort();
  EXPECT_EQ(got, (QStringList{"backup.timer", "gone-tool.service", "idle-agent.service", "masked-thing.service",
                              "org.example.Notes.service", "sync-daemon.service"}));

  using S = BackgroundAgent::State;
  // A timer: its service's failure and command, its calendar as the interval.
  const BackgroundAgent timer = byId(listing.agents, "backup.timer");
  EXPECT_EQ(timer.state, (S{S::broken, 2}));
  EXPECT_EQ(timer.interval, 86400);
  EXPECT_EQ(timer.program, QStringLiteral("/bin/sh -c backup"));
  EXPECT_EQ(timer.friendlyName(), QStringLiteral("Nightly backup"));
  EXPECT_TRUE(timer.enabled);
  // A failed unit whose program is gone.
  const BackgroundAgent gone = byId(listing.agents, "gone-tool.service");
  EXPECT_TRUE(gone.programMissing);
  EXPECT_EQ(gone.state, (S{S::broken, 203}));
  EXPECT_TRUE(gone.countsAsBroken());
  // A masked unit is off and has no program.
  const BackgroundAgent masked = byId(listing.agents, "masked-thing.service");
  EXPECT_FALSE(masked.enabled);
  EXPECT_EQ(masked.state.kind, S::off);
  EXPECT_FALSE(masked.programMissing);
  EXPECT_EQ(masked.friendlyName(), QStringLiteral("masked-thing"));
  EXPECT_FALSE(masked.countsAsBroken());
  // Running, with a restart rule.
  const BackgroundAgent sync = byId(listing.agents, "sync-daemon.service");
  EXPECT_EQ(sync.state.kind, S::running);
  EXPECT_TRUE(sync.keepAlive);
  EXPECT_EQ(sync.plist, QStringLiteral("/home/u/.config/systemd/user/sync-daemon.service"));
  // Inactive is idle; disabled is off; a reverse-domain name tells its publisher.
  EXPECT_EQ(byId(listing.agents, "idle-agent.service").state.kind, S::idle);
  const BackgroundAgent notes = byId(listing.agents, "org.example.Notes.service");
  EXPECT_EQ(notes.state.kind, S::off);
  EXPECT_EQ(notes.publisher(), QStringLiteral("Example"));
  EXPECT_EQ(byId(listing.agents, "idle-agent.service").publisher(), QString());

  // The second answer asks only for the timers' services, and names come after "--".
  const QList<QStringList> calls = manager.seen();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[2].mid(calls[2].indexOf("--")), (QStringList{"--", "backup.service"}));
}

TEST(UserUnits, NoManagerIsAnErrorNotAnEmptyList) {
  FakeManager manager;
  manager.answers = false;
  StartupEnv env = fixtureEnv();
  env.units = manager.units();
  const StartupModel::AgentListing listing = StartupModel::listAgents(env);
  EXPECT_TRUE(listing.error);
  EXPECT_TRUE(listing.agents.isEmpty());

  StartupModel model(env);
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading() && model.stallsScanned(); }));
  EXPECT_TRUE(model.agentsError());
  // Once it answers, the error goes.
  manager.answers = true;
  model.refreshAgents();
  ASSERT_TRUE(waitFor([&] { return !model.agentsError(); }));
  EXPECT_EQ(model.agents().size(), 6);
  EXPECT_EQ(model.brokenCount(), 2);
  drainPool();
}

TEST(UserUnits, SwitchingOffAndOnAgain) {
  FakeManager manager;
  StartupEnv env = fixtureEnv();
  env.units = manager.units();
  RunRecorder launchd;
  env.run = launchd.run();
  StartupModel model(env);
  BackgroundAgent a;
  a.unit = true;
  a.id = QStringLiteral("sync-daemon.service");
  a.enabled = true;
  model.toggle(a);
  a.enabled = false;
  model.toggle(a);
  // A name that could read as an option or a path is never passed.
  BackgroundAgent odd = a;
  odd.id = QStringLiteral("--global");
  model.toggle(odd);
  odd.id = QStringLiteral("../x.service");
  model.toggle(odd);
  drainPool();
  QList<QStringList> switches;
  for (const QStringList& c : manager.seen())
    if (c.value(0) != QLatin1String("list-unit-files") && c.value(0) != QLatin1String("show")) switches << c;
  EXPECT_EQ(switches, (QList<QStringList>{{"disable", "--now", "--no-block", "--", "sync-daemon.service"},
                                          {"unmask", "--", "sync-daemon.service"},
                                          {"enable", "--now", "--no-block", "--", "sync-daemon.service"}}));
  EXPECT_TRUE(launchd.seen().isEmpty());  // units never go through launchctl
}

}  // namespace
