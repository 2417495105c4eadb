// The optimisation run: the ticked lines carried out one kind after the other as announced steps.
#include <QPointer>
#include <QSettings>
#include <memory>

#include "Cleaning/Cleaner.h"
#include "Core/Background.h"
#include "Core/Demo.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Prefs.h"
#include "Core/Stats.h"
#include "Health/Boost.h"
#include "Kit/ZibouView.h"

void Boost::confirmerCorbeille(QWidget* hote, std::function<void(bool)> then) {
  const auto line = std::find_if(lignes_.begin(), lignes_.end(),
                                 [](const Ligne& l) { return l.oui && l.simple() == Simple::corbeille; });
  if (line == lignes_.end()) {
    then(true);
    return;
  }
  int count = 0;
  qint64 bytes = 0;
  if (const CleanCategory* t = env_.cleaner ? env_.cleaner->trashCategory() : nullptr) {
    // Emptying takes every listed item, ticked or not: the question names them all.
    count = int(t->items.size());
    for (const CleanItem& i : t->items) bytes += i.size;
  }
  if (!env_.confirmTrash) {
    line->oui = false;
    Q_EMIT changed();
    then(false);
    return;
  }
  // The answer may come later: the line is found again by its id, the list may have been rebuilt.
  const QString id = line->id;
  QPointer<Boost> self(this);
  env_.confirmTrash(hote, count, bytes, [self, id, then = std::move(then)](bool yes) {
    if (!self) return;
    if (!yes) self->setOui(id, false);
    then(yes);
  });
}

void Boost::passer(const QString& texte) {
  if (!geste_.isEmpty()) faits_.append(geste_);
  geste_ = texte;
  Q_EMIT changed();
}

bool Boost::optimiser(QWidget* hote) {
  if (occupe_) return false;
  if (Snapshot::active) return lancer();
  // A plan runs as the user ticked it, however old: each item is checked against what the scan saw
  // just before it goes, so what changed since stays where it is and is not counted.
  // Answered at once (a test's asker), the run's start is the result; answered later, it starts then.
  auto result = std::make_shared<std::optional<bool>>();
  auto asking = std::make_shared<bool>(true);
  QPointer<Boost> self(this);
  confirmerCorbeille(hote, [self, result, asking](bool) {
    if (!self) return;
    const bool started = !self->occupe_ && self->lancer();
    if (*asking) *result = started;
  });
  *asking = false;
  return result->value_or(true);
}

bool Boost::lancer() {
  auto run = std::make_unique<Run>();
  for (const Ligne& l : lignes_)
    if (l.oui) run->lignes.append(l);
  if (run->lignes.isEmpty()) return false;
  avant_ = mesure();
  if (env_.keepsFirstScore) {
    QSettings settings;
    if (!settings.contains(Prefs::Key::premiereNote)) settings.setValue(Prefs::Key::premiereNote, avant_->note);
  }
  faits_.clear();
  geste_.clear();
  retour_.reset();
  etape_ = Etape::travail;
  occupe_ = true;
  nettoyageSaute_ = false;
  for (const Ligne& l : run->lignes) {
    const std::optional<Simple> s = l.simple();
    if (s == Simple::inutiles)
      for (const QString& id : Cleaner::uselessIds()) run->categories.insert(id);
    if (s == Simple::dev) run->categories.insert(QStringLiteral("dev"));
    if (s == Simple::ia) run->categories.insert(QStringLiteral("ia"));
    if (s == Simple::corbeille) run->corbeille = true;
  }
  run_ = std::move(run);
  Q_EMIT changed();
  env_.after(this, 0, [this] {
    run_->freedBefore = Stats::freedTotal();
    etape1();
  });
  return true;
}

void Boost::ranger(const QList<Moved>& moved) {
  // The copy's identity now, right after the move: later it is acted on only while it is the same.
  for (const Moved& m : moved)
    deplaces_.append({m, Platform::facts(m.inTrash, false), Platform::birthTime(m.inTrash)});
}

// 1 and 2: cleaning and the Trash, through the cleaner. A cleaner scan that the analysis stopped
// waiting for is waited for again; while it still runs, nothing is cleaned.
void Boost::etape1() {
  const bool cleaning = !run_->categories.isEmpty() || run_->corbeille;
  Cleaner* cleaner = env_.cleaner;
  if (!cleaning || !cleaner) {
    etape3();
    return;
  }
  waitWhile([cleaner] { return cleaner->phase().kind == Cleaner::Phase::scanning; },
            [this, cleaner] {
              if (cleaner->phase().kind == Cleaner::Phase::scanning) {
                nettoyageSaute_ = true;
                passer(L("Je laisse le nettoyage de côté : l'analyse des fichiers n'est pas finie"));
                etape3();
                return;
              }
              if (run_->categories.isEmpty()) {
                etape2();
                return;
              }
              passer(L("Je retire les fichiers inutiles"));
              for (const CleanCategory& c : cleaner->categories())
                cleaner->setSelected(c.id, run_->categories.contains(c.id));
              // Only a cleaning this run started gives its undo list: a refused one leaves
              // the list of an earlier cleaning there.
              if (!cleaner->clean()) {
                etape2();
                return;
              }
              waitWhile([cleaner] { return cleaner->phase().kind == Cleaner::Phase::cleaning; },
                        [this, cleaner] {
                          ranger(cleaner->undo());
                          etape2();
                        });
            },
            attentesScanNettoyage);
}

void Boost::etape2() {
  Cleaner* cleaner = env_.cleaner;
  if (!run_->corbeille || !cleaner) {
    etape3();
    return;
  }
  passer(L("Je vide la Corbeille"));
  if (!cleaner->emptyTrash()) {
    etape3();
    return;
  }
  waitWhile([cleaner] { return cleaner->phase().kind == Cleaner::Phase::cleaning; }, [this] { etape3(); });
}

