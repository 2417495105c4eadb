/*
 * Gives self-painting buttons their shared input handling, leaving the look to subclasses. Enter,
 * leave, hide and enabled-state events all feed setHover, which repaints only when the value
 * really changes. Return and Enter go through click(), so they reach the action by the same
 * `clicked` signal as the mouse.
 */
#include "Kit/PaintedButton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"

PaintedButton::PaintedButton(const QString& title, ButtonOptions options, std::function<void()> action,
                             QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::install();
  KeyFocus::paintsOwnRing(this);
  setAttribute(Qt::WA_Hover);
  // An empty function is not connected, because calling one throws.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  setEnabled(!options.disabled);
}

void PaintedButton::setTitle(const QString& title) {
  setText(title);
  titleChanged();
  updateGeometry();
  update();
}

void PaintedButton::paintFocusRing(QPainter& p, qreal radius, const QColor& fill) const {
  KeyFocus::paintRing(p, this, QRectF(rect()), radius, fill);
}

void PaintedButton::setHover(bool on) {
  if (hover_ == on) return;
  hover_ = on;
  update();
}

void PaintedButton::enterEvent(QEnterEvent* e) {
  setHover(isEnabled());
  QAbstractButton::enterEvent(e);
}

void PaintedButton::leaveEvent(QEvent* e) {
  setHover(false);
  QAbstractButton::leaveEvent(e);
}

// Clears the hover so that a button hidden under the pointer does not come back lit.
void PaintedButton::hideEvent(QHideEvent* e) {
  setHover(false);
  QAbstractButton::hideEvent(e);
}

void PaintedButton::changeEvent(QEvent* e) {
  // A button enabled under a still pointer gets no enter event, so underMouse() decides its hover.
  if (e->type() == QEvent::EnabledChange) setHover(isEnabled() && underMouse());
  else if (e->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(e);
}

void PaintedButton::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void PaintedButton::keyPressEvent(QKeyEvent* e) {
  // Return and Enter press a focused button as Space does.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Autorepeat is left out, so holding the key down does not click here again and again.
  if (enter && !e->isAutoRepeat() && isEnabled()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}
