/*
 * Draws the application's left column and turns clicks and arrow keys in it into requests for a
 * screen. The column builds its rows once, then refills them from the current selection, the
 * startup model and the updater whenever one of these changes. A group row reports a click, the
 * column emits a request for that group's first screen, and the highlight moves only when
 * setSelection() is called. Rows paint themselves and pass Up and Down to the column, which moves
 * the focus. Group rows keep the order of Rubriques::all(), since both lists are read with the
 * same index.
 */
#include "App/MenuGauche.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Kit/FocusRing.h"
#include "Kit/ZibouView.h"
#include "Updates/Updater.h"
#include "Core/I18n.h"
#include "App/SettingsWindow.h"
#include "Kit/Symbols.h"
#include "Kit/KitKeys.h"
#include "Kit/Theme.h"
#include "Kit/Wordmark.h"
#include "Startup/StartupModel.h"

namespace {
// A fixed width for every symbol keeps the titles aligned: with the margin of 10 and the gap of
// 10, each title starts 42 from the row's left edge.
constexpr int symbolBox = 22;

void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& c) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, c);
}

}  // namespace

SidebarRow::SidebarRow(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  setCursor(Qt::PointingHandCursor);
  // Tab reaches a row but a mouse click does not take the focus, so clicking leaves the keyboard
  // focus where it was.
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::paintsOwnRing(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Group rows get no symbol or title here; they stay blank until setGroup() fills them.
  if (kind == Kind::settings) {
    symbol_ = "gearshape"_sym;
    setText(L("Réglages"));
  } else if (kind == Kind::update) {
    symbol_ = "chevron.right"_sym;
    setText(L("Installer la mise à jour"));
  }
}

void SidebarRow::setGroup(const Symbol& symbol, const QString& title, bool chosen, int count) {
  symbol_ = symbol;
  setText(title);
  chosen_ = chosen;
  count_ = count;
  // The count is painted, not a label, so it is also given as text to screen readers; below 1 the
  // description is empty.
  setAccessibleDescription(countText(count));
  updateGeometry();
  update();
}

void SidebarRow::setVersion(const QString& version) {
  version_ = version;
  updateGeometry();
  update();
}

// Zero or a negative count gives an empty text, 1 the singular, and 3 goes through the plural form
// with its number.
QString SidebarRow::countText(int count) {
  if (count < 1) return {};
  return count == 1 ? L("1 panne") : L("%@ pannes", count);
}

QSize SidebarRow::sizeHint() const {
  const QFontMetrics fm(Theme::font(13));
  if (kind_ == Kind::update) return {MenuGauche::width - 24, 12 + fm.height() * 2 + 2 + 12};
  return {MenuGauche::width - 24, 8 + std::max(fm.height(), 16) + 8};
}

// A zero minimum width lets the layout squeeze a row, whose title is then elided; the height never
// goes below the hint.
QSize SidebarRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r = rect();
  const QFont regular = Theme::font(13);
  const QFont semibold = Theme::font(13, Theme::semibold);

  if (kind_ == Kind::update) {
    fillRounded(p, r, 10, Theme::white(0.10));
    const QRectF in = r.adjusted(12, 12, -12, -12);
    const QFontMetricsF fm(regular);
    // The chevron's ink (not its glyph box) sits against the padding, so the title keeps its room.
    const QFont symbolFont = Symbols::font(13);
    const QString glyph = Symbols::glyph(symbol_.name());
    const QRectF ink = QFontMetricsF(symbolFont).tightBoundingRect(glyph);
    const qreal chevronW = ink.width();
    p.setFont(symbolFont);
    p.setPen(Palette::textSoft);
    // The text is placed by its baseline origin, so the ink's own offsets are subtracted to bring
    // its right edge onto the padding and its middle onto the row's.
    p.drawText(QPointF(in.right() - ink.right(), in.center().y() - ink.center().y()), glyph);
    const QRectF textBox(in.left(), in.top(), in.width() - chevronW - 8, fm.height());
    p.setFont(semibold);
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(semibold).elidedText(text(), Qt::ElideRight, textBox.width()));
    p.setFont(regular);
    p.setPen(Palette::textSoft);
    const QRectF versionBox = textBox.translated(0, fm.height() + 2);
    p.drawText(versionBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(L("Version %@", version_), Qt::ElideRight, versionBox.width()));
    KeyFocus::paintRing(p, this, r, 10);
    return;
  }

  if (kind_ == Kind::group && chosen_) fillRounded(p, r, 8, Theme::white(0.08));
  const QRectF in = r.adjusted(10, 8, -10, -8);
  const QColor symbolColor = kind_ == Kind::group && chosen_ ? QColor(Qt::white) : Palette::textSoft;
  Symbols::draw(p, QRectF(in.left(), in.top(), symbolBox, in.height()), symbol_, 13, symbolColor);
  qreal right = in.right();
  if (kind_ == Kind::group && count_ >= 1) {
    const QString c = countText(count_);
    const QFontMetricsF fm(semibold);
    const qreal w = fm.horizontalAdvance(c);
    p.setFont(semibold);
    p.setPen(Palette::warn);
    p.drawText(QRectF(right - w, in.top(), w + 1, in.height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, c);
    // The title gives way to the count: with the right edge at 180 and a count 50 wide, the title
    // is elided at 126.
    right -= w + 4;
  }
  const QFont titleFont = kind_ == Kind::group && chosen_ ? semibold : regular;
  const QRectF titleBox(in.left() + symbolBox + 10, in.top(), right - (in.left() + symbolBox + 10), in.height());
  p.setFont(titleFont);
  p.setPen(Qt::white);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, titleBox.width()));
  KeyFocus::paintRing(p, this, r, 8);
}

