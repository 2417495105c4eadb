/*
 * Draws a group's title over a hand-painted row of tabs, and turns clicks and arrow keys into
 * requests for a screen. The row doesn't select by itself: a hit emits tabClicked, Onglets passes
 * it on as selectionRequested, and the chosen tab moves only once setSelection is called from
 * outside. Tab places are worked out from the titles' font metrics on each call and not stored, so
 * painting, hit testing and the pill's target agree.
 */
#include "App/Onglets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Kit/Motion.h"
#include "Kit/Spring.h"
#include "Kit/Theme.h"

namespace {
constexpr qreal pad = 3;
constexpr qreal gap = 2;
constexpr qreal tabHeight = 30;
constexpr qreal tabPadding = 16;

QFont tabFont() { return Theme::font(13, Theme::semibold); }
}  // namespace

TabRow::TabRow(const QList<Section>& ecrans, Section selection, QWidget* parent)
    : QWidget(parent), ecrans_(ecrans), selection_(selection) {
  setObjectName(QStringLiteral("tabRow"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Reached with the Tab key only: a click on a tab leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::paintsOwnRing(this);
  // Placed at once, with no slide at the start. A selection missing from the list gives index -1,
  // hence a null rectangle and no pill.
  pill_ = tabRect(int(ecrans_.indexOf(selection_)));
  QStringList names;
  for (Section s : ecrans_) names << Sections::title(s);
  setAccessibleName(names.join(QStringLiteral(", ")));
  setAccessibleDescription(Sections::title(selection_));
}

QList<qreal> TabRow::widths() const {
  const QFontMetricsF fm(tabFont());
  QList<qreal> out;
  // Rounded up before the padding is added, to leave room for a fractional advance: 47.3 gives 48
  // + 32 = 80.
  for (Section s : ecrans_) out << std::ceil(fm.horizontalAdvance(Sections::title(s))) + 2 * tabPadding;
  return out;
}

QRectF TabRow::tabRect(int index) const {
  if (index < 0 || index >= ecrans_.size()) return {};
  const QList<qreal> w = widths();
  qreal x = pad;
  // With widths 80 and 100, the second tab starts at 3 + 80 + 2 = 85.
  for (int i = 0; i < index; ++i) x += w.at(i) + gap;
  return {x, pad, w.at(index), tabHeight};
}

QSize TabRow::sizeHint() const {
  qreal w = 2 * pad;
  const QList<qreal> ws = widths();
  // Has to add up as tabRect does, with a gap between tabs only: 6 + 80 + 2 + 100 = 188.
  for (qsizetype i = 0; i < ws.size(); ++i) w += ws.at(i) + (i ? gap : 0);
  return {int(std::ceil(w)), int(tabHeight + 2 * pad)};
}

void TabRow::setSelection(Section section) {
  if (section == selection_) return;
  selection_ = section;
  setAccessibleDescription(Sections::title(selection_));
  const QRectF target = tabRect(int(ecrans_.indexOf(section)));
  // A slide needs a place at both ends: to or from a section that has no tab, the pill vanishes or
  // appears at once.
  if (Kit::still() || target.isNull() || pill_.isNull()) {
    pill_ = target;
    update();
    return;
  }
  // Starts from where the pill is drawn now, so a change made in mid-slide carries on from there.
  Spring::easeOut(this, "pill", pill_, target, Spring::pillMs, [this](const QVariant& v) {
    pill_ = v.toRectF();
    update();
  });
}

int TabRow::tabAt(const QPointF& pos) const {
  for (int i = 0; i < ecrans_.size(); ++i)
    if (tabRect(i).contains(pos)) return i;
  return -1;
}

void TabRow::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton ? tabAt(e->position()) : -1;
}

void TabRow::mouseReleaseEvent(QMouseEvent* e) {
  const int i = tabAt(e->position());
  // Press and release must fall on the same tab: letting go on another one, or in a gap, cancels
  // the click.
  const bool hit = e->button() == Qt::LeftButton && i >= 0 && i == pressed_;
  pressed_ = -1;
  if (hit) Q_EMIT tabClicked(ecrans_.at(i));
}

void TabRow::keyPressEvent(QKeyEvent* e) {
  const bool left = e->key() == Qt::Key_Left, right = e->key() == Qt::Key_Right;
  if (!left && !right) return QWidget::keyPressEvent(e);
  // Accepted even at the first or last tab, where nothing is emitted: the row doesn't wrap round.
  e->accept();
  const bool forward = right != (layoutDirection() == Qt::RightToLeft);
  const int to = int(ecrans_.indexOf(selection_)) + (forward ? 1 : -1);
  if (to >= 0 && to < ecrans_.size()) Q_EMIT tabClicked(ecrans_.at(to));
}

void TabRow::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QWidget::focusInEvent(e);
}

void TabRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QPainterPath bg;
  bg.addRoundedRect(QRectF(rect()), 10, 10);
  p.fillPath(bg, Theme::white(0.12));
  if (!pill_.isNull()) {
    QPainterPath pill;
    pill.addRoundedRect(pill_, 7, 7);
    p.fillPath(pill, Qt::white);
  }
  p.setFont(tabFont());
  for (int i = 0; i < ecrans_.size(); ++i) {
    // The colour goes by selection_, which changes at once, while the pill may still be on its
    // way.
    p.setPen(ecrans_.at(i) == selection_ ? Palette::ink : QColor(Qt::white));
    p.drawText(tabRect(i), Qt::AlignCenter | Qt::TextSingleLine, Sections::title(ecrans_.at(i)));
  }
  KeyFocus::paintRing(p, this, tabRect(int(ecrans_.indexOf(selection_))).adjusted(-1, -1, 1, 1), 8);
}

Onglets::Onglets(const QList<Section>& ecrans, Section selection, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tabStrip"));
  Theme::applyDark(this);
  auto* col = new QVBoxLayout(this);
  // Room under the tabs: a page scrolled up is cut along its hairline there, clear of the tabs,
  // never flush against them as if it slid beneath.
  col->setContentsMargins(24, 40, 24, 12);
  col->setSpacing(12);
  const std::optional<Rubrique> group = Rubriques::de(selection);
  title_ = new QLabel(group ? Rubriques::titre(*group) : QString(), this);
  title_->setObjectName(QStringLiteral("tabStripTitle"));
  title_->setFont(Theme::font(28, Theme::semibold));
  title_->setTextFormat(Qt::PlainText);
  col->addWidget(title_, 0, Qt::AlignLeft);
  row_ = new TabRow(ecrans, selection, this);
  col->addWidget(row_, 0, Qt::AlignLeft);
  connect(row_, &TabRow::tabClicked, this, &Onglets::selectionRequested);
}

const QList<Section>& Onglets::ecrans() const { return row_->ecrans(); }
Section Onglets::selection() const { return row_->selection(); }
QString Onglets::title() const { return title_->text(); }

void Onglets::setSelection(Section section) {
  row_->setSelection(section);
  const std::optional<Rubrique> group = Rubriques::de(section);
  title_->setText(group ? Rubriques::titre(*group) : QString());
}
