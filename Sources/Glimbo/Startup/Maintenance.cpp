/*
 * Offers system upkeep tasks, runs the chosen ones and reports how it went. tasksFor() lists what
 * this machine can do, and run() works on a copy of the selection in the background. The
 * administrator's tasks go first, together behind one prompt, then the user's tasks one by one.
 * Both kinds are judged from marker lines in one shared output, which failedTasks() reads and
 * outcome() turns into the next phase. Env holds the functions that touch the system, so they can
 * be replaced.
 */
#include "Startup/Maintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "Core/Background.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Stats.h"
#include "Platform/Admin.h"
#include "Platform/Platform.h"
#include "Startup/MaintenanceCommands.h"

namespace {
const QString kMarker = QString::fromLatin1(MaintenanceCommands::kMarker);
// A trim of every disk, or a journal vacuum, may take minutes; the prompt waits for the user too.
constexpr int kAdminTimeoutMs = 30 * 60 * 1000;
// This limit applies to each user task, while the administrator's limit covers the prompt and all
// its tasks together.
constexpr int kUserTimeoutMs = 10 * 60 * 1000;
// pkexec's own statuses: the prompt was dismissed, or the authorisation refused or impossible.
constexpr int kPromptDismissed = 126;
constexpr int kPromptRefused = 127;

QString taskTitles(const QList<MaintenanceTask>& tasks, const QStringList& ids) {
  QStringList titles;
  for (const MaintenanceTask& t : tasks)
    if (ids.contains(t.id)) titles << Lk(t.title).toLower();
  return titles.join(QStringLiteral(", "));
}

// The task's command from the fixed table, at the first place this machine has its program.
std::optional<QStringList> command(const char* id, const Maintenance::Machine& m) {
  // Programs are tried in table order and the first one present wins. Empty slots in the table are
  // null and are skipped, for programs and arguments alike.
  for (const auto& c : MaintenanceCommands::kCommands) {
    if (std::strcmp(c.id, id) != 0) continue;
    for (const char* p : c.programs) {
      if (!p || !m.has || !m.has(QString::fromLatin1(p))) continue;
      QStringList argv{QString::fromLatin1(p)};
      for (const char* a : c.args)
        if (a) argv << QString::fromLatin1(a);
      return argv;
    }
  }
  return std::nullopt;
}
}  // namespace

Maintenance::Env Maintenance::Env::with(const QString& pkexec, const QString& helper) {
  return with(pkexec, helper, [](const QString& path) { return Platform::trustedHelper(path); });
}

// Builds the functions that run() calls. They hold copies of the prompt program and of the check,
// so they stay valid after this call returns.
Maintenance::Env Maintenance::Env::with(const QString& pkexec, const QString& helper,
                                        std::function<bool(const QString&)> trusted) {
  Env e;
  e.helper = helper;
  e.runAdmin = [pkexec, trusted](const QStringList& args) {
    Outcome o;
    // Checked again right before the prompt: the helper may have changed since the tasks were offered.
    if (pkexec.isEmpty() || args.isEmpty() || !trusted || !trusted(args.first())) {
      // Nothing has been started at this point, so outcome() can truthfully say that nothing was
      // changed.
      o.prompt = Outcome::Prompt::refused;
      return o;
    }
    const Platform::RunResult r = Platform::run(pkexec, args, kAdminTimeoutMs);
    o.output = QString::fromUtf8(r.out);
    // Any other status of zero or more leaves the prompt's value alone: whether each task worked
    // is then read from the output, not from this status.
    if (r.started && r.exitCode == kPromptDismissed) o.prompt = Outcome::Prompt::cancelled;
    else if (!r.started || r.exitCode == kPromptRefused || r.exitCode < 0) o.prompt = Outcome::Prompt::refused;
    return o;
  };
  e.runUser = [](const QStringList& cmd) {
    // -1 stands for a command that could not be run. Only a status of 0 counts as success, so the
    // task is reported as failed.
    if (cmd.isEmpty()) return -1;
    const Platform::RunResult r = Platform::run(cmd.first(), cmd.mid(1), kUserTimeoutMs);
    return r.started ? r.exitCode : -1;
  };
  e.freeSpace = [] { return Maintenance::freeSpace(); };
  e.addFreed = [](qint64 bytes) { Stats::addFreed(bytes); };
  return e;
}

