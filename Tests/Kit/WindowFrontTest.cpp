#include <gtest/gtest.h>

#include <QWidget>

#include "Core/Prefs.h"
#include "Kit/WindowFront.h"

TEST(WindowFront, BringMainWindow) {
  MainWindowOpener::bring = [] { return WindowFront::raise(QStringLiteral("main")); };
  int opened = 0;
  // No main window and no opener: nothing to show, nothing breaks.
  Prefs::bringMainWindow();
  MainWindowOpener::open = [&opened] { ++opened; };

  QWidget other;
  other.setObjectName(QStringLiteral("settings"));
  other.showMinimized();
  QWidget closedMain;
  closedMain.setObjectName(QStringLiteral("main"));
  // Only a closed main window: the opener brings it back.
  Prefs::bringMainWindow();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(other.isMinimized());

  QWidget minimized;
  minimized.setObjectName(QStringLiteral("main-2"));
  minimized.showMinimized();
  ASSERT_TRUE(minimized.isMinimized());
  // A miniaturised main window beside a closed one: the miniaturised one comes back.
  Prefs::bringMainWindow();
  EXPECT_FALSE(minimized.isMinimized());
  EXPECT_TRUE(minimized.isVisible());
  EXPECT_FALSE(closedMain.isVisible());
  EXPECT_EQ(opened, 1);
  MainWindowOpener::open = nullptr;
  MainWindowOpener::bring = nullptr;
}
TEST(WindowPlace, InsideTheAvailableAreaCentredTheFirstTime) {
  // A 1600×1000 screen with a 30-point panel at the top.
  const QRect screen(0, 30, 1600, 970);
  struct Case {
    const char* name;
    QSize frame;
    std::optional<QPoint> at;
    QPoint expected;
  };
  const Case cases[] = {
      {"first time, centred", {1040, 700}, std::nullopt, {280, 165}},
      {"a place that fits is kept", {640, 500}, QPoint(100, 200), {100, 200}},
      {"crossing the bottom right", {640, 500}, QPoint(960, 519), {960, 500}},
      {"crossing the right edge", {1040, 700}, QPoint(900, 100), {560, 100}},
      {"under the panel", {640, 500}, QPoint(-50, 0), {0, 30}},
      {"larger than the screen keeps its top left inside", {2000, 1200}, QPoint(300, 300), {0, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFront::placeInside(c.frame, c.at, screen), c.expected) << c.name;
  // A second screen beside the first.
  EXPECT_EQ(WindowFront::placeInside({640, 500}, std::nullopt, QRect(1600, 0, 1280, 1024)), QPoint(1920, 262));
}
