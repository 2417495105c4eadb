/*
 * Builds the page that sums up the journal and keeps it up to date with the disk, the startup
 * items and the Trash. Data moves in two steps: recompter() stores the journal's totals in
 * sommes_, then rebuild() turns them and the monitor's current readings into widgets. rebuild()
 * first compares the key from shape() with the one on display, so frequent signals cost little
 * when no figure moved. Totals must be recounted before rebuilding, because rebuild() never asks
 * the journal itself.
 */
#include "Health/ActiviteVue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Core/Changes.h"
#include "Activity/SystemMonitor.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Navigation.h"
#include "Core/Prefs.h"
#include "Health/BilanParts.h"
#include "Health/BoostView.h"
#include "Health/Health.h"
#include "Kit/Decor.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Startup/StartupModel.h"

QList<JournalEntry> ActiviteVue::actions(const QList<JournalEntry>& entries) { return JournalTotals::counted(entries); }

ActiviteVue::Sommes ActiviteVue::sommes(const QList<JournalEntry>& entries) { return JournalTotals::of(entries); }

double ActiviteVue::niveau(double used) { return BoostView::niveau(used); }

// Reads the settings at each call. With no usable value the health tile says "En ce moment"
// instead of giving a starting score.
std::optional<int> ActiviteVue::premiereNote() {
  const QVariant v = QSettings().value(Prefs::Key::premiereNote);
  if (!v.isValid()) return std::nullopt;
  // Only an integer counts: a text or a fraction stored by something else is ignored.
  if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt ||
      v.typeId() == QMetaType::ULongLong)
    return v.toInt();
  if (v.typeId() == QMetaType::QString) {
    // Settings files give back every number as text.
    bool ok = false;
    // The whole text has to be an integer: " 62 " gives 62, while "62.5" or an empty text gives no
    // score.
    const int n = v.toString().trimmed().toInt(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

ActiviteVue::ActiviteVue(Journal& journal, SystemMonitor& monitor, StartupModel* startup, QWidget* parent)
    : QWidget(parent), journal_(journal), monitor_(monitor), startup_(startup) {
  setObjectName(QStringLiteral("activiteVue"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  // Set before the first rebuild() at the end of this constructor, which already hands a body to
  // corps_.
  corps_.setHolder(page_);
  page_->setContentsMargins(24, 24, 24, 24);
  // The Trash part reads the disk: it is counted again when the journal changes or the page
  // appears, never for a monitor sample.
  connect(&journal_, &Journal::changed, this, [this] {
    // This order matters: the key compared by rebuild() is made from sommes_, so rebuilding first
    // would find the old key and leave the page stale.
    recompter();
    rebuild();
  });
  // Only the monitor's readings are taken again here; sommes_ stays as last counted.
  connect(&monitor_, &SystemMonitor::changed, this, &ActiviteVue::rebuild);
  // The Trash emptied by another program: its row follows while the page is shown.
  connect(&Changes::shared(), &Changes::changed, this, [this](Changes::Kinds kinds) {
    // A hidden page can skip this, since showEvent() recounts when it appears again.
    if (!(kinds & Changes::trash) || !isVisible()) return;
    recompter();
    rebuild();
  });
  // startup_ may be null: there is then nothing to follow, and the score is worked out with 0
  // broken items.
  if (startup_) connect(startup_, &StartupModel::changed, this, &ActiviteVue::rebuild);
  recompter();
  rebuild();
}

void ActiviteVue::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, such as a window restored after being
  // minimised; only a show asked for by the program recounts.
  if (!e->spontaneous()) {
    recompter();
    rebuild();
  }
}

void ActiviteVue::recompter() { sommes_ = journal_.totals(); }

// Joins the figures the page depends on into one text. A figure added to the page must be added
// here too, or its changes will not show. Sizes go in as displayed, so a change in free space too
// small to alter the text rebuilds nothing. "-" marks a missing first score, which keeps it apart
// from a score of 0, and the separator keeps "1", "23" distinct from "12", "3".
QString ActiviteVue::shape() const {
  const int score = Health::evaluate(monitor_, startup_ ? startup_->brokenCount() : 0).score;
  const std::optional<int> first = premiereNote();
  return QStringList{QString::number(sommes_.nettoyages), QString::number(sommes_.doublons),
                     QString::number(sommes_.appsEtFichiers), QString::number(sommes_.enCorbeille),
                     QString::number(sommes_.actions), QString::number(score), first ? QString::number(*first) : QStringLiteral("-"),
                     Fmt::bytes(monitor_.diskFree()), Fmt::bytes(monitor_.diskTotal()),
                     QString::number(niveau(monitor_.diskRatio()), 'f', 4)}
      .join(QChar(0x1f));
}

// Gives an empty string while there is no body, or when the body has no label of that name, such
// as a breakdown row while the total is 0.
QString ActiviteVue::texte(const QString& objectName) const {
  if (!corps_.widget()) return {};
  if (const auto* l = corps_.widget()->findChild<QLabel*>(objectName)) return l->text();
  return {};
}

void ActiviteVue::rebuild() {
  const QString k = shape();
  if (corps_.shows(k)) return;
  // bouton_ is made again only when the total is 0; without this reset bouton() would go on
  // returning the previous body's button.
  titre_ = nullptr;
  bouton_ = nullptr;

  const qint64 total = sommes_.total();
  auto* corps = new QWidget;
  corps->setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QHBoxLayout(corps);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* colonne = new QWidget(corps);
  colonne->setMaximumWidth(560);
  colonne->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->setSpacing(0);
  outer->addStretch(1);
  // The huge stretch gives the column nearly all the width up to its maximum of 560, then the two
  // side stretches share the rest: in a body 960 wide, each side gets 200.
  outer->addWidget(colonne, 1000);
  outer->addStretch(1);
  auto* col = new QVBoxLayout(colonne);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(24);
  col->addStretch(1);

  // Header.
  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  niveau_ = new ZibouNiveau(niveau(monitor_.diskRatio()), 96, colonne);
  niveau_->setObjectName(QStringLiteral("activiteNiveau"));
  {
    const double r = monitor_.diskRatio();
    // A ratio that is not finite counts as an empty disk. std::clamp alone would let NaN through
    // to the gauge. A ratio of 0.734 is announced as 73.
    const double used = std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
    KeyNames::gauge(niveau_, L("Disque"), std::round(used * 100), 0, 100, L("Ton disque est rempli à %@.", Health::percent(used)));
  }
  header->addWidget(niveau_, 0, Qt::AlignHCenter);
  titre_ = Kit::label(total == 0 ? L("Rien de traité pour l'instant") : L("%@ traités", Fmt::bytes(total)), 28,
                      Theme::semibold, Qt::white, true, colonne);
  titre_->setAlignment(Qt::AlignHCenter);
  titre_->setObjectName(QStringLiteral("activiteTitre"));
  header->addWidget(titre_);
  QLabel* sous = Kit::label(total == 0 ? L("Lance une analyse dans Optimiser pour commencer.") : L("Depuis l'installation"),
                            13, Theme::regular, Palette::textSoft, true, colonne);
  sous->setAlignment(Qt::AlignHCenter);
  sous->setObjectName(QStringLiteral("activiteSousTitre"));
  header->addWidget(sous);
  // With nothing handled yet, the way to the dashboard takes the place of the breakdown further
  // down.
  if (total == 0) {
    header->addSpacing(8);
    bouton_ = new SecondaryButton(L("Aller à Optimiser"), std::nullopt, {}, [] { Navigation::go(Section::dashboard); },
                                  colonne);
    bouton_->setObjectName(QStringLiteral("activiteAller"));
    header->addWidget(bouton_, 0, Qt::AlignHCenter);
  }
  col->addLayout(header);

  // Tiles.
  const int score = Health::evaluate(monitor_, startup_ ? startup_->brokenCount() : 0).score;
  const std::optional<int> first = premiereNote();
  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(12);
  auto tuile = [&](const QString& name, const QString& titre, const QString& valeur, const QString& detail) {
    auto* t = new Panneau(12, Palette::surface, Qt::transparent, colonne);
    // Ignoring the width hint, with the same stretch for each tile, keeps the three equally wide
    // however long their texts are.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* c = new QVBoxLayout(t);
    c->setContentsMargins(12, 12, 12, 12);
    c->setSpacing(2);
    c->addWidget(Kit::label(titre, 13, Theme::regular, Palette::textSoft, false, t));
    QLabel* v = Kit::label(valeur, 17, Theme::semibold, Qt::white, false, t);
    // These names are what texte() looks up, for example "santeValeur" or "santeDetail".
    v->setObjectName(name + QStringLiteral("Valeur"));
    c->addWidget(v);
    QLabel* d = Kit::label(detail, 13, Theme::regular, Palette::textFaint, false, t);
    d->setObjectName(name + QStringLiteral("Detail"));
    c->addWidget(d);
    for (QLabel* l : {v, d}) l->setMinimumWidth(0);
    tiles->addWidget(t, 1);
  };
  tuile(QStringLiteral("sante"), L("Santé"), L("%@ sur 100", score),
        first ? L("Au début : %@", *first) : L("En ce moment"));
  tuile(QStringLiteral("disque"), L("Disque"), L("%@ libres", Fmt::bytes(monitor_.diskFree())),
        L("sur %@", Fmt::bytes(monitor_.diskTotal())));
  // The figure is sommes_.actions, a count; sommes_.nettoyages is an amount in bytes, shown in the
  // breakdown.
  tuile(QStringLiteral("nettoyages"), L("Nettoyages"), QString::number(sommes_.actions), L("Depuis l'installation"));
  col->addLayout(tiles);

  // Breakdown.
  if (total >= 1) {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    auto ligne = [&](const QString& name, const QString& titre, qint64 octets, bool fort) {
      auto* r = new QWidget(colonne);
      r->setMinimumHeight(36);
      auto* h = new QHBoxLayout(r);
      h->setContentsMargins(0, 0, 0, 0);
      const QFont::Weight w = fort ? Theme::semibold : Theme::regular;
      h->addWidget(Kit::label(titre, 13, w, Qt::white, false, r));
      h->addStretch(1);
      // Zero or less reads "Rien" instead of a size.
      QLabel* v = Kit::label(octets >= 1 ? Fmt::bytes(octets) : L("Rien"), 13, w, fort ? QColor(Qt::white) : Palette::textSoft,
                             false, r);
      v->setObjectName(name);
      h->addWidget(v);
      rows->addWidget(r);
      rows->addWidget(new Divider(colonne));
    };
    // The two bold rows say where the bytes stand now, the three others what kind of item they
    // came from.
    ligne(QStringLiteral("liberes"), L("Libérés"), sommes_.liberes(), true);
    ligne(QStringLiteral("corbeille"), L("Dans la Corbeille"), sommes_.dansLaCorbeille(), true);
    ligne(QStringLiteral("inutiles"), L("Fichiers inutiles"), sommes_.nettoyages, false);
    ligne(QStringLiteral("doublons"), L("Doublons"), sommes_.doublons, false);
    ligne(QStringLiteral("appsEtFichiers"), L("Apps et fichiers"), sommes_.appsEtFichiers, false);
    col->addLayout(rows);
  }
  col->addStretch(1);
  // The key goes in with the body it describes, for the next rebuild() to compare against.
  corps_.replace(corps, k);
}
