// The menu-bar item follows its preference, and its panel's way in opens the main window on a
// screen even after the window was closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSystemTrayIcon>

#include "App/ContentView.h"
#include "App/MenuBarItem.h"
#include "Core/Prefs.h"
#include "ShellSupport.h"

TEST(MenuBarItem, PresentExactlyWhileThePreferenceIsOn) {
  MenuBarItem::install();
  MenuBarItem& item = MenuBarItem::shared();
  Prefs::shared().setShowMenuBar(true);
  ASSERT_NE(item.trayIcon(), nullptr);
  EXPECT_FALSE(item.trayIcon()->icon().isNull()) << "the mascot's outline";

  Prefs::shared().setShowMenuBar(false);
  EXPECT_EQ(item.trayIcon(), nullptr);
  EXPECT_FALSE(item.inserted());
  Prefs::shared().setShowMenuBar(true);
  EXPECT_NE(item.trayIcon(), nullptr);

  // The item's side of the preference writes only a change.
  int writes = 0;
  const auto c = QObject::connect(&Prefs::shared(), &Prefs::changed, [&writes] { ++writes; });
  MenuBarItem::setInserted(true);
  EXPECT_EQ(writes, 0);
  MenuBarItem::setInserted(false);
  EXPECT_EQ(writes, 1);
  QObject::disconnect(c);
  EXPECT_FALSE(Prefs::shared().showMenuBar());
  EXPECT_EQ(item.trayIcon(), nullptr);
  MenuBarItem::setInserted(true);
}

TEST(MenuBarItem, OpensAScreenOfAClosedMainWindow) {
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  QWidget* first = showMainWindow();
  ASSERT_NE(first, nullptr);
  first->close();
  flushDeletes();

  MenuBarItem::ouvrir(Section::carte);
  ContentView* reopened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("main") && w->isVisible()) reopened = qobject_cast<ContentView*>(w);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->selection(), Section::carte);

  // Brought forward again while it is open: same window, other screen.
  MenuBarItem::ouvrir(Section::apps);
  EXPECT_EQ(reopened->selection(), Section::apps);
  reopened->close();
  flushDeletes();
}
