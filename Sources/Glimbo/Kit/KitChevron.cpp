/*
 * Draws a chevron at `angle_`, 0 when closed and 180 when open; `turn` passes `setAngle` to the
 * animation as its step, and each step repaints.
 */
#include "Kit/KitChevron.h"

#include <QPainter>
#include <QVariant>

#include "Kit/Spring.h"
#include "Kit/Symbols.h"
#include "Kit/Theme.h"

TurningChevron::TurningChevron(bool open, QWidget* parent) : QWidget(parent), angle_(open ? 180 : 0) {
  setFixedSize(20, 20);  // room for the glyph at every angle of its turn
  setAttribute(Qt::WA_TranslucentBackground);
}

void TurningChevron::setAngle(qreal a) {
  angle_ = a;
  update();
}

void TurningChevron::turn(bool open, int ms) {
  // Starts from the current angle, so a turn reversed at 120 goes back from 120 without a jump.
  Spring::easeOut(this, "turn", angle_, open ? 180.0 : 0.0, ms, [this](const QVariant& v) { setAngle(v.toReal()); });
}

void TurningChevron::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Moves the origin to the centre so the glyph turns in place, not around its corner.
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(angle_);
  p.translate(-width() / 2.0, -height() / 2.0);
  Symbols::draw(p, QRectF(rect()), "chevron.down"_sym, 13, Palette::textSoft);
}
