/*
 * Shows the optimisation in one of two modes, fixed at construction: a running analysis or the
 * summary that follows it. The static functions work out states, figures and captions from the
 * models and the checklist lines without touching a widget. The builders create the widgets of one
 * mode, with most texts left empty, and refresh() fills them in again each time the engine or a
 * model signals a change. During the analysis a timer also polls the path and count being scanned,
 * but only while the view is visible. In the summary, a click on a card opens a review sheet tied
 * to this view, or goes to the updates screen.
 */
#include "Health/BilanVue.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Cleaning/Cleaner.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Navigation.h"
#include "Core/ScanActivity.h"
#include "Files/FilesModel.h"
#include "Health/BilanParts.h"
#include "Health/ExamenVue.h"
#include "Kit/Decor.h"
#include "Kit/Kit.h"
#include "Kit/Sheet.h"
#include "Kit/ZibouGlouton.h"
#include "Startup/StartupModel.h"
#include "Updates/UpdatesModel.h"

namespace {
QLabel* centre(QLabel* l) {
  l->setAlignment(Qt::AlignHCenter);
  return l;
}

// Fades a widget in (at once in screenshot runs, which must not catch it half drawn).
void fondu(QWidget* w) {
  if (Kit::still()) return;
  auto* effect = new QGraphicsOpacityEffect(w);
  effect->setOpacity(0);
  w->setGraphicsEffect(effect);
  // The guard goes null by itself if the widget is destroyed, so the end of the animation never
  // reaches a dead one.
  QPointer<QWidget> guard(w);
  QVariantAnimation* a = Spring::easeOut(w, "fondu", 0.0, 1.0, Spring::easeOutMs, [effect](const QVariant& v) {
    effect->setOpacity(v.toReal());
  });
  // Removing the effect at the end matters: while one is set, Qt draws the widget through an
  // intermediate pixmap at each repaint.
  QObject::connect(a, &QVariantAnimation::finished, w, [guard] {
    if (guard) guard->setGraphicsEffect(nullptr);
  });
}

// The five cards in two centred rows of the same card width: (W − 24) / 3.
class GrilleCartes : public QWidget {
 public:
  explicit GrilleCartes(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Two rows of 176 and a gap of 12 make 364. The height is fixed because the cards are placed
    // by hand in resizeEvent, with no layout to ask for it.
    setFixedHeight(2 * CarteFamille::hauteur + 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void add(CarteFamille* c) { cartes_ << c; }
  QSize sizeHint() const override { return {3 * 240 + 24, 2 * CarteFamille::hauteur + 12}; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const int W = width();
    // The 24 is the two gaps of 12 between three cards: a width of 744 gives cards of 240. Below
    // 24 the result would be negative, so it stops at 0.
    const int w = std::max(0, (W - 24) / 3);
    for (int i = 0; i < cartes_.size(); ++i) {
      const int row = i < 3 ? 0 : 1;
      // The first row takes up to three cards and the second takes the rest. With five cards at a
      // width of 744, the second row has 2, its span is 2 × 240 + 12 = 492, and it starts at (744
      // − 492) / 2 = 126.
      const int inRow = row == 0 ? std::min<int>(3, cartes_.size()) : int(cartes_.size()) - 3;
      const int index = row == 0 ? i : i - 3;
      const int span = inRow * w + (inRow - 1) * 12;
      const int x0 = (W - span) / 2;
      cartes_[i]->setGeometry(x0 + index * (w + 12), row * (CarteFamille::hauteur + 12), w, CarteFamille::hauteur);
    }
  }

 private:
  QList<CarteFamille*> cartes_;
};

// Adds up the big files at or over the threshold. The flag decides whether old downloads and
// already extracted archives count too: the analysis tile includes them, while the card leaves
// them out because the checklist gives them lines of their own.
qint64 grosFichiers(const FilesModel& files, bool avecVieuxEtArchives) {
  qint64 sum = 0;
  for (const BigFile& f : files.files()) {
    // A copy of another file is left out here, since the duplicates family is where it gets
    // counted.
    if (f.duplicateOf || f.size < files.threshold()) continue;
    if (!avecVieuxEtArchives && (f.oldDownload || f.alreadyExtracted)) continue;
    sum += f.size;
  }
  return sum;
}
}  // namespace

// ---- What the models say ----

bool BilanVue::fini(Famille f, const BilanModeles& m) {
  // Tells whether a family has its result. A missing model counts as finished, so that a family
  // with nothing to search cannot hold up the progress. The answer can go back to false when a
  // model starts scanning again.
  switch (f) {
    case Famille::inutiles: {
      if (!m.cleaner) return true;
      const auto k = m.cleaner->phase().kind;
      // Each phase other than these two counts as unfinished, including one where no scan has
      // begun.
      return k == Cleaner::Phase::ready || k == Cleaner::Phase::done;
    }
    case Famille::doublons:
    // Both families come from the same file scan, so they finish together. Having scanned once is
    // not enough: a new scan under way makes them unfinished again.
    case Famille::gros: return !m.files || (m.files->scanned() && !m.files->scanning());
    case Famille::vitesse: return !m.startup || (!m.startup->loading() && m.startup->lastScan().has_value());
    // Finished here only means that no check is running, not that one succeeded. The texts ask
    // appsVerifiees() before they claim that the apps are up to date.
    case Famille::applications: return !m.updates || !m.updates->scanning();
  }
  return true;
}

int BilanVue::finies(const BilanModeles& m) {
  int n = 0;
  for (Famille f : Familles::all()) n += fini(f, m) ? 1 : 0;
  return n;
}

// Scans may overlap, but a single family is shown as the current one: the first unfinished in the
// order of Familles::all(). If the first and third are done, the second is current and the fourth
// waits, even if its scan is already running.
std::optional<Famille> BilanVue::enCours(bool analyse, const BilanModeles& m) {
  if (!analyse) return std::nullopt;
  for (Famille f : Familles::all())
    if (!fini(f, m)) return f;
  return std::nullopt;
}

BilanVue::Etat BilanVue::etat(Famille f, bool analyse, const BilanModeles& m) {
  if (!analyse || fini(f, m)) return Etat::fini;
  // An unfinished family is either the current one or waiting. The comparison is with an optional,
  // which equals no family when it is empty.
  return enCours(analyse, m) == f ? Etat::encours : Etat::attente;
}

// Reads the models directly, because the checklist lines are only built once the analysis is over;
// resume() is the counterpart that works from those lines.
QString BilanVue::apercu(Famille f, const BilanModeles& m) {
  switch (f) {
    case Famille::inutiles: {
      qint64 s = 0;
      if (m.cleaner)
        for (const CleanCategory& c : m.cleaner->categories()) {
          if (c.needsAccess) continue;
          if (!Cleaner::uselessIds().contains(c.id)) continue;
          // What the run would remove: the items left ticked, as the checklist line counts them.
          for (const CleanItem& i : c.items)
            if (i.selected) s += i.size;
        }
      return s > 0 ? Fmt::bytes(s) : L("Rien");
    }
    case Famille::doublons: {
      // The same selection as the duplicates line of the checklist, so the tile and the line that
      // follows it agree on the size.
      const QList<BigFile> surs = m.files ? Boost::doublonsSurs(*m.files) : QList<BigFile>{};
      if (surs.isEmpty()) return L("Aucun");
      qint64 s = 0;
      for (const BigFile& b : surs) s += b.size;
      return Fmt::bytes(s);
    }
    case Famille::vitesse: {
      const int n = m.startup ? m.startup->brokenCount() : 0;
      if (n <= 0) return L("Rien");
      return n == 1 ? L("1 panne") : L("%@ pannes", n);
    }
    case Famille::applications: {
      const qint64 n = m.updates ? m.updates->listedCount() : 0;
      // An empty list has two meanings: nothing to update, or nothing that could be read. Only a
      // check that read something may say that all is up to date.
      if (n == 0) return appsVerifiees(m) ? L("À jour") : L("Non vérifié");
      return n == 1 ? L("1 mise à jour") : L("%@ mises à jour", n);
    }
    case Famille::gros: {
      const qint64 s = m.files ? grosFichiers(*m.files, true) : 0;
      return s > 0 ? Fmt::bytes(s) : L("Rien");
    }
  }
  return {};
}

// Chooses the card's figure and caption together, so that the caption tells what the figure stands
// for: what is ticked, what was found but left out, or nothing at all.
std::pair<QString, QString> BilanVue::resume(Famille f, const QList<Boost::Ligne>& lignes, const Boost& b,
                                             const BilanModeles& m) {
  const qsizetype n = lignes.size();
  switch (f) {
    case Famille::inutiles:
    case Famille::doublons: {
      // t is all that was found and g the ticked share. With 3 GB found, 1 GB ticked shows 1 GB
      // "out of 3 GB found", nothing ticked shows the 3 GB as outside the selection, and
      // everything ticked shows 3 GB as selected.
      qint64 t = 0, g = 0;
      for (const Boost::Ligne& l : lignes) {
        t += l.octets;
        if (l.oui) g += l.octets;
      }
      if (t < 1) return {L("Rien"), L("Tout va bien")};
      if (g == 0) return {Fmt::bytes(t), L("À examiner, hors sélection")};
      if (g >= t) return {Fmt::bytes(g), L("Sélectionnés")};
      return {Fmt::bytes(g), L("Sur %@ trouvés", Fmt::bytes(t))};
    }
    case Famille::vitesse: {
      if (n == 0) return {L("Rien"), L("Tout va bien")};
      const int k = m.startup ? m.startup->brokenCount() : 0;
      // There are lines but no broken program, so the figure counts the lines themselves, as apps
      // that could be closed.
      if (k < 1) return {n == 1 ? L("1 app") : L("%@ apps", qint64(n)), L("À fermer, hors sélection")};
      // The caption promises a cut only while the line of broken programs is ticked; once it is
      // unticked, the same figure is shown as something to check.
      const bool coupe = std::any_of(lignes.begin(), lignes.end(),
                                     [](const Boost::Ligne& l) { return l.oui && l.simple() == Boost::Simple::panne; });
      return {k == 1 ? L("1 panne") : L("%@ pannes", k), coupe ? L("Seront coupées") : L("À vérifier, hors sélection")};
    }
    case Famille::applications: {
      // The count the updates screen lists, system updates included.
      const qint64 u = m.updates ? m.updates->listedCount() : 0;
      // This test comes before the "up to date" one, which would otherwise hide a check that is
      // still running or that read nothing.
      if (u == 0 && !appsVerifiees(m))
        return m.updates && (m.updates->scanning() || m.updates->systemScanning()) ? std::pair{L("En cours"), L("Je vérifie tes apps…")}
                                                  : std::pair{L("Non vérifié"), L("Rien n'a pu être vérifié")};
      if (u == 0) return {L("À jour"), L("Tout va bien")};
      return {u == 1 ? L("1 mise à jour") : L("%@ mises à jour", u), L("Hors sélection")};
    }
    case Famille::gros: {
      if (n == 0) return {L("Rien"), L("Tout va bien")};
      qint64 s = 0;
      for (const Boost::Ligne& l : lignes) {
        // The lines for virtual machines and big files weigh 0 bytes, which keeps them out of the
        // selected total. Their real sizes are therefore looked up again: a machine by its path in
        // the engine's list, the big files in the files model.
        if (const Boost::Machine* vm = std::get_if<Boost::Machine>(&l.genre)) {
          for (const Boost::MachineTrouvee& t : b.machinesTrouvees())
            if (t.first == vm->url) {
              s += t.second;
              break;
            }
        } else if (l.simple() == Boost::Simple::regarder && m.files) {
          // Passing false leaves out old downloads and extracted archives, as the checklist does
          // when it works out the size on this line.
          s += grosFichiers(*m.files, false);
        }
      }
      return {Fmt::bytes(s), L("À examiner, hors sélection")};
    }
  }
  return {};
}

bool BilanVue::appsVerifiees(const BilanModeles& m) { return m.updates && m.updates->anythingChecked(); }

bool BilanVue::vaQuelquePart(Famille f, const Boost& b, const BilanModeles& m) {
  // The checklist has no line for updates, so this card relies on the updates model alone. Each
  // other card opens only if at least one line belongs to its family.
  if (f == Famille::applications) return m.updates && m.updates->listedCount() > 0;
  return std::any_of(b.lignes().begin(), b.lignes().end(), [f](const Boost::Ligne& l) { return Familles::contient(f, l.genre); });
}

QString BilanVue::titreResume(qint64 total) {
  return total > 0 ? L("%@ sélectionnés", Fmt::bytes(total)) : L("Rien de sélectionné");
}

QString BilanVue::sousTitreResume(qint64 total) {
  return total < 1 ? L("Ouvre une carte pour choisir ce qui part.") : L("Vérifie les éléments avant de valider.");
}

// ---- The view ----

BilanVue::BilanVue(bool analyse, Boost& b, const BilanModeles& m, QWidget* hote, QWidget* parent)
    : QWidget(parent), analyse_(analyse), b_(b), m_(m), hote_(hote) {
  setObjectName(analyse ? QStringLiteral("bilanAnalyse") : QStringLiteral("bilanResume"));
  setAttribute(Qt::WA_TranslucentBackground);
  Theme::applyDark(this);
  // Only one set of widgets is built. The pointers of the other mode stay null for the life of the
  // view, so code that either mode can reach has to check them.
  if (analyse_) buildAnalyse();
  else buildResume();
  // The connections come after the widgets, because refresh() writes to them without checking. The
  // direct call at the end fills in the texts that the builders left empty.
  connect(&b_, &Boost::changed, this, &BilanVue::refresh);
  if (m_.cleaner) connect(m_.cleaner, &Cleaner::changed, this, &BilanVue::refresh);
  if (m_.files) connect(m_.files, &FilesModel::changed, this, &BilanVue::refresh);
  if (m_.startup) connect(m_.startup, &StartupModel::changed, this, &BilanVue::refresh);
  if (m_.updates) connect(m_.updates, &UpdatesModel::changed, this, &BilanVue::refresh);
  refresh();
}

void BilanVue::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The timer exists only in analysis mode. Reading once before it starts avoids showing an old
  // path until the first tick, 250 ms later.
  if (sondage_) {
    lireActivite();
    sondage_->start();
  }
}

void BilanVue::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (sondage_) sondage_->stop();
}

