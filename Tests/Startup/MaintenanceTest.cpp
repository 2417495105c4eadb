/*
 * Checks disk and system maintenance from the choice of tasks to the message that ends a run. The
 * steps that only compute (which tasks exist, what the helper is given, which tasks failed, what
 * is said) are tested through tables of cases. Whole runs then go through Maintenance, with a
 * script in the place of pkexec or with lambdas that record what they are asked. Report lines such
 * as "glimbo-task dns 0" tie the steps together: the prompt's output carries them, and the task
 * ids in them decide the final phase. A run ends after run() has returned, so results are read
 * once the phase has left running.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sysexits.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Startup/Maintenance.h"
#include "Platform/Admin.h"
#include "Platform/Platform.h"
#include "Startup/StartupSupport.h"

namespace {

using Outcome = Maintenance::Env::Outcome;
using Prompt = Outcome::Prompt;

// A machine that has every tool, an administrator prompt, a resolver and a trimmable disk.
Maintenance::Machine everything() {
  Maintenance::Machine m;
  // Says yes to every path, so the preferred tool wins wherever several would do: the expected
  // commands start with /usr/bin/resolvectl, not /bin/resolvectl, and the index task is
  // localsearch's, not balooctl6's.
  m.has = [](const QString&) { return true; };
  m.canElevate = m.resolverRuns = m.trimmable = true;
  return m;
}

QStringList taskIds(const QList<MaintenanceTask>& tasks) {
  QStringList out;
  for (const MaintenanceTask& t : tasks) out << t.id;
  return out;
}

QList<MaintenanceTask> ticked(const QStringList& ids) {
  QList<MaintenanceTask> tasks = Maintenance::tasksFor(everything());
  // Overwrites the default ticks instead of adding to them: ticked({"index"}) leaves dns, trim and
  // journal off. All four tasks are returned, and an id that matches none is ignored.
  for (MaintenanceTask& t : tasks) t.selected = ids.contains(t.id);
  return tasks;
}

// The selected tasks alone, in the order of tasksFor whatever the order of the ids. failedTasks
// and outcome take such a list, because every task they are given counts as part of the run;
// adminArguments does its own filtering on the full list.
QList<MaintenanceTask> chosen(const QStringList& ids) {
  QList<MaintenanceTask> out;
  for (const MaintenanceTask& t : ticked(ids))
    if (t.selected) out << t;
  return out;
}

TEST(MaintenanceTasks, OnlyWhatThisMachineCanRun) {
  const QList<MaintenanceTask> all = Maintenance::tasksFor(everything());
  // The order matters beyond this test: the run tests reach the index task as element 3.
  EXPECT_EQ(taskIds(all), (QStringList{"dns", "trim", "journal", "index"}));
  QList<bool> ticks;
  for (const MaintenanceTask& t : all) ticks << t.selected;
  // The index reset starts unticked, so a test that wants it has to select it.
  EXPECT_EQ(ticks, (QList<bool>{true, true, true, false}));
  EXPECT_EQ(all[0].command, (QStringList{"/usr/bin/resolvectl", "flush-caches"}));
  EXPECT_EQ(all[1].command, (QStringList{"/usr/sbin/fstrim", "--all"}));
  EXPECT_EQ(all[2].command, (QStringList{"/usr/bin/journalctl", "--vacuum-size=200M"}));
  EXPECT_EQ(all[3].command, (QStringList{"/usr/bin/localsearch", "reset", "--filesystem"}));
  // Not an administrator's task, which is why it alone remains when canElevate is false.
  EXPECT_FALSE(all[3].admin);

  struct Case {
    const char* what;
    std::function<void(Maintenance::Machine&)> edit;
    QStringList ids;
  };
  // Each case starts again from everything() and takes something away. In "tools found elsewhere"
  // no path of journalctl is accepted, so journal drops out, and balooctl6 in place of localsearch
  // turns index into index-kde.
  const Case cases[] = {
      {"no administrator prompt: only the user's task", [](auto& m) { m.canElevate = false; }, {"index"}},
      {"no resolver service", [](auto& m) { m.resolverRuns = false; }, {"trim", "journal", "index"}},
      {"no disk takes discards", [](auto& m) { m.trimmable = false; }, {"dns", "journal", "index"}},
      {"tools found elsewhere", [](auto& m) {
         m.has = [](const QString& p) { return p == "/bin/resolvectl" || p == "/sbin/fstrim" || p == "/usr/bin/balooctl6"; };
       }, {"dns", "trim", "index-kde"}},
      {"nothing installed", [](auto& m) { m.has = [](const QString&) { return false; }; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Maintenance::Machine m = everything();
    c.edit(m);
    EXPECT_EQ(taskIds(Maintenance::tasksFor(m)), c.ids);
  }
  // All three flags are true here, so only the missing tools shorten the list. The command must
  // start with the path that was found, not with the preferred one.
  const QList<MaintenanceTask> elsewhere = Maintenance::tasksFor({[](const QString& p) { return p == "/bin/resolvectl"; }, true, true, true});
  ASSERT_EQ(elsewhere.size(), 1);
  EXPECT_EQ(elsewhere[0].command.first(), QStringLiteral("/bin/resolvectl"));
}

TEST(MaintenanceTasks, AdministratorArgumentListNamesTasksOnly) {
  // The helper's path comes first, then bare task ids. Index is ticked but left out because it is
  // not an administrator's task, and no command line such as "fstrim --all" is handed over.
  EXPECT_EQ(Maintenance::adminArguments(ticked({"dns", "trim", "journal", "index"}), "/opt/g/glimbo-maintenance"),
            (QStringList{"/opt/g/glimbo-maintenance", "dns", "trim", "journal"}));
  EXPECT_EQ(Maintenance::adminArguments(ticked({"journal"}), "/h"), (QStringList{"/h", "journal"}));
  EXPECT_FALSE(Maintenance::adminArguments(ticked({"index"}), "/h"));  // a user task alone: no prompt
  EXPECT_FALSE(Maintenance::adminArguments(ticked({}), "/h"));
}

TEST(MaintenanceTasks, EachTaskReportsItsOwnStatus) {
  const QList<MaintenanceTask> three = chosen({"dns", "trim", "journal"});
  struct Case {
    const char* output;
    QStringList failed;
  };
  // A task passes only with a well-formed line of its own and status 0. Lines may end in a
  // carriage return, and the last may have no ending. In the second case trim's 32 is a failure;
  // in the fourth, the extra word spoils the line, so dns fails in spite of its 0.
  const Case cases[] = {
      {"glimbo-task dns 0\nglimbo-task trim 0\nglimbo-task journal 0\n", {}},
      {"glimbo-task dns 0\rglimbo-task trim 32\rglimbo-task journal 0", {"trim"}},
      {"noise\nglimbo-task dns 0\nglimbo-task journal 0\n", {"trim"}},  // no report: failed
      {"glimbo-task dns 0 extra\nglimbo-task trim 0\nglimbo-task journal 0\n", {"dns"}},
      {"", {"dns", "trim", "journal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(Maintenance::failedTasks(three, QString::fromUtf8(c.output)), c.failed);
  }
}

TEST(MaintenanceTasks, OutcomeOfARun) {
  const QList<MaintenanceTask> one = chosen({"journal"});
  const QList<MaintenanceTask> two = chosen({"dns", "journal"});
  const QString allOk = QStringLiteral("glimbo-task dns 0\nglimbo-task journal 0\n");
  using P = Maintenance::Phase;
  struct Case {
    const char* what;
    QList<MaintenanceTask> tasks;
    Outcome result;
    qint64 freed;
    P phase;
  };
  // Passed through Lk because the phase is compared with Lk's result, not with this literal.
  const QString refused = Lk(QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."));
  // The prompt's answer is looked at before the reports: a refusal fails even with 5 bytes freed,
  // and a dismissal gives an idle phase without a message. When all tasks fail, the text is the
  // same as for a refusal; when dns reports 0 and journal 1, only journal's title is named.
  const Case cases[] = {
      {"prompt dismissed", two, {{}, Prompt::cancelled}, 0, {P::idle, {}}},
      {"prompt refused", two, {{}, Prompt::refused}, 5, {P::failed, refused}},
      {"gain", two, {allOk, Prompt::ran}, 2'500'000'000,
       {P::done, QStringLiteral("Entretien fait : 2 tâches, %1 récupérés sur le disque.").arg(Fmt::bytes(2'500'000'000))}},
      {"no gain", two, {allOk, Prompt::ran}, 0, {P::done, QStringLiteral("Entretien fait : 2 tâches.")}},
      {"one task, no gain", one, {QStringLiteral("glimbo-task journal 0"), Prompt::ran}, 0, {P::done, QStringLiteral("Entretien fait : 1 tâche.")}},
      {"every task failed", two, {QStringLiteral("glimbo-task dns 1\nglimbo-task journal 127"), Prompt::ran}, 0, {P::failed, refused}},
      {"one of two failed", two, {QStringLiteral("glimbo-task dns 0\nglimbo-task journal 1"), Prompt::ran}, 0,
       {P::failed, QStringLiteral("Entretien inachevé : alléger le journal du système n'a pas abouti.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Maintenance::outcome(c.tasks, c.result, c.freed), c.phase);
  }
}

// A fake administrator prompt: a script standing in for pkexec that records its arguments and
// answers with the status the test gives it; with status 0 it prints what the helper would.
struct FakePrompt {
  // Declared before program and log, whose initialisers use it. The folder goes away with this
  // object, so a FakePrompt has to outlive the run that calls its script.
  QTemporaryDir tmp;
  QString program = tmp.filePath(QStringLiteral("pkexec"));
  QString log = tmp.filePath(QStringLiteral("args"));
  explicit FakePrompt(int status) {
    QFile f(program);
    f.open(QIODevice::WriteOnly);
    // Arguments are logged one to a line before the script answers, so a dismissed or refused call
    // leaves its trace too.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n").arg(log).toUtf8());
    // The shift drops the helper's path, leaving the task ids: called with the helper, dns and
    // journal, the script prints "glimbo-task dns 0" and "glimbo-task journal 0".
    f.write(status == 0 ? "shift; for t in \"$@\"; do echo \"glimbo-task $t 0\"; done\n"
                        : QByteArray("exit ") + QByteArray::number(status) + "\n");
    // Closed before anything runs it: the buffered text has to reach the disk, and Linux refuses
    // to execute a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QStringList seen() const {
    QFile f(log);
    // No log means the script was never started, which is how a test proves that the prompt was
    // not used.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
};

// The helper is expected beside the test program. applicationDirPath needs a live
// QCoreApplication.
QString helperProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/glimbo-maintenance"); }

// A helper that others can change: a copy in a temporary folder, writable by anyone.
QString changeableHelper(const QTemporaryDir& tmp) {
  const QString path = tmp.filePath(QStringLiteral("glimbo-maintenance"));
  QFile::copy(helperProgram(), path);
  // Owner and others keep their execute bits, so the copy is not refused merely for being
  // impossible to run.
  QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther |
                             QFile::ExeOther);
  return path;
}

// The build tree's helper stands for the installed one in these runs.
Maintenance::Env trusting(const QString& pkexec) {
  // The last argument replaces the trust check with one that accepts any path, since a helper in a
  // build folder need not meet the root-only rule. Leaving it out, as the run with a changeable
  // helper does, keeps the default check.
  return Maintenance::Env::with(pkexec, helperProgram(), [](const QString&) { return true; });
}

Maintenance::Phase runToEnd(Maintenance& m) {
  m.run();
  // The result of the wait is not used: after 60 seconds the phase returned is still running, and
  // the caller's comparison fails on it.
  waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }, 60'000);
  return m.phase();
}

TEST(MaintenanceRun, ThroughTheAdministratorPrompt) {
  using P = Maintenance::Phase;
  const QList<MaintenanceTask> tasks = ticked({"dns", "journal"});
  {
    // Dismissed: back to idle, nothing else ran, nothing counted.
    FakePrompt prompt(126);
    Maintenance::Env env = trusting(prompt.program);
    bool userRan = false;
    // Replaced so that the index reset is noticed if it is asked for, and is not carried out on
    // the machine running the tests.
    env.runUser = [&userRan](const QStringList&) {
      userRan = true;
      return 0;
    };
    QList<MaintenanceTask> withIndex = tasks;
    // Element 3 is index, the one user task. With it selected, the run has something left to do
    // after the prompt, and a dismissal must stop that too.
    withIndex[3].selected = true;
    Maintenance m(env, withIndex);
    m.setPhase({P::done, QStringLiteral("before")});
    // pkexec exits with 126 when the dialog is dismissed. P{} is idle with an empty message, so
    // the "before" set above must be gone as well.
    EXPECT_EQ(runToEnd(m), P{});
    EXPECT_EQ(prompt.seen(), (QStringList{helperProgram(), "dns", "journal"}));
    EXPECT_FALSE(userRan);
  }
  {
    // Refused (or no agent to ask): said so, nothing changed.
    FakePrompt prompt(127);
    Maintenance m(trusting(prompt.program), tasks);
    EXPECT_EQ(runToEnd(m), (P{P::failed, Lk(QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."))}));
  }
  {
    // Accepted: each task's report comes back through the prompt.
    FakePrompt prompt(0);
    Maintenance m(trusting(prompt.program), tasks);
    // Only the kind is compared, because the message would also carry the disk gain if one were
    // measured.
    EXPECT_EQ(runToEnd(m).kind, P::done);
  }
  {
    // A helper others can change: the prompt is never asked to run it.
    FakePrompt prompt(0);
    Maintenance m(Maintenance::Env::with(prompt.program, changeableHelper(prompt.tmp)), tasks);
    EXPECT_EQ(runToEnd(m).kind, P::failed);
    // This script would have reported success, so the failed phase together with an empty log
    // shows that the check came before the prompt.
    EXPECT_EQ(prompt.seen(), QStringList());
  }
  // No prompt program at all: refused, never run through anything else.
  Maintenance none(trusting(QString()), tasks);
  EXPECT_EQ(runToEnd(none).kind, P::failed);
  drainPool();
}

// Run by the user (never through pkexec), the helper stops before any task, saying why; a caller
// naming itself as pkexec's changes nothing.
TEST(MaintenanceHelper, RefusesAnyoneButTheAdministrator) {
  for (const bool claimsPkexec : {false, true}) {
    SCOPED_TRACE(claimsPkexec ? "PKEXEC_UID set" : "plain run");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (claimsPkexec) env.insert(QStringLiteral("PKEXEC_UID"), QStringLiteral("0"));
    p.setProcessEnvironment(env);
    // As root, the run is made as nobody's.
    if (::geteuid() == 0) p.setChildProcessModifier([] {
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // If a step fails, the child leaves with 99, which is not EX_NOPERM, so the test fails
        // instead of running the helper as root. _exit skips the exit handlers inherited from the
        // test process.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
      });
    // Both names are valid administrator tasks, so the refusal can only come from who is calling.
    p.start(helperProgram(), {QStringLiteral("dns"), QStringLiteral("journal")});
    ASSERT_TRUE(p.waitForFinished(10'000));
    EXPECT_EQ(p.exitCode(), EX_NOPERM);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());  // no task ran
    EXPECT_TRUE(p.readAllStandardError().contains("pkexec"));
  }
}

// The administrator prompt names what will run: the three tasks in the program's own words, in
// French, and in English as the English table gives it.
TEST(MaintenanceHelper, ThePromptNamesTheTasks) {
  QFile policy(QStringLiteral(GLIMBO_FIXTURES "/../../Resources/org.glimbo.maintenance.policy.in"));
  ASSERT_TRUE(policy.open(QIODevice::ReadOnly));
  QHash<QString, QString> message;  // language ("" for the default) -> text
  QXmlStreamReader xml(&policy);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("message")) {
      // A message without xml:lang gives an empty string, the key under which the default French
      // text is looked up.
      const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
      message.insert(lang, xml.readElementText());
    }
  }
  // atEnd() is also true after a parse error, so a document broken halfway would otherwise look
  // like a short one.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_EQ(message.keys().size(), 2);
  const QString french = message.value(QString()), english = message.value(QStringLiteral("en"));
  EXPECT_EQ(I18n::en().value(french), english);
  // Titles start with a capital but stand inside a sentence in the prompt: "Vider le cache DNS" is
  // searched for as "vider le cache DNS". Only the first letter changes, and an empty string is
  // returned as it is because at(0) needs a character.
  const auto lowered = [](QString s) { return s.isEmpty() ? s : s.replace(0, 1, s.at(0).toLower()); };
  for (const char* title : {"Vider le cache DNS", "Optimiser les disques SSD", "Alléger le journal du système"}) {
    const QString fr = QString::fromUtf8(title);
    // Checked first because value() gives an empty string for a missing key, and every text
    // contains the empty string, so the English check would pass for nothing.
    ASSERT_TRUE(I18n::en().contains(fr)) << title;
    EXPECT_TRUE(french.contains(lowered(fr))) << title;
    EXPECT_TRUE(english.contains(lowered(I18n::en().value(fr)))) << title;
  }
}

TEST(MaintenanceHelper, TrustedOnlyWhenRootAloneCanChangeIt) {
  const QString helper = QStringLiteral("/usr/local/libexec/glimbo/glimbo-maintenance");
  // Builds the file details the check reads: type and permission bits in mode, owned by root:root
  // unless a case says otherwise.
  const auto node = [](mode_t mode, uid_t uid = 0, gid_t gid = 0) {
    struct stat st {};
    st.st_mode = mode;
    st.st_uid = uid;
    st.st_gid = gid;
    return st;
  };
  // A system-wide install: every folder root's, 0755; the helper root:root 0755.
  const QHash<QString, struct stat> installed = {
      {"/", node(S_IFDIR | 0755)},
      {"/usr", node(S_IFDIR | 0755)},
      {"/usr/local", node(S_IFDIR | 0755)},
      {"/usr/local/libexec", node(S_IFDIR | 0755)},
      {"/usr/local/libexec/glimbo", node(S_IFDIR | 0755)},
      {helper, node(S_IFREG | 0755)},
  };
  struct Case {
    const char* what;
    QString path;
    QHash<QString, struct stat> changes;
    bool trusted;
  };
  // Each case changes one entry of the install or asks for another path. 0775 adds group write and
  // 0757 adds write for others. The rule is stricter for the helper than for the folders above it:
  // a folder may belong to group 50 while that group cannot write to it, but the helper may not
  // belong to another group even at 0755. A sticky bit does not excuse a folder that anyone can
  // write to.
  const Case cases[] = {
      {"installed by root", helper, {}, true},
      {"a folder owned by root's group, not writable by it", helper, {{"/usr/local", node(S_IFDIR | 0755, 0, 50)}}, true},
      {"the helper owned by the user", helper, {{helper, node(S_IFREG | 0755, 1000, 1000)}}, false},
      {"the helper in another group", helper, {{helper, node(S_IFREG | 0755, 0, 1000)}}, false},
      {"the helper writable by its group", helper, {{helper, node(S_IFREG | 0775)}}, false},
      {"the helper writable by anyone", helper, {{helper, node(S_IFREG | 0757)}}, false},
      {"the helper not executable", helper, {{helper, node(S_IFREG | 0644)}}, false},
      {"the helper a link", helper, {{helper, node(S_IFLNK | 0777)}}, false},
      {"the helper a folder", helper, {{helper, node(S_IFDIR | 0755)}}, false},
      {"its folder writable by its group", helper, {{"/usr/local/libexec/glimbo", node(S_IFDIR | 0775)}}, false},
      {"a folder above owned by the user", helper, {{"/usr/local", node(S_IFDIR | 0755, 1000)}}, false},
      {"a folder above writable by anyone, sticky", helper, {{"/usr/local", node(S_IFDIR | 01777)}}, false},
      {"a folder above a link", helper, {{"/usr/local", node(S_IFLNK | 0777)}}, false},
      {"a relative path", "usr/local/libexec/glimbo/glimbo-maintenance", {}, false},
      {"a path through ..", "/usr/local/libexec/glimbo/../glimbo/glimbo-maintenance", {}, false},
      {"nothing there", "/usr/local/libexec/glimbo/other", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QHash<QString, struct stat> table = installed;
    for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) table.insert(it.key(), it.value());
    // Stands in for lstat, with nullopt for a path that does not exist. It describes a link
    // itself, not its target, which is what lets the link cases be told apart.
    const auto lstat = [&table](const QString& p) -> std::optional<struct stat> {
      if (!table.contains(p)) return std::nullopt;
      return table.value(p);
    };
    EXPECT_EQ(Platform::trustedHelper(c.path, lstat), c.trusted);
  }
  // Read from the disk as well.
  const QTemporaryDir tmp;
  EXPECT_FALSE(Platform::trustedHelper(changeableHelper(tmp)));
  EXPECT_TRUE(Platform::maintenanceHelperPath().endsWith(QStringLiteral("/libexec/glimbo/glimbo-maintenance")));
  // A relative path would be refused by trustedHelper, as the table above shows.
  EXPECT_TRUE(QDir::isAbsolutePath(Platform::maintenanceHelperPath()));
}

TEST(MaintenanceRun, HelperRunsOnlyItsOwnTasks) {
  // Unknown names, paths and options are refused; a user task is no administrator's task.
  const Platform::RunResult r = Platform::run(helperProgram(), {QStringLiteral("/bin/sh"), QStringLiteral("--all"),
                                                                QStringLiteral("index"), QStringLiteral("dns; reboot")});
  ASSERT_TRUE(r.started);
  // Without root this is still 2 and not EX_NOPERM, so the names are checked before the caller is.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
}

// A runner whose answers and free-space readings the test decides.
struct FakeSystem {
  // Taken by the callbacks that use the prepared answers, since a run may call them from another
  // thread. The test changes those answers only between runs.
  QMutex lock;
  QList<QStringList> admin, user;
  Outcome answer;
  int userStatus = 0;
  // One reading is taken from the front each time, first before the tasks and then after them; the
  // gain is the second minus the first. An exhausted list reads as 0.
  QList<qint64> space;  // successive readings
  QList<qint64> freed;
  // The callbacks hold a pointer to this object, so it must outlive each Maintenance built from
  // the result.
  Maintenance::Env env() {
    Maintenance::Env e;
    e.helper = QStringLiteral("/h");
    e.runAdmin = [this](const QStringList& a) {
      QMutexLocker l(&lock);
      admin << a;
      // The same answer whatever the arguments are, so a test has to prepare report lines for the
      // tasks it selects.
      return answer;
    };
    e.runUser = [this](const QStringList& c) {
      QMutexLocker l(&lock);
      user << c;
      return userStatus;
    };
    e.freeSpace = [this] {
      QMutexLocker l(&lock);
      return space.isEmpty() ? qint64(0) : space.takeFirst();
    };
    e.addFreed = [this](qint64 b) { freed << b; };
    return e;
  }
};

TEST(MaintenanceRun, GainIsCountedAndUserTasksRunAfter) {
  FakeSystem sys;
  sys.answer = {QStringLiteral("glimbo-task dns 0\nglimbo-task trim 0\nglimbo-task journal 0\n"), Prompt::ran};
  // Free space goes from 1,000,000 to 4,000,000 bytes, a gain of 3,000,000, which is expected both
  // in the message and in the single addFreed call.
  sys.space = {1'000'000, 4'000'000};
  QList<MaintenanceTask> tasks = Maintenance::tasksFor(everything());
  tasks[3].selected = true;
  Maintenance m(sys.env(), tasks);
  m.run();
  // Read straight after run(), without waiting: the phase has to change before run() returns.
  EXPECT_EQ(m.phase().kind, Maintenance::Phase::running);
  // Unticking during the run changes neither its tasks nor its count.
  m.setSelected(QStringLiteral("dns"), false);
  ASSERT_TRUE(waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }));
  EXPECT_EQ(m.phase(), (Maintenance::Phase{Maintenance::Phase::done,
                                           QStringLiteral("Entretien fait : 4 tâches, %1 récupérés sur le disque.").arg(Fmt::bytes(3'000'000))}));
  EXPECT_EQ(sys.freed, QList<qint64>{3'000'000});
  EXPECT_EQ(sys.admin, (QList<QStringList>{{"/h", "dns", "trim", "journal"}}));
  EXPECT_EQ(sys.user, (QList<QStringList>{{"/usr/bin/localsearch", "reset", "--filesystem"}}));

  // A user task alone asks for no administrator; its failure is reported by name.
  for (const char* id : {"trim", "journal"}) m.setSelected(QString::fromLatin1(id), false);
  // Dns was unticked during the first run and trim and journal just now, so index is the only task
  // left.
  sys.userStatus = 1;
  sys.space = {4'000'000, 3'000'000};
  m.run();
  ASSERT_TRUE(waitFor([&] { return m.phase().kind != Maintenance::Phase::running; }));
  // Index was the whole run, so its failure means that every task failed, and the general message
  // is given.
  EXPECT_EQ(m.phase(), (Maintenance::Phase{Maintenance::Phase::failed, Lk(QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."))}));
  EXPECT_EQ(sys.admin.size(), 1);
  // Free space fell by 1,000,000 bytes during this run, and nothing is added to the total.
  EXPECT_EQ(sys.freed.size(), 1);

  // Nothing ticked: nothing runs, the phase stays.
  m.setSelected(QStringLiteral("index"), false);
  m.setPhase({Maintenance::Phase::done, QStringLiteral("before")});
  m.run();
  // No wait is needed, since a run with no selected task starts nothing. Keeping "before" shows
  // that the last result is not wiped either.
  EXPECT_EQ(m.phase().message, QStringLiteral("before"));
  EXPECT_GT(Maintenance::freeSpace(), 0);
  drainPool();
}

}  // namespace
