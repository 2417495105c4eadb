#pragma once
// The ring that shows which control the keyboard is on. It shows when focus came by Tab, Shift+Tab,
// a shortcut or the program (a sheet's default button), never after a click, and is drawn inside
// the control so nothing moves.
#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

namespace KeyFocus {
// Records, from a focus-in event, whether the keyboard brought the focus.
void note(QWidget* w, const QFocusEvent* e);
// Whether `w` has focus that the keyboard brought.
bool shown(const QWidget* w);
// Whether a key, a click or the program ever gave `w` the focus (not only its window coming forward).
bool noted(const QWidget* w);
// Paints the accent ring along `r` when shown(w).
void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius);
}  // namespace KeyFocus
