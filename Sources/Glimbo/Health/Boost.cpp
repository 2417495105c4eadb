/*
 * Runs the analysis behind the optimisation screens and turns its findings into checklist lines.
 * analyser() clears the last run's results and starts the scans, attendreScanners() polls until
 * they are idle or its patience runs out, a background step looks for browsers and virtual
 * machines, and construire() builds the lines from all of it. occupe_ stays set along the whole
 * chain, so a second analysis cannot start in the middle. Scanners, timers, dialogs and system
 * actions are reached through BoostEnv, and views follow the state through the changed signal.
 */
#include "Health/Boost.h"

#include <QTimer>
#include <cmath>

#include "Activity/ActivityModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Background.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Log.h"
#include "Core/Navigation.h"
#include "Files/Duplicates.h"
#include "Health/FullScan.h"
#include "Health/Health.h"
#include "Kit/KitAsk.h"

// Fills the environment with the real services. Some members may stay empty, such as a missing
// model or an action this system does not offer, and the engine tests for those before using them.
BoostEnv BoostEnv::system(const Models& models) {
  BoostEnv e;
  e.cleaner = models.cleaner;
  e.files = models.files;
  e.startup = models.startup;
  e.monitor = &SystemMonitor::shared();
  e.journal = &Journal::shared();
  e.fullScan = [scan = models.fullScan] {
    if (scan) scan->start();
  };
  // The context object ties the callback to its owner: if that object is destroyed before the
  // delay ends, Qt drops the call.
  e.after = [](QObject* context, int ms, std::function<void()> then) { QTimer::singleShot(ms, context, std::move(then)); };
  e.browsers = NavigateurEnv::system();
  e.home = Disk::home();
  e.dataFolder = Platform::appDataFolder();
  e.homeVolume = [] { return Platform::volume(Disk::home()); };
  e.confirmTrash = &BoostEnv::askTrash;
  e.confirmRestart = &BoostEnv::askRestart;
  e.restart = [](QWidget* hote) { Health::restart(hote); };
  e.quitApp = [](const AppUsage& app) { SystemMonitor::shared().quit(app); };
  e.sound = [] { Platform::playEventSound(QStringLiteral("complete")); };
  e.reveal = [](const QString& path) { Platform::revealInFileManager(path); };
  e.showLargeFiles = [] { Navigation::go(Section::files); };
  // Where no settings page grants the access, there is nothing for the line to open.
  if (Disk::hasFullDiskAccessSettings()) e.openAccessSettings = [] { Disk::openFullDiskAccessSettings(); };
  return e;
}

// The answer callback is called even when nothing can be asked. Without a window it receives false
// at once, so the Trash is never emptied without a confirmation and the caller does not wait for
// nothing.
void BoostEnv::askTrash(QWidget* hote, int count, qint64 bytes, std::function<void(bool)> answer) {
  if (!hote) {
    qCWarning(lcHealth) << "no window to ask in before emptying the Trash: kept";
    answer(false);
    return;
  }
  Kit::ask(hote, L("Vider la Corbeille définitivement ?"), Cleaner::emptyTrashMessage(count, bytes), L("Garder la Corbeille"),
           L("Vider la Corbeille"), Kit::SheetButton::destructive, true, std::move(answer));
}

void BoostEnv::askRestart(QWidget* hote, std::function<void(bool)> answer) {
  if (!hote) {
    qCWarning(lcHealth) << "no window to ask in before restarting: not restarted";
    answer(false);
    return;
  }
  Kit::ask(hote, L("Redémarrer ton Mac ?"), L("Enregistre ton travail avant. Tes apps se fermeront."), L("Plus tard"),
           L("Redémarrer"), Kit::SheetButton::main, false, std::move(answer));
}

Boost::Boost(BoostEnv env, QObject* parent) : QObject(parent), env_(std::move(env)) {}

Boost::~Boost() = default;

std::optional<Boost::Simple> Boost::Ligne::simple() const {
  // Lines for an app, a browser, a group of files or a virtual machine hold another type in the
  // variant, and give no value here.
  if (const Simple* s = std::get_if<Simple>(&genre)) return *s;
  return std::nullopt;
}

qint64 Boost::total() const {
  qint64 sum = 0;
  for (const Ligne& l : lignes_)
    if (l.oui) sum += l.octets;
  return sum;
}

QList<Moved> Boost::deplaces() const {
  QList<Moved> out;
  for (const Range& r : deplaces_) out.append(r.moved);
  return out;
}

