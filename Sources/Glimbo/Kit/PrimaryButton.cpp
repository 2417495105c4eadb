/*
 * Draws a filled button that sizes itself to its title and keeps its shadow in step with its
 * enabled state. The base class holds the title, action and hover state.
 */
#include "Kit/PrimaryButton.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

#include "Kit/BoutonFond.h"
#include "Kit/Theme.h"

PrimaryButton::PrimaryButton(const QString& title, ButtonOptions options, std::function<void()> action, QWidget* parent)
    : PaintedButton(title, options, std::move(action), parent) {
  setFont(Theme::font(14, Theme::semibold));
  // Set here because an enabled change made inside the base constructor cannot reach this class's
  // changeEvent.
  BoutonFond::applyShadow(this, !options.disabled);
}

QSize PrimaryButton::sizeHint() const {
  const QFontMetricsF fm(font());
  // The 36 is the 18 points paintEvent leaves on each side; rounding up keeps the title from being
  // cut.
  return {qCeil(fm.horizontalAdvance(text()) + 36), 32};
}

void PrimaryButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) BoutonFond::applyShadow(this, isEnabled());
  PaintedButton::changeEvent(e);
}

void PrimaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const bool enabled = isEnabled();
  BoutonFond::paint(p, rect(), enabled, hover() && enabled);
  p.setPen(enabled ? QColor(Qt::white) : Theme::white(0.45));
  p.setFont(font());
  p.drawText(QRectF(rect()).adjusted(18, 0, -18, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
  paintFocusRing(p, BoutonFond::radius, enabled ? BoutonFond::lightestFill : Theme::white(0.10));
}
