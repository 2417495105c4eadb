// Self-test: waiting for an application to quit before uninstalling it, the AI tools' cleaning
// rules on a sample home, and the maintenance tasks' single administrator request.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>

#include "Apps/AppsModel.h"
#include "Cleaning/AITools.h"
#include "DevModes/SelfTest.h"
#include "Startup/Maintenance.h"

namespace SelfTest {

namespace {
// Puts a list into a check's label, so that a failing line shows what was found: one name gives
// ["2.1.9"], an empty list gives [].
QString quoted(const QStringList& names) {
  QStringList q;
  for (const QString& n : names) q << u'"' + n + u'"';
  return u'[' + q.join(QStringLiteral(", ")) + u']';
}

QStringList fileNames(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

// A small model manifest with one layer of its own and a config digest that is the same in each
// call. Two manifests made here therefore share the sha256:ccc block, which the check on shared
// blocks depends on.
QByteArray manifest(const char* layer) {
  QJsonObject config;
  config.insert(QStringLiteral("digest"), QStringLiteral("sha256:ccc"));
  QJsonObject l;
  l.insert(QStringLiteral("digest"), QString::fromLatin1(layer));
  QJsonObject root;
  root.insert(QStringLiteral("config"), config);
  root.insert(QStringLiteral("layers"), QJsonArray{l});
  return QJsonDocument(root).toJson();
}

// Every task this system's table has, as on a machine where every program is there.
Maintenance::Machine everyProgram() {
  Maintenance::Machine m;
  // Answers yes to each program asked about, so the task list does not depend on what the testing
  // machine has installed.
  m.has = [](const QString&) { return true; };
  m.canElevate = true;
  m.resolverRuns = true;
  m.trimmable = true;
  return m;
}
}  // namespace

void quitChecks(Run& run) {
  Report& r = run.report;

  // The wait for an application to quit; it sleeps between questions, so it runs off the main
  // thread while the event loop turns.
  {
    // Atomic because the pool thread counts while this thread reads the result.
    std::atomic<int> ticks{0};
    QElapsedTimer clock;
    clock.start();
    // The question answers no at 1 and 2 and yes at 3, so exactly 3 ticks show that the wait stops
    // at the first yes. The references stay valid because offMainThread() returns only after the
    // work is done.
    const bool ok = offMainThread<bool>([&ticks] { return AppsModel::wait(5, 0.05, [&ticks] { return ++ticks > 2; }); });
    r.check(QStringLiteral("F02 : attente jusqu'à la fermeture effective"), ok && ticks == 3 && clock.elapsed() < 2'000);
  }
  {
    QElapsedTimer clock;
    clock.start();
    const bool ok = offMainThread<bool>([] { return AppsModel::wait(0.3, 0.05, [] { return false; }); });
    const qint64 ms = clock.elapsed();
    // The lower bound proves that the full 0.3 s were granted; the upper one leaves a slow machine
    // some room but still catches a wait without end.
    r.check(QStringLiteral("F02 : abandon borné quand l'app ne se ferme pas (%1 ms)").arg(ms), !ok && ms >= 300 && ms < 2'000);
  }
  {
    InstalledApp ghost;
    ghost.id = ghost.url = QStringLiteral("/Applications/App-Fantome-Glimbo.app");
    ghost.name = QStringLiteral("Fantôme");
    ghost.bundleID = QStringLiteral("fr.quellon.fantome");
    ghost.size = 1;
    // An application that is not running counts as closed, so the result must be true and not a
    // timeout.
    const bool closed = offMainThread<bool>([ghost] { return AppsModel::closeAndWait(ghost, 0.2); });
    const bool none = offMainThread<bool>([ghost] { return AppsModel::running(ghost).isEmpty(); });
    r.check(QStringLiteral("F02 : app jamais lancée, aucune attente"), closed && none);
  }
  {
    // The check compares the start of a French sentence, which would fail for a user who chose
    // English.
    FrenchTexts french;
    r.check(QStringLiteral("F02 : message quand l'app reste ouverte"),
            L("%@ ne s'est pas fermée. Enregistre ton travail, quitte-la, puis réessaie : rien n'a été déplacé.", "X")
                .startsWith(QStringLiteral("X ne s'est pas fermée")));
  }

  // AI tools, in a sample home.
  const QString home = run.path(QStringLiteral("maison-ia"));
  const QString versions = home + QStringLiteral("/.local/share/claude/versions");
  QDir().mkpath(versions);
  for (const char* v : {"2.1.9", "2.1.10", "2.1.11", "2.1.12"})
    writeFile(versions + u'/' + QString::fromLatin1(v), QByteArray(100, char(1)));
  const QString link = home + QStringLiteral("/.local/bin/claude");
  // The link's folder has to exist first, as QFile::link() does not create it.
  QDir().mkpath(QFileInfo(link).path());
  // Makes 2.1.11 the version in use.
  QFile::link(versions + QStringLiteral("/2.1.11"), link);
  const QStringList old = fileNames(AITools::oldVersions(versions, link));
  // With 2.1.11 in use, 2.1.10 is the one before and 2.1.12 the pending update, which leaves
  // 2.1.9. This also needs versions compared number by number: as text, 2.1.9 would sort after
  // 2.1.12 and look like the newest.
  r.check(QStringLiteral("IA : garde la version utilisée, celle d'avant et la mise à jour en attente (%1)").arg(quoted(old)),
          old == QStringList{QStringLiteral("2.1.9")});
  r.check(QStringLiteral("IA : dossier absent, rien ne part"), AITools::oldVersions(versions + QStringLiteral("/absent"), link).isEmpty());

  // Desktop applications keep their caches in this system's configuration folder of the home.
  const QString cache = AITools::electronFolder(home, QStringLiteral("Claude")) + QStringLiteral("/Cache");
  QDir().mkpath(cache);
  r.check(QStringLiteral("IA : cache de Claude épargné quand Claude est ouvert"),
          !AITools::caches(home, {QStringLiteral("claude")}).contains(cache));
  // The same folder with no application running must be listed. Without this counterpart, the
  // check above would also pass if the cache were simply not found.
  r.check(QStringLiteral("IA : cache de Claude proposé quand Claude est fermé"), AITools::caches(home, {}).contains(cache));

  const QString store = home + QStringLiteral("/.ollama/models");
  const QString library = store + QStringLiteral("/manifests/registry.ollama.ai/library");
  writeFile(library + QStringLiteral("/llama3/8b"), manifest("sha256:aaa"));
  writeFile(library + QStringLiteral("/mistral/7b"), manifest("sha256:bbb"));
  // The blob files are named with a dash where the manifests' digests have a colon, so sha256:aaa
  // has to be matched to sha256-aaa.
  for (const char* blob : {"sha256-aaa", "sha256-bbb", "sha256-ccc"})
    writeFile(store + QStringLiteral("/blobs/") + QString::fromLatin1(blob), QByteArray(4'096, char(2)));
  const QList<AITools::Model> models = AITools::ollama(store);
  r.check(QStringLiteral("IA : 2 modèles Ollama trouvés"), models.size() == 2);
  // Looked up by its tag, so the check does not depend on the order in which the models are
  // listed.
  const auto llama = std::find_if(models.begin(), models.end(), [](const AITools::Model& m) {
    return QFileInfo(m.url).fileName() == QLatin1String("8b");
  });
  const bool found = llama != models.end();
  // llama3 uses aaa and ccc, but mistral needs ccc too, so aaa alone may go with it. The test on
  // found comes first because llama may be the end iterator, which must not be dereferenced.
  r.check(QStringLiteral("IA : un bloc partagé ne part jamais avec un seul modèle"),
          found && fileNames(llama->companions) == QStringList{QStringLiteral("sha256-aaa")});
  r.check(QStringLiteral("IA : nom lisible du modèle"), found && AITools::modelLabel(llama->url) == QStringLiteral("llama3 › 8b"));

  // Maintenance: the search index rebuild is not ticked by default; the ticked tasks that need
  // the administrator go behind one request; nothing ticked asks nothing.
  const QList<MaintenanceTask> tasks = Maintenance::tasksFor(everyProgram());
  // The search index task has one of two ids, depending on the system's table.
  const auto index = std::find_if(tasks.begin(), tasks.end(), [](const MaintenanceTask& t) {
    return t.id == QLatin1String("index") || t.id == QLatin1String("index-kde");
  });
  r.check(QStringLiteral("Entretien : index de recherche décoché par défaut"), index != tasks.end() && !index->selected);
  const QString helper = QStringLiteral("/usr/libexec/glimbo-maintenance");
  const std::optional<QStringList> admin = Maintenance::adminArguments(tasks, helper);
  // The helper appears once, at the front, with the tasks as its arguments: that is what keeps
  // several tasks behind a single request. The index must be absent because it is not ticked,
  // while "journal" shows that a ticked task does get through.
  r.check(QStringLiteral("Entretien : une seule commande administrateur"),
          admin && admin->count(helper) == 1 && admin->first() == helper && admin->contains(QStringLiteral("journal")) &&
              !admin->contains(QStringLiteral("index")) && !admin->contains(QStringLiteral("index-kde")));
  QList<MaintenanceTask> none = tasks;
  for (MaintenanceTask& t : none) t.selected = false;
  // Nothing ticked must give no value at all, not a list holding just the helper, which would
  // still ask for the administrator.
  r.check(QStringLiteral("Entretien : rien de coché, rien de lancé"), !Maintenance::adminArguments(none, helper));
}

}  // namespace SelfTest
