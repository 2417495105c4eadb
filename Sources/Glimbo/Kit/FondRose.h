#pragma once
// The pink background of the windows.
#include <QWidget>

class QPainter;

// The main window's background: a dark plum turning to raspberry, with a pink glow at the top.
class FondRose : public QWidget {
  Q_OBJECT
 public:
  explicit FondRose(QWidget* parent = nullptr);
  static void paint(QPainter& p, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent*) override;
};
