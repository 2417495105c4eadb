#pragma once
// A chevron that turns about its centre while what it belongs to opens or closes.
#include <QColor>
#include <QWidget>

#include "Core/Symbol.h"
#include "Kit/Theme.h"

class QPainter;

// By default "chevron.down" in a 20-point square, turned half a turn while the row it belongs to
// is open.
class TurningChevron : public QWidget {
 public:
  struct Look {
    Symbol symbol = Symbol("chevron.down");
    int box = 20;  // side of the square it turns in: room for the glyph at every angle
    qreal glyph = 13;
    QColor color = Palette::textSoft;
    qreal openAngle = 180;
  };
  // "chevron.right" in 11 points, faint, a quarter turn when open: the disclosure of a folded list.
  static Look disclosure();

  explicit TurningChevron(bool open, QWidget* parent = nullptr);
  TurningChevron(bool open, const Look& look, QWidget* parent = nullptr);
  qreal angle() const { return angle_; }
  void setAngle(qreal a);
  // Turns to its open or closed angle over `ms` milliseconds, easing out.
  void turn(bool open, int ms = 150);
  // Draws `look`'s glyph turned by `angle` degrees about the centre of `box`.
  static void paint(QPainter& p, const QRectF& box, qreal angle, const Look& look);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Look look_;
  qreal angle_;
};