void Boost::etape3() {
  FilesModel* files = env_.files;
  const bool ticked = std::any_of(run_->lignes.begin(), run_->lignes.end(),
                                  [](const Ligne& l) { return l.simple() == Simple::doublons; });
  if (!ticked || !files) {
    etape4();
    return;
  }
  passer(L("Je compare et je range les doublons"));
  QSet<QString> ids;
  for (const BigFile& f : doublonsSurs(*files)) ids.insert(f.id);
  // A move already going on is not this run's: its undo list is not taken.
  const bool started = !files->dupRunning();
  files->setDupSelection(ids);
  files->trashDuplicates();
  files->setShowDuplicates(false);
  waitWhile([files] { return files->dupRunning(); },
            [this, files, started] {
              if (started) ranger(files->dupUndo());
              etape4();
            });
}

void Boost::etape4() {
  StartupModel* startup = env_.startup;
  const bool ticked = std::any_of(run_->lignes.begin(), run_->lignes.end(),
                                  [](const Ligne& l) { return l.simple() == Simple::panne; });
  if (ticked && startup) {
    passer(L("Je coupe les programmes en panne"));
    coupes_.clear();
    for (const BackgroundAgent& a : startup->agents())
      if (a.enabled && (a.programMissing || a.state.kind == BackgroundAgent::State::broken)) coupes_.append(a);
    for (const BackgroundAgent& a : coupes_) startup->toggle(a);
    Q_EMIT changed();
  }
  etape5();
}

namespace {
struct FileMoves {
  QList<Moved> moved;
  QHash<QString, qint64> sizes;
};
}  // namespace

void Boost::etape5() {
  QList<BigFile> files;
  for (const Ligne& l : run_->lignes)
    if (const Fichiers* f = std::get_if<Fichiers>(&l.genre)) files.append(f->fichiers);
  if (files.isEmpty()) {
    etape6(0);
    return;
  }
  passer(L("Je range les fichiers qui ne servent plus"));
  QList<std::pair<QString, qint64>> planned;
  for (const BigFile& f : files) planned.append({f.url, f.size});
  Journal& journal = env_.journal ? *env_.journal : Journal::shared();
  const JournalTitle title = JournalTitle::both([] { return L("Fichiers qui ne servent plus mis à la Corbeille"); });
  const Journal::Removal removal = journal.beginLater(JournalEntry::Kind::file, title, planned);
  Background::run(
      this,
      [files, removal] {
        removal.waitUntilWritten();
        FileMoves r;
        for (const BigFile& f : files) {
          // Only while the path still names the file the scan listed.
          const std::optional<Moved> m = f.seen ? Disk::trashKeepingTrace(f.url, *f.seen) : Disk::trashKeepingTrace(f.url);
          if (!m) continue;
          r.moved.append(*m);
          r.sizes.insert(f.url, f.size);
        }
        return r;
      },
      [this, removal](const FileMoves& r) {
        ranger(r.moved);
        if (env_.files) {
          QSet<QString> gone;
          for (const Moved& m : r.moved) gone.insert(m.original);
          QList<BigFile> left = env_.files->files();
          left.removeIf([&gone](const BigFile& f) { return gone.contains(f.id); });
          env_.files->setFiles(left);
        }
        qint64 freed = 0;
        for (qint64 s : r.sizes) freed += s;
        removal.done({.freed = freed, .moved = r.moved, .sizes = r.sizes});
        etape6(0);
      });
}

void Boost::etape6(int index) {
  for (int i = index; i < run_->lignes.size(); ++i) {
    const Nav* nav = std::get_if<Nav>(&run_->lignes.at(i).genre);
    if (!nav) continue;
    passer(L("Je ferme %@ et je vide son cache", nav->navigateur.nom));
    NavigateurEnv browsers = env_.browsers;
    if (!browsers.journal) browsers.journal = env_.journal;
    nav->navigateur.fermerEtVider(browsers, this, [this, i](bool) { etape6(i + 1); });
    return;
  }
  etape7();
}

void Boost::etape7() {
  for (const Ligne& l : run_->lignes)
    if (const App* a = std::get_if<App>(&l.genre)) {
      passer(L("Je ferme %@", a->app.name));
      if (env_.quitApp) env_.quitApp(a->app);
    }
  etape8();
}

// 8: the processor calms down after the work before the last measure (at most 16 samples).
void Boost::etape8() {
  passer(L("Je mesure le résultat"));
  env_.after(this, 1800, [this] {
    if (env_.monitor) env_.monitor->wake();
    env_.after(this, 500, [this] { etape8Echantillon(0); });
  });
}

void Boost::etape8Echantillon(int extra) {
  const double cpu = env_.monitor ? env_.monitor->cpu() : 0;
  if (cpu < 0.6 || extra == 15) {
    etape9();
    return;
  }
  if (env_.monitor) env_.monitor->wake();
  env_.after(this, 500, [this, extra] { etape8Echantillon(extra + 1); });
}

void Boost::etape9() {
  qint64 inTrash = 0;
  for (const Range& r : deplaces_)
    if (intact(r)) inTrash += Disk::size(r.moved.inTrash);
  enCorbeille_ = inTrash;
  const qint64 difference = Stats::freedTotal() - run_->freedBefore;
  libere_ = difference >= 1 ? difference : 0;
  apres_ = mesure();
  annulable_ = !deplaces_.isEmpty() || !coupes_.isEmpty();
  ZibouState::shared().celebrate();
  if (env_.sound) env_.sound();
  etape_ = Etape::fini;
  occupe_ = false;
  run_.reset();
  Q_EMIT changed();
}