void BilanVue::buildAnalyse() {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(20);

  // The search box.
  auto* box = new Panneau(16, Palette::surface, [] {
    QColor c = Palette::sakura;
    c.setAlphaF(0.35f);
    return c;
  }(), this);
  box->setObjectName(QStringLiteral("boiteRecherche"));
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(24, 28, 24, 28);
  inner->setSpacing(12);
  boiteImage_ = new QWidget(box);
  // This holder keeps its 112 × 112 whatever happens inside it, so the box does not move when
  // refreshAnalyse() swaps the floating picture for another.
  boiteImage_->setFixedSize(112, 112);
  inner->addWidget(boiteImage_, 0, Qt::AlignHCenter);
  phrase_ = centre(Kit::label(QString(), 28, Theme::semibold, Qt::white, true, box));
  phrase_->setObjectName(QStringLiteral("phraseRecherche"));
  inner->addWidget(phrase_);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(13);
  chemin_ = new TextLine(QStringLiteral(" "), mono, Palette::textFaint, Qt::ElideMiddle, box, Qt::AlignHCenter);
  chemin_->setObjectName(QStringLiteral("cheminRecherche"));
  chemin_->setMaximumWidth(560);
  inner->addWidget(chemin_, 0, Qt::AlignHCenter);
  // With no minimum width, a long path is cut in its middle instead of pushing the box wider; the
  // maximum above stops it at 560.
  chemin_->setMinimumWidth(0);
  chemin_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  compte_ = centre(Kit::label(QString(), 13, Theme::regular, Palette::textSoft, false, box));
  compte_->setObjectName(QStringLiteral("compteRecherche"));
  inner->addWidget(compte_);
  col->addWidget(box);

  // The tiles.
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(12);
  // Equal stretch, together with the ignored width hint set in pastille(), gives all the tiles the
  // same width whatever their texts.
  for (Famille f : Familles::all()) tiles->addWidget(pastille(f), 1);
  col->addLayout(tiles);

  // The progress.
  auto* progress = new QWidget(this);
  progress->setFixedWidth(320);
  auto* pcol = new QVBoxLayout(progress);
  pcol->setContentsMargins(0, 0, 0, 0);
  pcol->setSpacing(6);
  // Starts from the current progress rather than 0, for a view created when some searches are
  // already over: two finished give 0.4. The divisor has to match the number of families in
  // Familles::all(), which finies() counts.
  glouton_ = new ZibouGlouton(double(finies(m_)) / 5.0, progress);
  glouton_->setFixedSize(320, 28);
  pcol->addWidget(glouton_);
  progres_ = centre(Kit::label(QString(), 13, Theme::regular, Palette::textSoft, false, progress));
  progres_->setObjectName(QStringLiteral("progresRecherche"));
  pcol->addWidget(progres_);
  col->addWidget(progress, 0, Qt::AlignHCenter);

  // The path and count are polled, never published per file; screenshots keep one frame.
  sondage_ = new QTimer(this);
  // The interval is in milliseconds: one hour for a snapshot, so that no tick changes the frame,
  // and a quarter of a second otherwise.
  sondage_->setInterval(Snapshot::active ? 3'600'000 : 250);
  connect(sondage_, &QTimer::timeout, this, &BilanVue::lireActivite);
  lireActivite();
}

