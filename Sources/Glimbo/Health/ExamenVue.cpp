/*
 * Shows the lines of one family from a Boost engine in a sheet, each as a row that is either a
 * tick box or a link. The constructor builds the rows once, with the details of each line beneath
 * it. A click finds the line again in the engine by its id, then flips its tick or closes the
 * sheet and opens the line. When the engine signals a change, refresh hands the current lines to
 * the existing rows, which repaint themselves.
 */
#include "Health/ExamenVue.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Files/DuplicatesSheet.h"
#include "Health/BilanParts.h"
#include "Kit/Decor.h"
#include "Kit/Kit.h"
#include "Kit/Sheet.h"
#include "Kit/Spring.h"

// ---- LigneVue ----

LigneVue::LigneVue(const Boost::Ligne& ligne, QWidget* parent) : QAbstractButton(parent), ligne_(ligne) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::TabFocus);
  setMinimumHeight(48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // The stored line is already this one, so no fade starts; the call sets the accessible name,
  // description and role.
  setLigne(ligne);
}

bool LigneVue::lien() const { return Familles::aUnLien(ligne_.genre); }

void LigneVue::setLigne(const Boost::Ligne& ligne) {
  // A tick that flips fades from the old box to the new one.
  const bool flips = ligne.id == ligne_.id && ligne.oui != ligne_.oui && isVisible() && !Kit::still();
  ligne_ = ligne;
  if (flips) {
    // Starting at 0 makes the next paint show the old box in full, so the new state does not flash
    // before the fade.
    bascule_ = 0;
    Spring::easeOut(this, "bascule", 0.0, 1.0, basculeMs, [this](const QVariant& v) {
      bascule_ = v.toReal();
      update();
    });
  }
  // A line without a link is a tick box to assistive technologies too, not a push button.
  if (!lien()) KeyNames::checkBox(this, ligne_.oui);
  setAccessibleName(ligne_.titre);
  setAccessibleDescription(valeurAccessible());
  update();
}

// A line with a link has no ticked state to announce, so its description is empty.
QString LigneVue::valeurAccessible() const {
  if (lien()) return QString();
  return ligne_.oui ? L("Coché") : L("Décoché");
}

void LigneVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Room at both ends for the keyboard's ring, clear of the texts and the box.
  const QRectF r = QRectF(rect()).adjusted(ringRoom, 0, -ringRoom, 0);
  // From the right: the box or chevron, the value column, then the title takes what is left.
  const qreal markW = 30;
  // Each column is placed from the left edge of the one to its right. In a usable width of 0 to
  // 400, the mark takes 370 to 400, the value 270 to 358 and the title 0 to 258.
  const QRectF mark(r.right() - markW, r.top(), markW, r.height());
  if (lien()) Symbols::draw(p, mark, "chevron.right"_sym, 13, Palette::textFaint);
  else if (bascule_ >= 1) CaseVue::paint(p, mark, ligne_.oui, Palette::framboise);
  else {
    // Fading starts when the tick flips, so the old state is the opposite of the current one. At
    // 0.25 the old box is drawn at 75% and the new one at 25%.
    p.setOpacity(1 - bascule_);
    CaseVue::paint(p, mark, !ligne_.oui, Palette::framboise);
    p.setOpacity(bascule_);
    CaseVue::paint(p, mark, ligne_.oui, Palette::framboise);
    // Full opacity has to return before the value and title are drawn with the same painter.
    p.setOpacity(1);
  }
  const QRectF value(mark.left() - 12 - 88, r.top(), 88, r.height());
  const QFont f = Theme::font(13);
  const QFontMetricsF fm(f);
  p.setFont(f);
  p.setPen(Palette::textSoft);
  p.drawText(value, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
             fm.elidedText(ligne_.valeur, Qt::ElideRight, value.width()));
  // In a very narrow row the width stops at 0 rather than turning negative.
  const QRectF title(r.left(), r.top(), std::max<qreal>(0, value.left() - 12 - r.left()), r.height());
  p.setPen(Qt::white);
  p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fm.elidedText(ligne_.titre, Qt::ElideRight, title.width()));
}

// ---- ExamenVue ----