void Boost::setOui(const QString& ligneId, bool oui) {
  for (Ligne& l : lignes_)
    if (l.id == ligneId && l.oui != oui) {
      l.oui = oui;
      Q_EMIT changed();
    }
}

void Boost::setEtape(Etape e) {
  etape_ = e;
  Q_EMIT changed();
}

void Boost::setMesures(const std::optional<Mesure>& avant, const std::optional<Mesure>& apres) {
  // Both values are stored before the signal, so a listener never sees a new measure beside an old
  // one.
  avant_ = avant;
  apres_ = apres;
  Q_EMIT changed();
}

void Boost::setResultats(qint64 libere, qint64 enCorbeille, bool annulable) {
  libere_ = libere;
  enCorbeille_ = enCorbeille;
  annulable_ = annulable;
  Q_EMIT changed();
}

void Boost::setEtapes(const QStringList& faits, const QString& geste) {
  faits_ = faits;
  geste_ = geste;
  Q_EMIT changed();
}

// Tests the condition first, then again after each pause, and calls `then` once. A negative
// maxPolls waits without limit. With 2, there are at most two pauses and three tests, after which
// `then` runs even if the condition still holds, so it must not assume the opposite.
void Boost::waitWhile(std::function<bool()> condition, std::function<void()> then, int maxPolls) {
  if (!condition() || maxPolls == 0) {
    then();
    return;
  }
  env_.after(this, pasRunMs, [this, condition = std::move(condition), then = std::move(then), maxPolls]() mutable {
    waitWhile(std::move(condition), std::move(then), maxPolls < 0 ? -1 : maxPolls - 1);
  });
}

// ---- Measure ----

Mesure Boost::mesure() const {
  // The monitor is required here and is not tested, unlike in construire(), which can do without
  // one.
  const SystemMonitor& mon = *env_.monitor;
  const int broken = env_.startup ? env_.startup->brokenCount() : 0;
  // The monitor's disk figures are only a fallback, for when the home volume cannot be read or
  // reports no capacity.
  qint64 libre = mon.diskFree();
  qint64 capacite = mon.diskTotal();
  // Free space and capacity from one volume, the home folder's, which often is its own partition.
  if (env_.homeVolume)
    if (const std::optional<Platform::VolumeFacts> v = env_.homeVolume(); v && v->total > 0) {
      libre = v->available;
      capacite = v->total;
    }
  Mesure m;
  m.libre = libre;
  m.note = Health::evaluate(mon, broken).score;
  // A whole percentage: 12 GB used out of 16 gives 75. The minimum of 1 avoids a division by zero
  // when the total is not known.
  m.memoire = int(std::llround(double(mon.memUsed()) / double(std::max<qint64>(mon.memTotal(), 1)) * 100.0));
  m.panne = broken;
  // The used share of the disk, from 0 to 1: 250 GB free out of 1000 gives 0.75.
  m.disque = 1.0 - double(libre) / double(std::max<qint64>(capacite, 1));
  return m;
}

// Only three kinds of line lead somewhere: a virtual machine, the big files and the access to the
// Trash. For the others, or when the action is not available, nothing happens.
void Boost::ouvrir(const Ligne& ligne) const {
  if (const Machine* m = std::get_if<Machine>(&ligne.genre)) {
    if (env_.reveal) env_.reveal(m->url);
    return;
  }
  const std::optional<Simple> s = ligne.simple();
  if (s == Simple::regarder && env_.showLargeFiles) env_.showLargeFiles();
  if (s == Simple::acces && env_.openAccessSettings) env_.openAccessSettings();
}

// ---- Analysis ----

bool Boost::analyser() {
  // Returns false when a run is already going. True only means that the analysis has started; its
  // end is announced by the changed signal with the step at `pret`.
  if (occupe_) return false;
  occupe_ = true;
  // An undo's outcome belongs to the analysis the undo starts (it sets it again), no later one.
  retour_.reset();
  etape_ = Etape::analyse;
  apres_.reset();
  avant_.reset();
  deplaces_.clear();
  coupes_.clear();
  annulable_ = false;
  libere_ = 0;
  enCorbeille_ = 0;
  nettoyageSaute_ = false;
  // Emitted once all the results are reset and occupe_ is set, so a listener that calls analyser()
  // again is refused. The previous lines are still in place and stay until construire() replaces
  // them.
  Q_EMIT changed();
  if (env_.fullScan) env_.fullScan();
  env_.after(this, 0, [this] { attendreScanners(0); });
  return true;
}

