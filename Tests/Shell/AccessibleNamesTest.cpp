// What assistive technologies are told: every control and every figure a window shows has a name
// in the language shown, and the controls with a state report it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include "Activity/SystemMonitor.h"
#include "App/ContentView.h"
#include "App/SettingsWindow.h"
#include "App/Store.h"
#include "App/Onglets.h"
#include "Apps/AppRow.h"
#include "Core/ZibouState.h"
#include "Kit/Card.h"
#include "Kit/Checkbox.h"
#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Label.h"
#include "Kit/PillPicker.h"
#include "Kit/PillToggle.h"
#include "Kit/SecondaryButton.h"
#include "Kit/TextLine.h"
#include "Kit/Theme.h"
#include "Kit/ZibouView.h"
#include "MacInfo/MacInfoKit.h"
#include "MacInfo/MacInfoReader.h"
#include "MenuBar/MenuBarPanel.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {

// The checks read widgets through the accessibility interface Qt hands to a screen reader, not
// through the widgets' own getters. The interface belongs to Qt's cache, so callers must not
// delete it. nameOf reads a name through it, silent gathers the unnamed parts of a whole tree, and
// the later tests query role, state and value directly.
QAccessibleInterface* access(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// A widget without an interface counts as having an empty name, so silent reports it instead of
// failing on a null pointer.
QString nameOf(QWidget* w) {
  QAccessibleInterface* i = access(w);
  return i ? i->text(QAccessible::Name) : QString();
}

// Gives the class and object name, as in "SecondaryButton/copyReport". A widget without an object
// name still shows its class, followed by a bare slash.
QString describe(const QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
}

// The parts of `root` a screen reader would leave silent: controls without a name, figures whose
// name is not the text they show.
QStringList silent(QWidget* root) {
  QStringList out;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren returns descendants only, so the root is added by hand to be checked too.
  all.prepend(root);
  for (QWidget* w : all) {
    // isVisible is true only when the ancestors are shown as well, so pages not on view are
    // skipped. A root that was never shown would give an empty list, which is why the tests show
    // their window first.
    if (!w->isVisible()) continue;
    // The test is on the Tab bit, so a strong focus policy counts and a click-only one does not.
    // Scroll areas and their bars can take focus but have nothing of their own to announce.
    const bool control = w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractScrollArea*>(w) &&
                         !qobject_cast<QScrollBar*>(w);
    // Buttons and pickers need a name even when they are disabled or Tab passes them by, hence the
    // checks beside `control`. A name made of spaces counts as empty.
    if ((control || qobject_cast<QAbstractButton*>(w) || qobject_cast<PillPicker*>(w)) && nameOf(w).trimmed().isEmpty())
      out << describe(w);
    // A figure must be read exactly as shown: a name that is present but different is reported
    // too, along with what it reads. Lines with no text are skipped.
    if (auto* l = qobject_cast<TextLine*>(w); l && !l->text().isEmpty() && nameOf(w) != l->text())
      out << describe(w) + QStringLiteral(" reads ") + nameOf(w);
    // Labels are held to less than TextLine: any name will do. Those holding a pixmap are left
    // out.
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->pixmap().isNull() && nameOf(w).isEmpty())
      out << describe(w);
  }
  return out;
}

// Waiting runs the event loop, so show and layout events are handled before the caller looks at
// the widget. The result is dropped: a window that does not become active is no failure in itself.
void showActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  (void)QTest::qWaitForWindowActive(w);
}

}  // namespace

