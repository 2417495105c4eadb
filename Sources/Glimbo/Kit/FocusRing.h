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
// Whether the keyboard brought `w` its focus, the last time it had it (its window may be behind
// another now).
bool byKeyboard(const QWidget* w);
// Whether `w` has focus that the keyboard brought.
bool shown(const QWidget* w);
// Gives `w` the focus as the keyboard (or a click) would: in a window behind another, which hears
// of it only when it comes back, the ring shows then as it would have.
void give(QWidget* w, bool keyboard);
// Whether a key, a click or the program ever gave `w` the focus (not only its window coming forward).
bool noted(const QWidget* w);
// Paints the accent ring along `r` when shown(w).
void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius);
}  // namespace KeyFocus
