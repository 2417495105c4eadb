#include "Kit/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace Theme {

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

QFont font(qreal size, QFont::Weight weight) {
  QFont f = QApplication::font();
  // Sizes are given in logical pixels so that they stay the same on every screen density.
  f.setPixelSize(qMax(1, qRound(size)));
  f.setWeight(weight);
  return f;
}

void applyDark(QWidget* w) {
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::WindowText, Qt::white);
    pal.setColor(group, QPalette::Text, Qt::white);
    pal.setColor(group, QPalette::ButtonText, Qt::white);
    pal.setColor(group, QPalette::Window, Qt::transparent);
    pal.setColor(group, QPalette::Base, Qt::transparent);
  }
  w->setPalette(pal);
}

}  // namespace Theme
