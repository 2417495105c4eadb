/*
 * Draws a rounded push button whose look follows its enabled state: that one flag picks the fill,
 * the label's strength and the shadow. Fill and shadow come from BoutonFond, shared with
 * PrimaryButton, and the mouse is tested against the rounded shape.
 */
#include "Kit/GrosBouton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "Kit/BoutonFond.h"
#include "Kit/FocusRing.h"
#include "Kit/Theme.h"

GrosBouton::GrosBouton(const QString& titre, QWidget* parent) : QAbstractButton(parent) {
  setText(titre);
  setFont(labelFont());
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  BoutonFond::applyShadow(this, isEnabled());
  // The kit's ring lies on the pink fill.
  setProperty(KeyFocus::ringFillProperty, BoutonFond::lightestFill);
}

void GrosBouton::changeEvent(QEvent* e) {
  // Enabled state may come from a container: the look follows it, shadow included.
  if (e->type() == QEvent::EnabledChange) BoutonFond::applyShadow(this, isEnabled());
  QAbstractButton::changeEvent(e);
}

QFont GrosBouton::labelFont() { return Theme::font(14, Theme::semibold); }

QSize GrosBouton::sizeHint() const {
  const int w = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
  // Rounded up so the label is not clipped: a text 61.3 wide gives 62 + 36 = 98.
  return {w + 36, 32};
}

bool GrosBouton::hitButton(const QPoint& pos) const {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  // The corners outside the curve take no click.
  return shape.contains(QPointF(pos));
}

void GrosBouton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Set before the fill and the label are drawn, so that both dim together.
  if (isDown()) p.setOpacity(0.85);
  const bool on = actif();
  BoutonFond::paint(p, QRectF(rect()), on, false);
  p.setPen(QColor(255, 255, 255, on ? 255 : qRound(0.45 * 255)));
  p.setFont(font());
  p.drawText(rect().adjusted(18, 0, -18, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}
