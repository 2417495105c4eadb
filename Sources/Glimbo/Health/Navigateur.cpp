/*
 * Finds running browsers whose cache is large, then quits one and deletes its cache. ouverts
 * matches the user's processes against the table of connus and measures the cache of each open
 * installation, giving one Navigateur for each that is big enough. fermerEtVider takes such a
 * result, asks its processes to quit, polls until they are gone, and only then deletes the folder,
 * provided deletable accepts it. All contact with the machine for processes, timing and removal
 * goes through the functions of NavigateurEnv.
 */
#include "Health/Navigateur.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "Core/Background.h"
#include "Core/BrowserInstallations.h"
#include "Core/BrowserSandboxes.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Stats.h"
#include "Platform/Processes.h"

// The journal stays null here, which makes fermerEtVider write to the shared one.
NavigateurEnv NavigateurEnv::system() {
  NavigateurEnv e;
  e.home = Disk::home();
  e.caches = Platform::cacheFolder();
  e.processes = [](const QStringList& names) { return Platform::userProcessesRunning(names); };
  e.running = [](qint64 pid) { return Platform::processRunning(pid); };
  e.quit = &Platform::quitProcess;
  // The timer is tied to the context: if that object is destroyed first, the callback is dropped
  // and a pending quit ends without calling done.
  e.after = [](QObject* context, int ms, std::function<void()> then) { QTimer::singleShot(ms, context, std::move(then)); };
  e.remove = [](const QString& path) { return Disk::remove(path); };
  return e;
}

