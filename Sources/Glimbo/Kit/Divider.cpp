/*
 * Fills a strip one unit high from the indent to the right edge: 16 in a 300-wide row leaves 284.
 */
#include "Kit/Divider.h"

#include <QPainter>

Divider::Divider(QWidget* parent, const QColor& color, int indent) : QWidget(parent), color_(color), indent_(indent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(indent_, 0, width() - indent_, 1), color_);
}