void Boost::attendreScanners(int sleeps) {
  // The updates check is not waited for, which is why its card may still say that it is under way
  // once the checklist is ready.
  const bool busy = (env_.files && env_.files->scanning()) || (env_.startup && env_.startup->loading()) ||
                    (env_.cleaner && env_.cleaner->phase().kind == Cleaner::Phase::scanning);
  // The wait is bounded to attentesAnalyse pauses of pasAnalyseMs. Past that, the analysis goes on
  // with whatever the models hold instead of staying stuck on a slow scan.
  if (busy && sleeps < attentesAnalyse) {
    env_.after(this, pasAnalyseMs, [this, sleeps] { attendreScanners(sleeps + 1); });
    return;
  }
  using Found = std::pair<QList<Navigateur>, QList<MachineTrouvee>>;
  // The first function captures copies of its settings and not this object, so it can run without
  // touching the engine's state. The second one receives the result and does all the writing.
  Background::run(
      this,
      [browsers = env_.browsers, home = env_.home, data = env_.dataFolder, nav = env_.seuilNavigateur,
       vm = env_.seuilMachine] { return Found{Navigateur::ouverts(browsers, nav), machines(home, data, vm)}; },
      [this](const Found& found) {
        navigateurs_ = found.first;
        machines_ = found.second;
        // The lines are built before the step changes, so whoever reacts to `pret` finds the new
        // list. The signal goes out twice: from construire() while still busy, then here when all
        // is ready.
        construire();
        etape_ = Etape::pret;
        occupe_ = false;
        Q_EMIT changed();
      });
}

QList<BigFile> Boost::doublonsSurs(const FilesModel& files) {
  QList<BigFile> out;
  // The copies the duplicates sheet starts ticked, but for those outside the known folders.
  for (const BigFile& f : files.safeDuplicates())
    if (Duplicates::placeRank(f.url, files.places()) != 2) out.append(f);
  return out;
}

namespace {
// One part of a line: how it goes, and what, in the words the cleaning screen uses.
Boost::Ligne::Part part(bool definitif, const QString& quoi, qint64 octets) {
  return {definitif, definitif ? L("Supprimé pour de bon : %@", quoi) : L("Mis à la Corbeille, restaurable : %@", quoi), octets};
}
}  // namespace