ExamenVue::ExamenVue(Famille famille, std::function<void()> fermer, Boost& b, QWidget* parent)
    : QWidget(parent), famille_(famille), fermer_(std::move(fermer)), b_(b) {
  setObjectName(QStringLiteral("examenVue"));
  Theme::applyDark(this);
  setAttribute(Qt::WA_TranslucentBackground);
  // The kit's sheet draws the panel round it: 500 wide in all.
  setFixedWidth(500 - 2 * Sheet::margin);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);
  QLabel* title = Kit::label(Familles::titre(famille), 17, Theme::semibold, Qt::white, false, this);
  title->setObjectName(QStringLiteral("examenTitre"));
  col->addWidget(title);

  auto* list = new QVBoxLayout;
  list->setSpacing(0);
  bool legende = false;
  for (const Boost::Ligne& l : b_.lignes()) {
    if (!Familles::contient(famille, l.genre)) continue;
    auto* row = new LigneVue(l, this);
    // The row keeps the id, not a reference into the engine's list, which may change while the
    // sheet is open. A click whose line has gone does nothing.
    const QString id = l.id;
    connect(row, &QAbstractButton::clicked, this, [this, id] {
      const auto& all = b_.lignes();
      const auto it = std::find_if(all.begin(), all.end(), [&id](const Boost::Ligne& x) { return x.id == id; });
      if (it == all.end()) return;
      if (Familles::aUnLien(it->genre)) {
        // The sheet goes first; the line is copied, as closing deletes this view.
        const Boost::Ligne ligne = *it;
        Boost* engine = &b_;
        // The callback is copied too: calling the member would destroy the function while it is
        // still running.
        std::function<void()> close = fermer_;
        if (close) close();
        engine->ouvrir(ligne);
        return;
      }
      // The row is not updated here; its new state arrives through refresh when the engine signals
      // a change.
      b_.setOui(id, !it->oui);
    });
    lignes_ << row;
    list->addWidget(row);
    if (QWidget* parts = details(l)) {
      list->addWidget(parts);
      // The legend explains the marks beside the parts, so a line that shows nothing but duplicate
      // copies does not bring it in.
      legende = legende || !l.parts.isEmpty();
    }
    list->addWidget(new Divider(this));
  }
  col->addLayout(list);
  if (legende) {
    // The journal's own words for the two ways things go.
    QLabel* note = Kit::label(L("Corbeille : restaurable tant qu'elle n'est pas vidée. Croix : supprimé pour de bon (fichiers qui se recréent seuls)."),
                              13, Theme::regular, Palette::textFaint, true, this);
    note->setObjectName(QStringLiteral("examenLegende"));
    col->addWidget(note);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  fermerBouton_ = new GrosBouton(L("Fermer"), this);
  fermerBouton_->setObjectName(QStringLiteral("examenFermer"));
  connect(fermerBouton_, &QAbstractButton::clicked, this, [this] {
    if (fermer_) fermer_();
  });
  buttons->addWidget(fermerBouton_);
  col->addLayout(buttons);
  connect(&b_, &Boost::changed, this, &ExamenVue::refresh);
  adjustSize();
}

// Returns the block beneath a line, or null when the line has neither parts nor duplicate groups.
// Groups are looked up for the duplicates line alone, and when the engine has a files model.
QWidget* ExamenVue::details(const Boost::Ligne& l) {
  QList<FilesModel::Group> groupes;
  if (l.simple() == Boost::Simple::doublons && b_.fichiers())
    groupes = FilesModel::groupsOf(Boost::doublonsSurs(*b_.fichiers()));
  if (l.parts.isEmpty() && groupes.isEmpty()) return nullptr;
  auto* w = new QWidget(this);
  w->setObjectName(QStringLiteral("examenDetails"));
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(12, 0, 0, 8);
  col->setSpacing(4);
  for (const Boost::Ligne::Part& p : l.parts) {
    auto* row = new QWidget(w);
    row->setObjectName(QStringLiteral("examenPart"));
    row->setAccessibleName(p.texte);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    // A cross marks what is deleted for good, a trash can what can still be restored; the legend
    // uses the same two meanings.
    auto* mark = new SymbolView(p.definitif ? "xmark.circle"_sym : "trash"_sym, 13, Palette::textFaint, row);
    mark->setBox({14, 16});
    r->addWidget(mark, 0, Qt::AlignTop);
    r->addWidget(Kit::label(p.texte, 13, Theme::regular, Palette::textSoft, true, row), 1);
    r->addWidget(Kit::label(Fmt::bytes(p.octets, false), 13, Theme::regular, Palette::textFaint, false, row), 0, Qt::AlignTop);
    col->addWidget(row);
  }
  // The copies that go and the one kept of each, as the large-files screen's sheet shows them.
  if (!groupes.isEmpty()) {
    auto* copies = new QWidget;
    copies->setAttribute(Qt::WA_TranslucentBackground);
    auto* cc = new QVBoxLayout(copies);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    for (const FilesModel::Group& g : groupes) cc->addWidget(DuplicatesSheet::groupRows(g, b_.fichiers()->places().home, {}, copies));
    // Many copies scroll inside the sheet rather than push it off the window.
    auto* scroll = new MaybeScroll(copies, w);
    // The height limit of 240 is lifted when the view is rendered as a picture, so the copies are
    // not cut to the scroll area.
    if (!Kit::picture()) scroll->setMaximumHeight(240);
    col->addWidget(scroll);
  }
  return w;
}

// Matches rows to lines by id. A row whose line has gone keeps its last content, and a line added
// since the sheet opened gets no row. Passing an unchanged line starts no fade, because setLigne
// compares the ticks first.
void ExamenVue::refresh() {
  for (LigneVue* row : lignes_)
    for (const Boost::Ligne& l : b_.lignes())
      if (l.id == row->id()) row->setLigne(l);
}