// Every screen, the settings window, the first-launch pages and the tray panel, in both languages.
TEST(AccessibleNames, EveryControlAndFigureIsNamed) {
  for (AppLanguage lang : {AppLanguage::fr, AppLanguage::en}) {
    // Opened before any window of this pass is built and held to its end, so the texts are made in
    // the language under test.
    LanguageScope scope(lang);
    const std::string language = lang == AppLanguage::en ? " en" : " fr";
    QSettings().setValue(QStringLiteral("accueilVu2"), true);
    for (Section section : Sections::all()) {
      SCOPED_TRACE(Sections::raw(section).toStdString() + language);
      ContentView w(section);
      w.resize(ContentView::minWidth, ContentView::minHeight);
      showActive(&w);
      flushDeletes();
      // Joining the list before comparing makes a failure print all the silent parts of the screen
      // at once instead of just a count.
      EXPECT_EQ(silent(&w).join(QStringLiteral("; ")).toStdString(), "");
    }
    {
      SCOPED_TRACE("settings window" + language);
      QWidget* settings = showSettingsWindow();
      // Stops here because silent calls into its root without testing it for null.
      ASSERT_NE(settings, nullptr);
      flushDeletes();
      EXPECT_EQ(silent(settings).join(QStringLiteral("; ")).toStdString(), "");
      settings->close();
    }
    {
      SCOPED_TRACE("first-launch pages" + language);
      // Must be set before the ContentView is built for the first-launch pages to be there. It
      // goes back to true once they are checked, the value the screens in the next language start
      // from.
      QSettings().setValue(QStringLiteral("accueilVu2"), false);
      ContentView w(Section::dashboard);
      w.resize(ContentView::minWidth, ContentView::minHeight);
      showActive(&w);
      ASSERT_NE(w.firstLaunch(), nullptr);
      // Walks the pages' own subtree, so a fault in the screen behind them is not reported here.
      EXPECT_EQ(silent(w.firstLaunch()).join(QStringLiteral("; ")).toStdString(), "");
      QSettings().setValue(QStringLiteral("accueilVu2"), true);
    }
    {
      SCOPED_TRACE("tray panel" + language);
      // Declared before the panel so that it is destroyed after it.
      ZibouState zibou{50};
      MenuBarPanel panel(SystemMonitor::shared(), *Store::shared().startup, zibou, {});
      showActive(&panel);
      EXPECT_EQ(silent(&panel).join(QStringLiteral("; ")).toStdString(), "");
    }
  }
}

// Check boxes and switches say whether they are on, pickers which choice shows, rows whether
// they are open; icon buttons are named by what they do; the mascot is a picture without a name.
TEST(AccessibleNames, ControlsReportTheirState) {
  LanguageScope en(AppLanguage::en);
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    QAccessible::Role role;
    // Left empty for a control with no on/off state; the checkable and checked tests are then
    // skipped.
    std::optional<bool> checked;
    QString value;
  };
  // The L() texts are looked up while this table is built, so the English scope has to be open
  // already. Switches share the check box role and differ from check boxes by their value text.
  const QList<Case> cases{
      {"check box on", [] { return new Checkbox(true, Palette::accent); }, QAccessible::CheckBox, true, L("Coché")},
      {"check box off", [] { return new Checkbox(false, Palette::accent); }, QAccessible::CheckBox, false, L("Décoché")},
      {"switch on", [] { return new PillToggle(true, Palette::accent); }, QAccessible::CheckBox, true, L("Activé")},
      {"switch off", [] { return new PillToggle(false, Palette::accent); }, QAccessible::CheckBox, false, L("Désactivé")},
      {"picker", [] { return new PillPicker({{1, QStringLiteral("Day")}, {2, QStringLiteral("Week")}}, 2); },
       QAccessible::PageTabList, std::nullopt, QStringLiteral("Week")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    // No case names its control. This label stands beside it in the row, and the check below asks
    // for a name that is not empty, without requiring this text.
    row->addWidget(Kit::label(QStringLiteral("Show the mascot"), 13, Theme::regular, Qt::white));
    QWidget* control = c.make();
    row->addWidget(control);
    host.show();
    QAccessibleInterface* i = access(control);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), c.role);
    EXPECT_FALSE(i->text(QAccessible::Name).isEmpty());
    // checkable is tested as well because an unset checked flag alone cannot tell "off" from "has
    // no such state".
    if (c.checked) {
      EXPECT_TRUE(i->state().checkable);
      EXPECT_EQ(bool(i->state().checked), *c.checked);
    }
    EXPECT_EQ(i->text(QAccessible::Value).toStdString(), c.value.toStdString());
  }
  {
    SCOPED_TRACE("a switch flipped reports its new state");
    PillToggle toggle(false, Palette::accent);
    // Built off and then set on, so a state remembered from construction would fail here.
    toggle.setOn(true);
    EXPECT_TRUE(access(&toggle)->state().checked);
  }
  {
    SCOPED_TRACE("icon buttons");
    // With no text, symbol or tooltip to go by, the button falls back on the general "more
    // options" name.
    SecondaryButton more{QString()};
    EXPECT_EQ(nameOf(&more).toStdString(), L("Plus d'options").toStdString());
    SecondaryButton helped(QString(), "doc.on.doc"_sym);
    // The button shows a symbol and no text, so the tooltip has to supply its name.
    helped.setToolTip(QStringLiteral("Copy the serial number"));
    EXPECT_EQ(nameOf(&helped).toStdString(), "Copy the serial number");
  }
  {
    SCOPED_TRACE("rows");
    InstalledApp app;
    app.id = app.url = QStringLiteral("/opt/Alpha");
    app.name = QStringLiteral("Alpha");
    AppRow row(app, false, {}, {});
    // The trailing comma shows that details follow the application's name; their wording is left
    // open.
    EXPECT_TRUE(nameOf(&row).startsWith(QStringLiteral("Alpha, "))) << nameOf(&row).toStdString();
    // A closed row must already say that it can be opened; toggle then changes expanded alone.
    EXPECT_TRUE(access(&row)->state().expandable);
    EXPECT_FALSE(access(&row)->state().expanded);
    row.toggle();
    EXPECT_TRUE(access(&row)->state().expanded);
  }
  {
    SCOPED_TRACE("mascot");
    ZibouView mascot(ZibouMood::content, 30);
    EXPECT_EQ(access(&mascot)->role(), QAccessible::Graphic);
    EXPECT_TRUE(nameOf(&mascot).isEmpty());
  }
}

