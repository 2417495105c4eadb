// Using the program with the keyboard: the focus ring of the kit's controls, the keys within a
// control, and the main window's shortcuts.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QtMath>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <tuple>
#include <functional>

#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "Activity/ActivityModel.h"
#include "App/ContentView.h"
#include "Core/Navigation.h"
#include "App/SettingsWindow.h"
#include "App/MenuGauche.h"
#include "App/Onglets.h"
#include "Apps/AppRow.h"
#include "Apps/AppsModel.h"
#include "App/Store.h"
#include "Cleaning/CategoryCard.h"
#include "Cleaning/CleanupView.h"
#include "Files/CarteVue.h"
#include "Files/FileRow.h"
#include "Health/ExamenVue.h"
#include "Kit/BoutonFond.h"
#include "Kit/Checkbox.h"
#include "Kit/Decor.h"
#include "Kit/FocusRing.h"
#include "Kit/GrosBouton.h"
#include "Kit/KitKeys.h"
#include "Kit/PillPicker.h"
#include "Kit/PillToggle.h"
#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Sheet.h"
#include "Kit/TextLine.h"
#include "Kit/Theme.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyView.h"
#include "Privacy/PrivacyViewParts.h"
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

// What Tab should stop on: every control that shows and can be used (a scroll view, its bar and
// plain containers are no stops).
bool isControl(QWidget* w) {
  if (!w->isVisible() || !w->isEnabled()) return false;
  if (KeyRows::isRow(w)) return true;
  // A button is one where the pointer shows it can be pressed, or where Tab is meant to stop;
  // a row takes the keyboard for the buttons of its own line that Tab passes by.
  const auto inRow = [](QWidget* b) {
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
      if (KeyRows::isRow(p)) return true;
    return false;
  };
  if (qobject_cast<QAbstractButton*>(w) &&
      ((w->focusPolicy() & Qt::TabFocus) ||
       (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor && !inRow(w))))
    return true;
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<PillPicker*>(w) || qobject_cast<TabRow*>(w)) return true;
  return qobject_cast<AppRow*>(w) || qobject_cast<FileRow*>(w) || qobject_cast<BlocVue*>(w);
}

QList<QWidget*> controlsUnder(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (isControl(w) && !w->window()->isHidden() && w->window() == root->window()) out << w;
  return out;
}

QString describe(const QWidget* w) {
  if (!w) return QStringLiteral("(nothing)");
  QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += QLatin1Char('/') + b->text();
  return name;
}

// Presses Tab (or Shift+Tab) from a window with no focus until the focus comes back to where the
// first press put it; the stops in order (at most `limit`).
QList<QWidget*> tabRound(QWidget* window, bool forward, int limit = 400) {
  if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
  const auto press = [&] {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
  };
  QList<QWidget*> stops;
  press();
  QWidget* first = QApplication::focusWidget();
  if (!first) return stops;
  stops << first;
  for (int i = 0; i < limit; ++i) {
    press();
    QWidget* now = QApplication::focusWidget();
    if (!now || now == first) break;
    stops << now;
  }
  return stops;
}

// Whether `b` comes after `a` in reading order: below it, or on its line further right, or up
// in a further column.
bool readsAfter(QWidget* a, QWidget* b) {
  const QRect ra(a->mapTo(a->window(), QPoint(0, 0)), a->size());
  const QRect rb(b->mapTo(b->window(), QPoint(0, 0)), b->size());
  if (rb.top() >= ra.top() - 2) return rb.top() > ra.bottom() - 2 || rb.left() >= ra.left() || ra.contains(rb);
  return rb.left() > ra.left();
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

// The ring stands out at 3:1 or more from the fill it lies on, the pink of the primary buttons
// and the white of a chosen pill included, and shows only where the keyboard is: a click on a
// control that takes no focus from the mouse takes the ring away from the last one.
TEST(KeyboardUse, TheRingStandsOutFromItsFillAndFollowsTheKeyboardOnly) {
  struct Ringed {
    const char* name;
    std::function<QWidget*()> make;
    QPoint ring, fill;  // a pixel of the ring, one of the fill beside it (from the top centre)
  };
  const QList<Ringed> ringed{
      {"primary button", [] { return new PrimaryButton(QStringLiteral("Analyser")); }, {0, 1}, {0, 5}},
      {"large button", [] { return new GrosBouton(QStringLiteral("Optimiser la sélection")); }, {0, 1}, {0, 6}},
      {"chosen pill", [] {
         return new PillPicker({{1, QStringLiteral("Jour")}, {2, QStringLiteral("Semaine")}}, 1);
       }, {-1, -1}, {-1, -1}},
  };
  for (const Ringed& c : ringed) {
    SCOPED_TRACE(c.name);
    QWidget* control = c.make();
    Host host(control);
    control->clearFocus();  // the window's first control has it already
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyFocus::shown(control));
    QImage image = picture(control);
    QPoint ring(image.width() / 2 + c.ring.x(), c.ring.y());
    QPoint fill(image.width() / 2 + c.fill.x(), c.fill.y());
    if (auto* picker = qobject_cast<PillPicker*>(control)) {
      // The chosen pill: its ring along its top edge, its white fill just inside.
      const QRectF pill = picker->pillRect(0);
      ring = QPoint(int(pill.center().x()), int(pill.top()));
      fill = QPoint(int(pill.center().x()), int(pill.top()) + 4);
    }
    if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty())
      image.scaled(image.size() * 4).save(dir + QStringLiteral("/ring-") + QString::fromLatin1(c.name).replace(u' ', u'-') + QStringLiteral(".png"));
    const QColor r = image.pixelColor(ring), f = image.pixelColor(fill);
    EXPECT_GE(KeyFocus::contrast(r, f), 3.0) << r.name().toStdString() << " on " << f.name().toStdString();
  }

  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  auto* first = new SecondaryButton(QStringLiteral("Un"), std::nullopt, {}, {}, box);
  auto* second = new SecondaryButton(QStringLiteral("Deux"), std::nullopt, {}, {}, box);
  row->addWidget(first);
  row->addWidget(second);
  Host host(box);
  first->clearFocus();
  first->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(KeyFocus::shown(first));
  const QImage ringedFirst = picture(first);
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_TRUE(first->hasFocus()) << "a button takes no focus from the mouse";
  EXPECT_FALSE(KeyFocus::shown(first)) << "the mouse took over: no ring";
  EXPECT_NE(picture(first), ringedFirst);
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(KeyFocus::shown(second)) << "the keyboard brings it back";

  // A control hidden while it has the focus (its page changed) hands it on as it had it: after
  // a click no ring appears elsewhere, while the keyboard's focus stays shown.
  second->hide();
  ASSERT_TRUE(first->hasFocus());
  EXPECT_TRUE(KeyFocus::shown(first)) << "handed on from the keyboard";
  second->show();
  second->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_FALSE(KeyFocus::shown(second));
  second->hide();
  ASSERT_TRUE(first->hasFocus());
  EXPECT_FALSE(KeyFocus::shown(first)) << "handed on after a click: no ring";
}

