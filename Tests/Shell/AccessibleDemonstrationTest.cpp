// What a screen reader is told on every page of the demonstration, read through QAccessible as
// AT-SPI serves it: each focusable control is named by the thing it acts on, in the language
// shown, and nothing a sheet or the welcome pages cover is reported.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTest>

#include "Activity/ActivityModel.h"
#include "Activity/ActivityView.h"
#include "App/ContentView.h"
#include "App/Store.h"
#include "Apps/AppsModel.h"
#include "Cleaning/CleanupView.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Permissions.h"
#include "Core/ZibouState.h"
#include "DevModes/DemoData.h"
#include "Files/FilesModel.h"
#include "Health/BilanVue.h"
#include "Kit/KitKeys.h"
#include "Kit/Sheet.h"
#include "MenuBar/MenuBarPanel.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/SettingsView.h"
#include "Privacy/PrivacyView.h"
#include "ShellSupport.h"
#include "Support.h"
#include "Updates/Updater.h"
#include "Updates/UpdatesModel.h"
#include "Updates/UpdatesView.h"

namespace {

QString describe(QAccessibleInterface* i) {
  const QObject* o = i->object();
  return (o ? QString::fromLatin1(o->metaObject()->className()) + u'/' + o->objectName() : QStringLiteral("?")) +
         QStringLiteral(" \"") + i->text(QAccessible::Name) + u'"';
}

// A name that is only an amount ("26,2 Mo", "42 %"): it says nothing of what the control acts on.
bool onlyFigure(const QString& name) {
  static const QRegularExpression figure(
      QStringLiteral("^[-+]?[0-9][0-9\\s,.\u00a0\u202f]*\\s*(%|o|octets?|bytes?|[kKMGT]o|[kKMGT]B)?$"));
  return figure.match(name.trimmed()).hasMatch();
}

bool hasMarkup(const QString& text) {
  static const QRegularExpression tag(QStringLiteral("<[a-zA-Z/][^>]*>|&(nbsp|amp|lt|gt|quot);"));
  return tag.match(text).hasMatch();
}

// Everything wrong on one page, as its accessible tree shows it from `window`: unnamed focusable
// controls, names made of a figure or of markup, two focusable controls alike (but those named in
// `sameThing`, which act on the same thing), and what shows under the sheet or the welcome pages
// holding the keyboard. A text that can be selected is focusable too, but it reads as what it
// shows: only its name is asked for.
QStringList faults(QWidget* window, const QStringList& sameThing = {}) {
  QStringList out;
  QWidget* scope = KeyFocus::scope(window);
  const bool covering = scope != window;
  if (covering) {
    QAccessibleInterface* s = QAccessible::queryAccessibleInterface(scope);
    if (!s || s->role() != QAccessible::Dialog || s->text(QAccessible::Name).trimmed().isEmpty())
      out << QStringLiteral("the sheet is no named dialog: ") + (s ? describe(s) : QString());
  }
  QHash<QString, QList<QAccessibleInterface*>> alike;
  QSet<QAccessibleInterface*> seen;
  const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* i, int depth) {
    if (!i || seen.contains(i) || depth > 80) return;
    seen.insert(i);
    const QAccessible::State state = i->state();
    if (state.invisible) return;
    auto* w = qobject_cast<QWidget*>(i->object());
    const QString name = i->text(QAccessible::Name);
    const QString description = i->text(QAccessible::Description);
    if (w && w != window) {
      if (covering && w != scope && !scope->isAncestorOf(w) && !w->isAncestorOf(scope))
        out << QStringLiteral("shows under the sheet: ") + describe(i);
      if (hasMarkup(name) || hasMarkup(description)) out << QStringLiteral("markup: ") + describe(i) + u' ' + description;
      if (state.focusable && !state.disabled) {
        // What it is, as well as what it is called: a tick box, a page's tab.
        const QStringList ticks{L("Coché"), L("Décoché")};
        if ((ticks.contains(i->text(QAccessible::Value)) || ticks.contains(description)) && i->role() != QAccessible::CheckBox)
          out << QStringLiteral("a tick box told as another role: ") + describe(i);
        if (w->objectName().startsWith(QLatin1String("tab-")) && i->role() != QAccessible::PageTab)
          out << QStringLiteral("a tab told as another role: ") + describe(i);
        if (name.trimmed().isEmpty()) out << QStringLiteral("unnamed: ") + describe(i);
        else if (onlyFigure(name)) out << QStringLiteral("only a figure: ") + describe(i);
        else if (i->role() != QAccessible::StaticText && !sameThing.contains(name))
          alike[name + QStringLiteral(" / ") + description] << i;
      }
    }
    for (int k = 0; k < i->childCount(); ++k) walk(i->child(k), depth + 1);
  };
  walk(QAccessible::queryAccessibleInterface(window), 0);
  for (auto it = alike.cbegin(); it != alike.cend(); ++it)
    if (it.value().size() > 1)
      out << QStringLiteral("%1 controls read \"%2\": %3")
                 .arg(it.value().size())
                 .arg(it.key(), QString::fromLatin1(it.value().first()->object()->metaObject()->className()));
  return out;
}

void showActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  (void)QTest::qWaitForWindowActive(w);
  flushDeletes();
}

void expectNone(const QStringList& list) {
  if (!list.isEmpty()) ADD_FAILURE() << list.join(u'\n').toStdString();
}

