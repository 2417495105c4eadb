#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Startup/AgentReader.h"
#include "Startup/UnitReader.h"
#include "Startup/StartupView.h"
#include <QFile>
#include "Startup/StartupSupport.h"
#include "Support.h"

namespace {
using testsupport::write;

const QString kFixtureFolder = QStringLiteral("/home/u/.config/systemd/user");

// A user manager that answers from the fixture files, and records what it was asked. The
// answers' user folder is a real one, holding the user's units of the fixture.
struct FakeManager {
  QMutex lock;
  QList<QStringList> calls;
  bool answers = true;
  QTemporaryDir home;
  QString folder = home.path() + QStringLiteral("/.config/systemd/user");
  FakeManager() {
    for (const char* name : {"backup.timer", "backup.service", "gone-tool.service", "idle-agent.service",
                             "org.example.Notes.service", "sync-daemon.service"})
      write(folder + u'/' + QLatin1String(name), "[Service]\n");
    // A unit shipped elsewhere that the user masked.
    QFile::link(QStringLiteral("/dev/null"), folder + QStringLiteral("/masked-thing.service"));
  }
  std::function<std::optional<QString>(const QStringList&)> units() {
    return [this](const QStringList& args) -> std::optional<QString> {
      {
        QMutexLocker l(&lock);
        calls << args;
      }
      if (!answers) return std::nullopt;
      if (args.value(0) == QLatin1String("list-unit-files")) return fixtureText("systemd/list-unit-files.txt");
      if (args.value(0) == QLatin1String("show"))
        return (args.contains(QStringLiteral("backup.service")) ? fixtureText("systemd/show-services.txt") : fixtureText("systemd/show.txt"))
            .replace(kFixtureFolder, folder);
      return QString();
    };
  }
  StartupEnv env() {
    StartupEnv e = fixtureEnv();
    e.units = units();
    e.unitFolder = folder;
    return e;
  }
  QList<QStringList> seen() {
    QMutexLocker l(&lock);
    return calls;
  }
};

// A manager that answers the listing and "show" with fixed texts (nothing when unset), and
// records the switches it is asked for.
struct ScriptedManager {
  std::optional<QString> listing, shown;
  QMutex lock;
  QList<QStringList> asked;
  StartupEnv env(const QString& folder) {
    StartupEnv e = fixtureEnv();
    e.unitFolder = folder;
    e.units = [this](const QStringList& args) -> std::optional<QString> {
      if (args.value(0) == QLatin1String("list-unit-files")) return listing;
      if (args.value(0) == QLatin1String("show")) return shown;
      QMutexLocker l(&lock);
      asked << args;
      return QString();
    };
    return e;
  }
  QList<QStringList> switches() {
    QMutexLocker l(&lock);
    return asked;
  }
};

TEST(UserUnits, ListAndShowAnswersAreRead) {
  const auto files = UnitReader::unitFiles(fixtureText("systemd/list-unit-files.txt"));
  ASSERT_EQ(files.size(), 11);
  EXPECT_EQ(files[2], (std::pair<QString, QString>{"backup.timer", "enabled"}));
  const auto shown = UnitReader::unitProperties(fixtureText("systemd/show.txt"));
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown[1].value("Id"), QStringList{"gone-tool.service"});
  EXPECT_TRUE(UnitReader::unitProperties(QString()).isEmpty());

  const std::pair<const char*, std::optional<qint64>> spans[] = {
      {"1h", 3600}, {"15min", 900}, {"1h 30min", 5400}, {"1d", 86400}, {"1w", 604800}, {"45s", 45},
      {"500ms", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt}, {"infinity", std::nullopt}, {"1h garbage", std::nullopt},
      {"2minutes", std::nullopt}, {"88888888888888888888888888888888888888888888888y", std::nullopt}};
  for (const auto& [text, seconds] : spans) EXPECT_EQ(UnitReader::timespanSeconds(QString::fromUtf8(text)), seconds) << text;
  const std::pair<const char*, std::optional<qint64>> events[] = {
      {"*-*-* *:*:00", 60}, {"*-*-* *:00:00", 3600}, {"*-*-* 03:00:00", 86400}, {"*-*-* 03:*:00", std::nullopt},
      {"Mon *-*-* 00:00:00", std::nullopt}, {"*-*-01 00:00:00", std::nullopt}};
  for (const auto& [text, seconds] : events) EXPECT_EQ(UnitReader::calendarSeconds(QString::fromUtf8(text)), seconds) << text;
}

