#pragma once
// The large rounded button of the decoration kit.
#include <QAbstractButton>

// The large rounded button: 14-point semibold label, 18 points each side, 32 high; filled
// raspberry when enabled, faint when disabled (including by its container); dimmed while pressed.
class GrosBouton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit GrosBouton(const QString& titre, QWidget* parent = nullptr);
  bool actif() const { return isEnabled(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  static QFont labelFont();

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  bool hitButton(const QPoint& pos) const override;
};