// The demonstration's data in the store's models for one test, and everything it changed put back
// afterwards (the journal's samples above all: a later test restores from the journal).
class Demonstration {
 public:
  explicit Demonstration(AppLanguage lang) : language_(lang) {
    Store& s = Store::shared();
    Demo::setModels([&s] {
      return Demo::Models{{s.cleaner, s.files, s.apps, s.updates, s.privacy, s.mac, s.activity, s.startup}, s.boost};
    });
    Demo::enter();
    Demo::english = lang == AppLanguage::en;
    Demo::load();
    QSettings().setValue(QStringLiteral("accueilVu2"), true);
  }
  ~Demonstration() {
    Demo::leave();
    Demo::setModels({});
    Demo::english = false;
    NotifAccess::system() = notifications_;
    NotifAccess::shared().refresh();
    Updater::shared().setNouvelleVersion(version_);
  }

 private:
  LanguageScope language_;
  NotifAccess::System notifications_ = NotifAccess::system();
  QString version_ = Updater::shared().nouvelleVersion;
};

// Opens each sheet a screen offers in the demonstration, checks the page under it, closes it.
void sheetsOf(ContentView& w, Section section) {
  Store& s = Store::shared();
  const auto check = [&](const std::string& what, const std::function<void()>& open, const std::function<void()>& close = {}) {
    SCOPED_TRACE(what);
    open();
    flushDeletes();
    EXPECT_NE(KeyFocus::scope(&w), &w) << "no sheet opened";
    expectNone(faults(&w));
    if (close) close();
    else if (Sheet* sheet = Sheet::openIn(&w)) sheet->reject();
    flushDeletes();
  };
  switch (section) {
    case Section::dashboard:
      // Found again each time: the dashboard may rebuild its body while a sheet shows.
      for (Famille f : Familles::all())
        check("examination " + Familles::raw(f).toStdString(), [&] { if (auto* b = w.findChild<BilanVue*>()) b->setExamen(f); },
              [&] { if (auto* b = w.findChild<BilanVue*>()) b->setExamen(std::nullopt); });
      break;
    case Section::cleanup:
      if (auto* v = w.findChild<CleanupView*>()) check("empty the Trash", [&] { v->askEmptyTrash(); });
      break;
    case Section::privacy:
      if (auto* v = w.findChild<PrivacyView*>()) check("clean the browsers", [&] { v->askClean(); });
      break;
    case Section::apps:
      if (!s.apps->apps().isEmpty())
        check("uninstall", [&] { s.apps->setTarget(s.apps->apps().first()); }, [&] { s.apps->setTarget(std::nullopt); });
      break;
    case Section::files:
      check("duplicates", [&] { s.files->openDuplicates(); }, [&] { s.files->setShowDuplicates(false); });
      break;
    case Section::activity:
      if (auto* card = w.findChild<ActivityLiveCard*>(); card && !s.activity->groups().isEmpty())
        check("quit", [&] { card->askQuit(s.activity->groups().first()); });
      break;
    case Section::updates:
      if (auto* v = w.findChild<UpdatesView*>(); v && !s.updates->apps().isEmpty())
        check("update", [&] { v->askUpgrade(s.updates->apps().first()); });
      break;
    default:
      break;
  }
}

void everyDemonstrationPage(AppLanguage lang) {
  Demonstration demo(lang);
  for (Section section : Sections::all()) {
    SCOPED_TRACE(Sections::raw(section).toStdString());
    ContentView w(section);
    w.resize(ContentView::minWidth, ContentView::minHeight);
    showActive(&w);
    // Two ways to one place: the updates' cards both open the software center, the map's
    // toolbar and footer both read its folder again.
    QStringList sameThing;
    if (section == Section::updates) sameThing << L("Ouvrir l'App Store");
    if (section == Section::carte) sameThing << L("Relire");
    expectNone(faults(&w, sameThing));
    sheetsOf(w, section);
  }
  {
    SCOPED_TRACE("welcome pages over the dashboard");
    QSettings().setValue(QStringLiteral("accueilVu2"), false);
    const auto seen = qScopeGuard([] { QSettings().setValue(QStringLiteral("accueilVu2"), true); });
    ContentView w(Section::dashboard);
    w.resize(ContentView::minWidth, ContentView::minHeight);
    showActive(&w);
    ASSERT_NE(w.firstLaunch(), nullptr);
    expectNone(faults(&w));
  }
  for (int step = 0; step < OnboardingView::stepCount; ++step) {
    SCOPED_TRACE("welcome step " + std::to_string(step));
    OnboardingView v(step, [](bool) {});
    v.resize(ContentView::minWidth, ContentView::minHeight);
    showActive(&v);
    expectNone(faults(&v));
  }
  for (SettingsTab tab : SettingsTabs::all()) {
    SCOPED_TRACE("settings " + SettingsTabs::raw(tab).toStdString());
    SettingsView v(tab, Demo::settingsFacts());
    showActive(&v);
    expectNone(faults(&v));
  }
  {
    SCOPED_TRACE("tray panel");
    MenuBarPanel panel(SystemMonitor::shared(), *Store::shared().startup, ZibouState::shared(), MenuBarPanel::Actions{});
    showActive(&panel);
    expectNone(faults(&panel));
  }
}

}  // namespace

TEST(AccessibleNames, EveryDemonstrationPageInFrench) { everyDemonstrationPage(AppLanguage::fr); }

TEST(AccessibleNames, EveryDemonstrationPageInEnglish) { everyDemonstrationPage(AppLanguage::en); }
