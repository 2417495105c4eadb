#include "Kit/WindowFront.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <algorithm>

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

QPoint placeInside(const QSize& frame, std::optional<QPoint> at, const QRect& available) {
  if (!available.isValid()) return at.value_or(QPoint());
  if (!at) {
    QRect r(QPoint(), frame);
    r.moveCenter(available.center());
    at = r.topLeft();
  }
  // Right and bottom first, then left and top: a window larger than the screen keeps its title
  // bar and its left edge within reach.
  int x = std::min(at->x(), available.right() + 1 - frame.width());
  int y = std::min(at->y(), available.bottom() + 1 - frame.height());
  x = std::max(x, available.left());
  y = std::max(y, available.top());
  return {x, y};
}

void place(QWidget* window, bool first) {
  if (!window) return;
  QScreen* screen = window->isVisible() ? window->screen() : QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The frame is known once the window is shown; before, its size stands for it.
  const QSize frame = window->isVisible() ? window->frameGeometry().size() : window->size();
  const QPoint at = placeInside(frame, first ? std::nullopt : std::optional<QPoint>(window->pos()), screen->availableGeometry());
  if (at != window->pos()) window->move(at);
}

}  // namespace WindowFront
