/*
 * Draws the optimisation screen from the state of a Boost engine and a SystemMonitor. Both signal
 * their changes to sync, which compares the text key from shape with the one the mounted stage was
 * given, rebuilds the stage when they differ, then moves the level picture. rebuild picks the
 * content by stage, limits its width and hands it to the stage holder. The static functions turn
 * measures into levels, titles, comparison rows and follow-up offers, which the stage builders lay
 * out. Buttons call the engine, directly or after a question, and the screen follows on its
 * changed signal.
 */
#include "Health/BoostView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "Activity/SystemMonitor.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/PutBack.h"
#include "Health/BilanParts.h"
#include "Health/Health.h"
#include "Kit/Decor.h"
#include "Kit/Kit.h"
#include "Kit/KitAsk.h"
#include "Kit/ZibouGlouton.h"

namespace {
QLabel* grand(const QString& text, QWidget* parent) {
  QLabel* l = Kit::label(text, 28, Theme::semibold, Qt::white, true, parent);
  l->setAlignment(Qt::AlignHCenter);
  return l;
}

// A value column: 120 points wide, wider only where a value would otherwise be cut.
QLabel* fixe(QLabel* l, int width, Qt::Alignment align) {
  l->setMinimumWidth(width);
  l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

// A row that gives `w` all the width up to its maximum, centred.
QHBoxLayout* centre(QWidget* w) {
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  // The 1000 to 1 stretch lets w grow first and leaves the sides what exceeds its maximum: with a
  // maximum of 560 in an 800-wide row, each side gets about 120.
  row->addWidget(w, 1000);
  row->addStretch(1);
  return row;
}

// A new stage comes in: it slides 10 points down into place while it fades in.
void entree(QWidget* w, QVBoxLayout* col) {
  // With animations off, the stage simply appears: neither the opacity nor the margin is touched.
  if (Kit::still()) return;
  auto* effect = new QGraphicsOpacityEffect(w);
  effect->setOpacity(0);
  w->setGraphicsEffect(effect);
  // The stage may be retired (and the screen closed) before the animation ends.
  QPointer<QGraphicsOpacityEffect> fx(effect);
  // The layout is held by a raw pointer, so the widget that owns it is watched instead: once the
  // host is gone, col must not be used.
  QPointer<QWidget> host(col->parentWidget());
  QVariantAnimation* a = Spring::animate(w, "entree", 0.0, 1.0, Spring::standard, [fx, col, host](const QVariant& v) {
    // A spring can overshoot its end values; the clamp keeps the opacity between 0 and 1 and stops
    // the stage from sliding past its resting place.
    const qreal t = std::clamp(v.toReal(), 0.0, 1.0);
    if (fx) fx->setOpacity(t);
    // The top margin runs from -10 to 0: at t = 0.4 it is -6, so the stage sits 6 points above its
    // final place.
    if (host) col->setContentsMargins(0, int(std::lround(-10 * (1 - t))), 0, 0);
  });
  QPointer<QWidget> guard(w);
  // While an effect is set, Qt paints the widget and its children through an offscreen image, so
  // it is removed at the end. Setting a null effect also deletes the old one, which clears fx.
  QObject::connect(a, &QVariantAnimation::finished, w, [guard, col, host] {
    if (host) col->setContentsMargins(0, 0, 0, 0);
    if (guard) guard->setGraphicsEffect(nullptr);
  });
}
}  // namespace

// ---- Derived values ----

double BoostView::niveau(double used) {
  // The test is negated on purpose: NaN fails any comparison, so it lands here instead of passing
  // through the formula below.
  if (!(used < 1)) return 0.27;  // full, or not a number
  // Linear between 35% and 100% used, and flat below 35%. A disk 67.5% full gives 0.6125 - 0.3425
  // * 0.325 / 0.65 = 0.44125; a smaller value means a higher level.
  return 0.6125 - 0.3425 * (std::max(used, 0.35) - 0.35) / 0.65;
}

double BoostView::y(const Boost& b, const SystemMonitor& monitor) {
  // Outside the result stage there is no level to show, so the picture rests at the same 0.6125 it
  // was created with.
  if (b.etape() != Boost::Etape::fini) return 0.6125;
  // Until the measure after the run is stored, a current one stands in. With 0.70 of the disk used
  // and 50 GB of a 500 GB disk waiting in the Trash, the level is drawn for 0.60. The divisor is
  // at least 1, so a total of zero cannot divide by zero.
  const Mesure m = b.apres() ? *b.apres() : b.mesure();
  // What the run left in the Trash counts as freed.
  const double r = m.disque - double(b.enCorbeille()) / double(std::max<qint64>(monitor.diskTotal(), 1));
  return niveau(r);
}

// What the run removed for good, as the journal and the activity page count it: the free space
// also moves with whatever other programs write meanwhile, so its difference is not the gain.
qint64 BoostView::gain(const Boost& b) { return b.libere(); }

// Below one million bytes the title names no amount: 999,999 gives the plain wording, 1,000,000
// the one with the figure.
QString BoostView::titreFin(qint64 gain) {
  return gain < 1'000'000 ? L("C'est fait") : L("%@ libérés", Fmt::bytes(gain));
}

// The last field of each row says whether the value improved, by a strict comparison: equal values
// do not count as better. The disk use is a fraction from 0 to 1 while the memory is a percentage,
// hence its division by 100.
QList<BoostView::Comparaison> BoostView::comparaisons(const Mesure& a, const Mesure& p) {
  QList<Comparaison> out;
  out.append({L("Espace libre"), Fmt::bytes(a.libre), Fmt::bytes(p.libre), a.libre < p.libre});
  out.append({L("Disque rempli"), Health::percent(a.disque), Health::percent(p.disque), a.disque > p.disque});
  out.append({L("Note de santé"), L("%@ sur 100", a.note), L("%@ sur 100", p.note), a.note < p.note});
  // The row depends on the count before the run: going from 2 to 0 is shown, going from 0 to 1
  // adds no row.
  if (a.panne >= 1)
    out.append({L("Programmes en panne"), QString::number(a.panne), QString::number(p.panne), p.panne < a.panne});
  // Memory is listed when it fell; a rise or an equal value leaves the row out, which is why its
  // flag is simply true.
  if (p.memoire < a.memoire)
    out.append({L("Mémoire utilisée"), Health::percent(a.memoire / 100.0), Health::percent(p.memoire / 100.0), true});
  return out;
}

// Builds the offers in display order: empty, undo, restart. Each has its own condition, so the
// list may be empty, and fini then leaves the whole block out. The undo offer has two wordings,
// chosen by whether the run deleted at least one byte for good.
QList<BoostView::Suite> BoostView::suites(const Boost& b, const SystemMonitor& monitor) {
  QList<Suite> out;
  if (b.enCorbeille() > 0)
    out.append({Suite::vider, L("%@ dans la Corbeille", Fmt::bytes(b.enCorbeille())), L("Tu peux encore changer d'avis."),
                L("Vider les éléments rangés…")});
  // What the run removed for good never comes back: the offer says so rather than "everything".
  if (b.annulable() && b.libere() >= 1)
    out.append({Suite::restaurer, L("Remettre en place ce qui peut revenir"),
                L("Ce qui est dans la Corbeille revient, les programmes coupés repartent. Les %@ supprimés pour de bon ne reviennent pas.",
                  Fmt::bytes(b.libere())),
                L("Restaurer les fichiers")});
  else if (b.annulable())
    out.append({Suite::restaurer, L("Remettre tout en place"),
                L("Les fichiers rangés reviennent, les programmes coupés repartent."), L("Restaurer les fichiers")});
  // Restarting is offered strictly above one billion bytes of swap in use, whatever the run did.
  if (monitor.swapUsed() > 1'000'000'000)
    out.append({Suite::redemarrer, L("%@ de mémoire de secours", Fmt::bytes(monitor.swapUsed())),
                L("Un redémarrage la rend au disque."), L("Redémarrer…")});
  return out;
}

// Joins the outcome of the undo with a second sentence when at least one byte was deleted for
// good. shape uses the same text as part of its key, so a new outcome also rebuilds the stage.
QString BoostView::texteRetour(const Boost::Retour& r) {
  QStringList out{PutBack::outcomeText(r.remis, r.restes)};
  if (r.definitif >= 1) out << L("%@ supprimés pour de bon ne reviennent pas.", Fmt::bytes(r.definitif));
  return out.join(u' ');
}

// ---- The screen ----

BoostView::BoostView(Boost& b, SystemMonitor& monitor, const BilanModeles& m, QWidget* parent)
    : QWidget(parent), b_(b), monitor_(monitor), m_(m) {
  setObjectName(QStringLiteral("boostView"));
  Theme::applyDark(this);
  // The default question is a sheet over this screen. setDemande can replace it; whatever stands
  // here has to pass the user's choice to answer, since confirmerVider empties nothing without a
  // yes.
  demande_ = [this](qint64 bytes, std::function<void(bool)> answer) {
    Kit::ask(this, L("Vider les éléments rangés ?"),
             L("%@ partiront définitivement. Le reste de ta Corbeille n'est pas touché.", Fmt::bytes(bytes)), L("Garder"),
             L("Vider"), Kit::SheetButton::destructive, true, std::move(answer));
  };
  page_ = Kit::scrollPage(this);
  // Only the flexible spaces above and below centre the content: no margin of its own, so the
  // result with its follow-up lines still fits a 700-point frame.
  page_->setContentsMargins(0, 0, 0, 0);
  page_->addStretch(1);
  cadre_ = new QWidget;
  cadre_->setAttribute(Qt::WA_TranslucentBackground);
  cadreCol_ = new QVBoxLayout(cadre_);
  cadreCol_->setContentsMargins(0, 0, 0, 0);
  cadreCol_->setSpacing(0);
  // The starting level equals the initial yCible_, so the first sync does not move the picture
  // unless a result is already there.
  niveau_ = new ZibouNiveau(0.6125, 96, cadre_);
  niveau_->setObjectName(QStringLiteral("boostNiveau"));
  cadreCol_->addWidget(niveau_, 0, Qt::AlignHCenter);
  cadreCol_->addSpacing(8);
  etage_.setHolder(cadreCol_);
  page_->addWidget(cadre_);
  page_->addStretch(1);
  // The monitor matters as well as the engine: the swap in use decides the restart offer and the
  // disk total scales the level. The direct call to sync below mounts the first stage without
  // waiting for a signal.
  connect(&b_, &Boost::changed, this, &BoostView::sync);
  connect(&monitor_, &SystemMonitor::changed, this, &BoostView::sync);
  sync();
}

void BoostView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The first showing of the program's life starts the first analysis. Coming back never does: a
  // plan keeps the user's ticks and a run's result keeps its undo until they ask for a new analysis.
  if (!Snapshot::active && !b_.lance()) {
    // The mark is kept by the engine rather than this widget, so another view on the same engine
    // does not start a second first analysis.
    b_.setLance();
    b_.analyser();
  }
}

// Ignored during an analysis or a run, so the key cannot start an analysis on top of work under
// way.
void BoostView::readAgain() {
  if (b_.etape() == Boost::Etape::pret || b_.etape() == Boost::Etape::fini) b_.analyser();
}

// The search is recursive because the summary may sit inside the wrapper made by avecRetour. The
// result is null at the stages that have no summary.
BilanVue* BoostView::bilan() const { return etage_.widget() ? etage_.widget()->findChild<BilanVue*>() : nullptr; }

SecondaryButton* BoostView::bouton(const QString& objectName) const {
  return etage_.widget() ? etage_.widget()->findChild<SecondaryButton*>(objectName) : nullptr;
}

// Builds the key that tells whether the mounted stage is still right. Whatever a stage builder
// reads from the engine or the monitor has to be reflected here, or the screen would keep showing
// the old value.
QString BoostView::shape() const {
  QStringList k{QString::number(int(b_.etape()))};
  switch (b_.etape()) {
    case Boost::Etape::analyse:
    case Boost::Etape::pret:  // BilanVue follows the models itself
      if (b_.retour()) k << texteRetour(*b_.retour());
      break;
    case Boost::Etape::travail: k << b_.geste() << b_.faits(); break;
    case Boost::Etape::fini: {
      // Puts a measure's values into one field, with a dash when there is none, so the arrival of
      // the measure after the run changes the key.
      auto mesure = [](const std::optional<Mesure>& m) {
        return m ? QStringLiteral("%1/%2/%3/%4/%5").arg(m->note).arg(m->libre).arg(m->memoire).arg(m->panne).arg(m->disque)
                 : QStringLiteral("-");
      };
      k << mesure(b_.avant()) << mesure(b_.apres()) << QString::number(b_.libere()) << QString::number(b_.enCorbeille())
        << QString::number(b_.annulable()) << QString::number(b_.occupe());
      // The titles carry amounts already formatted, so a change in swap use rebuilds the stage
      // when the displayed text changes, not at each byte.
      for (const Suite& s : suites(b_, monitor_)) k << s.titre;
      break;
    }
  }
  // The separator is a control character that displayed text does not normally hold, so
  // neighbouring fields cannot run together: "1" then "23" stays distinct from "12" then "3".
  return k.join(QChar(0x1f));
}

void BoostView::sync() {
  // The argument asks for the entrance animation: true for the first stage or a different one,
  // false when the same stage is refreshed, such as when a finished step joins the list.
  if (!etage_.shows(shape())) rebuild(!etage_.widget() || b_.etape() != montree_);

  // The level picture, at the stages that show it.
  const bool montre = b_.etape() == Boost::Etape::travail || b_.etape() == Boost::Etape::fini;
  niveau_->setVisible(montre);
  const double cible = y(b_, monitor_);
  // The comparison is with the last target, not the level now drawn; otherwise each signal
  // arriving during the movement would start it over.
  if (cible != yCible_) {
    yCible_ = cible;
    if (Kit::still() || !montre) {
      if (animY_) animY_->stop();
      niveau_->setY(cible);
    } else {
      if (animY_) animY_->stop();
      auto* a = new QVariantAnimation(this);
      // Starting from the level now drawn lets a movement that was interrupted carry on without a
      // jump.
      a->setStartValue(niveau_->y());
      a->setEndValue(cible);
      a->setDuration(b_.etape() == Boost::Etape::travail ? 6000 : 1200);
      a->setEasingCurve(QEasingCurve::InOutQuad);
      connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { niveau_->setY(v.toDouble()); });
      animY_ = a;
      // The animation deletes itself once stopped; animY_ is a QPointer and turns null then, so
      // the stop calls above do not reach a deleted object.
      a->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
}

void BoostView::rebuild(bool nouvelle) {
  // Recorded before building, so the next sync can tell a refresh of this stage from a move to
  // another.
  montree_ = b_.etape();
  // The old stage's animations stop with it: they act on this screen's layout.
  if (QWidget* old = etage_.widget())
    for (QVariantAnimation* a : old->findChildren<QVariantAnimation*>()) a->stop();
  QWidget* contenu = nullptr;
  int largeur = 620;
  switch (b_.etape()) {
    case Boost::Etape::analyse: contenu = avecRetour(new BilanVue(true, b_, m_, this)); largeur = 860; break;
    case Boost::Etape::pret: contenu = avecRetour(new BilanVue(false, b_, m_, this)); largeur = 860; break;
    case Boost::Etape::travail: contenu = travail(); break;
    case Boost::Etape::fini: contenu = fini(); break;
  }
  // The stage stands centred, at most its width, with 24 points each side.
  auto* etage = new QWidget(cadre_);
  etage->setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(etage);
  row->setContentsMargins(24, 0, 24, 0);
  row->setSpacing(0);
  // The content is created without a parent or directly under this view; moving it under the new
  // stage makes it go away with that stage.
  contenu->setParent(etage);
  contenu->setMaximumWidth(largeur);
  row->addStretch(1);
  row->addWidget(contenu, 1000);
  row->addStretch(1);
  etage_.replace(etage, shape());
  if (nouvelle) entree(etage, cadreCol_);
}

QWidget* BoostView::avecRetour(QWidget* bilan) {
  if (!b_.retour()) return bilan;
  // After an undo, the analysis that follows it opens with what came back.
  auto* w = new QWidget;
  w->setAttribute(Qt::WA_TranslucentBackground);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(16);
  auto* note = new HelpNote(texteRetour(*b_.retour()), Palette::good, w);
  note->setObjectName(QStringLiteral("boostRetour"));
  col->addWidget(note);
  // The summary arrives as a child of the view and moves into the wrapper, so both are mounted and
  // removed together.
  bilan->setParent(w);
  col->addWidget(bilan);
  return w;
}

QWidget* BoostView::travail() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("boostTravail"));
  w->setAttribute(Qt::WA_TranslucentBackground);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(16);
  auto* head = new QVBoxLayout;
  head->setSpacing(4);
  head->addWidget(grand(L("Optimisation en cours"), w));
  QLabel* geste = Kit::label(b_.geste(), 13, Theme::regular, Palette::textSoft, true, w);
  geste->setAlignment(Qt::AlignHCenter);
  geste->setObjectName(QStringLiteral("boostGeste"));
  head->addWidget(geste);
  col->addLayout(head);
  // A run rebuilds this stage for each change of the action or of the finished steps. Comparing
  // with the text shown last makes the label fade in for a new action and not when a step is
  // merely added to the list.
  if (b_.geste() != geste_ && !Kit::still()) {
    auto* effect = new QGraphicsOpacityEffect(geste);
    effect->setOpacity(0);
    geste->setGraphicsEffect(effect);
    Spring::easeOut(geste, "fondu", 0.0, 1.0, Spring::easeOutMs, [effect](const QVariant& v) { effect->setOpacity(v.toReal()); });
  }
  geste_ = b_.geste();
  auto* glouton = new ZibouGlouton(std::nullopt, w);
  glouton->setFixedSize(320, 28);
  col->addWidget(glouton, 0, Qt::AlignHCenter);
  auto* list = new QWidget(w);
  list->setObjectName(QStringLiteral("boostFaits"));
  list->setMaximumWidth(360);
  auto* lcol = new QVBoxLayout(list);
  lcol->setContentsMargins(0, 0, 0, 0);
  lcol->setSpacing(0);
  for (const QString& fait : b_.faits()) {
    auto* r = new QWidget(list);
    r->setMinimumHeight(30);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* check = new SymbolView("checkmark"_sym, 13, Palette::textSoft, r);
    h->addWidget(check);
    h->addWidget(Kit::label(fait, 13, Theme::regular, Palette::textSoft, false, r), 1);
    lcol->addWidget(r);
  }
  col->addWidget(list, 0, Qt::AlignHCenter);
  return w;
}

