#pragma once
// The mascot's picture that shows how full the disk is.
#include <QWidget>

class QPainter;

// The mascot's night picture with a pink level band showing how full the disk is: `y` is the
// top of the level as a fraction of the height from the top (0.27 full; 0.6075 or more: none).
class ZibouNiveau : public QWidget {
  Q_OBJECT
 public:
  ZibouNiveau(double y, qreal side, QWidget* parent = nullptr);
  double y() const { return y_; }
  void setY(double y);
  qreal side() const { return side_; }
  void setSide(qreal side);
  QSize sizeHint() const override;

  struct Band {
    double top = 0;      // points from the square's top
    double height = 0;   // laid-out height, never negative
    double opacity = 0;  // 1 while a level shows, else 0
  };
  static Band band(double y, double h);
  // Draws the picture and its band into a square, lightening what lies behind.
  static void paint(QPainter& p, const QRectF& square, double y);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double y_;
  qreal side_;
};
