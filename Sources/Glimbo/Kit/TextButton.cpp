/*
 * Sizes a button to its text and paints only that text, both from the font and string held by the
 * base class.
 */
#include "Kit/TextButton.h"

#include <QFontMetricsF>
#include <QPainter>

TextButton::TextButton(const QString& text, const QFont& font, const QColor& color, TextButtonOptions options,
                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), color_(color), inset_(options.inset) {
  QFont f = font;
  f.setUnderline(options.underline);
  setFont(f);
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Calling an empty std::function throws, so a button without an action gets no connection.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize TextButton::sizeHint() const {
  const QFontMetricsF fm(font());
  // toSize() rounds to the nearest pixel; the 2 spare pixels keep rounding from cutting the text:
  // an advance of 40.4 gives 42.
  return QSizeF(fm.horizontalAdvance(text()) + 2, fm.height() + 2 * inset_).toSize();
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  QColor c = color_;
  // Scales the colour's own alpha, so 0.5 becomes 0.3 while pressed.
  if (isDown()) c.setAlphaF(c.alphaF() * 0.6f);
  p.setPen(c);
  p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
}
