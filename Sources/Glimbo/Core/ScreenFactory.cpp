/*
 * Builds the widget for each screen of the main window, plus the first-launch page. makeScreen
 * maps a Section to its view and passes in the shared model that view works on; sections without a
 * view of their own get a placeholder with the mascot and the section's title. The widgets are
 * created without a parent, so the caller must give them one or delete them.
 */
#include "Core/ScreenFactory.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Apps/AppsView.h"
#include "Activity/ActivityView.h"
#include "Activity/History.h"
#include "Cleaning/CleanupView.h"
#include "Apps/UpdatesView.h"
#include "Core/I18n.h"
#include "Core/JournalView.h"
#include "Core/SettingsWindow.h"
#include "Core/Store.h"
#include "Core/Journal.h"
#include "Core/Theme.h"
#include "Core/Zibou.h"
#include "Health/Decor.h"
#include "Files/CarteVue.h"
#include "Files/FilesView.h"
#include "Privacy/PrivacyView.h"
#include "Startup/StartupView.h"

// Each call builds a new widget, while the models behind it are shared: two widgets for one
// section show the same data. The Store members are dereferenced here, so they must be set before
// the first call.
QWidget* makeScreen(Section section) {
  switch (section) {
    case Section::dashboard: return makePlaceholderScreen(section);
    case Section::activity: return new ActivityView(*Store::shared().activity, History::shared());
    case Section::cleanup: return new CleanupView(*Store::shared().cleaner, section);
    case Section::apps: return new AppsView(*Store::shared().apps, section);
    case Section::updates: return new UpdatesView(*Store::shared().updates, section);
    case Section::startup: return new StartupView(*Store::shared().startup, section);
    case Section::files: return new FilesView(*Store::shared().files, section);
    // Takes the activity model as well as its own, the same one the activity screen uses.
    case Section::privacy: return new PrivacyView(*Store::shared().privacy, *Store::shared().activity, section);
    case Section::journal: return new JournalView(Journal::shared());
    case Section::about: return makePlaceholderScreen(section);
    case Section::carte: return new CarteVue(CarteModel::shared());
    case Section::activite: return makePlaceholderScreen(section);
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that warns
  // about unhandled cases can point out a newly added section.
  return makePlaceholderScreen(section);
}

// The title is looked up once, when the label is built, so a later language change shows only in a
// newly made placeholder.
QWidget* makePlaceholderScreen(Section section) {
  auto* w = new QWidget;
  // Gives each placeholder a distinct name, such as "placeholder-about", by which it can be found
  // or styled.
  w->setObjectName(QStringLiteral("placeholder-") + Sections::raw(section));
  Theme::applyDark(w);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(12);
  col->addStretch(1);
  auto* zibou = new ZibouView(ZibouMood::endormi, 84, w);
  col->addWidget(zibou, 0, Qt::AlignHCenter);
  auto* title = new QLabel(Sections::title(section), w);
  title->setObjectName(QStringLiteral("placeholderTitle"));
  title->setFont(Theme::font(17, Theme::semibold));
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignHCenter);
  col->addWidget(title, 0, Qt::AlignHCenter);
  // Twice the stretch above: of 300 spare pixels, 100 go over the mascot and 200 under the title,
  // which sets the group above the middle.
  col->addStretch(2);
  return w;
}

namespace {
// Until the welcome pages exist: one page over the pink background that leads into the program.
class FirstLaunchPage : public FondRose {
 public:
  explicit FirstLaunchPage(std::function<void()> fini) {
    setObjectName(QStringLiteral("firstLaunch"));
    Theme::applyDark(this);
    auto* col = new QVBoxLayout(this);
    col->setSpacing(16);
    col->addStretch(1);
    col->addWidget(new ZibouView(ZibouMood::content, 120, this), 0, Qt::AlignHCenter);
    auto* title = new QLabel(L("Salut, moi c'est Zibou"), this);
    title->setFont(Theme::font(28, Theme::semibold));
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title, 0, Qt::AlignHCenter);
    auto* go = new GrosBouton(L("Commencer"), this);
    go->setObjectName(QStringLiteral("firstLaunchDone"));
    col->addWidget(go, 0, Qt::AlignHCenter);
    col->addStretch(1);
    // One completion per page, however often the button is pressed during the fade.
    QObject::connect(go, &QAbstractButton::clicked, this, [this, fini = std::move(fini)] {
      if (done_) return;
      done_ = true;
      // done_ is already true here, so a press that arrives while fini runs returns at once. An
      // empty fini is accepted.
      if (fini) fini();
    });
  }

 private:
  // Never cleared: a page serves for one completion, and another launch sequence needs a new page.
  bool done_ = false;
};
}  // namespace

QWidget* makeFirstLaunch(std::function<void()> fini) { return new FirstLaunchPage(std::move(fini)); }

QWidget* makeSettingsView() { return new SettingsStub; }