// Builds one tile and records the parts that change in pastilles_, where refreshAnalyse() and
// valeurPastille() find them. The tile starts with both the check mark and the wheel; the refresh
// decides which one shows.
QWidget* BilanVue::pastille(Famille f) {
  auto* tile = new Panneau(12, Palette::surface, Theme::white(0.08), this);
  tile->setObjectName(QStringLiteral("pastille-") + Familles::raw(f));
  tile->setMinimumHeight(104);
  tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* col = new QVBoxLayout(tile);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* objet = new ObjetVue(Familles::image(f), 32, tile);
  objet->setFixedSize(32, 32);
  row->addWidget(objet);
  row->addStretch(1);
  auto* coche = new SymbolView("checkmark.circle.fill"_sym, 15, Palette::good, tile);
  auto* roue = new Roue(tile);
  row->addWidget(coche, 0, Qt::AlignVCenter);
  row->addWidget(roue, 0, Qt::AlignVCenter);
  col->addLayout(row);
  auto* titre = new TextLine(Familles::titre(f), Theme::font(13), Palette::textSoft, Qt::ElideRight, tile);
  col->addWidget(titre);
  // The figure may shrink to 0.8 of its size, from 17 down to 13.6, before it is cut.
  auto* valeur = new TexteAjuste(L("En cours"), Theme::font(17, Theme::semibold), Palette::textFaint, 0.8, tile);
  valeur->setObjectName(QStringLiteral("valeurPastille"));
  col->addWidget(valeur);
  col->addStretch(1);
  pastilles_.append({f, objet, coche, roue, valeur});
  return tile;
}