TEST(UserUnits, AgentsWithTheirStates) {
  FakeManager manager;
  const AgentReader::AgentListing listing = AgentReader::listAgents(manager.env());
  EXPECT_FALSE(listing.error);
  // Only units the user can switch: no static, indirect, generated unit and no template; and
  // only the user's own: no mask of a unit shipped elsewhere.
  QStringList got = ids(listing.agents);
  ASSERT_EQ(got.size(), 5);
  // The broken ones come first.
  EXPECT_EQ(QSet<QString>(got.begin(), got.begin() + 2), (QSet<QString>{"backup.timer", "gone-tool.service"}));
  got.sort();
  EXPECT_EQ(got, (QStringList{"backup.timer", "gone-tool.service", "idle-agent.service", "org.example.Notes.service",
                              "sync-daemon.service"}));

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
  UnitReader::UnitProperties maskedUnit = UnitReader::unitProperties(fixtureText("systemd/show.txt")).value(3);
  ASSERT_EQ(maskedUnit.value("Id"), QStringList{"masked-thing.service"});
  const BackgroundAgent masked = UnitReader::agentFromUnit(maskedUnit, nullptr).value_or(BackgroundAgent{});
  EXPECT_FALSE(masked.enabled);
  EXPECT_EQ(masked.state.kind, S::off);
  EXPECT_FALSE(masked.programMissing);
  EXPECT_EQ(masked.friendlyName(), QStringLiteral("masked-thing"));
  EXPECT_FALSE(masked.countsAsBroken());
  // Running, with a restart rule.
  const BackgroundAgent sync = byId(listing.agents, "sync-daemon.service");
  EXPECT_EQ(sync.state.kind, S::running);
  EXPECT_TRUE(sync.keepAlive);
  EXPECT_EQ(sync.plist, manager.folder + QStringLiteral("/sync-daemon.service"));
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
  StartupEnv env = manager.env();
  const AgentReader::AgentListing listing = AgentReader::listAgents(env);
  EXPECT_TRUE(listing.error);
  // The unit files are listed from the folder, their state unknown: nothing counts as broken.
  EXPECT_EQ(ids(listing.agents), (QStringList{"backup.service", "backup.timer", "gone-tool.service", "idle-agent.service",
                                              "org.example.Notes.service", "sync-daemon.service"}));
  for (const BackgroundAgent& a : listing.agents) EXPECT_EQ(a.state.kind, BackgroundAgent::State::unknown) << a.id.toStdString();

  StartupModel model(env);
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading() && model.stallsScanned(); }));
  EXPECT_TRUE(model.agentsError());
  EXPECT_EQ(model.brokenCount(), 0);
  // Once it answers, the error goes.
  manager.answers = true;
  model.refreshAgents();
  ASSERT_TRUE(waitFor([&] { return !model.agentsError(); }));
  EXPECT_EQ(model.agents().size(), 5);
  EXPECT_EQ(model.brokenCount(), 2);
  drainPool();
}

