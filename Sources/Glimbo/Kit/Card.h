#pragma once
// The section block every screen is built of.
#include <QWidget>

class QVBoxLayout;

// A full-width section block: content inset at top and bottom by min(padding, 16) with no side
// inset, a 1-point white hairline at 0.08 along its bottom, no fill. With `stretch` it takes the
// whole height available (content at the top).
class Card : public QWidget {
  Q_OBJECT
 public:
  explicit Card(qreal padding = 16, bool stretch = false, QWidget* parent = nullptr);
  Card(QWidget* content, qreal padding = 16, bool stretch = false, QWidget* parent = nullptr);
  // The layout the content goes into.
  QVBoxLayout* body() const { return body_; }
  void addWidget(QWidget* w);
  int inset() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QVBoxLayout* body_;
  qreal padding_;
};