Maintenance::Env Maintenance::Env::system() { return with(Platform::adminPromptProgram(), Platform::maintenanceHelperPath()); }

Maintenance::Machine Maintenance::Machine::here() {
  Machine m;
  m.has = [](const QString& p) {
    const QFileInfo fi(p);
    return fi.isFile() && fi.isExecutable();
  };
  // Only a helper that root alone can change is run as root: none in a build tree or the home.
  m.canElevate = !Platform::adminPromptProgram().isEmpty() && Platform::trustedHelper(Platform::maintenanceHelperPath());
  m.resolverRuns = Platform::resolverServiceRuns();
  m.trimmable = Platform::anyDiscardingDisk();
  return m;
}

Maintenance& Maintenance::shared() {
  // Built once, on first use, and never deleted. If that first use happens on another thread, the
  // object is moved to the application's thread, where its events are then handled.
  static Maintenance* m = [] {
    auto* made = new Maintenance(Env::system());
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) made->moveToThread(app->thread());
    return made;
  }();
  return *m;
}

Maintenance::Maintenance(Env env, QList<MaintenanceTask> tasks, QObject* parent)
    : QObject(parent), env_(std::move(env)), tasks_(std::move(tasks)) {}

QList<MaintenanceTask> Maintenance::defaultTasks() { return tasksFor(Machine::here()); }

QList<MaintenanceTask> Maintenance::tasksFor(const Machine& m) {
  QList<MaintenanceTask> out;
  // Adds a task only if it can work here: an administrator's task needs a usable helper, and every
  // task needs its program. The result tells the caller whether it was added.
  auto add = [&](const char* id, QString title, QString explanation, bool admin, bool selected) {
    if (admin && !m.canElevate) return false;
    const auto cmd = command(id, m);
    if (!cmd) return false;
    out << MaintenanceTask{QString::fromLatin1(id), title, explanation, *cmd, admin, selected};
    return true;
  };
  if (m.resolverRuns)
    add("dns", K("Vider le cache DNS"),
        K("Le carnet d'adresses des sites web. À vider quand un site ne charge plus ou charge mal."), true, true);
  if (m.trimmable)
    add("trim", K("Optimiser les disques SSD"),
        K("Signale aux disques SSD la place libérée (fstrim), pour qu'ils restent rapides à écrire."), true, true);
  add("journal", K("Alléger le journal du système"),
      K("Le système note tout ce qui se passe dans un journal. On n'en garde que les 200 Mo les plus récents."), true, true);
  const QString indexTitle = K("Reconstruire l'index de recherche");
  const QString indexText = K("Si la recherche de fichiers ne trouve plus rien. L'index se refait ensuite depuis le début, la recherche est incomplète pendant ce temps.");
  // The second indexer is tried only when the first is not there, so the list never shows two
  // tasks with the same title.
  if (!add("index", indexTitle, indexText, false, false)) add("index-kde", indexTitle, indexText, false, false);
  return out;
}

// Gives the helper's path followed by the ids of the selected administrator's tasks, such as
// helper, "dns", "trim". Only ids are passed, not commands. With no such task there is nothing to
// return, and run() then shows no prompt.
std::optional<QStringList> Maintenance::adminArguments(const QList<MaintenanceTask>& tasks, const QString& helper) {
  QStringList args{helper};
  for (const MaintenanceTask& t : tasks)
    if (t.selected && t.admin) args << t.id;
  if (args.size() == 1) return std::nullopt;
  return args;
}

// A report is a line of exactly three fields: marker, task id, status. Other output is ignored,
// and a later report for the same id replaces the earlier one.
QStringList Maintenance::failedTasks(const QList<MaintenanceTask>& chosen, const QString& output) {
  QHash<QString, QString> status;
  for (const QString& line : output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[0] == kMarker) status.insert(f[1], f[2]);
  }
  QStringList failed;
  for (const MaintenanceTask& t : chosen)
    if (status.value(t.id) != QLatin1String("0")) failed << t.id;  // no report counts as a failure
  return failed;
}

