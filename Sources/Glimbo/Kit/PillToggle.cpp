/*
 * Paints an on/off switch whose state is held by its owner. A click only runs the action and
 * leaves the state alone; the owner answers with setOn, which changes the state and its spoken
 * description at once, while the spring moves the knob towards it and repaints at each step. The
 * fill colour and the knob's place are both worked out from that one moving value.
 */
#include "Kit/PillToggle.h"

#include <QFocusEvent>
#include <QPainter>

#include "Core/I18n.h"
#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Kit/Spring.h"
#include "Kit/Theme.h"

PillToggle::PillToggle(bool on, const QColor& tint, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), on_(on), tint_(tint), knob_(on ? 1 : 0) {
  setFixedSize(36, 30);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::install();
  KeyFocus::paintsOwnRing(this);
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  updateAccessible();
}

void PillToggle::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  updateAccessible();
  // Starts from where the knob is now, not from an end, so a switch turned back halfway does not
  // jump.
  Spring::animate(this, "knob", knob_, on ? 1.0 : 0.0, Spring::toggle, [this](const QVariant& v) {
    knob_ = v.toReal();
    update();
  });
}

void PillToggle::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

QString PillToggle::accessibilityValue() const { return on_ ? L("Activé") : L("Désactivé"); }

void PillToggle::updateAccessible() { setAccessibleDescription(accessibilityValue()); }

void PillToggle::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void PillToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule(0, (height() - 21) / 2.0, 36, 21);
  // The spring can pass 0 or 1; the colour mix is held between its two ends, while the knob below
  // uses the raw value.
  const qreal t = qBound<qreal>(0, knob_, 1);
  const QColor off = Theme::white(0.18);
  const QColor fill = QColor::fromRgbF(off.redF() + (tint_.redF() - off.redF()) * t,
                                       off.greenF() + (tint_.greenF() - off.greenF()) * t,
                                       off.blueF() + (tint_.blueF() - off.blueF()) * t,
                                       off.alphaF() + (tint_.alphaF() - off.alphaF()) * t);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(capsule, 10.5, 10.5);
  // The knob may overshoot a little with the spring; it slides between the two ends.
  const qreal x = capsule.left() + 2 + knob_ * (36 - 4 - 17);
  // The 17-wide knob keeps 2 points of margin, so its left edge runs from 2 when off to 17 when
  // on.
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, capsule.top() + 2, 17, 17));
  // Around the capsule: room above and below, none at the sides of the 36-point frame.
  KeyFocus::paintRing(p, this, QRectF(0, capsule.top() - 3, 36, 27), 13.5);
}
