#include "Startup/Maintenance.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Shell.h"
#include "Core/Stats.h"
#include "Platform/Platform.h"

namespace {
// The line each task prints after it ran, with its exit status: "glimbo-task dns 0".
const QString kMarker = QStringLiteral("glimbo-task");

QString appleScriptString(const QString& s) {
  QString out = s;
  out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  out.replace(QStringLiteral("\""), QStringLiteral("\\\""));
  return out;
}

QString taskTitles(const QList<MaintenanceTask>& tasks, const QStringList& ids) {
  QStringList titles;
  for (const MaintenanceTask& t : tasks)
    if (ids.contains(t.id)) titles << Lk(t.title).toLower();
  return titles.join(QStringLiteral(", "));
}
}  // namespace

Maintenance::Env Maintenance::Env::system() {
  Env e;
  e.runScript = [](const QString& script) {
    const Shell::ScriptResult r = Shell::appleScript(script);
    return ScriptOutcome{r.result.value_or(QString()), r.error};
  };
  e.freeSpace = [] { return Maintenance::freeSpace(); };
  e.addFreed = [](qint64 bytes) { Stats::addFreed(bytes); };
  return e;
}

Maintenance& Maintenance::shared() {
  static Maintenance* m = [] {
    auto* made = new Maintenance(Env::system());
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread()) made->moveToThread(app->thread());
    return made;
  }();
  return *m;
}

Maintenance::Maintenance(Env env, QObject* parent) : QObject(parent), env_(std::move(env)), tasks_(defaultTasks()) {}

QList<MaintenanceTask> Maintenance::defaultTasks() {
  return {
      {QStringLiteral("dns"), K("Vider le cache DNS"),
       K("Le carnet d'adresses des sites web. À vider quand un site ne charge plus ou charge mal."),
       QStringLiteral("/usr/bin/dscacheutil -flushcache; /usr/bin/killall -HUP mDNSResponder"), true},
      {QStringLiteral("ram"), K("Libérer la mémoire vive"),
       K("Range la mémoire que les apps gardent sans s'en servir. Utile quand le Mac rame."),
       QStringLiteral("/usr/sbin/purge"), true},
      {QStringLiteral("snapshots"), K("Libérer l'espace gardé par macOS"),
       K("macOS garde des copies de secours de Time Machine sur le disque. On les réduit, tes sauvegardes externes ne bougent pas."),
       QStringLiteral("/usr/bin/tmutil thinlocalsnapshots / 999999999999 4"), true},
      {QStringLiteral("spotlight"), K("Reconstruire la recherche Spotlight"),
       K("Si la recherche ne trouve plus tes fichiers. Le Mac travaille ensuite une heure ou deux, la recherche est incomplète pendant ce temps."),
       QStringLiteral("/usr/bin/mdutil -E /"), false},
  };
}

QString Maintenance::shellText(const QList<MaintenanceTask>& tasks) {
  // Each task runs whatever the previous one did, then reports its own status; the ids are fixed
  // words, and the commands come only from the fixed table.
  QStringList parts;
  for (const MaintenanceTask& t : tasks)
    if (t.selected) parts << QStringLiteral("(%1); echo %2 %3 $?").arg(t.command, kMarker, t.id);
  return parts.join(QStringLiteral("; "));
}

std::optional<QString> Maintenance::script(const QList<MaintenanceTask>& tasks) {
  if (std::none_of(tasks.cbegin(), tasks.cend(), [](const MaintenanceTask& t) { return t.selected; })) return std::nullopt;
  return QStringLiteral("do shell script \"") + appleScriptString(shellText(tasks)) +
         QStringLiteral("\" with administrator privileges");
}

QStringList Maintenance::failedTasks(const QList<MaintenanceTask>& chosen, const QString& output) {
  // The administrator shell's lines may come back ending in carriage returns.
  QHash<QString, QString> status;
  for (QString line : output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[0] == kMarker) status.insert(f[1], f[2]);
  }
  QStringList failed;
  for (const MaintenanceTask& t : chosen)
    if (status.value(t.id) != QLatin1String("0")) failed << t.id;  // no report counts as a failure
  return failed;
}

Maintenance::Phase Maintenance::outcome(const QList<MaintenanceTask>& chosen, const Env::ScriptOutcome& result, qint64 freed) {
  if (result.error) {
    if (result.error->contains(QLatin1String("-128"))) return {Phase::idle, {}};  // password prompt cancelled
    return {Phase::failed, L("macOS a refusé l'entretien. Rien n'a été changé.")};
  }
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
  const std::optional<QString> text = script(tasks_);
  if (!text) return;
  QList<MaintenanceTask> chosen;
  for (const MaintenanceTask& t : tasks_)
    if (t.selected) chosen << t;
  phase_ = {Phase::running, {}};
  Q_EMIT changed();

  struct Result {
    Env::ScriptOutcome script;
    qint64 freed = 0;
  };
  auto* watcher = new QFutureWatcher<Result>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, chosen] {
    const Result r = watcher->result();
    watcher->deleteLater();
    const Phase next = outcome(chosen, r.script, r.freed);
    // Space a finished script freed is counted, even when one of its tasks failed.
    if (!r.script.error && r.freed >= 1 && env_.addFreed) env_.addFreed(r.freed);
    phase_ = next;
    Q_EMIT changed();
  });
  watcher->setFuture(QtConcurrent::run([env = env_, script = *text] {
    const qint64 before = env.freeSpace ? env.freeSpace() : 0;
    Result r;
    r.script = env.runScript ? env.runScript(script) : Env::ScriptOutcome{{}, L("Erreur")};
    const qint64 after = env.freeSpace ? env.freeSpace() : 0;
    r.freed = after > before ? after - before : 0;
    return r;
  }));
}
