// The main window: which screen and tab strip each section shows, switching through glimboGo,
// the sidebar's rows, and the rule that rebuilds a screen when its identity changes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>

#include "App/JournalView.h"
#include "App/ContentView.h"
#include "Core/Navigation.h"
#include "Core/Prefs.h"
#include "App/MenuGauche.h"
#include "App/Onglets.h"
#include "Core/Demo.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {
using S = Section;

// A window that has seen its welcome pages, so nothing lies over it.
std::unique_ptr<ContentView> makeWindow(std::optional<Section> initial) {
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  auto w = std::make_unique<ContentView>(initial);
  w->resize(ContentView::minWidth, ContentView::minHeight);
  return w;
}

void clickTab(Onglets* tabs, int index) {
  TabRow* row = tabs->row();
  const QPointF at = row->tabRect(index).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(row, &press);
  QApplication::sendEvent(row, &release);
}
}  // namespace

// For every screen: the group the sidebar marks, and the tabs above the screen (none for a
// group of one).
TEST(MainWindow, EachSectionShowsItsScreenTabsAndGroup) {
  LanguageScope fr;
  struct Case {
    Section section;
    Rubrique group;
    QList<Section> tabs;  // empty: no tab strip
  };
  const QList<Case> cases{
      {S::dashboard, Rubrique::optimiser, {}},
      {S::activity, Rubrique::vitesse, {S::activity, S::startup, S::about}},
      {S::startup, Rubrique::vitesse, {S::activity, S::startup, S::about}},
      {S::about, Rubrique::vitesse, {S::activity, S::startup, S::about}},
      {S::cleanup, Rubrique::espace, {S::cleanup, S::files, S::carte}},
      {S::files, Rubrique::espace, {S::cleanup, S::files, S::carte}},
      {S::carte, Rubrique::espace, {S::cleanup, S::files, S::carte}},
      {S::apps, Rubrique::applications, {S::apps, S::updates}},
      {S::updates, Rubrique::applications, {S::apps, S::updates}},
      {S::privacy, Rubrique::prive, {}},
      {S::activite, Rubrique::activite, {S::activite, S::journal}},
      {S::journal, Rubrique::activite, {S::activite, S::journal}},
  };
  ASSERT_EQ(cases.size(), Sections::all().size()) << "every screen has a row in this table";
  for (const Case& c : cases) {
    SCOPED_TRACE(Sections::raw(c.section).toStdString());
    auto w = makeWindow(c.section);
    EXPECT_EQ(w->selection(), c.section);
    ASSERT_NE(w->screen(), nullptr);
    EXPECT_EQ(w->screenIdentity(), Sections::raw(c.section) + QStringLiteral("-false"));
    EXPECT_EQ(qobject_cast<JournalView*>(w->screen()) != nullptr, c.section == S::journal);
    if (c.tabs.isEmpty()) {
      EXPECT_EQ(w->tabStrip(), nullptr);
    } else {
      ASSERT_NE(w->tabStrip(), nullptr);
      EXPECT_EQ(w->tabStrip()->ecrans(), c.tabs);
      EXPECT_EQ(w->tabStrip()->selection(), c.section);
      EXPECT_EQ(w->tabStrip()->title(), Rubriques::titre(c.group));
    }
    for (Rubrique r : Rubriques::all()) EXPECT_EQ(w->sidebar()->groupRow(r)->chosen(), r == c.group);
  }
}

TEST(MainWindow, StartsOnTheDashboardWithoutInitialScreen) {
  auto w = makeWindow(std::nullopt);
  EXPECT_EQ(w->selection(), S::dashboard);
  EXPECT_EQ(w->tabStrip(), nullptr);
}

