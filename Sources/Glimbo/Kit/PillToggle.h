#pragma once
// The kit's switch.
#include <QAbstractButton>
#include <QColor>
#include <functional>

// A pill-shaped switch. Pressing emits `clicked` (and runs the action); the caller decides the new
// state and sets it with setOn, which slides the knob with a spring.
class PillToggle : public QAbstractButton {
  Q_OBJECT
 public:
  PillToggle(bool on, const QColor& tint, std::function<void()> action = {}, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  void setTint(const QColor& tint);
  // "Activé" or "Désactivé", in the interface language.
  QString accessibilityValue() const;
  // 0 with the knob at the leading end, 1 at the trailing end; moves with the spring.
  qreal knob() const { return knob_; }
  QSize sizeHint() const override { return {36, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  void updateAccessible();
  bool on_;
  QColor tint_;
  qreal knob_;
};
