// The treemap layout: the worked example, its edge cases, and area and containment on many inputs.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>

#include "Files/Plan.h"

namespace {
// Compares layouts index by index. A wrong count leaves only this helper, before any index could
// run past the shorter list, so the caller's loop still tries its remaining cases. The small
// tolerance is there because sides such as 12/7 have no exact binary form.
void expectRects(const QList<QRectF>& got, const QList<QRectF>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (qsizetype i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << name << " #" << i;
    EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << name << " #" << i;
    EXPECT_NEAR(got[i].width(), want[i].width(), 1e-9) << name << " #" << i;
    EXPECT_NEAR(got[i].height(), want[i].height(), 1e-9) << name << " #" << i;
  }
}
// Checks all four numbers, since a NaN or infinity in one of them need not show in the others.
bool finite(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}
}  // namespace

TEST(Plan, KnownLayouts) {
  struct Case {
    const char* name;
    QList<double> values;
    QRectF in;
    QList<QRectF> out;
  };
  // In the worked example the values sum to 24, the area of 6 by 4, so each value is its own area.
  // 6 and 6 fill a column 12/4 = 3 wide. In the 3 by 4 left, 4 and 3 share a strip 7/3 high, 12/7
  // and 9/7 wide. The last 2, 2 and 1 fill the 5/3 that remains, 1.2, 1.2 and 0.6 wide.
  const QList<Case> cases = {
      {"worked example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4},
       {{0, 0, 3, 2}, {0, 2, 3, 2}, {3, 0, 12.0 / 7, 7.0 / 3}, {33.0 / 7, 0, 9.0 / 7, 7.0 / 3},
        {3, 7.0 / 3, 1.2, 5.0 / 3}, {4.2, 7.0 / 3, 1.2, 5.0 / 3}, {5.4, 7.0 / 3, 0.6, 5.0 / 3}}},
      {"empty", {}, {0, 0, 10, 10}, {}},
      {"single value fills", {42}, {5, 7, 30, 20}, {{5, 7, 30, 20}}},
      {"three and one", {3, 1}, {0, 0, 100, 50}, {{0, 0, 75, 50}, {75, 0, 25, 50}}},
      {"square takes a column; equal values tie", {1, 1}, {0, 0, 10, 10}, {{0, 0, 10, 5}, {0, 5, 10, 5}}},
      {"tall rectangle takes a strip", {1, 1}, {0, 0, 10, 40}, {{0, 0, 10, 20}, {0, 20, 10, 20}}},
      {"values summing to zero", {0, 0}, {0, 0, 10, 10}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"zero width", {1, 2}, {0, 0, 0, 10}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"zero height", {1, 2}, {0, 0, 10, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"zero before a value joins its row", {0, 5}, {0, 0, 10, 10}, {{0, 0, 10, 0}, {0, 0, 10, 10}}},
  };
  for (const Case& c : cases) expectRects(Plan::ranger(c.values, c.in), c.out, c.name);
}

TEST(Plan, ZeroValuesGetEmptyRectanglesNeverNaN) {
  // The zeros come last, repeated, and between two positive values.
  for (const QList<double>& values : {QList<double>{5, 0}, QList<double>{5, 3, 0, 0}, QList<double>{1, 0, 2, 0}}) {
    const QList<QRectF> rects = Plan::ranger(values, QRectF(0, 0, 300, 200));
    ASSERT_EQ(rects.size(), values.size());
    for (qsizetype i = 0; i < rects.size(); ++i) {
      EXPECT_TRUE(finite(rects[i])) << i;
      // Only the area is fixed: either side may be the one that is zero.
      if (values[i] == 0) { EXPECT_DOUBLE_EQ(rects[i].width() * rects[i].height(), 0) << i; }
    }
  }
}

TEST(Plan, AreasAddUpAndStayInside) {
  // The fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
  QRandomGenerator rng(7);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + int(rng.bounded(30));
    QList<double> values;
    // At least 1e6 each, so the total divided by below is never zero.
    for (int i = 0; i < n; ++i) values.append(1e6 + rng.bounded(1e9));
    std::sort(values.begin(), values.end(), std::greater<>());
    const QRectF in(rng.bounded(50.0), rng.bounded(50.0), 1 + rng.bounded(900.0), 1 + rng.bounded(600.0));
    const QList<QRectF> rects = Plan::ranger(values, in);
    ASSERT_EQ(rects.size(), n);
    double total = 0, sum = 0;
    for (double v : values) total += v;
    const double eps = 1e-6 * (in.width() + in.height());
    for (qsizetype i = 0; i < n; ++i) {
      const QRectF& r = rects[i];
      ASSERT_TRUE(finite(r));
      sum += r.width() * r.height();
      // Each rectangle's area is its value's share of the whole; the tolerance scales with the
      // whole map, not with the rectangle.
      EXPECT_NEAR(r.width() * r.height(), in.width() * in.height() * values[i] / total, 1e-6 * in.width() * in.height());
      EXPECT_GE(r.left(), in.left() - eps);
      EXPECT_GE(r.top(), in.top() - eps);
      EXPECT_LE(r.right(), in.right() + eps);
      EXPECT_LE(r.bottom(), in.bottom() + eps);
    }
    // Stricter than the checks above: small errors that each pass there must not add up.
    EXPECT_NEAR(sum, in.width() * in.height(), 1e-6 * in.width() * in.height());
  }
}
