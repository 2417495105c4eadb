/*
 * Maps each section to a new widget wired to the long-lived models it shows, most of them from the
 * shared Store. Screens can be thrown away and rebuilt because the models outlive them. The
 * sleeping mascot page catches a section without a case, and the settings content is rebuilt from
 * the tab of the one it replaces.
 */
#include "App/ScreenFactory.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Apps/AppsView.h"
#include "Activity/ActivityView.h"
#include "Activity/History.h"
#include "Cleaning/CleanupView.h"
#include "Kit/ZibouView.h"
#include "Updates/UpdatesView.h"
#include "Core/I18n.h"
#include "App/JournalView.h"
#include "App/SettingsWindow.h"
#include "App/Store.h"
#include "Core/Journal.h"
#include "Kit/Theme.h"
#include "Kit/Decor.h"
#include "Activity/SystemMonitor.h"
#include "MacInfo/MacInfoView.h"
#include "Files/CarteVue.h"
#include "Files/FilesView.h"
#include "Health/ActiviteVue.h"
#include "Health/BoostView.h"
#include "Onboarding/PremierLancement.h"
#include "Onboarding/SettingsView.h"
#include "Privacy/PrivacyView.h"
#include "Startup/StartupView.h"

QWidget* makeScreen(Section section) {
  // No default case, so a compiler that checks enum switches can point out a section added without
  // a screen; until then it falls through to the placeholder below.
  switch (section) {
    case Section::dashboard: {
      Store& s = Store::shared();
      return new BoostView(*s.boost, SystemMonitor::shared(), BilanModeles{s.cleaner, s.files, s.startup, s.updates});
    }
    case Section::activity: return new ActivityView(*Store::shared().activity, History::shared());
    case Section::cleanup: return new CleanupView(*Store::shared().cleaner, section);
    case Section::apps: return new AppsView(*Store::shared().apps, section);
    case Section::updates: return new UpdatesView(*Store::shared().updates, section);
    case Section::startup: return new StartupView(*Store::shared().startup, section);
    case Section::files: return new FilesView(*Store::shared().files, section);
    case Section::privacy: return new PrivacyView(*Store::shared().privacy, *Store::shared().activity, section);
    case Section::journal: return new JournalView(Journal::shared());
    case Section::about: return new MacInfoView(*Store::shared().mac, SystemMonitor::shared(), section);
    case Section::carte: return new CarteVue(CarteModel::shared());
    case Section::activite: return new ActiviteVue(Journal::shared(), SystemMonitor::shared(), Store::shared().startup);
  }
  return makePlaceholderScreen(section);
}

QWidget* makePlaceholderScreen(Section section) {
  // No parent, as the caller takes ownership; the mascot and the labels are its children and go
  // with it.
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("placeholder-") + Sections::raw(section));
  Theme::applyDark(w);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(12);
  // One part of stretch here against two at the bottom: of 300 spare pixels, 100 go above and 200
  // below.
  col->addStretch(1);
  auto* zibou = new ZibouView(ZibouMood::endormi, 84, w);
  col->addWidget(zibou, 0, Qt::AlignHCenter);
  auto* title = new QLabel(Sections::title(section), w);
  title->setObjectName(QStringLiteral("placeholderTitle"));
  title->setFont(Theme::font(17, Theme::semibold));
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignHCenter);
  col->addWidget(title, 0, Qt::AlignHCenter);
  col->addStretch(2);
  return w;
}

QWidget* makeFirstLaunch(std::function<void()> fini) { return new PremierLancement(std::move(fini)); }

QWidget* makeSettingsView(const QWidget* previous) {
  // Null for no previous content as for a widget of another type, and both open the general tab.
  // The previous view is read here, so it must still be alive when this is called.
  const auto* before = qobject_cast<const SettingsView*>(previous);
  return new SettingsView(before ? before->tab() : SettingsTab::general);
}
