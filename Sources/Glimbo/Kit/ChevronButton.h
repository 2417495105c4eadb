#pragma once
// The button that opens and closes a list: a chevron that turns to point up while it is open.
#include <QAbstractButton>

class ChevronButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ChevronButton(QWidget* parent = nullptr);
  // Points up (the list is open) or down, turning with the cards' spring when `animated`; its
  // name for assistive technologies follows ("Replier" or "Déplier").
  void setTurned(bool up, bool animated);
  bool up() const { return up_; }
  qreal angle() const { return angle_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool up_ = false;
  qreal angle_ = 0;
};