// On the pink of a primary button and the white of a chosen pill the ring is two bands, each 2
// wide: a dark one against the control's fill and a light one against the dark page around it,
// each at 3:1 or more; on the lightest page the window has as on its darkest.
TEST(KeyboardUse, TheRingStandsOutFromTheControlAndFromThePageAroundIt) {
  EXPECT_GE(KeyFocus::ringBand, 2);
  const QColor hovered = QColor::fromRgbF(0.9 * BoutonFond::lightestFill.redF() + 0.1, 0.9 * BoutonFond::lightestFill.greenF() + 0.1,
                                          0.9 * BoutonFond::lightestFill.blueF() + 0.1);
  const QList<std::pair<const char*, QColor>> fills{{"primary, top", BoutonFond::lightestFill},
                                                   {"primary, bottom", Palette::framboise},
                                                   {"primary, under the pointer", hovered},
                                                   {"chosen pill", QColor(Qt::white)}};
  const QList<std::pair<const char*, QColor>> pages{{"black", Palette::bg},
                                                   {"plum, darkest", QColor::fromRgbF(0.10f, 0.03f, 0.07f)},
                                                   {"plum, lightest", QColor::fromRgbF(0.50f, 0.14f, 0.31f)},
                                                   {"plum under a picker's veil", KeyFocus::lightestPage}};
  for (const auto& [fillName, fill] : fills)
    for (const auto& [pageName, page] : pages) {
      SCOPED_TRACE(std::string(fillName) + " on " + pageName);
      const KeyFocus::Ring ring = KeyFocus::ringColors(fill, page);
      EXPECT_GE(KeyFocus::contrast(ring.inner, fill), 3.0) << ring.inner.name().toStdString();
      EXPECT_GE(KeyFocus::contrast(ring.outer, page), 3.0) << ring.outer.name().toStdString();
    }

  // Drawn on the lightest page: the bands as painted, beside the page and the fill as painted.
  struct Drawn {
    const char* name;
    std::function<QWidget*()> make;
  };
  const QList<Drawn> drawn{
      {"primary button", [] { return new PrimaryButton(QStringLiteral("Nettoyer 15,2 Mo")); }},
      {"large button", [] { return new GrosBouton(QStringLiteral("Optimiser la sélection")); }},
      {"chosen pill", [] { return new PillPicker({{1, QStringLiteral("500 Mo")}, {2, QStringLiteral("1 Go")}}, 1); }},
  };
  for (const Drawn& c : drawn) {
    SCOPED_TRACE(c.name);
    QWidget* control = c.make();
    Host host(control);
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, KeyFocus::lightestPage);
    host.setPalette(pal);
    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyFocus::shown(control));
    QImage image = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
      QImage twice(host.size() * 2, QImage::Format_ARGB32);
      twice.setDevicePixelRatio(2);
      twice.fill(Qt::transparent);
      host.render(&twice);
      twice.save(dir + QStringLiteral("/ring-page-") + QString::fromLatin1(c.name).replace(u' ', u'-') + QStringLiteral(".png"));
    }
    QRect box(control->mapTo(&host, QPoint(0, 0)), control->size());
    if (auto* picker = qobject_cast<PillPicker*>(control))
      box = picker->pillRect(0).toRect().translated(box.topLeft()).adjusted(-2, -2, 2, 2);
    const int x = box.center().x();
    // The ring's bands from the top edge down: light over [0, 2), dark over [2, 4).
    const QColor page = image.pixelColor(x, box.top() - 1), outer = image.pixelColor(x, box.top() + 1);
    const QColor inner = image.pixelColor(x, box.top() + 3), fill = image.pixelColor(x, box.top() + 6);
    EXPECT_GE(KeyFocus::contrast(outer, page), 3.0) << outer.name().toStdString() << " beside " << page.name().toStdString();
    EXPECT_GE(KeyFocus::contrast(inner, fill), 3.0) << inner.name().toStdString() << " on " << fill.name().toStdString();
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
    auto* p = new PrimaryButton(QStringLiteral("Analyser"), {}, [&] { ++primary; });
    Host hostP(p);
    p->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p, k.key);
    EXPECT_EQ(primary, k.expectedClicks);
    auto* s = new SecondaryButton(QStringLiteral("Annuler"), std::nullopt, {}, [&] { ++secondary; });
    Host hostS(s);
    s->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s, k.key);
    EXPECT_EQ(secondary, k.expectedClicks);
    // A button of the screens' own kind, with no key handling of its own.
    int big = 0;
    auto* g = new GrosBouton(QStringLiteral("Optimiser la sélection"));
    QObject::connect(g, &QAbstractButton::clicked, [&] { ++big; });
    Host hostG(g);
    g->setFocus(Qt::TabFocusReason);
    QTest::keyClick(g, k.key);
    EXPECT_EQ(big, k.expectedClicks);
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
  for (const auto& [name, key, modifiers] : {std::tuple{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                             std::tuple{"Ctrl+W", Qt::Key_W, Qt::ControlModifier}}) {
    SCOPED_TRACE(std::string(name) + " closes the settings window");
    QWidget* settings = showSettingsWindow();
    QApplication::setActiveWindow(settings);
    QTest::keyClick(settings, key, modifiers);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(visibleSettingsWindow(), nullptr);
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
      {"Right in the sidebar stays", Section::dashboard, true, Qt::Key_Right, Section::dashboard},
      {"Left in the sidebar stays", Rubriques::ecrans(Rubriques::all().at(1)).first(), true, Qt::Key_Left,
       Rubriques::ecrans(Rubriques::all().at(1)).first()},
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
  {
    SCOPED_TRACE("the first Tab shows the first control, which the window gave its focus unseen");
    auto w = shownWindow(Section::dashboard);
    QWidget* first = KeyFocus::chain(w.get()).value(0);
    ASSERT_NE(first, nullptr);
    if (!first->hasFocus()) first->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_FALSE(KeyFocus::shown(first));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(KeyFocus::shown(first));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), KeyFocus::chain(w.get()).value(1));
  }
  {
    SCOPED_TRACE("a screen chosen from elsewhere (the tray panel) takes the sidebar's focus along");
    auto w = shownWindow(Section::dashboard);
    w->sidebar()->groupRow(Rubrique::vitesse)->setFocus(Qt::TabFocusReason);
    Navigation::go(Section::apps);
    flushDeletes();
    ASSERT_EQ(w->selection(), Section::apps);
    EXPECT_EQ(QApplication::focusWidget(), w->sidebar()->groupRow(*Rubriques::de(Section::apps)));
    EXPECT_TRUE(KeyFocus::shown(QApplication::focusWidget()));
  }
}

