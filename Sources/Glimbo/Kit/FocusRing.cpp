#include "Kit/FocusRing.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Kit/Theme.h"

namespace KeyFocus {

namespace {
QPointer<QWidget> lastLost;
bool lastLostByKeyboard = false;
}  // namespace

void lost(QWidget* w) {
  lastLost = w;
  lastLostByKeyboard = byKeyboard(w);
}

void note(QWidget* w, const QFocusEvent* e) {
  switch (e->reason()) {
    case Qt::MouseFocusReason:
      w->setProperty("keyFocus", false);
      break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
      // A control hidden while it had the focus (its page changed) hands it on as if by Tab: the
      // next one has it as the last one had it, so a click that changed the page shows no ring.
      if (lastLost && lastLost != w && !lastLost->isVisible()) {
        w->setProperty("keyFocus", lastLostByKeyboard);
        break;
      }
      [[fallthrough]];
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

void clicked(QWidget* w) {
  if (!byKeyboard(w)) return;
  w->setProperty("keyFocus", false);
  w->update();
}

bool noted(const QWidget* w) { return w->property("keyFocus").isValid(); }

namespace {
qreal luminance(const QColor& c) {
  // Over the black window: a translucent colour shows darker.
  const qreal a = c.alphaF();
  auto channel = [a](qreal v) {
    v *= a;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

qreal contrast(const QColor& a, const QColor& b) {
  const qreal la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ringColor(const QColor& fill) {
  if (contrast(Palette::accent, fill) >= 3) return Palette::accent;
  return contrast(Palette::ink, fill) >= contrast(Qt::white, fill) ? Palette::ink : QColor(Qt::white);
}

Ring ringColors(const QColor& fill, const QColor& page) {
  const QColor inner = ringColor(fill);
  if (contrast(inner, page) >= 3) return {inner, inner};
  const QColor white(Qt::white);
  return {contrast(white, page) >= contrast(Palette::ink, page) ? white : Palette::ink, inner};
}

void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius, const QColor& fill) {
  if (!shown(w)) return;
  const Ring ring = ringColors(fill);
  const auto band = [&](const QColor& c, qreal from, qreal width) {
    const qreal mid = from + width / 2;
    p.setPen(QPen(c, width));
    p.drawRoundedRect(r.adjusted(mid, mid, -mid, -mid), qMax<qreal>(0, radius - mid), qMax<qreal>(0, radius - mid));
  };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(1);
  p.setBrush(Qt::NoBrush);
  band(ring.outer, 0, ringBand);
  // Inside it, the dark band, or a dark hairline that keeps a one-colour ring apart from a fill of
  // nearly its colour.
  if (ring.outer == ring.inner) band(Theme::black(0.45), ringBand, 1);
  else band(ring.inner, ringBand, ringBand);
  p.restore();
}

}  // namespace KeyFocus
