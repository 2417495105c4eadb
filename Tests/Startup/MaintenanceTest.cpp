#include <gtest/gtest.h>

#include <QMutex>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Startup/Maintenance.h"
#include "Startup/StartupSupport.h"

namespace {

using Outcome = Maintenance::Env::ScriptOutcome;

QList<MaintenanceTask> ticked(const QStringList& ids) {
  QList<MaintenanceTask> tasks = Maintenance::defaultTasks();
  for (MaintenanceTask& t : tasks) t.selected = ids.contains(t.id);
  return tasks;
}

QList<MaintenanceTask> chosen(const QStringList& ids) {
  QList<MaintenanceTask> out;
  for (const MaintenanceTask& t : ticked(ids))
    if (t.selected) out << t;
  return out;
}

// The shell text between the script's two outer double quotes.
QString inner(const QString& script) {
  const qsizetype a = script.indexOf(u'"');
  const qsizetype b = script.lastIndexOf(u'"');
  return script.mid(a + 1, b - a - 1);
}

TEST(MaintenanceScript, DefaultTicksAndSingleTasks) {
  const std::optional<QString> script = Maintenance::script(Maintenance::defaultTasks());
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->startsWith(QLatin1String("do shell script \"")));
  EXPECT_TRUE(script->endsWith(QLatin1String("\" with administrator privileges")));
  EXPECT_EQ(script->count(QLatin1String(" with administrator privileges")), 1);
  EXPECT_TRUE(script->contains(QLatin1String("purge")));
  EXPECT_FALSE(script->contains(QLatin1String("mdutil")));
  EXPECT_EQ(inner(*script),
            QStringLiteral("(/usr/bin/dscacheutil -flushcache; /usr/bin/killall -HUP mDNSResponder); echo glimbo-task dns $?; "
                           "(/usr/sbin/purge); echo glimbo-task ram $?; "
                           "(/usr/bin/tmutil thinlocalsnapshots / 999999999999 4); echo glimbo-task snapshots $?"));
  EXPECT_EQ(inner(*Maintenance::script(ticked({"spotlight"}))), QStringLiteral("(/usr/bin/mdutil -E /); echo glimbo-task spotlight $?"));
  EXPECT_FALSE(Maintenance::script(ticked({})));
}

TEST(MaintenanceScript, TextIsEscapedForTheScriptString) {
  QList<MaintenanceTask> tasks = {{"q", "T", "E", "echo \"a\\b\"", true}};
  EXPECT_EQ(*Maintenance::script(tasks),
            QStringLiteral("do shell script \"(echo \\\"a\\\\b\\\"); echo glimbo-task q $?\" with administrator privileges"));
}

