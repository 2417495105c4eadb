#include "Core/FDAWatcher.h"

#include <QGuiApplication>
#include <QWindow>

#include "Core/Disk.h"
#include "Core/Demo.h"

FDAWatcher& FDAWatcher::shared() {
  static FDAWatcher* w = new FDAWatcher([] { return Disk::hasFullDiskAccess(); });
  return *w;
}

FDAWatcher::FDAWatcher(std::function<bool()> probe) : probe_(std::move(probe)), granted_(probe_()) {}

void FDAWatcher::start() {
  granted_ = probe_();
  Q_EMIT changed();  // observers hear of every probe, even an unchanged answer
  if (timer_ || granted_ || Snapshot::active) return;
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(2000);
  timer_->setTimerType(Qt::CoarseTimer);
  connect(timer_.get(), &QTimer::timeout, this, &FDAWatcher::poll, Qt::QueuedConnection);
  timer_->start();
}

void FDAWatcher::poll() {
  if (!probe_()) return;
  granted_ = true;
  timer_.reset();
  Q_EMIT changed();
  // Back to the front while the user is still in the system's settings.
  QWindow* front = QGuiApplication::focusWindow();
  if (!front) {
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible()) {
        front = w;
        break;
      }
  }
  if (front) {
    front->raise();
    front->requestActivate();
  }
}