// From the window's start, Tab reaches every control of each screen once, sidebar first, then the
// tab strip, then the screen in reading order, and comes back to the start; Shift+Tab goes the
// same way backwards.
TEST(KeyboardUse, TabGoesRoundEachScreenInReadingOrder) {
  for (AppLanguage lang : {AppLanguage::fr, AppLanguage::en}) {
    LanguageScope scope(lang);
    for (Section section : Sections::all()) {
      SCOPED_TRACE(Sections::raw(section).toStdString() + (lang == AppLanguage::en ? " en" : " fr"));
      auto w = shownWindow(section);
      flushDeletes();
      const QList<QWidget*> stops = tabRound(w.get(), true);
      ASSERT_FALSE(stops.isEmpty());
      QStringList twice, notControls, missed;
      for (QWidget* s : stops) {
        if (stops.count(s) > 1) twice << describe(s);
        if (!isControl(s)) notControls << describe(s);
      }
      for (QWidget* c : controlsUnder(w.get()))
        if (!stops.contains(c)) missed << describe(c);
      EXPECT_EQ(twice.join(QStringLiteral("; ")).toStdString(), "") << "each control once";
      EXPECT_EQ(notControls.join(QStringLiteral("; ")).toStdString(), "") << "only controls";
      EXPECT_EQ(missed.join(QStringLiteral("; ")).toStdString(), "") << "every control";
      // Sidebar, then tab strip, then the screen.
      const auto part = [&](QWidget* s) {
        if (w->sidebar()->isAncestorOf(s)) return 0;
        if (w->tabStrip() && w->tabStrip()->isAncestorOf(s)) return 1;
        return 2;
      };
      for (qsizetype i = 1; i < stops.size(); ++i) {
        EXPECT_LE(part(stops.at(i - 1)), part(stops.at(i))) << describe(stops.at(i)).toStdString();
        if (part(stops.at(i - 1)) == 2 && part(stops.at(i)) == 2)
          EXPECT_TRUE(readsAfter(stops.at(i - 1), stops.at(i))) << describe(stops.at(i - 1)).toStdString() << " then " << describe(stops.at(i)).toStdString();
      }
      QList<QWidget*> back = tabRound(w.get(), false);
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(back, stops) << "Shift+Tab goes the same round backwards";
    }
  }
}

