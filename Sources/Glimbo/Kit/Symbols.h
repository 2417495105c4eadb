#pragma once
// Symbol images: names such as "trash" or "chevron.right", drawn with glyphs of the embedded icon font.
//
// Write a name in the sources as "trash"_sym (or Symbol("trash")): the symbol test reads every such
// literal and fails on a name the table lacks. A name the table lacks draws nothing.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Core/Symbol.h"

class QPainter;

namespace Symbols {
// The glyph (one character of the icon font) for a name, or an empty text for an unknown name.
QString glyph(const QString& name);
// Every name of the table, sorted.
QStringList names();
// The icon font at a size in points (logical pixels); loads the embedded font on first use.
QFont font(qreal size);
// Draws the symbol centred (or aligned) in the box, at the size and colour; unknown names draw nothing.
void draw(QPainter& p, const QRectF& box, const Symbol& symbol, qreal size, const QColor& color,
          Qt::Alignment align = Qt::AlignCenter);
// The symbol as a square picture of `size` points at the given pixel ratio (empty for unknown names).
QPixmap pixmap(const Symbol& symbol, qreal size, const QColor& color, qreal dpr = 2.0);
QIcon icon(const Symbol& symbol, qreal size, const QColor& color);
}  // namespace Symbols

// A widget showing one symbol, centred in a box (by default a square of the symbol's size).
class SymbolView : public QWidget {
  Q_OBJECT
 public:
  SymbolView(const Symbol& symbol, qreal size, const QColor& color, QWidget* parent = nullptr);
  void setSymbol(const Symbol& symbol);
  void setColor(const QColor& color);
  void setBox(const QSize& box);  // the widget's fixed size; the symbol stays centred
  const Symbol& symbol() const { return symbol_; }
  QColor color() const { return color_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Symbol symbol_;
  qreal size_;
  QColor color_;
  QSize box_;
};