// Builds the result from top to bottom: title, free space, comparison, offers and the button for a
// new analysis. The free space needs the measure after the run and the comparison needs both, so
// these parts join at a later rebuild if a measure is still awaited.
QWidget* BoostView::fini() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("boostFini"));
  w->setAttribute(Qt::WA_TranslucentBackground);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  // 16 between the parts leaves room above the level and below the last button in a 700-point frame.
  col->setSpacing(16);

  auto* head = new QVBoxLayout;
  head->setSpacing(4);
  QLabel* title = grand(titreFin(gain(b_)), w);
  title->setObjectName(QStringLiteral("boostTitreFin"));
  head->addWidget(title);
  if (b_.apres()) {
    QLabel* libre = Kit::label(L("Espace libre maintenant : %@", Fmt::bytes(b_.apres()->libre)), 13, Theme::regular,
                               Palette::textSoft, false, w);
    libre->setAlignment(Qt::AlignHCenter);
    libre->setObjectName(QStringLiteral("boostLibre"));
    head->addWidget(libre);
  }
  col->addLayout(head);

  if (b_.avant() && b_.apres()) {
    auto* card = new Panneau(12, Palette::surface, Qt::transparent, w);
    card->setObjectName(QStringLiteral("boostComparaison"));
    card->setMaximumWidth(560);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(0);
    auto* header = new QWidget(card);
    header->setFixedHeight(30);
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(0, 0, 0, 0);
    const QFont hf = Theme::font(13, Theme::semibold);
    auto headLabel = [&](const QString& t) {
      QLabel* l = Kit::label(t, 13, Theme::semibold, Palette::textFaint, false, header);
      l->setFont(hf);
      return l;
    };
    // The header repeats the widths of the rows below: a stretching first cell, then 120, 40 and
    // 120. The 40 matches the arrow's box; changing one without the other would shift the columns.
    hr->addWidget(headLabel(QString()), 1);
    hr->addWidget(fixe(headLabel(L("Avant")), 120, Qt::AlignRight));
    hr->addWidget(fixe(headLabel(QString()), 40, Qt::AlignHCenter));
    hr->addWidget(fixe(headLabel(L("Après")), 120, Qt::AlignLeft));
    c->addWidget(header);
    for (const Comparaison& k : comparaisons(*b_.avant(), *b_.apres())) {
      c->addWidget(new Divider(card));
      auto* row = new QWidget(card);
      row->setMinimumHeight(44);
      row->setObjectName(QStringLiteral("comparaison"));
      auto* r = new QHBoxLayout(row);
      r->setContentsMargins(0, 0, 0, 0);
      r->addWidget(Kit::label(k.label, 13, Theme::regular, Qt::white, false, row), 1);
      r->addWidget(fixe(Kit::label(k.avant, 17, Theme::regular, Palette::textFaint, false, row), 120, Qt::AlignRight));
      auto* arrow = new SymbolView("arrow.right"_sym, 13, k.mieux ? QColor(Qt::white) : Palette::textFaint, row);
      arrow->setBox({40, 20});
      r->addWidget(arrow);
      r->addWidget(fixe(Kit::label(k.apres, 17, Theme::semibold, Qt::white, false, row), 120, Qt::AlignLeft));
      c->addWidget(row);
    }
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    col->addLayout(centre(card));
  }

  const QList<Suite> lignes = suites(b_, monitor_);
  if (!lignes.isEmpty()) {
    auto* box = new QWidget(w);
    box->setMaximumWidth(560);
    auto* bc = new QVBoxLayout(box);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->setSpacing(0);
    for (const Suite& s : lignes) {
      auto* row = new QWidget(box);
      row->setMinimumHeight(64);
      auto* r = new QHBoxLayout(row);
      // A text that wraps to several lines keeps clear of the rules above and below it.
      r->setContentsMargins(0, 10, 0, 10);
      r->setSpacing(12);
      // Title and text stay together, 2 points apart, centred in the row whatever its height.
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      texts->addStretch(1);
      texts->addWidget(Kit::label(s.titre, 13, Theme::semibold, Qt::white, false, row));
      texts->addWidget(Kit::label(s.texte, 13, Theme::regular, Palette::textSoft, true, row));
      texts->addStretch(1);
      r->addLayout(texts, 1);
      std::function<void()> action;
      QString name;
      // Emptying goes through a question first, while undo and restart call the engine directly.
      // The names set here are what bouton searches for.
      switch (s.kind) {
        case Suite::vider: action = [this] { confirmerVider(); }; name = QStringLiteral("boostVider"); break;
        case Suite::restaurer: action = [this] { b_.annuler(); }; name = QStringLiteral("boostRestaurer"); break;
        case Suite::redemarrer: action = [this] { b_.redemarrer(this); }; name = QStringLiteral("boostRedemarrer"); break;
      }
      // Emptying and undoing wait while the engine is busy; restarting stays available. The busy
      // state is part of the shape key, so the buttons are rebuilt when it changes.
      auto* button =
          new SecondaryButton(s.bouton, std::nullopt, {.disabled = b_.occupe() && s.kind != Suite::redemarrer}, action, row);
      button->setObjectName(name);
      r->addWidget(button, 0, Qt::AlignVCenter);
      bc->addWidget(row);
      bc->addWidget(new Divider(box));
    }
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    col->addLayout(centre(box));
  }

  auto* again =
      new SecondaryButton(L("Analyser à nouveau"), std::nullopt, {.disabled = b_.occupe()}, [this] { b_.analyser(); }, w);
  again->setObjectName(QStringLiteral("boostAnalyser"));
  col->addWidget(again, 0, Qt::AlignHCenter);
  return w;
}

void BoostView::confirmerVider() {
  // Checked again at the click: nothing is asked while the engine is busy or when nothing is left
  // in the Trash.
  if (b_.occupe() || b_.enCorbeille() <= 0) return;
  // Demo and snapshot modes skip the question and go straight to the engine.
  if (Demo::active || Snapshot::active) {
    b_.viderCeQueJaiRange();
    return;
  }
  if (!demande_) return;
  // The engine outlives the screen: the answer may come after the screen went.
  QPointer<Boost> engine(&b_);
  // The amount is the one known when the question is asked. If the yes comes late,
  // viderCeQueJaiRange still returns without acting when the engine is busy, and it skips any copy
  // that is no longer the one the run made.
  demande_(b_.enCorbeille(), [engine](bool yes) {
    if (yes && engine) engine->viderCeQueJaiRange();
  });
}