// A page rebuilt without the control that had the keyboard (a put-back's button, gone with what it
// did) keeps the keyboard on the page, not at the window's start.
TEST(KeyboardUse, APageRebuiltWithoutTheFocusedControlKeepsTheKeyboard) {
  struct Case {
    const char* name;
    QString objectName, before, after;  // the focused button's name, its text, and the new body's
    bool afterIsFocused;                 // else the new body's first control
  };
  const QList<Case> cases{
      {"the put-back's button went: the page's first control", QString(), QStringLiteral("Restaurer"), QStringLiteral("Annuler"), false},
      {"a named button that now says something else", QStringLiteral("copyReport"), QStringLiteral("Copier les infos"),
       QStringLiteral("Copié"), true},
      {"an unnamed button that now says something else is another", QString(), QStringLiteral("Copier les infos"),
       QStringLiteral("Copié"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* start = new SecondaryButton(QStringLiteral("Optimiser"), {}, {}, {}, &window);
    auto* page = new QWidget(&window);
    auto* pageColumn = new QVBoxLayout(page);
    row->addWidget(start);
    row->addWidget(page);
    auto* oldBody = new QWidget(page);
    auto* focused = new SecondaryButton(c.before, {}, {}, {}, oldBody);
    focused->setObjectName(c.objectName);
    (void)new QHBoxLayout(oldBody);
    oldBody->layout()->addWidget(focused);
    pageColumn->addWidget(oldBody);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyFocus::shown(focused));

    KeyFocus::keepAcross(oldBody, page);
    delete oldBody;
    // The new body shows only once its layout has run, as a page's does.
    auto* newBody = new QWidget(page);
    auto* first = new SecondaryButton(QStringLiteral("Analyser"), {}, {}, {}, newBody);
    auto* next = new SecondaryButton(c.after, {}, {}, {}, newBody);
    next->setObjectName(c.objectName);
    (void)new QHBoxLayout(newBody);
    newBody->layout()->addWidget(first);
    newBody->layout()->addWidget(next);
    pageColumn->addWidget(newBody);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), c.afterIsFocused ? next : first)
        << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString() : "nothing");
    EXPECT_TRUE(QApplication::focusWidget() && KeyFocus::shown(QApplication::focusWidget()));
  }
}

// Page Up, Page Down, Home and End scroll the page on view from the sidebar or from a control of
// the page; a text field keeps Home and End.
TEST(KeyboardUse, PageKeysScrollThePageFromAnywhere) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* sidebar = new SecondaryButton(QStringLiteral("Optimiser"), {}, {}, {}, &window);
  row->addWidget(sidebar);
  auto* area = new QScrollArea(&window);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  auto* inPage = new SecondaryButton(QStringLiteral("Copier les infos"), {}, {}, {}, content);
  auto* field = new QLineEdit(QStringLiteral("texte"), content);
  col->addWidget(inPage);
  col->addWidget(field);
  col->addSpacing(3000);
  area->setWidget(content);
  area->setWidgetResizable(true);
  row->addWidget(area);
  window.resize(600, 400);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  struct Case {
    const char* name;
    QWidget* focus;
    Qt::Key key;
    std::function<bool(int)> where;
  };
  const QList<Case> cases{
      {"Page Down from the sidebar", sidebar, Qt::Key_PageDown, [](int v) { return v > 0; }},
      {"End from the sidebar", sidebar, Qt::Key_End, [bar](int v) { return v == bar->maximum(); }},
      {"Home from the sidebar", sidebar, Qt::Key_Home, [](int v) { return v == 0; }},
      {"Page Down from the page's button", inPage, Qt::Key_PageDown, [](int v) { return v > 0; }},
      {"End in a text field moves its cursor only", field, Qt::Key_End, [](int v) { return v == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setValue(c.key == Qt::Key_Home ? bar->maximum() : 0);
    c.focus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c.focus, c.key);
    EXPECT_TRUE(c.where(bar->value())) << bar->value() << " of " << bar->maximum();
  }
}

// The settings window builds its tab bar and page anew on every change: the keyboard stays on
// the tab or the switch it was on.
TEST(KeyboardUse, SettingsKeepTheKeyboardWhileTheyChange) {
  LanguageScope fr;
  SettingsWindow* w = showSettingsWindow();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  const auto switches = [&] {
    QList<PillToggle*> usable;
    for (QWidget* pane : w->findChildren<QWidget*>(QStringLiteral("pane-alerts")))
      for (PillToggle* t : pane->findChildren<PillToggle*>())
        if (t->isVisible() && t->isEnabled()) usable << t;
    return usable;
  };
  auto* tab = w->findChild<QAbstractButton*>(QStringLiteral("tab-alerts"));
  ASSERT_NE(tab, nullptr);
  tab->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tab, Qt::Key_Return);
  settle();
  ASSERT_FALSE(switches().isEmpty()) << "Return shows the tab";
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "tab-alerts");
  EXPECT_TRUE(KeyFocus::shown(QApplication::focusWidget()));

  PillToggle* first = switches().first();
  const bool was = first->isOn();
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Space);
  settle();
  ASSERT_FALSE(switches().isEmpty());
  EXPECT_NE(switches().first()->isOn(), was);
  EXPECT_EQ(QApplication::focusWidget(), switches().first());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  settle();
  EXPECT_EQ(switches().first()->isOn(), was);

  // Left and Right choose the neighbouring tab, and the keyboard goes with it.
  const auto shownPane = [&] {
    for (QWidget* pane : w->findChildren<QWidget*>())
      if (pane->objectName().startsWith(QStringLiteral("pane-")) && pane->isVisible()) return pane->objectName();
    return QString();
  };
  auto* alerts = w->findChild<QAbstractButton*>(QStringLiteral("tab-alerts"));
  ASSERT_NE(alerts, nullptr);
  alerts->setFocus(Qt::TabFocusReason);
  for (const auto& [key, pane, tab] : {std::tuple{Qt::Key_Right, "pane-updates", "tab-updates"},
                                       std::tuple{Qt::Key_Left, "pane-alerts", "tab-alerts"},
                                       std::tuple{Qt::Key_Left, "pane-general", "tab-general"}}) {
    QTest::keyClick(QApplication::focusWidget(), key);
    settle();
    EXPECT_EQ(shownPane().toStdString(), pane);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), tab);
  }
  w->close();
}

