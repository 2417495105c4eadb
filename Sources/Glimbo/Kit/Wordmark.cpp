/*
 * Measures and draws a two-part word in one font, the first part in a given colour and the second
 * in pink. The size hint and the painting rely on the same font and the same measurements, so a
 * widget kept at its hint has room for the whole word.
 */
#include "Kit/Wordmark.h"

#include <QFontMetricsF>
#include <QPainter>

#include "Kit/Theme.h"

Wordmark::Wordmark(qreal size, const QColor& first, QWidget* parent) : QWidget(parent), size_(size), first_(first) {
  setObjectName(QStringLiteral("wordmark"));
  setAccessibleName(head() + tail());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Wordmark::head() { return QStringLiteral("Glim"); }
QString Wordmark::tail() { return QStringLiteral("bo"); }

QFont Wordmark::font(qreal size) { return Theme::font(size, Theme::semibold); }

QSizeF Wordmark::size(qreal size) {
  const QFontMetricsF fm(font(size));
  return {fm.horizontalAdvance(head() + tail()), fm.height()};
}

// toSize() rounds to the nearest point, so 40.4 becomes 40; the 2 spare points keep the last glyph
// from being cut.
QSize Wordmark::sizeHint() const { return size(size_).toSize() + QSize(2, 0); }

void Wordmark::paint(QPainter& p, const QPointF& centre, qreal size, const QColor& first) {
  const QFont f = font(size);
  const QFontMetricsF fm(f);
  const QSizeF whole = Wordmark::size(size);
  const qreal x = centre.x() - whole.width() / 2;
  // Text is placed by its baseline, hence the ascent added to the top of the centred box.
  const qreal baseline = centre.y() - whole.height() / 2 + fm.ascent();
  p.save();
  p.setFont(f);
  p.setPen(first);
  p.drawText(QPointF(x, baseline), head());
  p.setPen(Palette::sakura);
  p.drawText(QPointF(x + fm.horizontalAdvance(head()), baseline), tail());
  p.restore();
}

void Wordmark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  paint(p, QRectF(rect()).center(), size_, first_);
}