void BilanVue::lireActivite() {
  // This method is public and can be called in summary mode, where these labels do not exist.
  if (!chemin_) return;
  const auto [path, count] = ScanActivity::shared().snapshot();
  // An empty path keeps one space, so the box keeps its height.
  const QString shown = path.isEmpty() ? QStringLiteral(" ") : path;
  // Comparing first avoids setting the text and the tooltip four times a second while the same
  // file is being read. The tooltip receives the real path, not the space that stands in for an
  // empty one.
  if (chemin_->text() != shown) {
    chemin_->setText(shown);
    Kit::setPlainToolTip(chemin_, path);
  }
  const QString c = L("%@ fichiers examinés", Fmt::count(count));
  if (compte_->text() != c) compte_->setText(c);
}

void BilanVue::buildResume() {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(24);

  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  titre_ = centre(Kit::label(QString(), 28, Theme::semibold, Qt::white, true, this));
  titre_->setObjectName(QStringLiteral("titreResume"));
  sousTitre_ = centre(Kit::label(QString(), 13, Theme::regular, Palette::textSoft, true, this));
  sousTitre_->setObjectName(QStringLiteral("sousTitreResume"));
  header->addWidget(titre_);
  header->addWidget(sousTitre_);
  col->addLayout(header);

  auto* grille = new GrilleCartes(this);
  for (Famille f : Familles::all()) {
    auto* c = new CarteFamille(Familles::titre(f), Familles::image(f), grille);
    c->setObjectName(QStringLiteral("carte-") + Familles::raw(f));
    connect(c, &QAbstractButton::clicked, this, [this, f] {
      // The card is looked up and checked at the moment of the click, because each refresh may
      // change whether it can be opened.
      const CarteFamille* card = carte(f);
      if (!card || !card->ouvrable()) return;
      // Updates have a screen of their own; the other families open their review sheet here.
      if (f == Famille::applications) Navigation::go(Section::updates);
      else setExamen(f);
    });
    grille->add(c);
    cartes_.append({f, c});
  }
  col->addWidget(grille);

  auto* action = new QVBoxLayout;
  action->setSpacing(8);
  optimiser_ = new GrosBouton(L("Optimiser la sélection"), this);
  optimiser_->setObjectName(QStringLiteral("optimiserSelection"));
  // If the host screen has been destroyed, its guarded pointer is null and the confirmation sits
  // on this view instead.
  connect(optimiser_, &QAbstractButton::clicked, this, [this] { b_.optimiser(hote_ ? hote_.data() : this); });
  action->addWidget(optimiser_, 0, Qt::AlignHCenter);
  action->addWidget(centre(Kit::label(L("Mises à jour et gros fichiers ne partent jamais tout seuls : tu les examines."), 13,
                                      Theme::regular, Palette::textFaint, true, this)));
  col->addLayout(action);
}