void SidebarRow::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void SidebarRow::keyPressEvent(QKeyEvent* e) {
  // Holding Return clicks once, as its repeats fall through to the base class.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
    click();
    return;
  }
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    e->ignore();  // the sidebar moves between its rows
    return;
  }
  // A button moves the focus to its neighbour on Left and Right: in the column, that would leave
  // the focus on a group that is not shown.
  if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
    e->ignore();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}

// Keeps references to the startup model and the updater, so both must outlive the column.
MenuGauche::MenuGauche(Section selection, StartupModel& startup, Updater& updater, QWidget* parent)
    : QWidget(parent), selection_(selection), startup_(startup), updater_(updater) {
  setObjectName(QStringLiteral("sidebar"));
  setFixedWidth(width);
  Theme::applyDark(this);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 0, 12, 12);
  col->setSpacing(4);

  auto* header = new QWidget(this);
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(10, 44, 10, 22);
  hl->setSpacing(8);
  hl->addWidget(new ZibouView(ZibouMood::content, 30, header), 0, Qt::AlignVCenter);
  hl->addWidget(new Wordmark(17, Qt::white, header), 0, Qt::AlignVCenter);
  hl->addStretch(1);
  col->addWidget(header);

  for (Rubrique r : Rubriques::all()) {
    auto* row = new SidebarRow(SidebarRow::Kind::group, this);
    row->setObjectName(QStringLiteral("rubrique-") + Rubriques::raw(r));
    connect(row, &QAbstractButton::clicked, this, [this, r] { clicked(r); });
    rows_.append(row);
    col->addWidget(row);
  }
  // At least 12 points (with the spacing on either side) between the groups and the last rows.
  col->addSpacerItem(new QSpacerItem(0, 12 - 2 * 4, QSizePolicy::Minimum, QSizePolicy::Expanding));

  update_ = new SidebarRow(SidebarRow::Kind::update, this);
  update_->setObjectName(QStringLiteral("updateRow"));
  connect(update_, &QAbstractButton::clicked, this, [this] {
    // Tested at the moment of the click: while the updater cannot check, the row stays visible but
    // does nothing.
    if (updater_.canCheckForUpdates) updater_.checkForUpdates();
  });
  col->addWidget(update_);
  // A widget rather than a spacer item, so refresh() can hide it together with the update row and
  // the layout drops its spacing too.
  updateGap_ = new QWidget(this);
  updateGap_->setFixedHeight(0);  // with the spacing around it: 4 points below the update row
  col->addWidget(updateGap_);

  settings_ = new SidebarRow(SidebarRow::Kind::settings, this);
  settings_->setObjectName(QStringLiteral("settingsRow"));
  connect(settings_, &QAbstractButton::clicked, this, [] { showSettingsWindow(); });
  col->addWidget(settings_);

  connect(&startup_, &StartupModel::changed, this, &MenuGauche::refresh);
  connect(&updater_, &Updater::changed, this, &MenuGauche::refresh);
  // Gives the group rows their first titles and settles whether the update row shows.
  refresh();
}

