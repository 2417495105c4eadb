#pragma once
// Bringing the program's own windows to the front.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace WindowFront {
// Shows in front the first visible window whose object name starts with `prefix`, else the first
// miniaturised one. False when there is neither.
bool raise(const QString& prefix);

// Where a window of `frame` size goes inside the `available` area of its screen: centred when it
// has no place yet, else its place `at` moved back just enough to lie inside (its top-left corner
// kept inside when it is larger than the area).
QPoint placeInside(const QSize& frame, std::optional<QPoint> at, const QRect& available);
// Places a top-level window inside the available area of its screen (the one under the pointer
// for a window not shown yet): centred when `first`, else moved back inside if it no longer fits.
void place(QWidget* window, bool first);
}  // namespace WindowFront
