// A screen's page body built anew: only when its shape changed, and with the keyboard kept where it
// was on the page, never thrown to the window's next control (the sidebar).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Kit/KitPageBody.h"
#include "Kit/MaybeScroll.h"
#include "Kit/SecondaryButton.h"
#include "Support.h"

namespace {

// A window with a sidebar button beside a screen whose scrolling page holds the body.
struct Screen {
  QWidget window;
  SecondaryButton* sidebar = nullptr;
  QWidget* screen = nullptr;
  Kit::PageBody body;

  Screen() {
    KeyFocus::install();
    auto* row = new QHBoxLayout(&window);
    sidebar = new SecondaryButton(QStringLiteral("Menu"), std::nullopt, {}, {}, &window);
    screen = new QWidget(&window);
    row->addWidget(sidebar);
    row->addWidget(screen, 1);
    body.setHolder(Kit::scrollPage(screen));
    window.resize(600, 400);
  }
  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // A body of buttons saying `texts`, built only when `shape` changed; whether it was built.
  bool build(const QString& shape, const QStringList& texts) {
    return body.rebuildFor(shape, 12, [&](QVBoxLayout* column) {
      for (const QString& t : texts) column->addWidget(new SecondaryButton(t, std::nullopt, {}, {}, body.widget()));
      column->addStretch(1);
    });
  }
  SecondaryButton* button(const QString& text) const {
    for (auto* b : body.widget()->findChildren<SecondaryButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) testsupport::flush();
  }
};

std::string focusName() {
  QWidget* f = QApplication::focusWidget();
  if (!f) return "nothing";
  if (auto* b = qobject_cast<QAbstractButton*>(f)) return b->text().toStdString();
  return f->metaObject()->className();
}

}  // namespace

TEST(PageBody, BuildsAnewOnlyWhenItsShapeChanges) {
  Screen s;
  ASSERT_TRUE(s.build(QStringLiteral("a"), {QStringLiteral("Un")}));
  QWidget* first = s.body.widget();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(s.body.shows(QStringLiteral("a")));
  // The same shape: the body shown stays, with its controls.
  EXPECT_FALSE(s.build(QStringLiteral("a"), {QStringLiteral("Deux")}));
  EXPECT_EQ(s.body.widget(), first);
  EXPECT_NE(s.button(QStringLiteral("Un")), nullptr);
  // Another shape: a new body in its place, the old one gone once the event loop has run.
  EXPECT_TRUE(s.build(QStringLiteral("b"), {QStringLiteral("Deux")}));
  EXPECT_NE(s.body.widget(), first);
  EXPECT_FALSE(s.body.shows(QStringLiteral("a")));
  EXPECT_NE(s.button(QStringLiteral("Deux")), nullptr);
  QPointer<QWidget> old(first);
  testsupport::flush();
  EXPECT_TRUE(old.isNull());
  // A plain rebuild remembers no shape: the next one with a shape builds.
  s.body.rebuild(12, [](QVBoxLayout*) {});
  EXPECT_TRUE(s.build(QStringLiteral("b"), {}));
}

TEST(PageBody, TheKeyboardKeepsItsPlaceAcrossANewBody) {
  struct Case {
    const char* name;
    bool byKeyboard;
    QStringList after;   // the new body's buttons
    QString expected;    // the button that has the keyboard then; empty: the body holds it
  };
  const QStringList before{QStringLiteral("Analyser"), QStringLiteral("Nettoyer"), QStringLiteral("Annuler")};
  const QList<Case> cases{
      {"the same control in the new body, by the keyboard", true, before, QStringLiteral("Nettoyer")},
      {"the same control in the new body, after a click", false, before, QStringLiteral("Nettoyer")},
      {"the same control at another place", true, {QStringLiteral("Nettoyer"), QStringLiteral("Annuler")}, QStringLiteral("Nettoyer")},
      {"the control went: the page's first control", true, {QStringLiteral("Annuler"), QStringLiteral("Analyser")},
       QStringLiteral("Annuler")},
      {"the control went after a click: the body holds it", false, {QStringLiteral("Annuler")}, QString()},
      {"nothing on the new body takes it: the body holds it", true, {}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.build(QStringLiteral("before"), before);
    s.show();
    Screen::settle();
    SecondaryButton* focused = s.button(QStringLiteral("Nettoyer"));
    ASSERT_NE(focused, nullptr);
    focused->setFocus(c.byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
    ASSERT_TRUE(focused->hasFocus());

    s.build(QStringLiteral("after"), c.after);
    Screen::settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, s.sidebar) << "thrown to the sidebar";
    EXPECT_TRUE(s.body.widget()->isAncestorOf(now)) << focusName();
    if (c.expected.isEmpty()) {
      EXPECT_EQ(now, s.body.widget()) << focusName();
    } else {
      EXPECT_EQ(now, s.button(c.expected)) << focusName();
      EXPECT_EQ(KeyFocus::shown(now), c.byKeyboard) << "the ring shows as it did";
    }
  }
}

// The body that held the keyboard for want of a control (a page of progress) hands it on to the
// next body's first control, or to the control that body names (an outcome's undo), as the
// keyboard had it before.
TEST(PageBody, AHeldKeyboardGoesOnToTheNextBody) {
  for (const bool landing : {false, true}) {
    SCOPED_TRACE(landing ? "a named control" : "the first control");
    Screen s;
    s.build(QStringLiteral("ready"), {QStringLiteral("Analyser"), QStringLiteral("Nettoyer")});
    s.show();
    Screen::settle();
    s.button(QStringLiteral("Nettoyer"))->setFocus(Qt::TabFocusReason);
    s.build(QStringLiteral("working"), {});
    Screen::settle();
    ASSERT_EQ(QApplication::focusWidget(), s.body.widget()) << focusName();
    s.body.rebuildFor(QStringLiteral("done"), 12, [&](QVBoxLayout* column) {
      for (const char* t : {"Analyser à nouveau", "Annuler"}) {
        auto* b = new SecondaryButton(QString::fromUtf8(t), std::nullopt, {}, {}, s.body.widget());
        column->addWidget(b);
        if (landing && b->text() == QStringLiteral("Annuler")) s.body.landOn(b);
      }
    });
    Screen::settle();
    EXPECT_EQ(QApplication::focusWidget(), s.button(landing ? QStringLiteral("Annuler") : QStringLiteral("Analyser à nouveau")))
        << focusName();
    EXPECT_TRUE(KeyFocus::shown(QApplication::focusWidget()));
  }
}
