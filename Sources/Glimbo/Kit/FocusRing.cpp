#include "Kit/FocusRing.h"

#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

#include "Kit/Theme.h"

namespace KeyFocus {

void note(QWidget* w, const QFocusEvent* e) {
  switch (e->reason()) {
    case Qt::MouseFocusReason:
      w->setProperty("keyFocus", false);
      break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      w->setProperty("keyFocus", true);
      break;
    default:  // the window coming back to the front keeps how the focus had come
      break;
  }
}

bool byKeyboard(const QWidget* w) { return w->property("keyFocus").toBool(); }

bool shown(const QWidget* w) { return w->hasFocus() && byKeyboard(w); }

void give(QWidget* w, bool keyboard) {
  w->setProperty("keyFocus", keyboard);
  w->setFocus(keyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
}

bool noted(const QWidget* w) { return w->property("keyFocus").isValid(); }

void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius) {
  if (!shown(w)) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(1);
  p.setPen(QPen(Palette::accent, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1), qMax<qreal>(0, radius - 1));
  // A dark hairline inside keeps the ring apart from a fill of nearly its colour.
  p.setPen(QPen(Theme::black(0.45), 1));
  p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), qMax<qreal>(0, radius - 2.5), qMax<qreal>(0, radius - 2.5));
  p.restore();
}

}  // namespace KeyFocus
