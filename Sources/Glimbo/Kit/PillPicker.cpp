/*
 * Draws a row of pills and turns a left click or an arrow key into a choice. Both inputs end in
 * pick, which announces the value and hands it to setSelection; that keeps the old value, restarts
 * the fade and reports the change. Pill geometry is not stored: painting, hit testing and the size
 * hint all measure it afresh through pillWidths, so they agree as long as the options and
 * selection stay the same.
 */
#include "Kit/PillPicker.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Kit/Spring.h"
#include "Kit/Theme.h"

namespace {
// In points; the row comes to 26 + 2 * 2 = 30 high, and the gap counts only between pills.
constexpr qreal kPillPad = 12, kPillHeight = 26, kPillGap = 2, kRowPad = 2;
}

PillPicker::PillPicker(const QList<Option>& options, const QVariant& selection, QWidget* parent)
    : QWidget(parent), options_(options), selection_(selection), previous_(selection) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Reached with Tab; a click picks a pill without taking the focus from a text field.
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::install();
  KeyFocus::paintsOwnRing(this);
  updateAccessible();
}

// The description is the selected label: the last one when several options hold equal values,
// empty when none matches.
void PillPicker::updateAccessible() {
  QString shown;
  for (int i = 0; i < options_.size(); ++i)
    if (isSelected(i)) shown = options_[i].second;
  setAccessibleDescription(shown);
}

// The selection is kept even if no new option holds it; no pill then shows selected, and no signal
// is sent.
void PillPicker::setOptions(const QList<Option>& options) {
  options_ = options;
  updateAccessible();
  updateGeometry();
  update();
}

void PillPicker::setSelection(const QVariant& value) {
  // Setting the current value again neither restarts the fade nor emits, which also ends the loop
  // when a handler sets the same value back.
  if (value == selection_) return;
  // Saved before the overwrite, since paintEvent needs the old value to fade its pill out.
  previous_ = selection_;
  selection_ = value;
  fade_ = 0;
  updateAccessible();
  Spring::easeOut(this, "pill", 0.0, 1.0, Spring::pillMs, [this](const QVariant& v) {
    fade_ = v.toReal();
    update();
  });
  // The selected label is measured in semibold, so moving the selection can change the row's
  // width.
  updateGeometry();
  update();
  Q_EMIT selectionChanged(selection_);
}

bool PillPicker::isSelected(int index) const {
  // An invalid selection matches nothing, even an option whose own value is invalid.
  return index >= 0 && index < options_.size() && selection_.isValid() && options_[index].first == selection_;
}

QList<qreal> PillPicker::pillWidths() const {
  QList<qreal> widths;
  const QFontMetricsF semi(Theme::font(13, Theme::semibold));
  const QFontMetricsF med(Theme::font(13, Theme::medium));
  for (int i = 0; i < options_.size(); ++i)
    widths << (isSelected(i) ? semi : med).horizontalAdvance(options_[i].second) + 2 * kPillPad;
  return widths;
}

QRectF PillPicker::pillRect(int index) const {
  const QList<qreal> widths = pillWidths();
  if (index < 0 || index >= widths.size()) return {};
  // With widths of 50 and 60, the second pill starts at 2 + 50 + 2 = 54.
  qreal x = kRowPad;
  for (int i = 0; i < index; ++i) x += widths[i] + kPillGap;
  return {x, kRowPad, widths[index], kPillHeight};
}

QSize PillPicker::sizeHint() const {
  const QList<qreal> widths = pillWidths();
  qreal w = 2 * kRowPad;
  // Widths of 50 and 60.5 give 4 + 50 + 2 + 60.5 = 116.5, rounded up to 117 so the last pill is
  // not cut. An empty list leaves just the padding, 4 by 4.
  for (int i = 0; i < widths.size(); ++i) w += widths[i] + (i ? kPillGap : 0);
  const qreal h = options_.isEmpty() ? 2 * kRowPad : kPillHeight + 2 * kRowPad;
  return {qCeil(w), qCeil(h)};
}

