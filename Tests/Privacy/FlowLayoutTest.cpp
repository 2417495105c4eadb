// The wrapping chip layout.
#include <gtest/gtest.h>

#include <QApplication>

#include "Privacy/FlowLayout.h"

// Checks the chip layout in two ways: its pure arithmetic through FlowLayout::arrange, then real
// widgets in a FlowRow. The table expects exact positions for given sizes and a width; the widget
// test compares only heights and bounds, since chip sizes depend on font and style.
TEST(FlowLayout, WrapsAtTheWidth) {
  const struct {
    const char* what;
    QList<QSize> sizes;
    int width;
    QList<QPoint> places;
    int height;
  } cases[] = {
      {"no chips", {}, 300, {}, 0},
      {"two share a line when they fit exactly", {{100, 20}, {100, 20}}, 206, {{0, 0}, {106, 0}}, 20},
      {"one point short: the second wraps", {{100, 20}, {100, 20}}, 205, {{0, 0}, {0, 26}}, 46},
      {"zero width: one chip per line", {{50, 20}, {60, 30}, {70, 10}}, 0, {{0, 0}, {0, 26}, {0, 62}}, 72},
      {"a chip wider than the line sits alone", {{40, 20}, {500, 24}, {40, 20}}, 300, {{0, 0}, {0, 26}, {0, 56}}, 76},
      {"a line is as tall as its tallest chip", {{50, 20}, {50, 30}, {50, 20}}, 110, {{0, 0}, {56, 0}, {0, 36}}, 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With a gap of 6, two chips of 100 need 100 + 6 + 100 = 206. At 205 the second goes to y = 20
    // + 6 = 26 and the height is 26 + 20 = 46.
    const FlowLayout::Arrangement a = FlowLayout::arrange(c.sizes, c.width, 6);
    ASSERT_EQ(a.places.size(), c.places.size());
    for (qsizetype i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(a.places[i].topLeft(), c.places[i]) << i;
      EXPECT_EQ(a.places[i].size(), c.sizes[i]) << i;
    }
    EXPECT_EQ(a.height, c.height);
  }
}

TEST(FlowLayout, HeightFollowsTheWidthGiven) {
  QList<FlowItem> items;
  for (int i = 0; i < 12; ++i) items << FlowItem{QString::number(i), QStringLiteral("Application %1").arg(i), std::nullopt};
  FlowRow row(items);
  ASSERT_TRUE(row.layout()->hasHeightForWidth());
  const int narrow = row.heightForWidth(200), wide = row.heightForWidth(2000);
  EXPECT_GT(narrow, wide);
  EXPECT_GT(wide, 0);
  // Laid out at a width, the chips stay inside it (none is wider than it) and below one another.
  row.resize(300, row.heightForWidth(300));
  // No event loop runs here, so the layout is applied by hand.
  row.layout()->activate();
  int bottom = 0;
  for (QWidget* chip : row.findChildren<QWidget*>(QStringLiteral("chip"))) {
    EXPECT_LE(chip->geometry().right(), 300);
    // QRect::bottom() is the last row inside, hence the + 1.
    bottom = std::max(bottom, chip->geometry().bottom() + 1);
  }
  EXPECT_EQ(bottom, row.heightForWidth(300));
  FlowRow empty({});
  EXPECT_EQ(empty.heightForWidth(300), 0);
}
