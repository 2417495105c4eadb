#include "Kit/WindowFront.h"

#include <QApplication>
#include <QWidget>

namespace WindowFront {

bool raise(const QString& prefix) {
  QWidget* visible = nullptr;
  QWidget* minimized = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->objectName().startsWith(prefix)) continue;
    if (w->isVisible() && !w->isMinimized() && !visible) visible = w;
    else if (w->isMinimized() && !minimized) minimized = w;
  }
  QWidget* target = visible ? visible : minimized;
  if (!target) return false;
  if (target->isMinimized()) target->showNormal();
  target->show();
  target->raise();
  target->activateWindow();
  return true;
}

}  // namespace WindowFront
