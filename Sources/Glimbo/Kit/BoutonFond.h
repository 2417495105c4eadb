#pragma once
// The background of buttons: a rounded pink gradient with a soft border and shadow (`plein`), or
// a flat white veil; `survol` lightens the filled form while the pointer is over it.
#include <QColor>
#include <QRectF>

class QBrush;
class QPainter;
class QWidget;

namespace BoutonFond {
inline constexpr qreal radius = 9;
// The filled style's lightest colour (the top of its gradient).
inline const QColor lightestFill{242, 92, 130};
// Paints the fill, border and hover veil in `r` (the shadow is the widget's effect, see below).
void paint(QPainter& p, const QRectF& r, bool plein, bool survol);
// Shows or hides the filled form's shadow on the widget carrying the background.
void applyShadow(QWidget* w, bool plein);
// An inner border: a stroke of `width` drawn inside the rounded shape's edge.
void innerBorder(QPainter& p, const QRectF& r, qreal corner, qreal width, const QBrush& brush);
}  // namespace BoutonFond