// Tests the rounded shape, so the gaps and the cut corners return -1.
int PillPicker::pillAt(const QPointF& pos) const {
  for (int i = 0; i < options_.size(); ++i) {
    QPainterPath shape;
    shape.addRoundedRect(pillRect(i), 6, 6);
    if (shape.contains(pos)) return i;
  }
  return -1;
}

void PillPicker::mousePressEvent(QMouseEvent* e) {
  // Any other button clears the remembered pill, so the release that follows picks nothing.
  pressed_ = e->button() == Qt::LeftButton ? pillAt(e->position()) : -1;
  e->accept();
}

void PillPicker::mouseReleaseEvent(QMouseEvent* e) {
  const int index = pillAt(e->position());
  const bool hit = e->button() == Qt::LeftButton && index >= 0 && index == pressed_;
  // Reset before pick, whose signals may run handlers that come back to this widget.
  pressed_ = -1;
  e->accept();
  if (hit) pick(index);
}

void PillPicker::pick(int index) {
  // Copied out first, because a handler of `picked` may replace options_.
  const QVariant value = options_[index].first;
  Q_EMIT picked(value);
  setSelection(value);
}

void PillPicker::keyPressEvent(QKeyEvent* e) {
  const bool left = e->key() == Qt::Key_Left, right = e->key() == Qt::Key_Right;
  if ((!left && !right) || options_.isEmpty()) return QWidget::keyPressEvent(e);
  int current = -1;
  for (int i = 0; i < options_.size(); ++i)
    if (isSelected(i)) current = i;
  // Leading to trailing in the layout's direction; the ends stay where they are.
  const bool forward = right != (layoutDirection() == Qt::RightToLeft);
  // With nothing selected, forward enters at the first pill and backward at the last. Otherwise it
  // moves one step within the ends: from index 2 of three, forward gives qBound(0, 3, 2) = 2,
  // which equals `current`, so nothing is picked.
  const int target = current < 0 ? (forward ? 0 : int(options_.size()) - 1)
                                  : qBound(0, current + (forward ? 1 : -1), int(options_.size()) - 1);
  if (target != current) pick(target);
  e->accept();
}

void PillPicker::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QWidget::focusInEvent(e);
}

void PillPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::white(0.12));
  p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())), 8, 8);
  for (int i = 0; i < options_.size(); ++i) {
    const QRectF r = pillRect(i);
    const bool selected = isSelected(i);
    const bool wasSelected = previous_.isValid() && options_[i].first == previous_;
    // The white pill fades in on the new choice while it fades out on the old one.
    qreal fill = selected ? fade_ : 0;
    // At a fade_ of 0.25 the new pill is a quarter opaque and the old one three quarters.
    if (!selected && wasSelected) fill = 1 - fade_;
    if (fill > 0) {
      QColor white = Qt::white;
      white.setAlphaF(float(fill));
      p.setBrush(white);
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(r, 6, 6);
    }
    const QColor soft = Theme::white(0.85);
    const QColor ink = Palette::ink;
    // The text follows the same progress, from soft white at 0 to ink at 1, to stay readable as
    // the white pill comes and goes.
    const qreal t = selected ? fade_ : (wasSelected ? 1 - fade_ : 0);
    const QColor text = QColor::fromRgbF(soft.redF() + (ink.redF() - soft.redF()) * t,
                                         soft.greenF() + (ink.greenF() - soft.greenF()) * t,
                                         soft.blueF() + (ink.blueF() - soft.blueF()) * t,
                                         soft.alphaF() + (ink.alphaF() - soft.alphaF()) * t);
    p.setPen(text);
    // The weight switches at once instead of fading, matching what pillWidths measured.
    p.setFont(Theme::font(13, selected ? Theme::semibold : Theme::medium));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, options_[i].second);
    // The light band lies on the row around the pill (its padding and the gap to the next one),
    // the dark one on the pill's edge.
    if (selected) KeyFocus::paintRing(p, this, r.adjusted(-2, -2, 2, 2), 8, Qt::white);
  }
  // With no pill selected, the ring goes round the whole row.
  bool any = false;
  for (int i = 0; i < options_.size(); ++i) any = any || isSelected(i);
  if (!any) KeyFocus::paintRing(p, this, QRectF(QPointF(0, 0), QSizeF(sizeHint())), 8);
}
