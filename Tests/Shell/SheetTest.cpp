// The kit's sheet over the main window: it blocks the whole window, sidebar and tabs included,
// closes by Escape and by its buttons, presses its main button on Return, and goes with its screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QElapsedTimer>

#include "App/ContentView.h"
#include "App/MenuGauche.h"
#include "App/Onglets.h"
#include "Core/Navigation.h"
#include "Kit/FocusRing.h"
#include "Kit/Kit.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {
using testsupport::wait;

std::unique_ptr<ContentView> shownWindow(Section s) {
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  auto w = std::make_unique<ContentView>(s);
  w->resize(ContentView::minWidth, ContentView::minHeight);
  w->show();
  QCoreApplication::processEvents();
  return w;
}

// A real click at a point of the window, delivered to whatever lies there.
void clickAt(QWidget* window, QWidget* target) {
  const QPoint at = target->mapTo(window, target->rect().center());
  QWidget* receiver = window->childAt(at);
  ASSERT_NE(receiver, nullptr);
  const QPointF local = receiver->mapFrom(window, at);
  QMouseEvent press(QEvent::MouseButtonPress, local, receiver->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, receiver->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(receiver, &press);
  QApplication::sendEvent(receiver, &release);
}

// A key pressed and released where the keyboard is.
void key(QWidget* w, int k) {
  QWidget* to = w->window()->focusWidget() ? w->window()->focusWidget() : w;
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
  if (w->window()->focusWidget() == to) QApplication::sendEvent(to, &release);
}
}  // namespace

TEST(Sheet, BlocksSidebarAndTabsUntilClosed) {
  LanguageScope fr;
  auto w = shownWindow(Section::cleanup);
  ASSERT_NE(w->tabStrip(), nullptr);
  int cancelled = 0, confirmed = 0;
  QPointer<Sheet> sheet = Kit::confirm(w->screen(), L("Vider la Corbeille définitivement ?"), QStringLiteral("<b>2</b> éléments"),
                                       {{L("Annuler"), Kit::SheetButton::cancel, [&] { ++cancelled; }},
                                        {L("Vider la Corbeille"), Kit::SheetButton::destructive, [&] { ++confirmed; }}},
                                       true);
  QCoreApplication::processEvents();
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet->geometry(), w->rect()) << "the veil covers the whole window";
  EXPECT_EQ(Sheet::openIn(w.get()), sheet.data());

  // Clicks on the sidebar and the tabs land on the veil.
  clickAt(w.get(), w->sidebar()->groupRow(Rubrique::prive));
  clickAt(w.get(), w->tabStrip()->row());
  EXPECT_EQ(w->selection(), Section::cleanup);
  EXPECT_FALSE(sheet.isNull());
  EXPECT_EQ(cancelled + confirmed, 0);

  // Outside text stays plain, "Annuler" has the keyboard (the other cannot be undone), and Escape cancels.
  auto* text = sheet->findChild<QLabel*>(QStringLiteral("confirmationText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  ASSERT_NE(sheet->defaultButton(), nullptr);
  EXPECT_EQ(sheet->defaultButton()->text(), L("Annuler"));
  EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("confirmationWarning")), nullptr);
  key(w.get(), Qt::Key_Escape);
  flushDeletes();
  EXPECT_TRUE(sheet.isNull());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(Sheet::openIn(w.get()), nullptr);

  // Without the sheet the sidebar answers again.
  clickAt(w.get(), w->sidebar()->groupRow(Rubrique::prive));
  EXPECT_EQ(w->selection(), Section::privacy);
}

