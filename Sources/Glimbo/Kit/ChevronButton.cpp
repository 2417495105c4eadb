/*
 * Draws a chevron at a stored angle. setTurned changes the state and the accessible name at once,
 * while the angle either jumps to its end or follows a spring that repaints at each step.
 */
#include "Kit/ChevronButton.h"

#include <QPainter>
#include <QVariant>

#include "Core/I18n.h"
#include "Kit/Spring.h"
#include "Kit/TurningChevron.h"

ChevronButton::ChevronButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(28, 28);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(L("Déplier"));
}

void ChevronButton::setTurned(bool up, bool animated) {
  up_ = up;
  setAccessibleName(up ? L("Replier") : L("Déplier"));
  const qreal to = up ? 180 : 0;
  if (!animated) {
    angle_ = to;
    update();
    return;
  }
  // Starts from the angle now shown, so turning back half-way begins at 90, say, and not at 180.
  Spring::animate(this, "angle", angle_, to, Spring::expand, [this](const QVariant& v) {
    angle_ = v.toReal();
    update();
  });
}

void ChevronButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  TurningChevron::Look look;
  look.box = width();
  TurningChevron::paint(p, QRectF(rect()), angle_, look);
}
