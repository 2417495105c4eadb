/*
 * Keeps one angle as the whole state of the chevron: turn() animates it through setAngle(), which
 * schedules a repaint, and paint() draws the glyph rotated by it.
 */
#include "Kit/TurningChevron.h"

#include <QPainter>
#include <QVariant>

#include "Kit/Spring.h"
#include "Kit/Symbols.h"

TurningChevron::Look TurningChevron::disclosure() {
  Look look;
  look.symbol = "chevron.right"_sym;
  look.box = 14;
  look.glyph = 11;
  look.color = Palette::textFaint;
  look.openAngle = 90;
  return look;
}

TurningChevron::TurningChevron(bool open, QWidget* parent) : TurningChevron(open, Look{}, parent) {}

// Begins at the resting angle, without animation.
TurningChevron::TurningChevron(bool open, const Look& look, QWidget* parent)
    : QWidget(parent), look_(look), angle_(open ? look.openAngle : 0) {
  setFixedSize(look.box, look.box);
  setAttribute(Qt::WA_TranslucentBackground);
}

void TurningChevron::setAngle(qreal a) {
  angle_ = a;
  update();
}

void TurningChevron::turn(bool open, int ms) {
  // Starts from the current angle, so a reversal midway doesn't jump: closing at 120 of 180
  // degrees runs from 120 to 0.
  Spring::easeOut(this, "turn", angle_, open ? look_.openAngle : 0.0, ms,
                  [this](const QVariant& v) { setAngle(v.toReal()); });
}

void TurningChevron::paint(QPainter& p, const QRectF& box, qreal angle, const Look& look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // rotate() turns about the origin, so the origin moves to the centre first and the box is laid
  // around it: a side of 20 spans -10 to 10.
  p.translate(box.center());
  p.rotate(angle);
  Symbols::draw(p, QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), look.symbol, look.glyph,
                look.color);
  p.restore();
}

void TurningChevron::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), angle_, look_);
}