// Replaces the whole checklist, in the order of the blocks below, and forgets earlier ticks. A
// block that finds nothing adds no line. Only useless files, duplicates and broken programs start
// ticked; the user has to choose the rest.
void Boost::construire() {
  QList<Ligne> out;
  const QList<CleanCategory> cats = env_.cleaner ? env_.cleaner->categories() : QList<CleanCategory>{};
  // What the run would remove of these categories: the ticked items of a cleaning category, every
  // listed item of the Trash (emptying it takes them all). A category that needs access counts 0.
  auto poids = [&cats](const QStringList& ids) {
    qint64 sum = 0;
    for (const CleanCategory& c : cats) {
      if (c.needsAccess || !ids.contains(c.id)) continue;
      for (const CleanItem& i : c.items)
        if (i.selected || c.mode == CleanMode::emptyTrash) sum += i.size;
    }
    return sum;
  };
  auto size = [](qint64 b) { return Fmt::bytes(b, false); };

  // Each part of a cleaning line: the categories that go for good, then those that go to the
  // Trash, by their own titles and modes.
  auto parts = [&cats](const QStringList& ids) {
    QList<Ligne::Part> found;
    // Makes at most two parts, one per outcome. Two ticked categories deleted for good, of 2 GB
    // and 1 GB, become a single part with both titles and 3 GB.
    for (const bool definitif : {true, false}) {
      QStringList noms;
      qint64 sum = 0;
      for (const CleanCategory& c : cats) {
        if (c.needsAccess || (c.mode == CleanMode::delete_) != definitif || !ids.contains(c.id)) continue;
        qint64 bytes = 0;
        for (const CleanItem& i : c.items)
          if (i.selected) bytes += i.size;
        // A category with nothing ticked must not be named among those that will go.
        if (bytes < 1) continue;
        noms << Lk(c.title);
        sum += bytes;
      }
      if (!noms.isEmpty()) found.append(part(definitif, noms.join(QStringLiteral(", ")), sum));
    }
    return found;
  };

  const QStringList inutiles = Cleaner::uselessIds();
  const qint64 u = poids(inutiles);
  if (u >= 1)
    out.append({QStringLiteral("inutiles"), L("Fichiers inutiles"), size(u), u, true, Simple::inutiles, parts(inutiles)});

  if (env_.files) {
    const QList<BigFile> surs = doublonsSurs(*env_.files);
    qint64 d = 0;
    for (const BigFile& f : surs) d += f.size;
    if (d > 0)
      out.append({QStringLiteral("doublons"),
                  surs.size() == 1 ? L("1 fichier en double") : L("%@ fichiers en double", qint64(surs.size())), size(d), d,
                  true, Simple::doublons});
  }

  const qint64 a = poids({"ia"});
  if (a > 0) out.append({QStringLiteral("ia"), L("Modèles d'IA téléchargés"), size(a), a, false, Simple::ia, parts({"ia"})});
  const qint64 c = poids({"dev"});
  if (c > 0) out.append({QStringLiteral("dev"), L("Caches de code"), size(c), c, false, Simple::dev, parts({"dev"})});
  const qint64 t = poids({"trash"});
  if (t > 0) out.append({QStringLiteral("corbeille"), L("Vider ta Corbeille"), size(t), t, false, Simple::corbeille});

  const int n = env_.startup ? env_.startup->brokenCount() : 0;
  if (n >= 1)
    out.append({QStringLiteral("panne"), n == 1 ? L("1 programme en panne") : L("%@ programmes en panne", n), L("Couper"), 0,
                true, Simple::panne});

  if (env_.monitor) {
    const QList<AppUsage>& apps = env_.monitor->topApps();
    // Only the first two apps of the list are looked at, so a third never replaces one that is
    // passed over. An app needs a bundle path and more than 1,000,000,000 bytes of memory.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, apps.size()); ++i) {
      const AppUsage& app = apps.at(i);
      if (!app.bundlePath || app.memory <= 1'000'000'000) continue;
      // The memory appears in the text but the line weighs 0 bytes, because quitting an app frees
      // no disk space and must not swell the total.
      out.append({QStringLiteral("app-") + app.id, L("Quitter %@", app.name), Fmt::bytes(app.memory, true), 0, false,
                  App{app}});
    }
  }

  for (const Navigateur& nav : navigateurs_)
    out.append({QStringLiteral("nav-") + nav.id, L("Fermer %@ et vider son cache", nav.nom), size(nav.octets), nav.octets,
                false, Nav{nav}, {part(true, L("Cache de %@", nav.nom), nav.octets)}});

  QList<BigFile> vieux, archives, gros;
  qint64 o = 0, x = 0, g = 0;
  if (env_.files) {
    const qint64 threshold = env_.files->threshold();
    for (const BigFile& f : env_.files->files()) {
      // Each file goes into one group at most, and the order of the tests decides: an extracted
      // archive that is also an old download counts as an archive. The threshold applies only to
      // the last group. With a threshold of 500 MB, an old download of 200 MB is listed, while an
      // ordinary file of that size is not.
      if (f.duplicateOf) continue;
      if (f.alreadyExtracted) {
        archives.append(f);
        x += f.size;
      } else if (f.oldDownload) {
        vieux.append(f);
        o += f.size;
      } else if (f.size >= threshold) {
        gros.append(f);
        g += f.size;
      }
    }
  }
  if (o >= 1) {
    const QString titre = L("Vieux téléchargements");
    out.append({QStringLiteral("vieux"), titre, size(o), o, false, Fichiers{vieux}, {part(false, titre, o)}});
  }
  if (x >= 1) {
    const QString titre = L("Archives déjà décompressées");
    out.append({QStringLiteral("archives"), titre, size(x), x, false, Fichiers{archives}, {part(false, titre, x)}});
  }

  const auto trash = std::find_if(cats.begin(), cats.end(), [](const CleanCategory& k) { return k.id == QLatin1String("trash"); });
  // Only where a settings page can grant the access; elsewhere the cleaning screen says why the
  // Trash cannot be read, and the checklist offers no line that opens nothing.
  if (trash != cats.end() && trash->needsAccess && env_.openAccessSettings)
    out.append({QStringLiteral("acces"), L("Ta Corbeille"), L("Autoriser"), 0, false, Simple::acces});

  // The size is only shown: the weight is 0 because this line leads to the files screen and
  // removes nothing itself.
  if (g > 0)
    out.append({QStringLiteral("gros"),
                gros.size() == 1 ? L("1 gros fichier à regarder") : L("%@ gros fichiers à regarder", qint64(gros.size())),
                size(g), 0, false, Simple::regarder});

  // These also weigh 0. The summary finds the real size again through the path kept in the line,
  // so that path has to stay the one stored in machines_.
  for (const MachineTrouvee& m : machines_)
    out.append({QStringLiteral("vm-") + m.first, nomMachine(m.first), size(m.second), 0, false, Machine{m.first}});

  // The list is built aside and swapped in at the end, so listeners never see it half filled.
  lignes_ = out;
  Q_EMIT changed();
}
