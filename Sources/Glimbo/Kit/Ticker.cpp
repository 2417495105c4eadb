/*
 * Gives decorations their time and repaints them: showing or hiding the target starts or stops a
 * timer, and each tick requests an update.
 */
#include "Kit/Ticker.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "Kit/Motion.h"

double Decor::now() {
  // 978307200 s separate the Unix epoch from 2001-01-01 00:00 UTC.
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

Decor::Ticker::Ticker(QWidget* target, int intervalMs, bool pausesWhenStill)
    : QObject(target), target_(target), timer_(new QTimer(this)), pausesWhenStill_(pausesWhenStill) {
  timer_->setInterval(intervalMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] {
    // Stillness can begin while the timer runs, so each tick checks it; after this stop, sync()
    // starts the timer again at a later show.
    if (pausesWhenStill_ && Kit::still()) {
      timer_->stop();
      return;
    }
    target_->update();
  });
  target->installEventFilter(this);
  sync();
}

bool Decor::Ticker::eventFilter(QObject* watched, QEvent* e) {
  if (watched == target_ && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) sync();
  // Returning false lets the target still receive the event.
  return false;
}

bool Decor::Ticker::running() const { return timer_->isActive(); }

void Decor::Ticker::sync() {
  const bool run = target_->isVisible() && !(pausesWhenStill_ && Kit::still());
  // start() on a running timer would restart its interval.
  if (run && !timer_->isActive()) timer_->start();
  if (!run) timer_->stop();
}
