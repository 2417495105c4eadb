/*
 * Computes spring motion in closed form and plays it through Qt's animations. A spring's duration
 * is first measured from its curve, then each frame turns linear progress back into seconds and
 * asks position for the value. Both animate and easeOut end in run, which allows one animation per
 * owner and key, remembered in a dynamic property of the owner.
 */
#include "Kit/Spring.h"

#include <QPointer>
#include <cmath>
#include <numbers>

namespace Spring {

qreal position(const Params& spring, qreal t) {
  if (t <= 0) return 0;
  const qreal response = spring.response > 0 ? spring.response : 1e-3;
  const qreal w0 = 2 * std::numbers::pi / response;
  const qreal z = qMax<qreal>(spring.damping, 0);
  // Near a damping of 1 the other two formulas divide by a value close to zero, so this limit case
  // has its own.
  if (std::abs(z - 1) < 1e-6) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
  if (z < 1) {
    const qreal wd = w0 * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + (z * w0 / wd) * std::sin(wd * t));
  }
  const qreal s = w0 * std::sqrt(z * z - 1);
  // Both rates are negative, so the two terms die out. With a damping of 2, a is about -1.077 and
  // b about 0.077, which gives 0 at the start.
  const qreal r1 = -z * w0 + s, r2 = -z * w0 - s;
  // x(t) = 1 + A e^{r1 t} + B e^{r2 t} with x(0) = 0 and x'(0) = 0.
  const qreal a = r2 / (r1 - r2), b = -r1 / (r1 - r2);
  return 1 + a * std::exp(r1 * t) + b * std::exp(r2 * t);
}

qreal settlingSeconds(const Params& spring) {
  // Walk back from a generous horizon to the last moment the spring was still 0.1 % away.
  constexpr qreal step = 0.001, horizon = 10.0, tolerance = 0.001;
  // Going backwards matters: a bouncing spring crosses its target several times, so the first
  // close moment would come too early. One still moving at the horizon gets 10 seconds.
  for (qreal t = horizon; t > 0; t -= step)
    if (std::abs(1 - position(spring, t)) >= tolerance) return qMin(horizon, t + step);
  return step;
}

int settlingMs(const Params& spring) { return qMax(1, int(std::ceil(settlingSeconds(spring) * 1000))); }

QEasingCurve easeOut() { return QEasingCurve(QEasingCurve::OutCubic); }

SpringAnimation::SpringAnimation(const Params& spring, QObject* parent) : QVariantAnimation(parent), spring_(spring) {
  setDuration(settlingMs(spring));
  // The spring shapes the motion itself in interpolated, so progress must stay proportional to
  // time.
  setEasingCurve(QEasingCurve::Linear);
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
  // Lands exactly on the end value, as the curve may still be up to 0.1 % off.
  if (progress >= 1) return to;
  return QVariantAnimation::interpolated(from, to, position(spring_, progress * duration() / 1000.0));
}

namespace {
QVariantAnimation* run(QObject* owner, const char* key, QVariantAnimation* anim, const QVariant& from,
                       const QVariant& to, std::function<void(const QVariant&)> apply) {
  const QByteArray prop = QByteArray("_glimboAnim_") + key;
  // A new run on the same key replaces the old one; other keys of the same owner go on
  // undisturbed.
  if (auto* previous = owner->property(prop.constData()).value<QVariantAnimation*>()) {
    previous->stop();
    previous->deleteLater();
  }
  anim->setStartValue(from);
  anim->setEndValue(to);
  QObject::connect(anim, &QVariantAnimation::valueChanged, owner, [apply](const QVariant& v) { apply(v); });
  QObject::connect(anim, &QObject::destroyed, owner, [owner, prop, anim] {
    // A replaced animation may be destroyed after its successor is stored, so only the one still
    // recorded clears the property.
    if (owner->property(prop.constData()).value<QVariantAnimation*>() == anim)
      owner->setProperty(prop.constData(), QVariant());
  });
  owner->setProperty(prop.constData(), QVariant::fromValue(anim));
  // The animation deletes itself when it ends, so a caller must not keep the returned pointer
  // beyond that.
  anim->start(QAbstractAnimation::DeleteWhenStopped);
  return anim;
}
}  // namespace

QVariantAnimation* animate(QObject* owner, const char* key, const QVariant& from, const QVariant& to,
                           const Params& spring, std::function<void(const QVariant&)> apply) {
  return run(owner, key, new SpringAnimation(spring, owner), from, to, std::move(apply));
}

QVariantAnimation* easeOut(QObject* owner, const char* key, const QVariant& from, const QVariant& to, int ms,
                           std::function<void(const QVariant&)> apply) {
  auto* anim = new QVariantAnimation(owner);
  anim->setDuration(qMax(1, ms));
  anim->setEasingCurve(easeOut());
  return run(owner, key, anim, from, to, std::move(apply));
}

}  // namespace Spring