void BilanVue::refresh() {
  if (analyse_) refreshAnalyse();
  else refreshResume();
}

void BilanVue::refreshAnalyse() {
  const std::optional<Famille> now = enCours(true, m_);
  const QString nom = now ? Familles::image(*now) : QStringLiteral("optimiser");
  const QString key = now ? Familles::raw(*now) : QStringLiteral("fin");
  // Changes arrive many times during a scan. The picture and the phrase are replaced only when the
  // current family changes, otherwise their entrance would start over at each signal. The stored
  // key starts empty, so the first refresh always creates them.
  if (key != imageNom_) {
    imageNom_ = key;
    if (image_) image_->deleteLater();
    image_ = new Flotte(new ImageEntrante(nom, 112), boiteImage_);
    image_->setGeometry(0, 0, 112, 112);
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    image_->show();
    phrase_->setText(now ? Familles::recherche(*now) : L("Je termine l'analyse…"));
    fondu(phrase_);
  }
  for (const Pastille& p : pastilles_) {
    const bool done = fini(p.f, m_);
    // The effect itself records that the picture is dimmed, so no separate flag is needed. It is
    // added once at 0.55, and setting it to null when the family finishes also deletes it.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(p.objet->graphicsEffect());
    if (!done && !effect) {
      effect = new QGraphicsOpacityEffect(p.objet);
      effect->setOpacity(0.55);
      p.objet->setGraphicsEffect(effect);
    } else if (done && effect) {
      p.objet->setGraphicsEffect(nullptr);
    }
    // This has to be read before the two visibility changes below. The mark fades in only when it
    // takes over from a wheel that was showing, so later refreshes of a finished tile do not play
    // it again.
    if (done && !p.coche->isVisibleTo(this) && p.roue->isVisibleTo(this)) fondu(p.coche);
    p.coche->setVisible(done);
    p.roue->setVisible(!done);
    p.valeur->setText(done ? apercu(p.f, m_) : L("En cours"));
    p.valeur->setColor(done ? QColor(Qt::white) : Palette::textFaint);
  }
  const int n = finies(m_);
  glouton_->setProgression(double(n) / 5.0);
  progres_->setText(L("%@ recherches sur %@ terminées", n, 5));
}