// Gauges and the health score are read as a value on a scale with the words the screen gives it,
// in the language shown, and read anew when the value changes.
TEST(AccessibleNames, GaugesAndScoreReadTheirValue) {
  // The provider is shared by all panels and the score cases below replace it, so the current one
  // is kept here and put back at the end.
  const MenuBarPanel::ScoreProvider before = MenuBarPanel::scoreProvider();
  struct Case {
    const char* name;
    AppLanguage lang;
    // Returns the gauge while `keep` owns the widget that holds it. For a bar or ring these are
    // the same object; for a score the gauge is a child, and the panel must stay alive while it is
    // read.
    std::function<QWidget*(std::unique_ptr<QWidget>& keep)> make;
    const char* readName;
    double value;
    // A function rather than a string, so that number formatting such as percent(5) runs in the
    // case's language and not while the table is built.
    std::function<QString()> text;
  };
  // Returns a factory: the provider is replaced when the case runs, not when the table is filled.
  // Otherwise the second score, 45, would already have replaced 72 before the first panel was
  // read.
  const auto panelScore = [](int score) {
    return [score](std::unique_ptr<QWidget>& keep) -> QWidget* {
      MenuBarPanel::setScoreProvider([score] { return std::optional<int>(score); });
      // Static because the panel lives on in `keep` after this function returns.
      static ZibouState zibou{50};
      keep = std::make_unique<MenuBarPanel>(SystemMonitor::shared(), *Store::shared().startup, zibou, MenuBarPanel::Actions{});
      return keep->findChild<QWidget*>(QStringLiteral("healthScore"));
    };
  };
  // A share is expected as a whole percentage: 0.634 reads 63 both as the number and in the
  // sentence.
  const QList<Case> cases{
      {"storage bar", AppLanguage::en, [](auto& keep) { keep = std::make_unique<FillBar>(0.634); return keep.get(); },
       "Storage", 63, [] { return QStringLiteral("Your disk is 63% full."); }},
      {"storage bar in French", AppLanguage::fr, [](auto& keep) { keep = std::make_unique<FillBar>(0.05); return keep.get(); },
       "Stockage", 5, [] { return QStringLiteral("Ton disque est rempli à ") + MacInfoRead::percent(5) + u'.'; }},
      {"battery ring", AppLanguage::en, [](auto& keep) { keep = std::make_unique<CapacityRing>(87); return keep.get(); },
       "Capacity compared to new", 87, [] { return QStringLiteral("87%"); }},
      {"panel score", AppLanguage::en, panelScore(72), "Health score", 72, [] { return QStringLiteral("72 out of 100, Fair"); }},
      {"panel score in French", AppLanguage::fr, panelScore(45), "Note de santé", 45,
       [] { return QStringLiteral("45 sur 100, À soigner"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageScope scope(c.lang);
    // Declared after the language scope, so the widget is destroyed before the scope ends.
    std::unique_ptr<QWidget> keep;
    QWidget* gauge = c.make(keep);
    ASSERT_NE(gauge, nullptr);
    QAccessibleInterface* i = access(gauge);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::ProgressBar);
    EXPECT_EQ(i->text(QAccessible::Name).toStdString(), std::string(c.readName));
    EXPECT_EQ(i->text(QAccessible::Value).toStdString(), c.text().toStdString());
    QAccessibleValueInterface* v = i->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->currentValue().toDouble(), c.value);
    EXPECT_EQ(v->minimumValue().toDouble(), 0);
    EXPECT_EQ(v->maximumValue().toDouble(), 100);
  }
  {
    SCOPED_TRACE("a bar that fills is read anew");
    LanguageScope en(AppLanguage::en);
    FillBar bar(0.2);
    // The bar starts at 20%, so reading 90 in both the number and the sentence shows that neither
    // was kept from construction.
    bar.setShare(0.9);
    EXPECT_EQ(access(&bar)->valueInterface()->currentValue().toDouble(), 90);
    EXPECT_EQ(access(&bar)->text(QAccessible::Value).toStdString(), "Your disk is 90% full.");
  }
  MenuBarPanel::setScoreProvider(before);
}

// A card with a title is named by it, wherever its title stands on its first line; a card that
// opens on a sentence or on a control has no title to give.
TEST(AccessibleNames, CardsAreNamedByTheirTitle) {
  LanguageScope fr;
  // Headings and sentences come from the same label function and differ in size, weight and the
  // last argument; no object name marks a title.
  const auto heading = [](const QString& text) { return Kit::label(text, 17, Theme::semibold, Qt::white); };
  const auto sentence = [](const QString& text) { return Kit::label(text, 13, Theme::regular, Qt::white, true); };
  struct Case {
    const char* name;
    std::function<Card*()> make;
    QString title;
  };
  // An empty title means the card must have no name. The last two cases put a real heading lower
  // down, which must not be picked up as the card's name.
  const QList<Case> cases{
      {"title after a symbol", [] { return MacInfoKit::card("internaldrive"_sym, QStringLiteral("Stockage"), {{QStringLiteral("Disque"), QStringLiteral("SSD")}}); },
       QStringLiteral("Stockage")},
      {"title over a sentence and a button",
       [&] {
         auto* card = new Card;
         card->addWidget(heading(QStringLiteral("Navigateurs")));
         card->addWidget(sentence(QStringLiteral("Je vide ce qu'ils gardent en réserve.")));
         card->addWidget(new SecondaryButton(QStringLiteral("Nettoyer")));
         return card;
       },
       QStringLiteral("Navigateurs")},
      {"opens on a sentence",
       [&] {
         auto* card = new Card;
         card->addWidget(sentence(QStringLiteral("Rien ne s'ouvre au démarrage.")));
         card->addWidget(heading(QStringLiteral("Plus bas")));
         return card;
       },
       QString()},
      {"opens on a control",
       [&] {
         auto* card = new Card;
         card->addWidget(new SecondaryButton(QStringLiteral("Actualiser")));
         card->addWidget(heading(QStringLiteral("Plus bas")));
         return card;
       },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Card> card(c.make());
    // The card gets a size and is shown before its name is asked for, so its children have been
    // laid out and have a first line to speak of.
    card->resize(500, 300);
    showActive(card.get());
    QAccessibleInterface* i = access(card.get());
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::Grouping);
    EXPECT_EQ(i->text(QAccessible::Name).toStdString(), c.title.toStdString());
  }
}
