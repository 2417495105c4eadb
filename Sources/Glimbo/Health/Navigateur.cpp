#include "Health/Navigateur.h"

#include <QDir>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>

#include "Core/Background.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Stats.h"

NavigateurEnv NavigateurEnv::system() {
  NavigateurEnv e;
  e.home = Disk::home();
  e.caches = Platform::cacheFolder();
  e.processes = [](const QStringList& names) { return Platform::userProcessesRunning(names); };
  e.running = [](qint64 pid) { return Platform::processRunning(pid); };
  e.quit = &Platform::quitProcess;
  e.after = [](QObject* context, int ms, std::function<void()> then) { QTimer::singleShot(ms, context, std::move(then)); };
  e.remove = [](const QString& path) { return Disk::remove(path); };
  return e;
}

const QList<Navigateur::Connu>& Navigateur::connus() {
  static const QList<Connu> table = {
      {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), QStringLiteral("google-chrome"), {QStringLiteral("chrome")}},
      {QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("chromium"),
       {QStringLiteral("chromium"), QStringLiteral("chromium-browser")}},
      {QStringLiteral("brave-browser"), QStringLiteral("Brave"), QStringLiteral("BraveSoftware/Brave-Browser"), {QStringLiteral("brave")}},
      {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge"), QStringLiteral("microsoft-edge"), {QStringLiteral("msedge")}},
      {QStringLiteral("opera"), QStringLiteral("Opera"), QStringLiteral("opera"), {QStringLiteral("opera")}},
      {QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("mozilla/firefox"),
       {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
  };
  return table;
}

QList<Navigateur> Navigateur::ouverts(const NavigateurEnv& env, qint64 minimum) {
  QList<Navigateur> out;
  if (!env.processes || env.caches.isEmpty()) return out;
  for (const Connu& c : connus()) {
    if (env.processes(c.executables).isEmpty()) continue;
    const QString folder = env.caches + u'/' + c.cache;
    const qint64 size = Disk::size(folder);
    if (size < minimum) continue;
    out.append({c.id, c.nom, folder, size});
  }
  return out;
}

bool Navigateur::deletable(const QString& folder, const NavigateurEnv& env) {
  auto clean = [](const QString& p) { return QDir::isAbsolutePath(p) && QDir::cleanPath(p) == p; };
  if (!clean(env.home) || env.home == QLatin1String("/")) return false;
  if (!clean(env.caches) || env.caches == QLatin1String("/")) return false;
  // The cache folder must not be the home folder or hold it.
  if (env.caches == env.home || env.home.startsWith(env.caches + u'/')) return false;
  if (!clean(folder)) return false;
  return folder.startsWith(env.caches + u'/');
}

namespace {

struct Quitting {
  QList<qint64> pids;
  int polls = 0;
};

}  // namespace

void Navigateur::fermerEtVider(const NavigateurEnv& env, QObject* context, std::function<void(bool)> done) const {
  const Navigateur self = *this;
  QStringList executables;
  for (const Connu& c : connus())
    if (c.id == id) executables = c.executables;

  // Deletes the folder off the main thread, then counts and journals it back here.
  auto empty = [self, env, context, done] {
    if (!deletable(self.dossier, env) || !env.remove) {
      done(false);
      return;
    }
    Background::run(
        context, [remove = env.remove, folder = self.dossier] { return remove(folder); },
        [self, env, done](bool removed) {
          if (removed) {
            Stats::addFreed(self.octets);
            Journal& journal = env.journal ? *env.journal : Journal::shared();
            journal.add(JournalEntry::Kind::cleanup, L("Cache de %@ vidé", self.nom), self.octets, {},
                        {{self.dossier, self.octets}});
          }
          done(removed);
        });
  };

  const QList<Platform::UserProcess> procs = env.processes && !executables.isEmpty() ? env.processes(executables)
                                                                                      : QList<Platform::UserProcess>{};
  if (procs.isEmpty()) {
    empty();
    return;
  }
  // The browser's own process trees: only their tops are asked to quit, they close the rest.
  QSet<qint64> all;
  for (const Platform::UserProcess& p : procs) all.insert(p.pid);
  auto state = std::make_shared<Quitting>();
  for (const Platform::UserProcess& p : procs) {
    state->pids.append(p.pid);
    if (!all.contains(p.parent) && env.quit) env.quit(p.pid);
  }
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, env, context, done, empty, weak = std::weak_ptr<std::function<void()>>(poll)] {
    const bool gone = std::none_of(state->pids.begin(), state->pids.end(),
                                   [&](qint64 pid) { return env.running && env.running(pid); });
    if (gone) {
      empty();
      return;
    }
    if (state->polls >= attentes) {
      done(false);  // still open (unsaved work, a hung process): its cache stays
      return;
    }
    ++state->polls;
    if (auto next = weak.lock()) env.after(context, attenteMs, [next] { (*next)(); });
  };
  // The chain keeps itself alive through the pending callback only.
  env.after(context, 0, [poll] { (*poll)(); });
}