void BilanVue::refreshResume() {
  const qint64 total = b_.total();
  titre_->setText(titreResume(total));
  sousTitre_->setText(sousTitreResume(total));
  for (const auto& [f, c] : cartes_) {
    const auto [chiffre, legende] = resume(f, Familles::lignes(f, b_.lignes()), b_, m_);
    c->set(chiffre, legende, vaQuelquePart(f, b_, m_));
  }
  // The button depends on a ticked line and not on the total, because the line of broken programs
  // weighs 0 bytes and still gives the run something to do.
  const bool any = std::any_of(b_.lignes().begin(), b_.lignes().end(), [](const Boost::Ligne& l) { return l.oui; });
  optimiser_->setEnabled(any && !b_.occupe());
}

CarteFamille* BilanVue::carte(Famille f) const {
  for (const auto& [g, c] : cartes_)
    if (g == f) return c;
  return nullptr;
}

TexteAjuste* BilanVue::valeurPastille(Famille f) const {
  for (const Pastille& p : pastilles_)
    if (p.f == f) return p.valeur;
  return nullptr;
}

void BilanVue::setExamen(std::optional<Famille> f) {
  // Nothing to do when the request matches what is shown. The sheet is checked as well as the
  // family, so asking again for a family whose sheet is gone opens a new one.
  if (f == examen_ && (f.has_value() == bool(feuille_))) return;
  // Closing gives the keyboard back to what had it before, the card that opened the sheet.
  if (sheet_) sheet_->reject();
  // Set after the old sheet is rejected: if its closing handler runs during that call, it clears
  // examen_ before the new family is stored, not after.
  examen_ = f;
  if (!f) return;
  QPointer<BilanVue> self(this);
  // The callback holds a guarded pointer, so it does nothing if this view is destroyed before the
  // sheet's content.
  feuille_ = new ExamenVue(*f, [self] {
    if (self) self->setExamen(std::nullopt);
  }, b_);
  // On this view rather than the screen: a summary built anew takes its sheet along.
  sheet_ = new Sheet(this, feuille_);
  // A screen reader hears the sheet as a dialog named by its title.
  sheet_->setAccessibleName(Familles::titre(*f));
  // It starts on the button that closes it, which Return presses.
  sheet_->setDefaultButton(feuille_->boutonFermer());
  // The handler remembers which sheet it belongs to. When one sheet replaces another, a late
  // signal from the first must not clear the pointers of the second.
  connect(sheet_, &Sheet::finished, this, [this, closed = sheet_.data()] {
    if (sheet_ != closed) return;
    sheet_ = nullptr;
    feuille_ = nullptr;
    examen_.reset();
  });
}
