/*
 * Paints a button background from the values passed in and keeps no state. The shadow is separate:
 * applyShadow puts a graphics effect on the widget at first need and afterwards switches it on or
 * off, so a caller has to call it again whenever its `plein` changes.
 */
#include "Kit/BoutonFond.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Kit/Theme.h"

namespace BoutonFond {

void innerBorder(QPainter& p, const QRectF& r, qreal corner, qreal width, const QBrush& brush) {
  const qreal h = width / 2;
  QPen pen(brush, width);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A stroke straddles its path, so the path moves in by half the width and the corner shrinks
  // with it: width 1 and corner 9 give an inset of 0.5 and a corner of 8.5.
  p.drawRoundedRect(r.adjusted(h, h, -h, -h), qMax<qreal>(0, corner - h), qMax<qreal>(0, corner - h));
}

void paint(QPainter& p, const QRectF& r, bool plein, bool survol) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(r, radius, radius);
  if (plein) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, lightestFill);
    fill.setColorAt(1, Palette::framboise);
    p.fillPath(shape, fill);
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, Theme::white(0.35));
    edge.setColorAt(1, Theme::white(0.05));
    innerBorder(p, r, radius, 1, edge);
    if (survol) p.fillPath(shape, Theme::white(0.10));
  } else {
    p.fillPath(shape, Theme::white(0.10));
  }
  p.restore();
}

void applyShadow(QWidget* w, bool plein) {
  auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(w->graphicsEffect());
  if (!plein) {
    // Disabled, not removed, so the next filled state finds the same effect with its settings.
    if (effect) effect->setEnabled(false);
    return;
  }
  if (!effect) {
    effect = new QGraphicsDropShadowEffect(w);
    QColor c = Palette::framboise;
    c.setAlphaF(0.35f);
    effect->setColor(c);
    // A blur of radius 6 spreads over about twice that in the effect's terms.
    effect->setBlurRadius(12);
    effect->setOffset(0, 2);
    w->setGraphicsEffect(effect);
  }
  effect->setEnabled(true);
}

}  // namespace BoutonFond
