#include "Files/Plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Plan {
namespace {
// The worst aspect ratio of a row laid along a side whose square is c2.
double worst(const QList<double>& areas, qsizetype from, qsizetype to, double c2) {
  double s = 0, hi = -std::numeric_limits<double>::infinity(), lo = std::numeric_limits<double>::infinity();
  for (qsizetype i = from; i < to; ++i) {
    s += areas.at(i);
    hi = std::max(hi, areas.at(i));
    lo = std::min(lo, areas.at(i));
  }
  if (!(s > 0) || !(lo > 0)) return std::numeric_limits<double>::infinity();
  return std::max(c2 * hi / (s * s), (s * s) / (c2 * lo));
}
}  // namespace

QList<QRectF> ranger(const QList<double>& values, const QRectF& dans) {
  if (values.isEmpty()) return {};
  double total = 0;
  for (double v : values) total += v;
  if (!(total > 0) || !(dans.width() > 0) || !(dans.height() > 0)) return QList<QRectF>(values.size(), QRectF(0, 0, 0, 0));

  QList<double> areas;
  areas.reserve(values.size());
  for (double v : values) areas.append(dans.width() * dans.height() * (v / total));

  QList<QRectF> out(values.size());
  double x = dans.x(), y = dans.y(), w = dans.width(), h = dans.height();
  qsizetype i = 0;
  while (i < areas.size()) {
    const double c = h < w ? h : w;
    const double c2 = c * c;
    qsizetype end = i + 1;
    while (end < areas.size()) {
      const double now = worst(areas, i, end, c2), next = worst(areas, i, end + 1, c2);
      // A comparison with a value that is not a number fails, which completes the row.
      if (next <= now) ++end;
      else break;
    }
    double s = 0;
    for (qsizetype k = i; k < end; ++k) s += areas.at(k);
    if (w >= h) {
      const double t = s / h;
      double cy = y;
      for (qsizetype k = i; k < end; ++k) {
        // A row that weighs nothing has no thickness to divide by: its cells are empty, not NaN.
        const double len = t > 0 ? areas.at(k) / t : 0;
        out[k] = QRectF(x, cy, t > 0 ? t : 0, len);
        cy += len;
      }
      if (t > 0) {
        x += t;
        w = std::max(w - t, 0.0);
      }
    } else {
      const double t = s / w;
      double cx = x;
      for (qsizetype k = i; k < end; ++k) {
        const double len = t > 0 ? areas.at(k) / t : 0;
        out[k] = QRectF(cx, y, len, t > 0 ? t : 0);
        cx += len;
      }
      if (t > 0) {
        y += t;
        h = std::max(h - t, 0.0);
      }
    }
    i = end;
  }
  return out;
}
}  // namespace Plan
