/*
 * Draws three white dots whose opacity comes from the clock alone, so a repaint is all it takes to
 * move them on. A ticker owned by the widget asks for one every 50 ms, and paintEvent passes the
 * current time to the static paint.
 */
#include "Kit/Attente.h"

#include <QPainter>
#include <cmath>

#include "Kit/Ticker.h"

Attente::Attente(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The waiting dots keep moving in screenshot runs.
  new Decor::Ticker(this, 50, false);
}

QSize Attente::sizeHint() const { return {3 * 7 + 2 * 7, 7}; }

// The sine is first mapped to 0..1, so the result stays between 0.35 and 1. Each dot trails the
// one on its left by one radian, which at 4 * t is 0.25 s.
double Attente::opacite(int i, double t) { return 0.35 + 0.65 * (0.5 + 0.5 * std::sin(4 * t - i)); }

void Attente::paint(QPainter& p, const QRectF& rect, double t) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double rowW = 3 * 7 + 2 * 7;
  const double x0 = rect.center().x() - rowW / 2;
  const double y0 = rect.center().y() - 3.5;
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(255, 255, 255));
    p.setOpacity(opacite(i, t));
    p.drawEllipse(QRectF(x0 + i * 14, y0, 7, 7));
  }
  p.restore();
}

void Attente::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), Decor::now());
}
