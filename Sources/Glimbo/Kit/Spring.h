#pragma once
// Springs and curves: every animated widget moves through these, so motion feels the same everywhere.
//
// A spring is given as (response, damping): response is the period in seconds of the undamped
// oscillation, damping the fraction of critical damping (1 settles without overshoot, below 1
// overshoots a little). Its settling duration is when it stays within 0.1 % of the target.
#include <QEasingCurve>
#include <QVariant>
#include <QVariantAnimation>
#include <functional>

namespace Spring {

struct Params {
  qreal response = 0.5;
  qreal damping = 1.0;
};

// The interface's springs.
inline constexpr Params standard{0.5, 1.0};   // state changes
inline constexpr Params toggle{0.25, 0.8};    // the pill toggle's knob
inline constexpr Params expand{0.3, 0.825};   // cards that open and close
// Length of the short ease-outs (pill selection, tabs) and of the default ease-out.
inline constexpr int pillMs = 150;
inline constexpr int easeOutMs = 350;

// Position of a spring released at 0 towards 1 after `seconds` (may pass 1 when underdamped).
qreal position(const Params& spring, qreal seconds);
// Seconds until the spring stays within 0.1 % of its target.
qreal settlingSeconds(const Params& spring);
int settlingMs(const Params& spring);

// The ease-out curve of the interface.
QEasingCurve easeOut();

// An animation whose progress follows the spring over its settling duration. Values of any type
// the animation framework interpolates (qreal, QPointF, QRectF, QColor, …) may be animated.
class SpringAnimation : public QVariantAnimation {
  Q_OBJECT
 public:
  explicit SpringAnimation(const Params& spring, QObject* parent = nullptr);
  const Params& params() const { return spring_; }

 protected:
  QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

 private:
  Params spring_;
};

// Builds and starts an animation from `from` to `to`, calling `apply` on every step on the
// owner's thread; the animation belongs to `owner` and deletes itself when it ends. Starting a new
// one for the same owner and key stops the previous one, so a value never runs two springs at once.
QVariantAnimation* animate(QObject* owner, const char* key, const QVariant& from, const QVariant& to,
                           const Params& spring, std::function<void(const QVariant&)> apply);
// Same, along the ease-out curve for `ms` milliseconds.
QVariantAnimation* easeOut(QObject* owner, const char* key, const QVariant& from, const QVariant& to, int ms,
                           std::function<void(const QVariant&)> apply);

}  // namespace Spring
