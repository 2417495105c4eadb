#pragma once
// The kit's check mark box, shown but not pressed.
#include <QColor>
#include <QWidget>

// A read-only check mark box: a 16-point rounded square centred in a 30-point frame.
class CaseVue : public QWidget {
  Q_OBJECT
 public:
  CaseVue(bool on, const QColor& tint, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  void setTint(const QColor& tint);
  QSize sizeHint() const override { return {30, 30}; }
  // Paints the box centred in `frame` (used by the check box too).
  static void paint(class QPainter& p, const QRectF& frame, bool on, const QColor& tint);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool on_;
  QColor tint_;
};
