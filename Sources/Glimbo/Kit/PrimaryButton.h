#pragma once
// The filled call-to-action of the interface kit.
#include <functional>

#include "Kit/PaintedButton.h"

// Its title on the pink fill, with the fill's shadow while it is enabled.
class PrimaryButton : public PaintedButton {
  Q_OBJECT
 public:
  PrimaryButton(const QString& title, ButtonOptions options = {}, std::function<void()> action = {},
                QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
};
