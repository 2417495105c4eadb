/*
 * Draws a check box from a state and a tint. The widget keeps both and repaints when they are set,
 * while the static paint takes them as arguments, so Checkbox can draw the same box from its own
 * state.
 */
#include "Kit/CaseVue.h"

#include <QPainter>

#include "Kit/Symbols.h"
#include "Kit/Theme.h"

CaseVue::CaseVue(bool on, const QColor& tint, QWidget* parent) : QWidget(parent), on_(on), tint_(tint) {
  setFixedSize(30, 30);
}

void CaseVue::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void CaseVue::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

void CaseVue::paint(QPainter& p, const QRectF& frame, bool on, const QColor& tint) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(frame.center().x() - 8, frame.center().y() - 8, 16, 16);
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(box, 4, 4);
  }
  const qreal w = 1.5, h = w / 2;
  p.setPen(QPen(on ? tint : Theme::white(0.45), w));
  p.setBrush(Qt::NoBrush);
  // The 1.5 stroke is centred on its path, so moving the path in by 0.75 keeps it within the box;
  // the corner drops from 4 to 3.25 to stay parallel to the edge.
  p.drawRoundedRect(box.adjusted(h, h, -h, -h), 4 - h, 4 - h);
  if (on) {
    // The icon font has no heavy weight; the check mark is drawn twice, a hair apart, to thicken it.
    Symbols::draw(p, box, "checkmark"_sym, 10, Qt::white);
    Symbols::draw(p, box.translated(0.35, 0), "checkmark"_sym, 10, Qt::white);
  }
  p.restore();
}

void CaseVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), on_, tint_);
}