// Choosing the other language with the keyboard builds both windows anew in it: each keeps the
// keyboard on the control that had it.
TEST(KeyboardUse, ALanguageChangeKeepsTheKeyboardInBothWindows) {
  LanguageScope fr;
  auto main = shownWindow(Section::startup);
  ASSERT_NE(main->tabStrip(), nullptr);
  QWidget* tab = main->tabStrip()->row();
  tab->setFocus(Qt::TabFocusReason);
  const QString tabName = tab->objectName();

  SettingsWindow* w = showSettingsWindow();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  const auto settle = [] {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  };
  auto* language = w->findChild<QAbstractButton*>(QStringLiteral("tab-language"));
  ASSERT_NE(language, nullptr);
  language->setFocus(Qt::TabFocusReason);
  QTest::keyClick(language, Qt::Key_Return);
  settle();
  auto* picker = w->findChild<PillPicker*>(QStringLiteral("languagePicker"));
  ASSERT_NE(picker, nullptr);
  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClick(picker, Qt::Key_Right);  // System → Français, or Français → English
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  settle();
  ASSERT_TRUE(LangState::shared().english());
  QWidget* now = QApplication::focusWidget();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->objectName().toStdString(), "languagePicker");
  EXPECT_TRUE(KeyFocus::shown(now));
  w->close();
  settle();

  // The main window, back in front, has its keyboard on the tab strip it was on.
  QApplication::setActiveWindow(main.get());
  settle();
  QWidget* back = main->focusWidget();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->objectName(), tabName);
  EXPECT_TRUE(main->tabStrip()->isAncestorOf(back));
  EXPECT_TRUE(KeyFocus::shown(back)) << "the keyboard had put it there, in a window then behind the settings";
}

// While a sheet or the first-launch pages show, Tab goes round them only, in reading order.
TEST(KeyboardUse, SheetsAndFirstLaunchPagesKeepTheKeyboard) {
  LanguageScope fr;
  {
    SCOPED_TRACE("sheet");
    auto w = shownWindow(Section::files);
    Sheet* sheet = Kit::confirm(w->screen(), QStringLiteral("Titre"), QStringLiteral("Texte"),
                                {{QStringLiteral("Annuler"), Kit::SheetButton::cancel, {}},
                                 {QStringLiteral("Continuer"), Kit::SheetButton::main, {}}});
    flushDeletes();  // the buttons show once the layout has run
    const QList<QWidget*> stops = tabRound(w.get(), true);
    ASSERT_EQ(stops.size(), 2);
    for (QWidget* s : stops) EXPECT_TRUE(sheet->isAncestorOf(s)) << describe(s).toStdString();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(stops.at(0))->text(), QStringLiteral("Annuler"));
    sheet->reject();
    flushDeletes();
    // A sheet with no default button keeps the keyboard itself, with no ring round the window.
    auto* plain = new Sheet(w->screen(), new SecondaryButton(QStringLiteral("Fermer")));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), plain);
    for (const QWidget* ring : w->findChildren<QWidget*>(QStringLiteral("keyFocusRing")))
      EXPECT_FALSE(ring->isVisible()) << "a ring on " << describe(ring->parentWidget()).toStdString();
    plain->reject();
  }
  {
    SCOPED_TRACE("first-launch pages");
    QSettings().setValue(QStringLiteral("accueilVu2"), false);
    auto w = std::make_unique<ContentView>(Section::dashboard);
    w->resize(ContentView::minWidth, ContentView::minHeight);
    w->show();
    QApplication::setActiveWindow(w.get());
    (void)QTest::qWaitForWindowActive(w.get());
    ASSERT_NE(w->firstLaunch(), nullptr);
    const QList<QWidget*> stops = tabRound(w.get(), true);
    ASSERT_FALSE(stops.isEmpty());
    for (QWidget* s : stops) EXPECT_TRUE(w->firstLaunch()->isAncestorOf(s)) << describe(s).toStdString();
    QSettings().setValue(QStringLiteral("accueilVu2"), true);
  }
}

namespace {
InstalledApp sampleApp(const QString& name) {
  InstalledApp a;
  a.id = a.url = QStringLiteral("/opt/") + name;
  a.name = name;
  a.size = 120'000'000;
  return a;
}

BigFile sampleFile(const QString& name) {
  BigFile f;
  f.id = f.url = QStringLiteral("/tmp/") + name;
  f.size = 2'000'000'000;
  return f;
}

QAbstractButton* buttonTitled(QWidget* root, const QString& text) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text() == text) return b;
  return nullptr;
}
}  // namespace

