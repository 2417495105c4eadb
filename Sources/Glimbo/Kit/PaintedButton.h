#pragma once
// What the kit's buttons share: each paints its whole look itself, shows the pointing hand, is
// reached with Tab and paints its own focus ring, follows the pointer for its hover look, and
// fires `clicked` (and the action given at construction) on press, Space, Return or Enter unless
// it is disabled.
#include <QAbstractButton>
#include <QColor>
#include <functional>

// How a kit button starts.
struct ButtonOptions {
  bool disabled = false;
};

class PaintedButton : public QAbstractButton {
  Q_OBJECT
 public:
  void setTitle(const QString& title);
  QString title() const { return text(); }
  bool hover() const { return hover_; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  PaintedButton(const QString& title, ButtonOptions options, std::function<void()> action, QWidget* parent);
  // Called when the title changed, before the new size is asked for.
  virtual void titleChanged() {}
  // Paints the focus ring along the whole button.
  // `fill`: what the button is filled with under the ring.
  void paintFocusRing(class QPainter& p, qreal radius, const QColor& fill = Qt::black) const;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void setHover(bool on);
  bool hover_ = false;
};