TEST(UserUnits, SwitchingOffAndOnAgain) {
  FakeManager manager;
  StartupEnv env = manager.env();
  RunRecorder launchd;
  env.run = launchd.run();
  StartupModel model(env);
  BackgroundAgent a;
  a.unit = true;
  a.id = QStringLiteral("sync-daemon.service");
  a.plist = manager.folder + QStringLiteral("/sync-daemon.service");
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

// With no manager to ask, the user's unit files are read as they are.
TEST(UserUnits, UnitFilesReadWithoutAManager) {
  QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/systemd/user");
  write(folder + QStringLiteral("/notes-sync.service"),
        "[Unit]\nDescription=Notes sync\n# Description=not this\n[Service]\nExecStart=-/usr/bin/notes --sync\n");
  write(root.path() + QStringLiteral("/opt/tool.service"), "[Service]\nExecStart=/opt/tool/run\n");
  QFile::link(root.path() + QStringLiteral("/opt/tool.service"), folder + QStringLiteral("/tool.service"));  // a link made there
  write(folder + QStringLiteral("/cleanup.timer"), "[Timer]\nOnUnitActiveSec=1h\n");
  write(folder + QStringLiteral("/worker@.service"), "[Service]\nExecStart=/bin/true\n");               // a template
  QFile::link(QStringLiteral("/dev/null"), folder + QStringLiteral("/tracker.service"));                 // a mask
  write(folder + QStringLiteral("/pipewire.service.d/override.conf"), "[Service]\nNice=5\n");     // a drop-in
  write(folder + QStringLiteral("/default.target.wants/x.service"), "[Service]\n");
  write(folder + QStringLiteral("/readme.txt"), "notes");

  struct Case {
    const char* id;
    const char* description;
    const char* program;
    std::optional<qint64> interval;
  };
  const Case cases[] = {
      {"cleanup.timer", "", "?", 3600},
      {"notes-sync.service", "Notes sync", "/usr/bin/notes --sync", std::nullopt},
      {"tool.service", "", "/opt/tool/run", std::nullopt},
  };
  const QList<BackgroundAgent> got = UnitReader::unitsInFolder(folder);
  ASSERT_EQ(got.size(), qsizetype(std::size(cases))) << ids(got).join(u' ').toStdString();
  for (const Case& c : cases) {
    const BackgroundAgent a = byId(got, c.id);
    EXPECT_EQ(a.description, QString::fromUtf8(c.description)) << c.id;
    EXPECT_EQ(a.program, QString::fromUtf8(c.program)) << c.id;
    EXPECT_EQ(a.interval, c.interval) << c.id;
    EXPECT_EQ(a.state.kind, BackgroundAgent::State::unknown) << c.id;
    EXPECT_FALSE(a.countsAsBroken()) << c.id;
  }
  EXPECT_TRUE(UnitReader::unitsInFolder(root.path() + QStringLiteral("/missing")).isEmpty());

  // Such a unit is never switched: nothing told what it would do.
  ScriptedManager manager;
  StartupModel model(manager.env(folder));
  model.toggle(byId(got, "notes-sync.service"));
  drainPool();
  EXPECT_TRUE(manager.switches().isEmpty());
}

// Which units are the user's agents, decided by where the manager loaded each from.
TEST(UserUnits, OnlyTheUsersOwnUnitsAreAgents) {
  QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/config/systemd/user");
  const QString dist = root.path() + QStringLiteral("/usr/lib/systemd/user");
  const QString elsewhere = root.path() + QStringLiteral("/opt/tool");
  enum Where { own, link, linkNamedByTarget, shipped, shippedWithDropIn, maskedByUser, shadowed };
  struct Case {
    const char* id;
    Where where;
    const char* active;
    bool agent;
  };
  const Case cases[] = {
      {"own.service", own, "failed", true},
      {"linked.service", link, "active", true},
      {"linked-old.service", linkNamedByTarget, "active", true},  // older managers name the link's target
      {"pipewire.service", shipped, "active", false},
      {"xdg-portal.service", shippedWithDropIn, "active", false},
      {"wireplumber.service", shipped, "failed", false},  // failed, yet not the user's to switch off
      {"tracker.service", maskedByUser, "inactive", false},
      {"shadow.service", shadowed, "active", false},  // a file of that name the manager did not load
  };
  QString listing, shown;
  for (const Case& c : cases) {
    const QString id = QLatin1String(c.id);
    QString fragment = folder + u'/' + id;
    switch (c.where) {
      case own: write(fragment, "[Service]\n"); break;
      case link:
      case linkNamedByTarget:
        write(elsewhere + u'/' + id, "[Service]\n");
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::link(elsewhere + u'/' + id, fragment));
        if (c.where == linkNamedByTarget) fragment = elsewhere + u'/' + id;
        break;
      case shipped:
      case shippedWithDropIn:
      case shadowed:
        fragment = dist + u'/' + id;
        write(fragment, "[Service]\n");
        if (c.where == shippedWithDropIn) write(folder + u'/' + id + QStringLiteral(".d/override.conf"), "[Service]\n");
        if (c.where == shadowed) write(folder + u'/' + id, "[Service]\n");
        break;
      case maskedByUser:
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), fragment));
        break;
    }
    listing += id + QStringLiteral(" enabled enabled\n");
    shown += QStringLiteral("Id=%1\nLoadState=loaded\nActiveState=%2\nUnitFileState=enabled\nExecMainStatus=1\n"
                            "ExecStart={ path=/bin/true ; argv[]=/bin/true }\nFragmentPath=%3\n\n")
                 .arg(id, QLatin1String(c.active), fragment);
  }
  ScriptedManager manager;
  manager.listing = listing;
  manager.shown = shown;
  StartupModel model(manager.env(folder));
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading() && model.stallsScanned(); }));
  drainPool();
  QStringList got = ids(model.agents());
  got.sort();
  QStringList want;
  for (const Case& c : cases)
    if (c.agent) want << QLatin1String(c.id);
  want.sort();
  EXPECT_EQ(got, want);
  // Only the user's failed unit lowers the count.
  EXPECT_EQ(model.brokenCount(), 1);
  for (const Case& c : cases)
    EXPECT_EQ(UnitReader::ownUnit(QLatin1String(c.id),
                                    UnitReader::unitProperties(shown).value(int(&c - cases)).value("FragmentPath").value(0), folder),
              c.agent)
        << c.id;

  // What the optimisation switches off: the listed broken agents; a unit shipped elsewhere is
  // never switched, even when asked for directly.
  for (const BackgroundAgent& a : model.agents())
    if (a.countsAsBroken()) model.toggle(a);
  for (const UnitReader::UnitProperties& p : UnitReader::unitProperties(shown))
    if (p.value("Id").value(0) == QLatin1String("wireplumber.service")) model.toggle(*UnitReader::agentFromUnit(p, nullptr));
  drainPool();
  EXPECT_EQ(manager.switches(), (QList<QStringList>{{"disable", "--now", "--no-block", "--", "own.service"}}));
}

}  // namespace