// The keys within lists of rows, on the disk map and in the main window, and what each does.
TEST(KeyboardUse, KeysOnRowsTheMapAndScreens) {
  LanguageScope fr;
  {
    SCOPED_TRACE("rows: Return opens, Escape closes, Down and Up move, Escape from a button inside");
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    auto* first = new AppRow(sampleApp(QStringLiteral("Alpha")), false, {}, {}, false);
    auto* second = new FileRow(sampleFile(QStringLiteral("film.mkv")), {}, {}, false);
    col->addWidget(first);
    col->addWidget(second);
    Host host(list);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus()) << "a row takes the keyboard";
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(first->isOpen());
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isOpen());
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(first->isOpen());
    first->revealButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first->revealButton(), Qt::Key_Escape);
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), first) << "the keyboard stays on the row";
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_TRUE(second->isOpen());
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), first);
  }
  {
    SCOPED_TRACE("disk map: Escape, Backspace, Alt+Left and the back button go up one level");
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("a/b/c/d")));
    CarteModel model(home.path());
    auto* vue = new CarteVue(model);
    Host host(vue);
    model.entrer(home.path() + QStringLiteral("/a"));
    model.entrer(home.path() + QStringLiteral("/a/b"));
    model.entrer(home.path() + QStringLiteral("/a/b/c"));
    model.entrer(home.path() + QStringLiteral("/a/b/c/d"));
    vue->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(model.chemin().size(), 5);
    QTest::keyClick(vue, Qt::Key_Escape);
    EXPECT_EQ(model.chemin().size(), 4);
    QTest::keyClick(vue, Qt::Key_Backspace);
    EXPECT_EQ(model.chemin().size(), 3);
    QTest::keyClick(vue, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(model.chemin().size(), 2);
    QTest::mouseClick(vue, Qt::BackButton);
    EXPECT_EQ(model.chemin().size(), 1);
    QTest::keyClick(vue, Qt::Key_Escape);
    EXPECT_EQ(model.chemin().size(), 1) << "the top stays";
  }
  struct Refresh {
    Section section;
    const char* button;
  };
  for (const Refresh& r : QList<Refresh>{{Section::startup, "Actualiser"}, {Section::carte, "Relire"}, {Section::privacy, "Actualiser"}}) {
    SCOPED_TRACE(std::string("F5 presses ") + r.button);
    auto w = shownWindow(r.section);
    flushDeletes();
    // A screen shown again may be reading its data anew; its button comes back when it is done.
    QAbstractButton* b = nullptr;
    testsupport::waitFor([&] { return (b = buttonTitled(w->screen(), L(r.button))) != nullptr; }, 10'000);
    ASSERT_NE(b, nullptr);
    int pressed = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++pressed; });
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(pressed, 1);
  }
  {
    SCOPED_TRACE("F5 reads the applications again, a screen without a button for it");
    auto w = shownWindow(Section::apps);
    AppsModel& apps = *Store::shared().apps;
    ASSERT_TRUE(testsupport::waitFor([&] { return !apps.loading(); }, 10'000));
    const std::optional<QDateTime> before = apps.lastScan();
    QTest::qWait(5);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_TRUE(testsupport::waitFor([&] { return !apps.loading() && apps.lastScan() != before; }, 10'000));
  }
  {
    SCOPED_TRACE("Ctrl+F goes to the search field");
    auto w = shownWindow(Section::apps);
    flushDeletes();
    QLineEdit* field = w->screen()->findChild<QLineEdit*>();
    if (field && field->isVisible()) {
      w->sidebar()->groupRow(*Rubriques::de(Section::apps))->setFocus(Qt::TabFocusReason);
      QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
      EXPECT_TRUE(field->hasFocus());
    }
  }
}

namespace {
// A pressed key, then the screen's rebuilding and its deferred work.
void key(Qt::Key k) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, k);
  flushDeletes();
  flushDeletes();
}

QString focusName() {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName() + QLatin1Char('/') + f->accessibleName() : QStringLiteral("(nothing)");
}
}  // namespace

// The privacy screen's folds and the cleaning cards' headers are rows like the others, and the
// keyboard stays on the control it was on while a screen builds its page anew.
TEST(KeyboardUse, FoldsAndCardHeadersAreRows) {
  LanguageScope fr;
  {
    SCOPED_TRACE("privacy screen");
    std::optional<QList<PrivacyGrant>> grants = QList<PrivacyGrant>{
        {"kTCCServiceCamera", "org.gnome.Cheese", "org.gnome.Cheese", std::nullopt, false},
        {"kTCCServiceMicrophone", "us.zoom.Zoom", "Zoom", std::nullopt, false}};
    PrivacySources sources;
    sources.browsers = [] {
      BrowserData b;
      b.name = QStringLiteral("Firefox");
      b.bundleID = QStringLiteral("org.mozilla.firefox");
      b.cacheSize = 50'000'000;
      return QList<BrowserData>{b};
    };
    sources.grants = [&] { return grants; };
    sources.running = [] { return QSet<QString>(); };
    ActivityModel activity{ActivitySources{}};
    PrivacyModel model(sources);
    auto* view = new PrivacyView(model, activity);
    view->setMinimumSize(800, 1000);
    Host host(view);
    bool loaded = false;
    QObject::connect(&model, &PrivacyModel::loadFinished, &model, [&] { loaded = true; }, Qt::SingleShotConnection);
    model.load();
    ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }));
    flushDeletes();
    const auto folds = view->findChildren<QAbstractButton*>(QStringLiteral("serviceFold"));
    ASSERT_EQ(folds.size(), 2);
    const QString camera = folds.at(0)->accessibleName(), micro = folds.at(1)->accessibleName();
    const auto opened = [&] { return view->findChild<QWidget*>(QStringLiteral("flowRow")) != nullptr; };
    folds.at(0)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    EXPECT_TRUE(opened());
    EXPECT_EQ(focusName(), QStringLiteral("serviceFold/") + camera) << "the keyboard stays on the row built anew";
    EXPECT_TRUE(KeyFocus::shown(QApplication::focusWidget())) << "with its ring";
    key(Qt::Key_Escape);
    EXPECT_FALSE(opened());
    EXPECT_EQ(focusName(), QStringLiteral("serviceFold/") + camera);
    key(Qt::Key_Down);
    EXPECT_EQ(focusName(), QStringLiteral("serviceFold/") + micro);
    key(Qt::Key_Space);
    EXPECT_TRUE(opened());
    key(Qt::Key_Up);
    EXPECT_EQ(focusName(), QStringLiteral("serviceFold/") + camera);

    QWidget* disclosure = view->findChild<QWidget*>(QStringLiteral("optionsDisclosure"));
    ASSERT_NE(disclosure, nullptr);
    disclosure->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    const auto checks = [&] { return view->findChildren<Checkbox*>(QStringLiteral("optionCheck")); };
    ASSERT_EQ(checks().size(), 3);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("optionsDisclosure"));
    // A check box whose change builds the page anew keeps the keyboard, on its new self.
    checks().at(1)->setFocus(Qt::TabFocusReason);
    const bool cookies = model.wipeCookies();
    key(Qt::Key_Space);
    EXPECT_NE(model.wipeCookies(), cookies);
    ASSERT_EQ(checks().size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), checks().at(1));
    key(Qt::Key_Space);
    EXPECT_EQ(model.wipeCookies(), cookies);
  }
  {
    SCOPED_TRACE("cleaning cards");
    QTemporaryDir home;
    Cleaner cleaner(CleanEnv::under(home.path()));
    QList<CleanCategory> categories;
    for (const char* id : {"caches", "logs"}) {
      CleanCategory c;
      c.id = QString::fromLatin1(id);
      c.title = c.id;
      c.mode = CleanMode::delete_;
      c.selected = true;
      c.items << CleanItem(home.path() + QStringLiteral("/.cache/") + c.id, 4'000'000);
      categories << c;
    }
    cleaner.setCategories(categories);
    cleaner.setPhase({Cleaner::Phase::ready, 0});
    cleaner.setLastScan(QDateTime::currentDateTime());
    auto* view = new CleanupView(cleaner);
    view->setMinimumSize(800, 900);
    Host host(view);
    flushDeletes();
    ASSERT_EQ(view->cards().size(), 2);
    QWidget* first = view->cards().at(0)->findChild<QWidget*>(QStringLiteral("categoryHeader"));
    QWidget* second = view->cards().at(1)->findChild<QWidget*>(QStringLiteral("categoryHeader"));
    ASSERT_TRUE(first && second);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus()) << "the header takes the keyboard";
    key(Qt::Key_Return);
    EXPECT_TRUE(cleaner.categories().at(0).expanded);
    key(Qt::Key_Escape);
    EXPECT_FALSE(cleaner.categories().at(0).expanded);
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), second);
    key(Qt::Key_Space);
    EXPECT_TRUE(cleaner.categories().at(1).expanded);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(second->accessibleName().startsWith(QStringLiteral("logs, "))) << second->accessibleName().toStdString();
  }
}


