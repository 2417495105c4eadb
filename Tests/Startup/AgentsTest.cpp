/*
 * Tests how launchd agents are read, named, ordered and switched. The parsers for launchctl's two
 * answers come first, then the rules on a single agent record, then whole scans that join a folder
 * of property lists with those answers, and last the model that publishes the agents and turns
 * them on or off. StartupEnv carries the folder and the function that runs commands, so the scan
 * and model tests replace launchctl with a lambda or a recorder. The model works in the
 * background, so its tests wait or drain the pool before they judge the outcome.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Startup/AgentReader.h"
#include "Startup/StartupSupport.h"

namespace {

TEST(Launchctl, DisabledLabelsTakeOnlyQuotedDisabledLines) {
  const QSet<QString> labels = AgentReader::disabledLabels(fixtureText("launchctl/print-disabled.txt"));
  // "=> enabled" and "=> false" lines, a line without quotes and an unterminated quote give nothing;
  // an empty quoted label is kept as launchd wrote it.
  EXPECT_EQ(labels, (QSet<QString>{"com.off.helper", "com.old.style", ""}));
  // Empty text is also what a launchctl without an answer gives, and it must mean that nothing is
  // disabled.
  EXPECT_TRUE(AgentReader::disabledLabels(QString()).isEmpty());
}

TEST(Launchctl, LoadedJobsReadTabSeparatedLines) {
  const auto jobs = AgentReader::loadedJobs(fixtureText("launchctl/list.txt"));
  struct Case {
    const char* label;
    std::optional<AgentReader::Loaded> loaded;
  };
  // Each pair holds whether the job is running and its last status. {false, 78} is a job that
  // ended with 78; a negative status is kept as it is, -9 being a job stopped by signal 9. A
  // status that can't be read becomes 0 and the job stays, while a wrong number of fields drops
  // the line.
  const Case cases[] = {
      {"com.a.alpha", AgentReader::Loaded{false, 78}},
      {"com.off.helper", AgentReader::Loaded{true, 0}},
      {"com.killed.nine", AgentReader::Loaded{false, -9}},
      {"com.term.fifteen", AgentReader::Loaded{false, -15}},
      {"com.dash.status", AgentReader::Loaded{false, 0}},   // "-" is no number
      {"com.huge.status", AgentReader::Loaded{false, 0}},   // out of 32-bit range
      {"com.empty.middle", std::nullopt},                     // two tabs in a row: two fields
      {"com.four", std::nullopt},                             // four fields
      {"Label", std::nullopt},                                // the header line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto it = jobs.constFind(QString::fromUtf8(c.label));
    if (!c.loaded) {
      EXPECT_EQ(it, jobs.constEnd());
    } else {
      // Stops the test on a missing label, because the next line reads through the iterator and
      // the end iterator must not be dereferenced.
      ASSERT_NE(it, jobs.constEnd());
      EXPECT_EQ(*it, *c.loaded);
    }
  }
  // A header alone, or nothing, loads nothing.
  EXPECT_TRUE(AgentReader::loadedJobs(QStringLiteral("PID\tStatus\tLabel\n")).isEmpty());
  // The first line is skipped whatever it holds, so even a well-formed job is not read when it
  // stands there.
  EXPECT_TRUE(AgentReader::loadedJobs(QStringLiteral("-\t78\tcom.only.line\n")).isEmpty());
}

TEST(AgentRecord, ApplicationPathRule) {
  struct Case {
    const char* text;
    std::optional<QString> app;
  };
  // The bundle's own name may hold spaces, but the folder part before it starts after the last
  // space: "open -a /Applications/My App.app --args x" gives "/Applications/My App.app". The
  // ".app" must end a path part, which is why "com.apple.tool" and "Widget.appex" don't match.
  const Case cases[] = {
      {"/Applications/Tool.app/Contents/MacOS/tool", QStringLiteral("/Applications/Tool.app")},
      {"open -a /Applications/My App.app --args x", QStringLiteral("/Applications/My App.app")},
      {"/Users/x/Library/Application Support/Foo/Foo Agent.app/Contents/MacOS/agent",
       QStringLiteral("Support/Foo/Foo Agent.app")},
      {"/opt/x/Thing.app", QStringLiteral("/opt/x/Thing.app")},
      // Not bundles: a label-like word and an extension bundle.
      {"/usr/libexec/com.apple.tool --flag", std::nullopt},
      {"/Library/Ext/Widget.appex/Contents/MacOS/w", std::nullopt},
      // The first real bundle wins over an earlier look-alike.
      {"/opt/com.apple.x/Real.app/Contents/MacOS/r", QStringLiteral("/opt/com.apple.x/Real.app")},
      {"Tool.app", std::nullopt},  // no folder
      {"?", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AgentReader::appPathIn(QString::fromUtf8(c.text)), c.app);
  }
}

TEST(AgentRecord, FriendlyNameAndPublisher) {
  struct Case {
    const char* label;
    std::optional<QString> app;
    const char* friendly;
    const char* publisher;
  };
  // Empty parts of the label are dropped first, so "com..MIXED.case..x" counts as com, MIXED,
  // case, x. The second part, capitalised, is the publisher, and the parts from the third on make
  // the name. With fewer than three parts the whole label is the name, and a single part has no
  // publisher. An application path overrides the name but not the publisher.
  const Case cases[] = {
      {"com.example.tool.agent", std::nullopt, "tool agent", "Example"},
      {"com.example.tool", std::nullopt, "tool", "Example"},
      {"com.tool", std::nullopt, "com.tool", "Tool"},
      {"myagent", std::nullopt, "myagent", ""},
      {"com..MIXED.case..x", std::nullopt, "case x", "Mixed"},
      {"com.example.helper", QStringLiteral("/Applications/Foo Bar.app"), "Foo Bar", "Example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackgroundAgent a;
    a.id = QString::fromUtf8(c.label);
    a.appPath = c.app;
    EXPECT_EQ(a.friendlyName(), QString::fromUtf8(c.friendly));
    EXPECT_EQ(a.publisher(), QString::fromUtf8(c.publisher));
  }
}

// Two separate conditions count: a missing program while the agent is enabled, or a broken state.
// The same record is edited from step to step, so fields not set again keep their earlier value.
TEST(AgentRecord, WhatCountsAsBroken) {
  BackgroundAgent a;
  a.programMissing = true;
  a.enabled = false;
  a.state = {BackgroundAgent::State::off, 0};
  EXPECT_FALSE(a.countsAsBroken());
  a.enabled = true;
  a.state = {BackgroundAgent::State::idle, 0};
  EXPECT_TRUE(a.countsAsBroken());
  a.programMissing = false;
  a.enabled = false;
  a.state = {BackgroundAgent::State::broken, 1};
  // The agent is still disabled here and its program is present, so the broken state counts by
  // itself.
  EXPECT_TRUE(a.countsAsBroken());
  a.state = {BackgroundAgent::State::running, 0};
  EXPECT_FALSE(a.countsAsBroken());
}

TEST(AgentRecord, OrderBrokenFirstThenFriendlyName) {
  QList<BackgroundAgent> agents = {agent("com.b.zeta"), agent("com.a.alpha", {BackgroundAgent::State::broken, 78}),
                                   agent("com.c.beta.tool")};
  // The friendly names are "zeta", "alpha" and "beta tool". Ordering by label instead would put
  // com.b.zeta before com.c.beta.tool.
  AgentReader::sortAgents(agents);
  EXPECT_EQ(ids(agents), (QStringList{"com.a.alpha", "com.c.beta.tool", "com.b.zeta"}));

  // Equal names keep the folder order.
  QList<BackgroundAgent> same = {agent("x.y.same"), agent("a.b.same"), agent("m.n.same")};
  // All three are named "same" and their labels are not in alphabetical order, so neither an
  // unstable sort nor a tie-break on the label would keep this result.
  AgentReader::sortAgents(same);
  EXPECT_EQ(ids(same), (QStringList{"x.y.same", "a.b.same", "m.n.same"}));
}

TEST(AgentScan, FixtureFolderWithLaunchdAnswers) {
  StartupEnv env = fixtureEnv();
  QStringList calls;
  env.run = [&calls](const QString& program, const QStringList& args) {
    calls << (QStringList{program} + args).join(u' ');
    if (args.value(0) == QLatin1String("print-disabled")) return fixtureText("launchctl/print-disabled.txt");
    if (args.value(0) == QLatin1String("list")) return fixtureText("launchctl/list.txt");
    return QString();
  };
  const QList<BackgroundAgent> agents = AgentReader::scanAgents(env);
  // launchctl is asked twice for the whole folder, not once per agent, and the disabled labels
  // come first.
  EXPECT_EQ(calls, (QStringList{"/bin/launchctl print-disabled gui/501", "/bin/launchctl list"}));

  // Files without a text label, not dictionaries, empty, unreadable or not ".plist" give nothing.
  // Broken ones first (a failed exit, or a program gone while enabled), each side by friendly name
  // (the broken side's names differ in case, whose order is the locale's).
  ASSERT_EQ(agents.size(), 7);
  const QStringList order = ids(agents);
  EXPECT_EQ(QSet<QString>(order.cbegin(), order.cbegin() + 3),
            (QSet<QString>{"com.a.alpha", "com.foo.updater", "com.example.tool.agent"}));
  // The friendly names behind this order are "args", "daemon", "helper" and "myagent".
  EXPECT_EQ(order.mid(3), (QStringList{"com.bad.args", "com.run.daemon", "com.off.helper", "myagent"}));

  const BackgroundAgent alpha = byId(agents, "com.a.alpha");
  EXPECT_EQ(alpha.state, (BackgroundAgent::State{BackgroundAgent::State::broken, 78}));
  EXPECT_TRUE(alpha.keepAlive);  // a dictionary of conditions counts
  EXPECT_EQ(alpha.program, QStringLiteral("/bin/sh"));
  EXPECT_FALSE(alpha.programMissing);

  const BackgroundAgent foo = byId(agents, "com.foo.updater");
  EXPECT_EQ(foo.appPath, QStringLiteral("/Applications/Foo.app"));
  EXPECT_TRUE(foo.programMissing);
  EXPECT_TRUE(foo.enabled);
  EXPECT_EQ(foo.state.kind, BackgroundAgent::State::idle);  // not listed by launchd
  EXPECT_EQ(foo.interval, 3600);
  // The name comes from Foo.app; the label alone would have given "updater".
  EXPECT_EQ(foo.friendlyName(), QStringLiteral("Foo"));

  const BackgroundAgent bad = byId(agents, "com.bad.args");
  EXPECT_EQ(bad.program, QStringLiteral("?"));  // arguments holding a number count as none
  EXPECT_FALSE(bad.interval);                   // a text interval is no number
  // An unknown program is not a missing one, so this agent stays out of the broken group although
  // it has nothing to run.
  EXPECT_FALSE(bad.programMissing);

  // Disabled wins over a running process; a flag inside the property list is not read.
  const BackgroundAgent off = byId(agents, "com.off.helper");
  EXPECT_EQ(off.state.kind, BackgroundAgent::State::off);
  EXPECT_FALSE(off.enabled);

  const BackgroundAgent run = byId(agents, "com.run.daemon");
  EXPECT_EQ(run.state.kind, BackgroundAgent::State::running);
  EXPECT_EQ(run.program, QStringLiteral("/bin/sh -c sleep 1"));

  const BackgroundAgent nothing = byId(agents, "myagent");
  EXPECT_EQ(nothing.program, QStringLiteral("?"));
  EXPECT_FALSE(nothing.appPath);
  EXPECT_FALSE(nothing.programMissing);

  const BackgroundAgent tool = byId(agents, "com.example.tool.agent");
  // The text holds the arguments too, so it can't serve as a file path; that is why the missing
  // check further down uses the first argument.
  EXPECT_EQ(tool.program, QStringLiteral("/usr/local/bin/tool --daemon"));
  EXPECT_EQ(tool.interval, 300);
  EXPECT_TRUE(tool.keepAlive);  // a "false" KeepAlive still counts: the key is there
  EXPECT_TRUE(tool.programMissing);       // the program path is the first argument
}

TEST(AgentScan, WithoutLaunchctlOrFolder) {
  StartupEnv env = fixtureEnv();
  // With no answer from launchctl there are no disabled labels and no loaded jobs, so every agent
  // falls back to enabled and idle instead of vanishing from the list.
  env.run = [](const QString&, const QStringList&) { return QString(); };
  const QList<BackgroundAgent> agents = AgentReader::scanAgents(env);
  for (const BackgroundAgent& a : agents) {
    SCOPED_TRACE(a.id.toStdString());
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.state.kind, BackgroundAgent::State::idle);
  }
  env.agentsFolder = QStringLiteral("/nonexistent/LaunchAgents");
  EXPECT_TRUE(AgentReader::scanAgents(env).isEmpty());
}

TEST(AgentScan, StringHoldingANulByteIsReadNotFatal) {
  // The property-list reader's copying getter aborts the program on such a string.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("com.nul.plist"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The zero byte is added as a character of its own: written inside the literal it would end the
  // text there, since QByteArray measures a C string up to its first zero.
  f.write(QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>com.nul</string>"
                     "<key>ProgramArguments</key><array><string>/bin/sle") + '\0' + QByteArray("ep</string></array></dict></plist>"));
  // Closing writes out the buffered bytes before the reader opens the file by its path.
  f.close();
  const auto agent = AgentReader::agentFromPlist(file, {}, {});
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->id, QStringLiteral("com.nul"));
}

TEST(AgentScan, SameLabelTwiceGivesTwoAgents) {
  QTemporaryDir dir;
  for (const char* name : {"one.plist", "two.plist"})
    QFile::copy(fixture("LaunchAgents/com.a.alpha.plist"), dir.filePath(QString::fromUtf8(name)));
  StartupEnv env = fixtureEnv();
  env.agentsFolder = dir.path();
  env.run = [](const QString&, const QStringList& args) {
    return args.value(0) == QLatin1String("list") ? fixtureText("launchctl/list.txt") : QString();
  };
  const QList<BackgroundAgent> agents = AgentReader::scanAgents(env);
  ASSERT_EQ(agents.size(), 2);
  // Launchd's answer is looked up by label, so both files receive the same status of 78; neither
  // replaces the other, as an agent stands for a file and not for a label.
  for (const BackgroundAgent& a : agents) EXPECT_EQ(a.state, (BackgroundAgent::State{BackgroundAgent::State::broken, 78}));
}

TEST(AgentSwitch, CommandsOffAndOn) {
  StartupEnv env = fixtureEnv();
  // Without a folder the rescans find no agents, which leaves just the commands to compare.
  env.agentsFolder.clear();
  RunRecorder rec;
  env.run = rec.run();
  {
    StartupModel model(env);
    BackgroundAgent a = agent("com.example.agent");
    a.plist = QStringLiteral("/home/u/Library/LaunchAgents/com.example agent.plist");
    model.toggle(a);
    // The direction follows the enabled flag of the record passed in, so the test changes its own
    // copy to make the second call switch the agent on.
    a.enabled = false;
    model.toggle(a);
    drainPool();
  }
  // Each switch is followed by a rescan (print-disabled and list), run in the background.
  const QStringList switches = rec.seen().filter(QRegularExpression(QStringLiteral("\\|(bootout|disable|enable|bootstrap)\\|")));
  // The recorder puts a bar between arguments, which shows that the path with a space is passed as
  // one argument. The order matters as well: launchd refuses to bootstrap a disabled service, so
  // enable has to come before bootstrap.
  EXPECT_EQ(switches, (QStringList{"/bin/launchctl|bootout|gui/501/com.example.agent",
                                   "/bin/launchctl|disable|gui/501/com.example.agent",
                                   "/bin/launchctl|enable|gui/501/com.example.agent",
                                   "/bin/launchctl|bootstrap|gui/501|/home/u/Library/LaunchAgents/com.example agent.plist"}));
  EXPECT_EQ(rec.seen().filter(QStringLiteral("|list")).size(), 2);
}

TEST(AgentSwitch, LabelThatLeavesItsServiceIsNeverPassed) {
  // The label becomes the end of the target gui/501/label. A slash in it could name another
  // service or domain, and an empty one would leave no service at all, just the user's domain.
  for (const char* label : {"com.x/../../system/com.apple.y", "a/b", ""}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(StartupModel::safeLabel(QString::fromUtf8(label)));
    StartupEnv env = fixtureEnv();
    env.agentsFolder.clear();
    QStringList switches;
    env.run = [&switches](const QString&, const QStringList& args) {
      // The rescan's two questions change nothing and are left out; whatever remains is a command
      // that would have acted on a service.
      if (args.value(0) != QLatin1String("list") && args.value(0) != QLatin1String("print-disabled")) switches << args.join(u' ');
      return QString();
    };
    {
      StartupModel model(env);
      BackgroundAgent a = agent(label);
      model.toggle(a);
      a.enabled = false;
      model.toggle(a);
      // Waits for the background work, because an empty list read too early would prove nothing,
      // and the lambda refers to a list that ends with this pass of the loop.
      drainPool();
    }
    EXPECT_TRUE(switches.isEmpty()) << switches.join(u'\n').toStdString();
  }
  EXPECT_TRUE(StartupModel::safeLabel(QStringLiteral("com.example.agent with space")));
}

TEST(StartupModelLoad, AgentsArePublishedAndCounted) {
  StartupEnv env = fixtureEnv();
  env.run = [](const QString&, const QStringList& args) {
    if (args.value(0) == QLatin1String("print-disabled")) return fixtureText("launchctl/print-disabled.txt");
    if (args.value(0) == QLatin1String("list")) return fixtureText("launchctl/list.txt");
    return QString();
  };
  StartupModel model(env);
  model.load();
  EXPECT_TRUE(model.loading());
  // The agents and the shutdown reading finish separately, so both are awaited before the results
  // are read.
  waitFor([&] { return !model.loading() && model.stallsScanned(); });
  EXPECT_TRUE(model.lastScan());
  // com.a.alpha (broken), com.foo.updater and com.example.tool.agent (programs missing while enabled).
  EXPECT_EQ(model.brokenCount(), 3);

  // A rescan replaces the agents only.
  const QDateTime last = *model.lastScan();
  // Emptied first so that the wait below can only end with agents delivered by the new scan.
  model.setAgents({});
  model.refreshAgents();
  waitFor([&] { return !model.agents().isEmpty(); });
  EXPECT_EQ(*model.lastScan(), last);
  EXPECT_FALSE(model.loading());
  // Background work must be over before the model and its environment go out of scope.
  drainPool();
}

}  // namespace
