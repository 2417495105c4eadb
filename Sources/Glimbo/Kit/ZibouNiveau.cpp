/*
 * Draws a square picture with a pink level band and blends it into what lies behind. band() turns
 * the level into a vertical extent, paint() composes picture and band in an offscreen layer, and
 * paintEvent centres the square in the widget. The layer is needed because the band must multiply
 * the picture alone before the result lightens the target.
 */
#include "Kit/ZibouNiveau.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Kit/Niveau.h"
#include "Kit/Theme.h"

ZibouNiveau::ZibouNiveau(double y, qreal side, QWidget* parent) : QWidget(parent), y_(y), side_(side) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZibouNiveau::setY(double y) {
  if (y == y_) return;
  y_ = y;
  update();
}

void ZibouNiveau::setSide(qreal side) {
  if (side == side_) return;
  side_ = side;
  updateGeometry();
  update();
}

QSize ZibouNiveau::sizeHint() const { return QSizeF(side_, side_).toSize(); }

ZibouNiveau::Band ZibouNiveau::band(double y, double h) {
  const double e = 0.012 * h;
  // The foot of the level is fixed at 0.6445 of the height. With y = 0.4 and h = 100 the band is
  // 24.45 high and starts at 38.8, raised by its soft edge of 1.2.
  const double H = (0.6445 - y) * h;
  Band b;
  b.height = std::max(0.0, H);
  b.top = y * h - e;
  b.opacity = y < 0.6075 ? 1 : 0;
  return b;
}

void ZibouNiveau::paint(QPainter& p, const QRectF& square, double y) {
  const QImage& nuit = Niveau::nuit();
  const qreal dpr = Niveau::pixelScale(p);
  const int px = std::max(1, int(std::ceil(square.width() * dpr)));
  const double h = square.height();
  QImage layer(px, px, QImage::Format_ARGB32_Premultiplied);
  // Set before the painter opens, so everything below is drawn in points.
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF local(0, 0, square.width(), h);
    if (!nuit.isNull()) lp.drawImage(local, nuit);
    const Band b = band(y, h);
    if (b.opacity > 0 && b.height > 0) {
      const double e = 0.012 * h;
      const double denom = std::max(1.0, (0.6445 - y) * h);
      // Gradient stops as shares of the band: in the same example pink is full from 0.049 to
      // 0.877, fading in over 1.2 points and out over 3.
      double s1 = std::clamp(e / denom, 0.0, 1.0);
      double s2 = std::clamp(1 - 0.03 * h / denom, 0.0, 1.0);
      if (s1 > s2) s1 = s2 = (s1 + s2) / 2;  // a band thinner than its soft edges
      const QRectF bandRect(0, b.top, square.width(), b.height);
      QLinearGradient g(bandRect.topLeft(), bandRect.bottomLeft());
      QColor pink = Palette::sakura;
      QColor clear = pink;
      clear.setAlphaF(0);
      g.setColorAt(0, clear);
      g.setColorAt(s1, pink);
      g.setColorAt(s2, pink);
      g.setColorAt(1, clear);
      lp.setCompositionMode(QPainter::CompositionMode_Multiply);
      lp.fillRect(bandRect, g);
    }
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setCompositionMode(QPainter::CompositionMode_Lighten);
  p.drawImage(square, layer);
  p.restore();
}

void ZibouNiveau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF square(width() / 2.0 - side_ / 2, height() / 2.0 - side_ / 2, side_, side_);
  paint(p, square, y_);
}
