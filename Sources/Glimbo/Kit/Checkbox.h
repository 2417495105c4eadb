#pragma once
// The kit's check box.
#include <QAbstractButton>
#include <QColor>

// A check box: pressing flips the value and emits `toggled`; the caller owns the value and may
// set it at any time with setOn (which emits nothing).
class Checkbox : public QAbstractButton {
  Q_OBJECT
 public:
  Checkbox(bool on, const QColor& tint, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return isChecked(); }
  void setTint(const QColor& tint);
  // "Coché" or "Décoché", in the interface language.
  QString accessibilityValue() const;
  // What a screen reader says after the box's name and value (the explanation beside it); without
  // one, the value stands there too.
  void setHint(const QString& hint);
  QSize sizeHint() const override { return {30, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  void updateAccessible();
  QColor tint_;
  QString hint_;
};
