/*
 * Draws a button as bare text in its own font and colour, sized from that text, and runs an
 * optional callback on click.
 */
#include "Onboarding/TextButton.h"

#include <QFontMetricsF>
#include <QPainter>

TextButton::TextButton(const QString& text, const QFont& font, const QColor& color, bool underline,
                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
  QFont f = font;
  f.setUnderline(underline);
  setFont(f);
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // An empty std::function throws when called, so it is never connected.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize TextButton::sizeHint() const {
  const QFontMetricsF fm(font());
  return QSizeF(fm.horizontalAdvance(text()) + 2, fm.height() + 2).toSize();
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  QColor c = color_;
  // Held down, an opaque colour drops to alpha 0.6.
  if (isDown()) c.setAlphaF(c.alphaF() * 0.6f);
  p.setPen(c);
  p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}
