#pragma once
// The ring that shows which control the keyboard is on. It shows when focus came by Tab, Shift+Tab,
// a shortcut or the program (a sheet's default button), never after a click, and is drawn inside
// the control so nothing moves.
#include <QColor>
#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

namespace KeyFocus {
// Records, from a focus-in event, whether the keyboard brought the focus.
void note(QWidget* w, const QFocusEvent* e);
// Records that `w` lost the focus (from the focus-out event), for the control Qt hands it on to.
void lost(QWidget* w);
// Whether the keyboard brought `w` its focus, the last time it had it (its window may be behind
// another now).
bool byKeyboard(const QWidget* w);
// Whether `w` has focus that the keyboard brought.
bool shown(const QWidget* w);
// Gives `w` the focus as the keyboard (or a click) would: in a window behind another, which hears
// of it only when it comes back, the ring shows then as it would have.
void give(QWidget* w, bool keyboard);
// A click anywhere: the ring leaves `w`, which keeps the focus (a click on a control that takes
// no focus from the mouse would otherwise leave the ring on the last control the keyboard was on).
void clicked(QWidget* w);
// Whether a key, a click or the program ever gave `w` the focus (not only its window coming forward).
bool noted(const QWidget* w);
// The contrast ratio of two colours (1 to 21); a translucent one is taken over the black window.
qreal contrast(const QColor& a, const QColor& b);
// The ring's colour over `fill`, the colour it lies on: the accent where it stands out from it at
// 3:1 or more (the dark screens), else the dark ink (a pink or white fill).
QColor ringColor(const QColor& fill);
// The lightest page a control lies on: the background's raspberry end under a picker's veil.
inline const QColor lightestPage{143, 62, 100};
// The ring's two bands, each `ringBand` wide, drawn inside `r` from its edge: `outer` stands out
// from the page around the control, `inner` from the control's fill. One colour where it stands
// out from both (the accent on a dark control); on a light fill (pink, white) the dark ink that
// stands out from it would sink into the dark page, so a light band goes outside it.
struct Ring {
  QColor outer, inner;
};
inline constexpr qreal ringBand = 2;
Ring ringColors(const QColor& fill, const QColor& page = lightestPage);
// Paints the ring along `r` when shown(w), over `fill` (the window's black by default).
void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius, const QColor& fill = Qt::black);
// What a control whose ring the kit lays over it is filled with, for the ring's colour.
inline constexpr const char* ringFillProperty = "keyRingFill";
}  // namespace KeyFocus
