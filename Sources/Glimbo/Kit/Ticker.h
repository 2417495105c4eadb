#pragma once
// The clock and the repaint timer of the animated decorations.
#include <QObject>

class QTimer;
class QWidget;

namespace Decor {
// Seconds since 2001-01-01 00:00 UTC: the clock every decoration animation is computed from.
double now();

// Repaints a widget at most every `intervalMs` while it is shown, optionally pausing while the
// interface holds still (Kit::still, so screenshots are repeatable).
class Ticker : public QObject {
 public:
  Ticker(QWidget* target, int intervalMs, bool pausesWhenStill);
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool running() const;

 private:
  void sync();
  QWidget* target_;
  QTimer* timer_;
  bool pausesWhenStill_;
};
}  // namespace Decor
