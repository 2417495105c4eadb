#pragma once
// The waiting dots of the decoration kit.
#include <QWidget>

class QPainter;

// Three white dots pulsing in turn.
class Attente : public QWidget {
  Q_OBJECT
 public:
  explicit Attente(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // Opacity of dot i (0, 1, 2 from the left) at time t.
  static double opacite(int i, double t);
  static void paint(QPainter& p, const QRectF& rect, double t);

 protected:
  void paintEvent(QPaintEvent*) override;
};
