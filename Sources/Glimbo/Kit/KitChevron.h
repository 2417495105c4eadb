#pragma once
#include <QWidget>

// "chevron.down", turned half a turn while the row it belongs to is open.
class TurningChevron : public QWidget {
 public:
  explicit TurningChevron(bool open, QWidget* parent = nullptr);
  qreal angle() const { return angle_; }
  void setAngle(qreal a);
  // Turns to its open or closed angle over `ms` milliseconds, easing out.
  void turn(bool open, int ms = 150);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal angle_;
};