// Emits no request itself, so it can be called in answer to selectionRequested without looping.
void MenuGauche::setSelection(Section section) {
  if (section == selection_) return;
  selection_ = section;
  refresh();
  // A screen chosen from elsewhere (the tray panel, a card) while the focus is on another group:
  // the focus follows the group shown, so Return does not lead back.
  const qsizetype at = rows_.indexOf(qobject_cast<SidebarRow*>(window()->focusWidget()));
  const std::optional<Rubrique> shown = Rubriques::de(section);
  // A section outside every group gives -1, and the focus then stays put; the same holds when the
  // focus is not on a group row.
  const qsizetype to = shown ? Rubriques::all().indexOf(*shown) : -1;
  if (at >= 0 && to >= 0 && to != at && to < rows_.size())
    KeyFocus::give(rows_.at(to), KeyFocus::byKeyboard(rows_.at(at)));
}

// Leaves selection_ untouched. When the current section belongs to no group, the comparison fails
// for each one and any click goes through.
void MenuGauche::clicked(Rubrique r) {
  // Clicking the current group again keeps the screen its tabs chose.
  if (Rubriques::de(selection_) == r) return;
  Q_EMIT selectionRequested(Rubriques::ecrans(r).first());
}

void MenuGauche::refresh() {
  const std::optional<Rubrique> current = Rubriques::de(selection_);
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    const Rubrique r = Rubriques::all().at(i);
    // Only this group carries a count; the 0 passed for the others hides theirs.
    const int count = r == Rubrique::vitesse ? startup_.brokenCount() : 0;
    rows_.at(i)->setGroup(Rubriques::symbol(r), Rubriques::titre(r), current == r, count);
  }
  const bool newer = !updater_.nouvelleVersion.isEmpty();
  update_->setVersion(updater_.nouvelleVersion);
  update_->setVisible(newer);
  updateGap_->setVisible(newer);
}

void MenuGauche::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) return QWidget::keyPressEvent(e);
  QList<SidebarRow*> order = rows_;
  // A hidden update row is left out, so the arrows step straight from the last group to the
  // settings row.
  if (update_->isVisible()) order << update_;
  order << settings_;
  const qsizetype at = order.indexOf(qobject_cast<SidebarRow*>(focusWidget()));
  if (at < 0) return QWidget::keyPressEvent(e);
  const qsizetype to = at + (e->key() == Qt::Key_Down ? 1 : -1);
  // Accepted even at either end, where the focus stays without wrapping: with five groups and no
  // update row, Down on the settings row (5) gives 6, the list's size, and nothing moves.
  e->accept();
  if (to < 0 || to >= order.size()) return;
  // The focus moves before the screen is requested, so a setSelection() made in answer finds it
  // already on the right row.
  order.at(to)->setFocus(Qt::OtherFocusReason);
  // Opening a row's window or starting an update waits for Return or Space; a group simply shows.
  if (to < rows_.size()) clicked(Rubriques::all().at(to));
}

void MenuGauche::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::black(0.22));
}