TEST(Sheet, ReturnPressesTheMainButtonAndButtonsClose) {
  auto w = shownWindow(Section::journal);
  struct Case {
    const char* name;
    std::function<void(Sheet*)> act;
    int cancelled, confirmed, result;
  };
  const QList<Case> cases{
      {"Return", [&](Sheet* s) { key(s, Qt::Key_Return); }, 0, 1, 1},
      {"Enter", [&](Sheet* s) { key(s, Qt::Key_Enter); }, 0, 1, 1},
      {"cancel button", [&](Sheet* s) { clickAt(w.get(), s->findChild<QWidget*>(QStringLiteral("confirmationButton0"))); }, 1, 0, 0},
      {"main button", [&](Sheet* s) { clickAt(w.get(), s->findChild<QWidget*>(QStringLiteral("confirmationButton1"))); }, 0, 1, 1},
      {"Tab then Space on cancel", [&](Sheet* s) {
         key(s, Qt::Key_Tab);
         key(s, Qt::Key_Space);
       }, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int cancelled = 0, confirmed = 0, result = -2;
    QPointer<Sheet> sheet = Kit::confirm(w->screen(), QStringLiteral("Quitter ?"), QString(),
                                         {{QStringLiteral("Annuler"), Kit::SheetButton::cancel, [&] { ++cancelled; }},
                                          {QStringLiteral("Quitter"), Kit::SheetButton::main, [&] { ++confirmed; }}});
    QObject::connect(sheet, &Sheet::finished, [&result](int r) { result = r; });
    QCoreApplication::processEvents();
    c.act(sheet);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(confirmed, c.confirmed);
    EXPECT_EQ(result, c.result);
  }
}

// Closing gives the focus back as it was: with its ring when the keyboard had put it there,
// without one after a click, whatever closed the sheet.
TEST(Sheet, GivesTheFocusBackAsItHadIt) {
  auto w = shownWindow(Section::journal);
  auto* menu = w->findChild<MenuGauche*>();
  ASSERT_NE(menu, nullptr);
  for (const bool keyboard : {false, true}) {
    SCOPED_TRACE(keyboard ? "keyboard" : "click");
    KeyFocus::give(menu, keyboard);
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->hasFocus());
    QPointer<Sheet> sheet = Kit::confirm(w->screen(), QStringLiteral("Quitter ?"), QString(),
                                         {{QStringLiteral("Annuler"), Kit::SheetButton::cancel, [] {}},
                                          {QStringLiteral("Quitter"), Kit::SheetButton::main, [] {}}});
    QCoreApplication::processEvents();
    key(sheet, Qt::Key_Escape);
    flushDeletes();
    ASSERT_TRUE(sheet.isNull());
    EXPECT_TRUE(menu->hasFocus());
    EXPECT_EQ(KeyFocus::shown(menu), keyboard);
  }
}

// A screen rebuilt under its sheet (another language) takes the sheet with it.
TEST(Sheet, GoesWithItsScreen) {
  LanguageScope fr;
  auto w = shownWindow(Section::cleanup);
  QPointer<Sheet> sheet = Kit::confirm(w->screen(), QStringLiteral("?"), QString(), {{QStringLiteral("OK"), Kit::SheetButton::main, {}}});
  {
    LanguageScope en(AppLanguage::en);
    EXPECT_NE(Sheet::openIn(w.get()), sheet.data()) << "it leaves with the screen at once";
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
  }
  flushDeletes();
}

// Any content: the panel takes its size, is centred and never larger than the window allows.
TEST(Sheet, CentresContentWithinTheWindow) {
  auto w = shownWindow(Section::journal);
  auto* big = new QWidget;
  big->setMinimumSize(100, 100);
  big->resize(5000, 5000);
  auto* sheet = new Sheet(w->screen(), big);
  QCoreApplication::processEvents();
  const QRect panel = sheet->panelRect();
  EXPECT_TRUE(w->rect().adjusted(Sheet::edge, Sheet::edge, -Sheet::edge, -Sheet::edge).contains(panel));
  EXPECT_LE(qAbs(panel.center().x() - w->rect().center().x()), 1);
  EXPECT_EQ(Sheet::of(big), sheet);
  w->resize(1300, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet->geometry(), w->rect()) << "the veil follows the window";
  sheet->reject();
  flushDeletes();
}

// The confirmation as a user sees it (looked at in both languages).
TEST(Sheet, RendersConfirmation) {
  for (AppLanguage lang : {AppLanguage::fr, AppLanguage::en}) {
    LanguageScope scope(lang);
    auto w = shownWindow(Section::cleanup);
    Kit::confirm(w->screen(), L("Vider la Corbeille définitivement ?"),
                 L("%@ éléments (%@) seront supprimés pour de bon. Tu ne pourras pas les récupérer.", 12, QStringLiteral("1,2 Go")),
                 {{L("Annuler"), Kit::SheetButton::cancel, {}}, {L("Vider la Corbeille"), Kit::SheetButton::destructive, {}}},
                 true);
    wait(250);
    const QString dir = qEnvironmentVariable("GLIMBO_RENDERS");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      QPixmap pm(w->size() * 2);
      pm.setDevicePixelRatio(2);
      pm.fill(Qt::black);
      w->render(&pm);
      pm.save(dir + (lang == AppLanguage::en ? QStringLiteral("/sheet-en.png") : QStringLiteral("/sheet-fr.png")));
    }
    Sheet* s = Sheet::openIn(w.get());
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->panelRect().width(), 400) << "the text has room, not a narrow column";
    s->reject();
    flushDeletes();
  }
}