// glimboGo switches the screen and the tab strip; anything but a screen is ignored.
TEST(MainWindow, GlimboGoSwitchesScreens) {
  LanguageScope fr;
  auto w = makeWindow(S::journal);
  QPointer<QWidget> journalScreen = w->screen();

  Navigation::go(S::carte);
  EXPECT_EQ(w->selection(), S::carte);
  EXPECT_EQ(w->screenIdentity(), QStringLiteral("carte-false"));
  ASSERT_NE(w->tabStrip(), nullptr);
  EXPECT_EQ(w->tabStrip()->ecrans(), (QList<Section>{S::cleanup, S::files, S::carte}));
  EXPECT_EQ(w->tabStrip()->selection(), S::carte);
  EXPECT_TRUE(w->sidebar()->groupRow(Rubrique::espace)->chosen());
  flushDeletes();
  EXPECT_TRUE(journalScreen.isNull()) << "the screen left behind is deleted";

  for (const QVariant& other : {QVariant(), QVariant(QStringLiteral("apps")), QVariant(3),
                                QVariant::fromValue(Rubrique::applications)}) {
    Navigation::post(other);
    EXPECT_EQ(w->selection(), S::carte) << other.typeName();
  }
  Navigation::post(QVariant::fromValue(S::privacy));
  EXPECT_EQ(w->selection(), S::privacy);
  EXPECT_EQ(w->tabStrip(), nullptr);
  Navigation::go(static_cast<Section>(99));
  EXPECT_EQ(w->selection(), S::privacy);
}

// Clicking a group goes to its first screen, unless the group is already shown: then the screen
// its tabs chose stays.
TEST(MainWindow, SidebarRowsAndTabsSelect) {
  struct Case {
    Section from;
    Rubrique click;
    Section expected;
  };
  const QList<Case> cases{
      {S::startup, Rubrique::vitesse, S::startup},
      {S::dashboard, Rubrique::vitesse, S::activity},
      {S::carte, Rubrique::espace, S::carte},
      {S::carte, Rubrique::activite, S::activite},
      {S::journal, Rubrique::optimiser, S::dashboard},
      {S::apps, Rubrique::prive, S::privacy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Sections::raw(c.from).toStdString() + " → " + Rubriques::raw(c.click).toStdString());
    auto w = makeWindow(c.from);
    QWidget* before = w->screen();
    w->sidebar()->groupRow(c.click)->click();
    EXPECT_EQ(w->selection(), c.expected);
    if (c.expected == c.from) {
      EXPECT_EQ(w->screen(), before) << "no rebuild when nothing changes";
    }
  }

  auto w = makeWindow(S::activite);
  clickTab(w->tabStrip(), 1);
  EXPECT_EQ(w->selection(), S::journal);
  EXPECT_TRUE(w->sidebar()->groupRow(Rubrique::activite)->chosen());
  EXPECT_EQ(w->tabStrip()->selection(), S::journal);
}

TEST(MainWindow, SidebarCountsBrokenAgents) {
  LanguageScope fr;
  const QList<std::pair<int, QString>> cases{{0, QString()}, {1, QStringLiteral("1 panne")}, {12, QStringLiteral("12 pannes")}};
  for (const auto& [count, text] : cases) EXPECT_EQ(SidebarRow::countText(count), text) << count;
}

// A screen is rebuilt, with fresh state, exactly when its section or the language changes.
TEST(MainWindow, LanguageChangeRebuildsScreenAndSidebar) {
  LanguageScope fr;
  auto w = makeWindow(S::journal);
  auto* journal = qobject_cast<JournalView*>(w->screen());
  ASSERT_NE(journal, nullptr);
  journal->toggle(QUuid::createUuid());  // some state of the screen's own
  QPointer<QWidget> oldScreen = journal;
  QPointer<QWidget> oldSidebar = w->sidebar();

  Navigation::go(S::journal);  // same section, same language: kept
  EXPECT_EQ(w->screen(), oldScreen.data());

  LangState::shared().setChoice(AppLanguage::en);
  EXPECT_EQ(w->screenIdentity(), QStringLiteral("journal-true"));
  EXPECT_NE(w->screen(), oldScreen.data());
  EXPECT_NE(w->sidebar(), oldSidebar.data());
  auto* fresh = qobject_cast<JournalView*>(w->screen());
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->expanded().isEmpty());
  EXPECT_EQ(w->selection(), S::journal) << "the selection survives the language change";
  ASSERT_NE(w->tabStrip(), nullptr);
  EXPECT_EQ(w->tabStrip()->selection(), S::journal);
  flushDeletes();
  EXPECT_TRUE(oldScreen.isNull());
  EXPECT_TRUE(oldSidebar.isNull());

  LangState::shared().setChoice(AppLanguage::fr);
  EXPECT_EQ(w->screenIdentity(), QStringLiteral("journal-false"));
}

