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