const QList<Navigateur::Connu>& Navigateur::connus() {
  static const QList<Connu> table = {
      {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
      {QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("chromium"), QStringLiteral("org.chromium.Chromium")},
      {QStringLiteral("brave-browser"), QStringLiteral("Brave"), QStringLiteral("BraveSoftware/Brave-Browser"), QStringLiteral("com.brave.Browser")},
      {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge"), QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
      {QStringLiteral("opera"), QStringLiteral("Opera"), QStringLiteral("opera"), QStringLiteral("com.operasoftware.Opera")},
      {QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("mozilla/firefox"), QStringLiteral("org.mozilla.firefox")},
  };
  return table;
}

namespace {
// Drops the sandbox suffix before the search, so "firefox:flatpak" finds the "firefox" row. The
// pointer leads into the static table and stays valid.
const Navigateur::Connu* connuDe(const QString& id) {
  const QString base = id.section(u':', 0, 0);
  for (const Navigateur::Connu& c : Navigateur::connus())
    if (c.id == base) return &c;
  return nullptr;
}
}  // namespace

QList<Navigateur> Navigateur::ouverts(const NavigateurEnv& env, qint64 minimum) {
  QList<Navigateur> out;
  if (!env.processes || env.caches.isEmpty()) return out;
  // Listed once for all browsers, then sorted by identity in the loop below.
  const QList<Platform::UserProcess> procs = env.processes(BrowserInstallations::allExecutables());
  for (const Connu& c : connus()) {
    QStringList running;
    // No value means the process is not this browser; an empty string means the user's own
    // installation. A browser runs as several processes, so each installation is noted once.
    for (const Platform::UserProcess& p : procs)
      if (const std::optional<QString> bac = BrowserInstallations::of(p, c.identite); bac && !running.contains(*bac))
        running << *bac;
    for (const QString& bac : {QString(), QStringLiteral("Flatpak"), QStringLiteral("Snap")}) {
      if (!running.contains(bac)) continue;
      // Where that installation keeps its cache: the user's cache folder, or its sandbox's.
      QStringList folders;
      if (bac.isEmpty()) folders << env.caches + u'/' + c.cache;
      for (const BrowserRoot& r : BrowserSandboxes::roots(c.identite, env.home))
        if (r.sandbox == bac) folders << r.cache + u'/' + c.cache;
      QString folder;
      // Starting at -1 lets even a folder of size 0 be chosen. The largest folder wins, and the
      // first one on a tie.
      qint64 size = -1;
      for (const QString& f : folders)
        if (const qint64 s = Disk::size(f); s > size) {
          folder = f;
          size = s;
        }
      // The limit itself passes: with the default, a cache of exactly 100,000,000 bytes is listed.
      if (folder.isEmpty() || size < minimum) continue;
      // Two installations of one browser may be open: each line names its own.
      out.append({bac.isEmpty() ? c.id : c.id + u':' + bac.toLower(), BrowserInstallations::name(c.nom, bac), folder, size, bac});
    }
  }
  return out;
}

bool Navigateur::deletable(const QString& folder, const NavigateurEnv& env) {
  // A path must already be in its simplest form: "/a/../b" is refused because cleaning turns it
  // into "/b". Otherwise the prefix tests below could be passed by a path that climbs back out.
  auto clean = [](const QString& p) { return QDir::isAbsolutePath(p) && QDir::cleanPath(p) == p; };
  if (!clean(env.home) || env.home == QLatin1String("/")) return false;
  if (!clean(folder)) return false;
  // A sandboxed browser's cache folder, as the sandbox table finds it under the home.
  for (const Connu& c : connus())
    for (const BrowserRoot& r : BrowserSandboxes::roots(c.identite, env.home))
      if (clean(r.cache) && r.cache.startsWith(env.home + u'/') && folder.startsWith(r.cache + u'/')) return true;
  // Tested only after the sandboxes, so a sandbox folder can be accepted even when the user's
  // cache folder is unusable.
  if (!clean(env.caches) || env.caches == QLatin1String("/")) return false;
  // The cache folder must not be the home folder or hold it.
  if (env.caches == env.home || env.home.startsWith(env.caches + u'/')) return false;
  return folder.startsWith(env.caches + u'/');
}

namespace {

struct Quitting {
  QList<qint64> pids;
  int polls = 0;
};

}  // namespace

void Navigateur::fermerEtVider(const NavigateurEnv& env, QObject* context, std::function<void(bool)> done) const {
  // The callbacks run after this method has returned, when the object may be gone, so they work on
  // a copy.
  const Navigateur self = *this;
  const Connu* connu = connuDe(id);

  // Deletes the folder off the main thread, then counts and journals it back here.
  auto empty = [self, env, context, done] {
    // Checked at the moment of deletion, after any wait, so both ways into this step pass through
    // it.
    if (!deletable(self.dossier, env) || !env.remove) {
      done(false);
      return;
    }
    Background::run(
        context, [remove = env.remove, folder = self.dossier] { return remove(folder); },
        [self, env, done](bool removed) {
          if (removed) {
            // Counts the size measured when the browser was found; the folder is not measured
            // again after the quit.
            Stats::addFreed(self.octets);
            Journal& journal = env.journal ? *env.journal : Journal::shared();
            journal.add(JournalEntry::Kind::cleanup, JournalTitle::both([&self] { return L("Cache de %@ vidé", self.nom); }), self.octets, {},
                        {{self.dossier, self.octets}});
          }
          done(removed);
        });
  };

  // Only this installation's processes: quitting a Snap never stops the user's own browser.
  QList<Platform::UserProcess> procs;
  if (env.processes && connu)
    procs = BrowserInstallations::processesOf(env.processes(BrowserInstallations::allExecutables()), connu->identite, bac);
  // With nothing to wait for, the folder is emptied straight away; if it is refused, done runs
  // before this method returns.
  if (procs.isEmpty()) {
    empty();
    return;
  }
  // The browser's own process trees: only their tops are asked to quit, they close the rest.
  auto state = std::make_shared<Quitting>();
  // Every process is watched, not just the tops that are asked to quit, since a remaining child
  // could still be using the cache.
  for (const Platform::UserProcess& p : procs) state->pids.append(p.pid);
  if (env.quit)
    for (const Platform::UserProcess& p : BrowserInstallations::tops(procs)) env.quit(p.pid);
  // The function holds only a weak pointer to itself; a strong one would form a cycle and never be
  // freed.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, env, context, done, empty, weak = std::weak_ptr<std::function<void()>>(poll)] {
    const bool gone = std::none_of(state->pids.begin(), state->pids.end(),
                                   [&](qint64 pid) { return env.running && env.running(pid); });
    if (gone) {
      empty();
      return;
    }
    // The first check comes at once and 40 more follow, 250 ms apart, so the wait gives up after
    // about 10 seconds.
    if (state->polls >= attentes) {
      done(false);  // still open (unsaved work, a hung process): its cache stays
      return;
    }
    ++state->polls;
    // The lock succeeds because the callback now running still owns the function; the next
    // callback then takes over that ownership.
    if (auto next = weak.lock()) env.after(context, attenteMs, [next] { (*next)(); });
  };
  // The chain keeps itself alive through the pending callback only.
  env.after(context, 0, [poll] { (*poll)(); });
}