// The welcome pages: shown until completed, completion stored; asked for again from the settings.
TEST(MainWindow, FirstLaunchPagesFollowTheirStateAndRequests) {
  QSettings().remove(QStringLiteral("accueilVu2"));
  {
    testsupport::SnapshotMode shots;
    ContentView shot(S::cleanup);
    EXPECT_TRUE(shot.accueilVu()) << "screenshots never show the pages";
    EXPECT_EQ(shot.firstLaunch(), nullptr);
  }

  ContentView w;
  EXPECT_FALSE(w.accueilVu());
  ASSERT_NE(w.firstLaunch(), nullptr);
  w.finishFirstLaunch();
  EXPECT_TRUE(w.accueilVu());
  EXPECT_TRUE(QSettings().value(QStringLiteral("accueilVu2")).toBool());
  EXPECT_TRUE(Prefs::shared().onboardingDone());

  Prefs::shared().setShowOnboarding(true);
  EXPECT_FALSE(Prefs::shared().showOnboarding()) << "the request is taken at once";
  EXPECT_FALSE(w.accueilVu());
  QPointer<QWidget> page = w.firstLaunch();
  ASSERT_FALSE(page.isNull());

  // Asking again while the pages show changes nothing but the flag.
  Prefs::shared().setShowOnboarding(true);
  EXPECT_FALSE(Prefs::shared().showOnboarding());
  EXPECT_EQ(w.firstLaunch(), page.data());

  // A later window reads the stored completion and shows no pages.
  ContentView later;
  EXPECT_TRUE(later.accueilVu());
  EXPECT_EQ(later.firstLaunch(), nullptr);
}

// "Revoir l'accueil" shows the pages each time it is pressed: taken by the open window, or by the
// next one when none was open, and only once.
TEST(MainWindow, WelcomeAskedAgainShowsEachTime) {
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  Prefs::shared().setShowOnboarding(true);
  {
    ContentView w;
    EXPECT_FALSE(Prefs::shared().showOnboarding()) << "the new window took the request";
    EXPECT_FALSE(w.accueilVu());
    ASSERT_NE(w.firstLaunch(), nullptr);
    w.finishFirstLaunch();
    for (int i = 0; i < 2; ++i) {
      Prefs::shared().setShowOnboarding(true);
      EXPECT_FALSE(w.accueilVu()) << i;
      EXPECT_NE(w.firstLaunch(), nullptr) << i;
      w.finishFirstLaunch();
      EXPECT_TRUE(w.accueilVu()) << i;
    }
  }
  flushDeletes();
  // The window closed, asked twice: each window made after a request shows the pages.
  for (int i = 0; i < 2; ++i) {
    Prefs::shared().setShowOnboarding(true);
    ContentView w;
    EXPECT_FALSE(w.accueilVu()) << i;
    EXPECT_NE(w.firstLaunch(), nullptr) << i;
    w.finishFirstLaunch();
  }
  flushDeletes();
  ContentView after;
  EXPECT_TRUE(after.accueilVu()) << "a request is taken once";
}

// On screen, a switch fades the former picture out over the new screen, which then stays alone.
TEST(MainWindow, ShownWindowFadesBetweenScreens) {
  auto w = makeWindow(S::dashboard);
  w->show();
  QCoreApplication::processEvents();
  Navigation::go(S::cleanup);
  QWidget* fade = w->findChild<QWidget*>(QStringLiteral("switchFade"));
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->isVisible());
  QElapsedTimer t;
  t.start();
  while (w->findChild<QWidget*>(QStringLiteral("switchFade")) && t.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    flushDeletes();
  }
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("switchFade")), nullptr);

  testsupport::SnapshotMode shots;
  Navigation::go(S::files);
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("switchFade")), nullptr) << "screenshots switch without transition";
}