// The prompt's answer is checked before the output, because a prompt that was not accepted leaves
// no reports and would look like a failure of every task. Cancelling goes back to idle without a
// message. With three tasks chosen, three failures read as a refusal, while one failure names that
// task.
Maintenance::Phase Maintenance::outcome(const QList<MaintenanceTask>& chosen, const Env::Outcome& result, qint64 freed) {
  if (result.prompt == Env::Outcome::Prompt::cancelled) return {Phase::idle, {}};
  if (result.prompt == Env::Outcome::Prompt::refused) return {Phase::failed, L("macOS a refusé l'entretien. Rien n'a été changé.")};
  const QStringList failed = failedTasks(chosen, result.output);
  if (failed.size() == chosen.size()) return {Phase::failed, L("macOS a refusé l'entretien. Rien n'a été changé.")};
  if (!failed.isEmpty()) return {Phase::failed, L("Entretien inachevé : %@ n'a pas abouti.", taskTitles(chosen, failed))};
  const qsizetype n = chosen.size();
  if (freed >= 1) return {Phase::done, L("Entretien fait : %@ tâches, %@ récupérés sur le disque.", n, Fmt::bytes(freed))};
  if (n == 1) return {Phase::done, L("Entretien fait : 1 tâche.")};
  return {Phase::done, L("Entretien fait : %@ tâches.", n)};
}

qint64 Maintenance::freeSpace() {
  const auto v = Platform::volume(QStringLiteral("/"));
  return v ? v->available : 0;
}

bool Maintenance::anySelected() const {
  return std::any_of(tasks_.cbegin(), tasks_.cend(), [](const MaintenanceTask& t) { return t.selected; });
}

void Maintenance::setSelected(const QString& id, bool selected) {
  for (MaintenanceTask& t : tasks_)
    if (t.id == id) t.selected = selected;
  Q_EMIT changed();
}

void Maintenance::setPhase(const Phase& phase) {
  phase_ = phase;
  Q_EMIT changed();
}

void Maintenance::run() {
  // Copies the selected tasks, so a change of selection during the run affects neither the work
  // nor its report.
  QList<MaintenanceTask> chosen;
  for (const MaintenanceTask& t : tasks_)
    if (t.selected) chosen << t;
  if (chosen.isEmpty()) return;
  phase_ = {Phase::running, {}};
  Q_EMIT changed();

  struct Result {
    Env::Outcome outcome;
    qint64 freed = 0;
  };
  // The work uses copies of the environment and the tasks rather than this object, whose state is
  // only changed in the second function, once the result is there.
  Background::run(this, [env = env_, chosen] {
    const qint64 before = env.freeSpace ? env.freeSpace() : 0;
    Result r;
    // The administrator's part first: a dismissed or refused prompt leaves everything as it was.
    if (const auto args = adminArguments(chosen, env.helper)) {
      r.outcome = env.runAdmin ? env.runAdmin(*args) : Env::Outcome{{}, Env::Outcome::Prompt::refused};
      // Leaves before the user's tasks, so after a cancelled or refused prompt none of the chosen
      // tasks has run.
      if (r.outcome.prompt != Env::Outcome::Prompt::ran) return r;
    }
    for (const MaintenanceTask& t : chosen) {
      if (t.admin) continue;
      const int status = env.runUser ? env.runUser(t.command) : -1;
      // Writes the same kind of report that failedTasks() looks for. The leading line break keeps
      // it on its own line even if the output so far does not end with one.
      r.outcome.output += QStringLiteral("\n%1 %2 %3\n").arg(kMarker, t.id).arg(status);
    }
    const qint64 after = env.freeSpace ? env.freeSpace() : 0;
    // Other programs may write to the disk meanwhile, so a loss counts as 0: from 50 GB to 52 GB
    // gives 2 GB, from 50 GB to 48 GB gives 0.
    r.freed = after > before ? after - before : 0;
    return r;
  }, [this, chosen](const Result& r) {
    const Phase next = outcome(chosen, r.outcome, r.freed);
    // Space a finished run freed is counted, even when one of its tasks failed.
    if (r.outcome.prompt == Env::Outcome::Prompt::ran && r.freed >= 1 && env_.addFreed) env_.addFreed(r.freed);
    phase_ = next;
    Q_EMIT changed();
  });
}