TEST(MaintenanceScript, EachTaskReportsItsOwnStatus) {
  const QList<MaintenanceTask> three = chosen({"dns", "ram", "snapshots"});
  struct Case {
    const char* output;
    QStringList failed;
  };
  const Case cases[] = {
      {"glimbo-task dns 0\nglimbo-task ram 0\nglimbo-task snapshots 0\n", {}},
      {"glimbo-task dns 0\rglimbo-task ram 1\rglimbo-task snapshots 0", {"ram"}},  // carriage returns
      {"noise\nglimbo-task dns 0\nglimbo-task snapshots 0\n", {"ram"}},            // no report: failed
      {"glimbo-task dns 0 extra\nglimbo-task ram 0\nglimbo-task snapshots 0\n", {"dns"}},
      {"", {"dns", "ram", "snapshots"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(Maintenance::failedTasks(three, QString::fromUtf8(c.output)), c.failed);
  }
}

TEST(MaintenanceScript, OutcomeOfARun) {
  const QList<MaintenanceTask> one = chosen({"ram"});
  const QList<MaintenanceTask> two = chosen({"dns", "ram"});
  const QString allOk = QStringLiteral("glimbo-task dns 0\nglimbo-task ram 0\n");
  using P = Maintenance::Phase;
  struct Case {
    const char* what;
    QList<MaintenanceTask> tasks;
    Outcome result;
    qint64 freed;
    P phase;
  };
  const QString refused = Lk(QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."));
  const Case cases[] = {
      {"cancelled prompt", two, {{}, QStringLiteral("execution error: User canceled. (-128)")}, 0, {P::idle, {}}},
      {"refused", two, {{}, QStringLiteral("The administrator user name or password was incorrect. (-60007)")}, 5, {P::failed, refused}},
      {"no runner", two, {{}, QStringLiteral("Erreur")}, 0, {P::failed, refused}},
      {"gain", two, {allOk, {}}, 2'500'000'000,
       {P::done, QStringLiteral("Entretien fait : 2 tâches, %1 récupérés sur le disque.").arg(Fmt::bytes(2'500'000'000))}},
      {"no gain", two, {allOk, {}}, 0, {P::done, QStringLiteral("Entretien fait : 2 tâches.")}},
      {"one task, no gain", one, {QStringLiteral("glimbo-task ram 0"), {}}, 0, {P::done, QStringLiteral("Entretien fait : 1 tâche.")}},
      {"every task failed", two, {QStringLiteral("glimbo-task dns 1\nglimbo-task ram 127"), {}}, 0, {P::failed, refused}},
      {"one of two failed", two, {QStringLiteral("glimbo-task dns 0\nglimbo-task ram 1"), {}}, 0,
       {P::failed, QStringLiteral("Entretien inachevé : libérer la mémoire vive n'a pas abouti.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Maintenance::outcome(c.tasks, c.result, c.freed), c.phase);
  }
}

// A runner whose script answer and free-space readings the test decides.
struct FakeSystem {
  QMutex lock;
  QStringList scripts;
  Outcome answer;
  QList<qint64> space;  // successive readings
  QList<qint64> freed;
  Maintenance::Env env() {
    Maintenance::Env e;
    e.runScript = [this](const QString& s) {
      QMutexLocker l(&lock);
      scripts << s;
      return answer;
    };
    e.freeSpace = [this] {
      QMutexLocker l(&lock);
      return space.isEmpty() ? qint64(0) : space.takeFirst();
    };
    e.addFreed = [this](qint64 b) { freed << b; };
    return e;
  }
};

TEST(MaintenanceRun, GainIsCountedAndPhasesFollow) {
  FakeSystem sys;
  sys.answer = {QStringLiteral("glimbo-task dns 0\rglimbo-task ram 0\rglimbo-task snapshots 0"), {}};
  sys.space = {1'000'000, 4'000'000};
  Maintenance m(sys.env());
  m.run();
  EXPECT_EQ(m.phase().kind, Maintenance::Phase::running);
  // Unticking during the run changes neither its script nor its count.
  m.setSelected(QStringLiteral("dns"), false);
  ASSERT_TRUE(waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }));
  EXPECT_EQ(m.phase(), (Maintenance::Phase{Maintenance::Phase::done,
                                           QStringLiteral("Entretien fait : 3 tâches, %1 récupérés sur le disque.").arg(Fmt::bytes(3'000'000))}));
  EXPECT_EQ(sys.freed, QList<qint64>{3'000'000});
  ASSERT_EQ(sys.scripts.size(), 1);
  EXPECT_TRUE(sys.scripts[0].contains(QLatin1String("dscacheutil")));

  // Less free space afterwards: no gain, no statistics.
  sys.answer = {QStringLiteral("glimbo-task ram 0\nglimbo-task snapshots 0"), {}};
  sys.space = {4'000'000, 3'000'000};
  m.run();
  ASSERT_TRUE(waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }));
  EXPECT_EQ(m.phase().message, QStringLiteral("Entretien fait : 2 tâches."));
  EXPECT_EQ(sys.freed.size(), 1);

  // A cancelled prompt clears the previous message.
  sys.answer = {{}, QStringLiteral("User canceled. (-128)")};
  m.run();
  ASSERT_TRUE(waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }));
  EXPECT_EQ(m.phase(), Maintenance::Phase{});
  drainPool();
}

TEST(MaintenanceRun, NothingTickedDoesNothingAndThisSystemRefuses) {
  FakeSystem sys;
  Maintenance m(sys.env());
  for (const MaintenanceTask& t : Maintenance::defaultTasks()) m.setSelected(t.id, false);
  m.setPhase({Maintenance::Phase::done, QStringLiteral("before")});
  m.run();
  EXPECT_EQ(m.phase(), (Maintenance::Phase{Maintenance::Phase::done, QStringLiteral("before")}));
  EXPECT_TRUE(sys.scripts.isEmpty());

  // Here no administrator script can run: the run ends refused, nothing counted.
  Maintenance::Env env = Maintenance::Env::system();
  qint64 counted = 0;
  env.addFreed = [&counted](qint64 b) { counted += b; };
  Maintenance real(env);
  real.run();
  ASSERT_TRUE(waitFor([&] { return real.phase().kind != Maintenance::Phase::running; }));
  EXPECT_EQ(real.phase(), (Maintenance::Phase{Maintenance::Phase::failed, Lk(QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."))}));
  EXPECT_EQ(counted, 0);
  EXPECT_GT(Maintenance::freeSpace(), 0);
  drainPool();
}

}  // namespace
