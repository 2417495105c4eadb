#pragma once
// The squarified treemap layout of the disk map.
#include <QList>
#include <QRectF>

namespace Plan {
// One rectangle per value, in the order given (not sorted), each with an area proportional to
// its value, as close to a square as the method allows. x grows right, y grows down.
QList<QRectF> ranger(const QList<double>& values, const QRectF& dans);
}  // namespace Plan
