// Using the program with the keyboard: the focus ring of the kit's controls, the keys within a
// control, and the main window's shortcuts.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "App/MainWindow.h"
#include "App/SettingsWindow.h"
#include "App/Sidebar.h"
#include "App/TabStrip.h"
#include "Kit/KitButtons.h"
#include "Kit/KitPickers.h"
#include "Kit/Theme.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {

// A shown, active window holding one control, so the control can take the focus.
class Host : public QWidget {
 public:
  explicit Host(QWidget* control) {
    Theme::applyDark(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->addWidget(control);
    control->setParent(this);
    show();
    activateWindow();
    QApplication::setActiveWindow(this);
    (void)QTest::qWaitForWindowActive(this);
  }
};

QImage picture(QWidget* w) {
  QImage image = w->grab().toImage();
  image.setDevicePixelRatio(1);
  return image.convertToFormat(QImage::Format_ARGB32);
}

struct Control {
  const char* name;
  std::function<QWidget*()> make;
};

const QList<Control>& controls() {
  static const QList<Control> all{
      {"primary button", [] { return new PrimaryButton(QStringLiteral("Analyser")); }},
      {"secondary button", [] { return new SecondaryButton(QStringLiteral("Annuler")); }},
      {"icon button", [] { return new SecondaryButton(QString()); }},
      {"check box", [] { return new Checkbox(true, Palette::accent); }},
      {"switch", [] { return new PillToggle(false, Palette::accent); }},
      {"pill picker", [] {
         return new PillPicker({{1, QStringLiteral("Jour")}, {2, QStringLiteral("Semaine")}}, 1);
       }},
      {"picker without a choice", [] {
         return new PillPicker({{1, QStringLiteral("Jour")}, {2, QStringLiteral("Semaine")}}, QVariant());
       }},
  };
  return all;
}

// A window that has seen its welcome pages, shown and active so its shortcuts answer.
std::unique_ptr<ContentView> shownWindow(Section initial) {
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  auto w = std::make_unique<ContentView>(initial);
  w->resize(ContentView::minWidth, ContentView::minHeight);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  (void)QTest::qWaitForWindowActive(w.get());
  return w;
}

QWidget* visibleSettingsWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<SettingsWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

// Focus brought by the keyboard shows a ring; the same control unfocused, or focused by a click,
// looks as it did. The ring never changes the control's size.
TEST(KeyboardUse, KeyboardFocusShowsARingAndAClickDoesNot) {
  for (const Control& c : controls()) {
    SCOPED_TRACE(c.name);
    QWidget* control = c.make();
    Host host(control);
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
    const QSize size = control->size();
    const QImage plain = picture(control);
    control->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_EQ(picture(control), plain) << "a click shows no ring";
    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QImage focused = picture(control);
    EXPECT_NE(focused, plain) << "Tab shows the ring";
    EXPECT_EQ(control->size(), size);
    control->clearFocus();
    EXPECT_EQ(picture(control), plain) << "the ring goes with the focus";
  }
}

// Keys on a focused control do what a click does.
TEST(KeyboardUse, KeysOnAControlDoWhatAClickDoes) {
  struct Case {
    const char* name;
    Qt::Key key;
    int expectedClicks;  // on the buttons
  };
  const QList<Case> buttons{
      {"Return", Qt::Key_Return, 1}, {"Enter", Qt::Key_Enter, 1}, {"Space", Qt::Key_Space, 1}, {"Escape", Qt::Key_Escape, 0}};
  for (const Case& k : buttons) {
    SCOPED_TRACE(k.name);
    int primary = 0, secondary = 0;
    auto* p = new PrimaryButton(QStringLiteral("Analyser"), std::nullopt, false, false, [&] { ++primary; });
    Host hostP(p);
    p->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p, k.key);
    EXPECT_EQ(primary, k.expectedClicks);
    auto* s = new SecondaryButton(QStringLiteral("Annuler"), std::nullopt, false, [&] { ++secondary; });
    Host hostS(s);
    s->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s, k.key);
    EXPECT_EQ(secondary, k.expectedClicks);
  }

  // Space flips a check box and presses a switch; Return leaves both alone.
  auto* box = new Checkbox(false, Palette::accent);
  Host hostBox(box);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->isOn());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->isOn());
  int switched = 0;
  auto* toggle = new PillToggle(false, Palette::accent, [&] { ++switched; });
  Host hostToggle(toggle);
  toggle->setFocus(Qt::TabFocusReason);
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_EQ(switched, 1);

  // Left and Right pick the neighbouring pill, as a click on it would, and stop at the ends.
  struct Move {
    QVariant from;
    Qt::Key key;
    QVariant to;
    int picks;
  };
  const QList<Move> moves{{1, Qt::Key_Right, 2, 1}, {2, Qt::Key_Right, 3, 1}, {3, Qt::Key_Right, 3, 0},
                          {3, Qt::Key_Left, 2, 1},  {1, Qt::Key_Left, 1, 0},  {QVariant(), Qt::Key_Right, 1, 1},
                          {QVariant(), Qt::Key_Left, 3, 1}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.from.toString().toStdString() + (m.key == Qt::Key_Right ? " right" : " left"));
    auto* picker = new PillPicker({{1, QStringLiteral("Jour")}, {2, QStringLiteral("Semaine")}, {3, QStringLiteral("Mois")}}, m.from);
    Host host(picker);
    QList<QVariant> picked;
    QObject::connect(picker, &PillPicker::picked, [&](const QVariant& v) { picked << v; });
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, m.key);
    EXPECT_EQ(picker->selection().toInt(), m.to.toInt());
    ASSERT_EQ(picked.size(), m.picks);
    if (m.picks) {
      EXPECT_EQ(picked.first(), m.to);
      EXPECT_EQ(picker->accessibleDescription(), picker->options().at(m.to.toInt() - 1).second);
    }
  }
}

