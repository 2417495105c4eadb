/*
 * Puts the behaviour of a checkable button behind CaseVue's drawing, with a keyboard focus ring
 * around it. The accessible description follows both the state and the hint, so whatever changes
 * either one ends in updateAccessible.
 */
#include "Kit/Checkbox.h"

#include <QFocusEvent>
#include <QPainter>

#include "Core/I18n.h"
#include "Kit/CaseVue.h"
#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"

Checkbox::Checkbox(bool on, const QColor& tint, QWidget* parent) : QAbstractButton(parent), tint_(tint) {
  // Before the first state change: an interface made then would be kept instead of the kit's.
  KeyFocus::install();
  setCheckable(true);
  setChecked(on);
  setFixedSize(30, 30);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  KeyFocus::paintsOwnRing(this);
  connect(this, &QAbstractButton::toggled, this, [this] { updateAccessible(); });
  updateAccessible();
}

void Checkbox::setOn(bool on) {
  // This also silences the constructor's own `toggled` connection, so the description has to be
  // refreshed by hand below.
  const QSignalBlocker block(this);
  setChecked(on);
  updateAccessible();
  update();
}

void Checkbox::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

QString Checkbox::accessibilityValue() const { return isChecked() ? L("Coché") : L("Décoché"); }

void Checkbox::setHint(const QString& hint) {
  hint_ = hint;
  updateAccessible();
}

// Without a hint the description is the value itself, which is why a state change must come
// through here too.
void Checkbox::updateAccessible() { setAccessibleDescription(hint_.isEmpty() ? accessibilityValue() : hint_); }

void Checkbox::focusInEvent(QFocusEvent* e) {
  // The ring depends on the property this sets from the focus reason: a mouse click clears it,
  // while Tab normally sets it.
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void Checkbox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  CaseVue::paint(p, rect(), isChecked(), tint_);
  // Around the 16-point box, clear of its border.
  const QRectF box(rect().center().x() - 8 + 0.5, rect().center().y() - 8 + 0.5, 16, 16);
  KeyFocus::paintRing(p, this, box.adjusted(-4, -4, 4, 4), 7);
}
