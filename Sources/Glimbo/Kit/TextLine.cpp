/*
 * Measures and paints one line of text, working out the shortened form from the full string at
 * each paint, so a resize leaves nothing stale. Lines that may be cut ignore their width hint and
 * take what the layout gives; the others are fixed at their whole width.
 */
#include "Kit/TextLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

TextLine::TextLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide,
                   QWidget* parent, Qt::Alignment align)
    : QWidget(parent), text_(text), font_(font), color_(color), elide_(elide), align_(align) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(text);
  setFont(font);
  setSizePolicy(elide == Qt::ElideNone ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  // The size hint depends on the text, so the layout must ask for it again.
  updateGeometry();
  update();
}

void TextLine::setColor(const QColor& color) {
  color_ = color;
  update();
}

void TextLine::setShortenable(const QStringList& parts) {
  shortenable_ = parts;
  update();
}

QString TextLine::shown() const {
  if (elide_ == Qt::ElideNone) return text_;
  const QFontMetrics fm(font_);
  const int w = width();
  QString t = text_;
  for (const QString& part : shortenable_) {
    if (fm.horizontalAdvance(t) <= w) return t;
    const qsizetype at = t.indexOf(part);
    // indexOf() finds an empty part at 0, hence the separate test; a part absent from the text is
    // skipped.
    if (part.isEmpty() || at < 0) continue;
    // The part gets what the rest leaves: with 100 pixels for a 130-pixel text holding a 60-pixel
    // part, 70 lie around it and 30 remain. It never asks for less than an ellipsis.
    const int around = fm.horizontalAdvance(t) - fm.horizontalAdvance(part);
    t.replace(at, part.size(), fm.elidedText(part, Qt::ElideMiddle, std::max(w - around, fm.horizontalAdvance(QStringLiteral("…")))));
  }
  return fm.elidedText(t, elide_, w);
}

QSize TextLine::sizeHint() const {
  const QFontMetrics fm(font_);
  return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize TextLine::minimumSizeHint() const {
  if (elide_ == Qt::ElideNone) return sizeHint();
  const QFontMetrics fm(font_);
  return {fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.height()};
}

void TextLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font_);
  p.setPen(color_);
  p.drawText(rect(), int(align_ | Qt::AlignVCenter | Qt::TextSingleLine), shown());
}