// The main window's shortcuts and the arrows in its sidebar and tab strip.
TEST(KeyboardUse, MainWindowShortcutsAndArrows) {
  LanguageScope fr;
  {
    SCOPED_TRACE("Ctrl+, opens the settings window");
    for (QWidget* w = visibleSettingsWindow(); w; w = visibleSettingsWindow()) w->close();
    auto w = shownWindow(Section::dashboard);
    QTest::keyClick(w.get(), Qt::Key_Comma, Qt::ControlModifier);
    QWidget* settings = visibleSettingsWindow();
    EXPECT_NE(settings, nullptr);
    if (settings) settings->close();
  }
  {
    SCOPED_TRACE("Ctrl+W closes the window and leaves the program running");
    auto w = shownWindow(Section::dashboard);
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
  }
  {
    SCOPED_TRACE("Ctrl+Q ends the program's event loop");
    auto w = shownWindow(Section::dashboard);
    QTimer::singleShot(0, w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(7); });  // nothing quit: a failure, not a hang
    EXPECT_EQ(QApplication::exec(), 0);
  }

  struct Arrow {
    const char* name;
    Section start;
    bool sidebar;  // else the tab strip
    Qt::Key key;
    Section after;
  };
  const QList<Arrow> arrows{
      {"Down to the next group", Section::dashboard, true, Qt::Key_Down, Rubriques::ecrans(Rubriques::all().at(1)).first()},
      {"Up from the first group stays", Section::dashboard, true, Qt::Key_Up, Section::dashboard},
      {"Up to the previous group", Rubriques::ecrans(Rubriques::all().at(1)).first(), true, Qt::Key_Up, Section::dashboard},
      {"Right to the next tab", Section::activity, false, Qt::Key_Right, Section::startup},
      {"Left to the previous tab", Section::about, false, Qt::Key_Left, Section::startup},
      {"Left from the first tab stays", Section::activity, false, Qt::Key_Left, Section::activity},
  };
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(a.name);
    auto w = shownWindow(a.start);
    QWidget* target = nullptr;
    if (a.sidebar) {
      target = w->sidebar()->groupRow(*Rubriques::de(a.start));
    } else {
      ASSERT_NE(w->tabStrip(), nullptr);
      target = w->tabStrip()->row();
    }
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(target->hasFocus());
    QTest::keyClick(target, a.key);
    flushDeletes();
    EXPECT_EQ(w->selection(), a.after);
    if (a.sidebar) {
      // The focus follows to the row now chosen, so the arrows keep going.
      EXPECT_EQ(QApplication::focusWidget(), w->sidebar()->groupRow(*Rubriques::de(a.after)));
    }
  }
}
