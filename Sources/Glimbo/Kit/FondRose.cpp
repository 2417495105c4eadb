/*
 * Paints an opaque diagonal gradient with a translucent pink glow over it, in a static routine
 * that paintEvent runs on the widget's whole rectangle.
 */
#include "Kit/FondRose.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "Kit/Theme.h"

// Qt then skips clearing the background, so paint must cover every pixel; its opaque base does.
FondRose::FondRose(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FondRose::paint(QPainter& p, const QRectF& rect) {
  p.save();
  QLinearGradient base(rect.topLeft(), rect.bottomRight());
  base.setColorAt(0.0, QColor::fromRgbF(0.10f, 0.03f, 0.07f));
  base.setColorAt(0.5, QColor::fromRgbF(0.30f, 0.08f, 0.19f));
  base.setColorAt(1.0, QColor::fromRgbF(0.50f, 0.14f, 0.31f));
  p.fillRect(rect, base);
  // Centred at 62% of the width on the top edge: x = 620 when 1000 wide.
  QRadialGradient glow(QPointF(rect.left() + rect.width() * 0.62, rect.top()), 560);
  QColor sakura = Palette::sakura;
  sakura.setAlphaF(0.3);
  glow.setColorAt(0, sakura);
  sakura.setAlphaF(0);
  glow.setColorAt(1, sakura);
  p.fillRect(rect, glow);
  p.restore();
}

void FondRose::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect());
}
