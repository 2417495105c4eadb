#include "Core/ZibouState.h"

#include <QTimer>

ZibouState& ZibouState::shared() {
  static ZibouState* z = new ZibouState(8000);
  return *z;
}

ZibouState::ZibouState(int proudMs, QObject* parent) : QObject(parent), proudMs_(proudMs) {
  // The pending end of the proud moment; owned by the state, so it dies with it.
  work_ = new QTimer(this);
  work_->setSingleShot(true);
  work_->setTimerType(Qt::PreciseTimer);
  connect(work_, &QTimer::timeout, this, [this] {
    if (!proud_) return;
    proud_ = false;
    Q_EMIT changed();
  });
}

void ZibouState::celebrate() {
  ++celebrations_;
  const bool was = proud_;
  proud_ = true;
  // Restarting the timer cancels the previous end: the moment lasts until the last celebration
  // plus the full duration.
  work_->start(proudMs_);
  if (!was) Q_EMIT changed();
}

void ZibouState::endCelebration() {
  work_->stop();
  if (!proud_) return;
  proud_ = false;
  Q_EMIT changed();
}

ZibouMood ZibouState::moodFor(bool proud, int score, qint64 memoryUsed, qint64 memoryTotal, double diskRatio) {
  if (proud) return ZibouMood::fier;
  const double memRatio = double(memoryUsed) / double(std::max<qint64>(memoryTotal, 1));
  if (score < 70 || memRatio > 0.9 || diskRatio > 0.9) return ZibouMood::inquiet;
  return ZibouMood::content;
}

ZibouMood ZibouState::mood(int score, qint64 memoryUsed, qint64 memoryTotal, double diskRatio) const {
  return moodFor(proud_, score, memoryUsed, memoryTotal, diskRatio);
}


// ---- Path text ------------------------------------------------------------------------------
