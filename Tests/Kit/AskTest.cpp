// A yes-or-no question in the sheet answers its asker exactly once, whatever closes it: either
// button, Escape, or its screen going away unanswered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "Kit/KitAsk.h"

namespace {
// screenGoes gives no answer at all: it deletes the widget the question was asked on.
enum class Close { yes, no, escape, screenGoes };

struct Asked {
  QList<bool> answers;
  // Becomes null when the sheet is destroyed, so its end can be checked without touching freed
  // memory.
  QPointer<Sheet> sheet;
};

// Asks on a child of a local window, checks the sheet as first shown, closes it the given way and
// returns what was heard. The answer callback holds a reference to the local result, so the sheet
// has to be gone before the return; the last check confirms it.
Asked askAndClose(Close how) {
  Asked out;
  QWidget window;
  window.resize(800, 600);
  auto* screen = new QWidget(&window);
  screen->resize(800, 600);
  window.show();
  out.sheet = Kit::ask(screen, QStringLiteral("Vider ?"), QStringLiteral("<b>2</b> éléments"), QStringLiteral("Garder"),
                       QStringLiteral("Vider"), Kit::SheetButton::destructive, true,
                       [&out](bool yes) { out.answers << yes; });
  EXPECT_TRUE(out.answers.isEmpty());
  auto button = [&out](int i) {
    return out.sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton%1").arg(i));
  };
  // "no" on the left, "yes" on the right; a destructive "yes" leaves the keyboard and Return on "no".
  EXPECT_EQ(button(0)->text(), QStringLiteral("Garder"));
  EXPECT_EQ(out.sheet->defaultButton(), button(0));
  EXPECT_EQ(window.focusWidget(), button(0));
  // The question was passed with <b> tags in it; plain text format makes them show as typed
  // characters.
  EXPECT_EQ(out.sheet->findChild<QLabel*>(QStringLiteral("confirmationText"))->textFormat(), Qt::PlainText);
  switch (how) {
    case Close::yes: button(1)->click(); break;
    case Close::no: button(0)->click(); break;
    case Close::escape: {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // Sent straight to the sheet and handled before the call returns, so the window need not be
      // active on the desktop.
      QApplication::sendEvent(out.sheet, &escape);
      break;
    }
    // Deleting a child also takes it out of its parent, so the window does not delete it a second
    // time.
    case Close::screenGoes: delete screen; break;
  }
  // No event loop runs here, so pending deferred deletions are carried out by hand; without this
  // the sheet could outlive the check below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(out.sheet);
  return out;
}
}  // namespace

TEST(KitAsk, AnswersOnceHoweverTheSheetCloses) {
  struct Case {
    Close how;
    bool yes;
    const char* name;
  };
  // Comparing the whole list checks the count along with the value: an empty list or a second
  // answer fails as surely as a wrong one.
  for (const Case& c : {Case{Close::yes, true, "yes"}, Case{Close::no, false, "no"}, Case{Close::escape, false, "escape"},
                        Case{Close::screenGoes, false, "screen goes"}})
    EXPECT_EQ(askAndClose(c.how).answers, QList<bool>{c.yes}) << c.name;
}

TEST(KitAsk, OnlyWhatCannotBeUndoneStartsOnTheWayOut) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  for (const auto role : {Kit::SheetButton::main, Kit::SheetButton::destructive}) {
    QList<bool> answers;
    QPointer<Sheet> sheet = Kit::ask(&window, QStringLiteral("?"), {}, QStringLiteral("Non"), QStringLiteral("Oui"), role, false,
                                     [&answers](bool yes) { answers << yes; });
    // With the main role the focus starts on "yes" and Return gives true; with the destructive
    // role it starts on "no" and Return gives false.
    const bool destructive = role == Kit::SheetButton::destructive;
    auto* no = sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton0"));
    auto* yes = sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton1"));
    EXPECT_EQ(window.focusWidget(), destructive ? no : yes);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(sheet, &enter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, QList<bool>{!destructive}) << "Return";
  }
}