// The ring around a row keeps clear of what the row shows: every pixel it covers was bare
// background, or a faint hairline, before the row took the keyboard.
TEST(KeyboardUse, TheRingAroundARowClearsItsTexts) {
  LanguageScope fr;
  QTemporaryDir home;
  Cleaner cleaner(CleanEnv::under(home.path()));
  CleanCategory category;
  category.id = QStringLiteral("caches");
  category.title = QStringLiteral("Caches");
  category.explanation = QStringLiteral("Des fichiers que les applications recréent au besoin.");
  category.mode = CleanMode::delete_;
  category.selected = true;
  category.items << CleanItem(home.path() + QStringLiteral("/.cache/a"), 4'000'000);
  cleaner.setCategories({category});
  const Boost::Ligne line{QStringLiteral("inutiles"), QStringLiteral("Fichiers inutiles"), QStringLiteral("29,3 Mo"),
                          0, true, Boost::Simple::inutiles};
  const QList<Control> rows{
      {"cleaning card header", [&] { return new CategoryCard(cleaner, category.id, {}); }},
      {"review sheet line", [&] { return new LigneVue(line); }},
      {"application row", [] { return new AppRow(sampleApp(QStringLiteral("Alpha")), false, {}, {}, false); }},
      {"file row", [] { return new FileRow(sampleFile(QStringLiteral("film.mkv")), {}, {}, false); }},
      {"privacy fold", [] { return new PrivacyParts::Disclosure(QStringLiteral("Ce que je nettoie"), false, nullptr); }},
      {"disk map list row", [] {
         // The row is taken out of its map: the map and its model stay for the rest of the run.
         static CarteModel model(QStringLiteral("/home/someone"));
         static std::unique_ptr<CarteVue> vue;
         model.setBlocs({CarteModel::Bloc{QStringLiteral("/home/someone/Downloads"), 188'000'000, true}});
         vue = std::make_unique<CarteVue>(model);
         QWidget* row = vue->listRows().value(0);
         if (row) row->setParent(nullptr);
         return row ? row : new QWidget;
       }},
  };
  for (const Control& c : rows) {
    SCOPED_TRACE(c.name);
    QWidget* made = c.make();
    made->setMinimumWidth(600);
    Host host(made);
    QWidget* row = KeyRows::isRow(made) || (made->focusPolicy() & Qt::TabFocus) ? made : nullptr;
    for (QWidget* w : made->findChildren<QWidget*>())
      if (!row && KeyRows::isRow(w)) row = w;
    ASSERT_NE(row, nullptr);
    row->clearFocus();  // the window's first focus may have landed on it without the keyboard
    const QImage before = picture(row);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyFocus::shown(row));
    const QImage after = picture(row);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after) << "the ring shows";
    // The background: the colour most of the unfocused row is.
    QHash<QRgb, int> counts;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) ++counts[before.pixel(x, y)];
    const QRgb bare = std::max_element(counts.begin(), counts.end()).key();
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x)
        if (const QRgb was = before.pixel(x, y); was != after.pixel(x, y) && was != bare)
          ASSERT_LT(qAlpha(was), 128) << "the ring crosses what the row shows at " << x << "," << y;
  }
}