// Read without a manager, a unit enabled (linked in a ".wants" folder) whose program is gone is
// flagged as such, and a unit's line tells its own command, never that the system starts it.
TEST(UserUnits, WithoutAManagerAMissingProgramIsFlaggedAndTheCommandShown) {
  QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/systemd/user");
  write(folder + QStringLiteral("/gone.service"), "[Service]\nExecStart=/nonexistent/glimbo-gone --serve\n");
  QDir().mkpath(folder + QStringLiteral("/default.target.wants"));
  QFile::link(folder + QStringLiteral("/gone.service"), folder + QStringLiteral("/default.target.wants/gone.service"));
  write(folder + QStringLiteral("/idle.service"), "[Service]\nExecStart=/nonexistent/glimbo-idle\n");  // not enabled
  write(folder + QStringLiteral("/here.service"), "[Service]\nExecStart=/bin/sh -c true\n");
  QDir().mkpath(folder + QStringLiteral("/timers.target.wants"));
  QFile::link(folder + QStringLiteral("/here.service"), folder + QStringLiteral("/timers.target.wants/here.service"));

  const QList<BackgroundAgent> got = UnitReader::unitsInFolder(folder);
  ASSERT_EQ(ids(got), (QStringList{"gone.service", "here.service", "idle.service"}));
  const BackgroundAgent gone = byId(got, "gone.service"), idle = byId(got, "idle.service"), here = byId(got, "here.service");
  EXPECT_TRUE(gone.programMissing && gone.enabled && gone.countsAsBroken());
  EXPECT_EQ(StartupView::badge(gone).value_or(StartupView::Badge{}).text, QStringLiteral("Programme introuvable"));
  EXPECT_TRUE(idle.programMissing);
  EXPECT_FALSE(idle.enabled || idle.countsAsBroken());
  EXPECT_FALSE(here.programMissing || here.countsAsBroken());
  EXPECT_TRUE(here.enabled);
  EXPECT_EQ(StartupView::detail(here), QStringLiteral("/bin/sh -c true"));
}
