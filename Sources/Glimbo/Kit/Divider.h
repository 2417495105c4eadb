#pragma once
// A horizontal hairline between rows.
#include <QColor>
#include <QWidget>

#include "Kit/Theme.h"

// A line one point high across its width, from `indent` points on, in `color` (the separator
// colour unless told).
class Divider : public QWidget {
  Q_OBJECT
 public:
  explicit Divider(QWidget* parent = nullptr, const QColor& color = Palette::filet, int indent = 0);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  int indent_;
};