namespace {
// The disk map in a window, over a home holding files of the given paths and sizes.
struct ShownMap {
  QTemporaryDir home;
  std::unique_ptr<CarteModel> model;
  CarteVue* vue = nullptr;
  std::unique_ptr<Host> host;
  explicit ShownMap(const QList<std::pair<const char*, int>>& files) {
    for (const auto& [path, size] : files)
      EXPECT_TRUE(testsupport::writeFile(home.path() + u'/' + QLatin1String(path), QByteArray(size, 'x')));
    model = std::make_unique<CarteModel>(home.path());
    vue = new CarteVue(*model);
    vue->setMinimumSize(900, 600);
    host = std::make_unique<Host>(vue);
  }
};
}  // namespace

// Alt+Left goes up one level from anywhere in the disk map, as Backspace does: from a row of its
// list, a breadcrumb element or a footer button, not to the control beside it.
TEST(KeyboardUse, AltLeftGoesUpFromAnywhereInTheMap) {
  LanguageScope fr;
  ShownMap map({{"a/b/big.bin", 2'100'000}, {"a/other.bin", 1'500'000}});
  const QTemporaryDir& home = map.home;
  CarteModel& model = *map.model;
  CarteVue* vue = map.vue;
  const QList<std::pair<const char*, std::function<QWidget*()>>> places{
      {"a row of the list", [&] { return vue->listRows().value(0); }},
      {"a breadcrumb element", [&] { return static_cast<QWidget*>(vue->crumbs().value(0)); }},
      {"a footer button", [&] { return buttonTitled(vue, QStringLiteral("Relire")); }},
  };
  for (const auto& [where, control] : places) {
    SCOPED_TRACE(where);
    model.remonter(0);
    model.entrer(home.path() + QStringLiteral("/a"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !model.enCours(); }));
    flushDeletes();
    QWidget* from = control();
    ASSERT_NE(from, nullptr);
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(from->hasFocus());
    QTest::keyClick(from, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(model.chemin().size(), 1) << "up to the home folder";
    flushDeletes();
    QWidget* now = QApplication::focusWidget();
    EXPECT_TRUE(now == vue || (now && vue->isAncestorOf(now))) << "the keyboard stays in the map";
  }
}

// The keyboard keeps its place in the disk map while a reading's batches arrive, and when the
// folder is read again (F5): on the cell, breadcrumb element or list row it was on, or their like.
TEST(KeyboardUse, TheMapKeepsTheKeyboardAcrossBatchesAndRereadings) {
  LanguageScope fr;
  ShownMap map({{"a/big.bin", 3'100'000}, {"a/b/inside.bin", 2'100'000}, {"a/other.bin", 1'500'000}});
  const QTemporaryDir& home = map.home;
  CarteModel& model = *map.model;
  CarteVue* vue = map.vue;
  model.entrer(home.path() + QStringLiteral("/a"));
  ASSERT_TRUE(testsupport::waitFor([&] { return !model.enCours(); }));
  const QList<CarteModel::Bloc> read = model.blocs();
  ASSERT_EQ(read.size(), 3);
  const auto named = [](QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    return w ? w->objectName() + u':' + (b ? b->text() : w->accessibleName().section(u',', 0, 0)) : QString();
  };
  struct Place {
    const char* where;
    std::function<QWidget*()> control;
    bool same;  // the control itself stays (else one like it, in a list built anew, takes it)
  };
  const QList<Place> places{
      {"a cell", [&] { return static_cast<QWidget*>(vue->cells().value(1)); }, true},
      {"a breadcrumb element", [&] { return static_cast<QWidget*>(vue->crumbs().value(0)); }, true},
      {"a row of the list", [&] { return vue->listRows().value(1); }, false},
  };
  for (const auto& [where, control, same] : places) {
    SCOPED_TRACE(where);
    model.setBlocs(read);
    flushDeletes();
    QWidget* from = control();
    ASSERT_NE(from, nullptr);
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(from->hasFocus());
    const QString was = named(from);
    // A batch: the largest grew, a new child came at the end.
    QList<CarteModel::Bloc> batch = read;
    batch[0].octets += 1'000'000;
    batch << CarteModel::Bloc{home.path() + QStringLiteral("/a/late"), 1'200'000, true};
    model.setBlocs(batch);
    flushDeletes();
    testsupport::wait(20);
    EXPECT_EQ(named(QApplication::focusWidget()), was);
    if (same) EXPECT_EQ(QApplication::focusWidget(), from) << "a batch leaves it as it is";
  }
  // Read again: the breadcrumb shows the reading's dots, then their end, and keeps the keyboard.
  vue->crumbs().value(0)->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(vue->crumbs().value(0)->hasFocus());
  model.relire();
  ASSERT_TRUE(model.enCours());
  ASSERT_TRUE(testsupport::waitFor([&] { return !model.enCours(); }));
  flushDeletes();
  testsupport::wait(20);
  EXPECT_EQ(QApplication::focusWidget(), vue->crumbs().value(0)) << named(QApplication::focusWidget()).toStdString();
  EXPECT_EQ(model.blocs().size(), 3);
}
