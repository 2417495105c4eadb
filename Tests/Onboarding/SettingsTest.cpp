// The settings window: each control's effect on its preference and on the service behind it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>

#include "Kit/PillPicker.h"
#include "Kit/PillToggle.h"
#include "Support.h"
#include "Updates/Updater.h"
#include "Core/AppBundle.h"
#include "App/ContentView.h"
#include "Core/Permissions.h"
#include "Core/Prefs.h"
#include "App/SettingsWindow.h"
#include "Onboarding/SettingsView.h"
#include "OnboardingSupport.h"
#include "Platform/Platform.h"

using namespace onbfx;

namespace {
// Drives the settings view and window through named controls, then compares what the widgets show
// with Prefs, QSettings and the service behind them. Prefs, Updater, LaunchAtLogin, NotifAccess
// and LangState are shared by the whole process, so the tests that change them switch them back
// before they end. After a click, settle() runs posted events and deferred deletes, which can
// replace widgets; controls are therefore looked up by name again instead of being kept. Tests
// that need a machine or build other than this one pass their own SettingsFacts.
SettingRow* rowOf(QWidget* toggle) { return qobject_cast<SettingRow*>(toggle->parentWidget()); }
// The lookup is repeated at each call, so the answer comes from the toggle that exists now, even
// after a rebuild. `name` must belong to a PillToggle under `root`, because the result is used
// directly.
bool toggleOn(QWidget* root, const char* name) { return find<PillToggle>(root, name)->isOn(); }
}  // namespace

TEST(Settings, TabsByRawValue) {
  // Joining the raw values checks their order and their number in one comparison, which the round
  // trip alone would not do.
  QStringList raws;
  for (SettingsTab t : SettingsTabs::all()) {
    raws << SettingsTabs::raw(t);
    EXPECT_EQ(SettingsTabs::fromRaw(SettingsTabs::raw(t)), t);
  }
  EXPECT_EQ(raws.join(u','), QStringLiteral("general,alerts,updates,language,about"));
  // Matching is case sensitive, and a null string gives no tab rather than a default one.
  EXPECT_EQ(SettingsTabs::fromRaw(QStringLiteral("General")), std::nullopt);
  EXPECT_EQ(SettingsTabs::fromRaw(QString()), std::nullopt);
}

TEST(Settings, GeneralTabOpenAtLoginAndMenuBar) {
  // Without an autostart entry the toggle starts off, which the ASSERT_FALSE below relies on: the
  // first click must switch on, the second off.
  QFile::remove(Platform::autostartFile());
  SettingsView v;
  render(&v, QString());
  ASSERT_FALSE(toggleOn(&v, "launchToggle"));
  ASSERT_TRUE(click(&v, "launchToggle"));
  EXPECT_TRUE(Platform::openAtLogin());
  EXPECT_TRUE(toggleOn(&v, "launchToggle"));
  EXPECT_EQ(rowOf(find(&v, "launchToggle"))->detailLabel()->text(), L("Activé : Glimbo s'ouvre quand tu allumes ton Mac."));
  ASSERT_TRUE(click(&v, "launchToggle"));
  EXPECT_FALSE(QFileInfo::exists(Platform::autostartFile()));

  // A copy that cannot open at login says so, and a tap shows why.
  Platform::setRunsFromBundleForTesting(false);
  // The override changes only what Platform answers; the open view has to read its states again
  // before the row's text can follow.
  v.refreshStates();
  settle();
  EXPECT_EQ(rowOf(find(&v, "launchToggle"))->detailLabel()->text(), L("Indisponible pour cette copie de Glimbo."));
  // click() returns true because the toggle is visible and enabled, not because the switch worked.
  // The refusal shows in the toggle staying off and in the launchError note.
  ASSERT_TRUE(click(&v, "launchToggle"));
  EXPECT_FALSE(toggleOn(&v, "launchToggle"));
  auto* note = find<QLabel>(&v, "launchError");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), L("macOS n'a pas accepté : Glimbo doit être lancé depuis le dossier Applications."));
  // An empty optional lifts the override, so later tests get the platform's own answer. The login
  // setting is then put back to off.
  Platform::setRunsFromBundleForTesting(std::nullopt);
  v.refreshStates();
  LaunchAtLogin::shared().set(false);
  settle();

  // The starting value is read, not assumed, so the test holds whichever way the preference
  // stands. The second click brings it back.
  const bool was = Prefs::shared().showMenuBar();
  ASSERT_TRUE(click(&v, "menuBarToggle"));
  EXPECT_EQ(Prefs::shared().showMenuBar(), !was);
  // A fresh QSettings object shows that the value reached the stored settings, not just the Prefs
  // object in memory.
  EXPECT_EQ(QSettings().value(QStringLiteral("showMenuBar")).toBool(), !was);
  EXPECT_EQ(toggleOn(&v, "menuBarToggle"), !was);
  ASSERT_TRUE(click(&v, "menuBarToggle"));
  EXPECT_EQ(Prefs::shared().showMenuBar(), was);

  // No full-disk-access permission exists here: no row claims it granted.
  EXPECT_EQ(find<SettingRow>(&v, "accessRow"), nullptr);
}

TEST(Settings, EachAlertSwitchChangesOnlyItsOwnPreference) {
  SettingsView v(SettingsTab::alerts);
  render(&v, QString());
  Prefs& p = Prefs::shared();
  // Reads the four preferences anew at each call, in the same order as `names`, so index n means
  // the same alert in both lists.
  const auto state = [&p] { return QList<bool>{p.alertMemory(), p.alertDisk(), p.alertRestart(), p.alertHeat()}; };
  const char* names[] = {"alertMemory", "alertDisk", "alertRestart", "alertHeat"};
  for (int n = 0; n < 4; ++n) {
    const QList<bool> before = state();
    ASSERT_TRUE(click(&v, names[n])) << names[n];
    // Only entry n is flipped: for n = 1, {a, b, c, d} becomes {a, !b, c, d}. Comparing whole
    // lists also catches a switch wired to a neighbour's preference.
    QList<bool> want = before;
    want[n] = !want[n];
    EXPECT_EQ(state(), want) << names[n];
    EXPECT_EQ(QSettings().value(QString::fromLatin1(names[n])).toBool(), want[n]);
    EXPECT_EQ(toggleOn(&v, names[n]), want[n]);
    ASSERT_TRUE(click(&v, names[n]));
    EXPECT_EQ(state(), before);
  }
}

TEST(Settings, NotificationRowFollowsTheStatus) {
  // `sys` is a reference to the shared hooks and `saved` a copy of them. The copy is written back
  // at the end because the replacement hooks refer to local variables of this test.
  auto& sys = NotifAccess::system();
  const auto saved = sys;
  NotifAccess::Status answer = NotifAccess::Status::notDetermined;
  int requests = 0;
  // Answers at once with the value `answer` holds at that moment, so assigning `answer` is enough
  // to change what the next status query finds.
  sys.settings = [&answer](std::function<void(NotifAccess::Status)> a) { a(answer); };
  sys.request = [&requests](std::function<void()> done) {
    ++requests;
    done();
  };
  // The shared status is brought in line with the fake hooks before the view is built, so the row
  // starts as not determined.
  NotifAccess::shared().refresh();
  SettingsView v(SettingsTab::alerts);
  render(&v, QString());
  auto* button = find(&v, "notifButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), L("Autoriser"));
  // The new answer is set before the click: the fake request calls done() immediately, and the
  // status read after it must already be the granted one.
  answer = NotifAccess::Status::authorized;
  ASSERT_TRUE(click(&v, "notifButton"));
  EXPECT_EQ(requests, 1);
  // The lookup is made again because `button` may point to a widget that the status change has
  // deleted.
  EXPECT_EQ(find(&v, "notifButton"), nullptr) << "granted: no button";
  EXPECT_EQ(find<SettingRow>(&v, "notifRow")->detailLabel()->text(),
            L("Autorisées : Zibou te prévient s'il se passe quelque chose."));
  // Refused: no settings page to open here, so no button that would do nothing.
  answer = NotifAccess::Status::denied;
  v.refreshStates();
  settle();
  EXPECT_EQ(find(&v, "notifButton"), nullptr);
  // No service answers: the row says so, and offers nothing to allow.
  answer = NotifAccess::Status::unavailable;
  v.refreshStates();
  settle();
  EXPECT_EQ(find(&v, "notifButton"), nullptr);
  EXPECT_EQ(find<SettingRow>(&v, "notifRow")->detailLabel()->text(),
            L("Aucun service de notification ne répond sur cette session."));
  // An unavailable service must not be worded as a refusal by the user.
  EXPECT_FALSE(find<SettingRow>(&v, "notifRow")->detailLabel()->text().contains(L("Refusées")));
  // The earlier click left the count at 1. From 0, a request made while the status is unavailable
  // must leave it untouched, so the system hook is not reached.
  requests = 0;
  NotifAccess::shared().request();
  EXPECT_EQ(requests, 0) << "nothing to ask";
  sys = saved;
}

// Each row, control and link shows only where this machine and this build have what it is about.
TEST(Settings, RowsFollowWhatTheMachineAndTheBuildHave) {
  using Packages = SettingsFacts::Packages;
  // One machine and build with the object names it must and must not show. Names in neither list
  // are not checked, so a row states only what its case is about.
  struct Case {
    const char* what;
    SettingsFacts facts;
    QStringList present;  // object names shown
    QStringList absent;   // object names left out
  };
  // Takes the facts by position: permission, self-updater, Flatpak, package source, then vendor.
  // The first three are plain bools, so swapping two would still compile.
  const auto facts = [](bool access, bool selfUpdate, bool flatpak, Packages packages, AppBundle::Vendor vendor) {
    SettingsFacts f;
    f.fullDiskAccess = access;
    f.selfUpdate = selfUpdate;
    f.flatpak = flatpak;
    f.packages = packages;
    f.vendor = std::move(vendor);
    return f;
  };
  const AppBundle::Vendor none;
  // The vendor's fields are in the order site, support address, report address; the cases below
  // fill them by position too.
  const AppBundle::Vendor all{"https://glimbo.test", "aide@glimbo.test", "bugs@glimbo.test"};
  const QStringList links = {"linkLegal", "linkPrivacy", "linkLicense", "linkSite"};
  const QStringList selfUpdate = {"autoCheck", "autoInstall", "checkNow"};
  // Each fact is varied against the others. "glimbo.test" has no scheme, so the four links are
  // left out while the support address still shows. In the last case Flatpak and apt are both set,
  // yet their rows are absent, because the self-updater takes their place.
  const QList<Case> cases = {
      {"this platform, bare", facts(false, false, false, Packages::none, none), {"noUpdateSource", "versionRow", "copyDiagnostics"},
       QStringList{"accessRow", "flatpakSource", "packagesSource", "reportProblem", "supportAddress"} + links + selfUpdate},
      {"Flatpak and PackageKit, every address", facts(false, false, true, Packages::packageKit, all),
       QStringList{"flatpakSource", "packagesSource", "reportProblem", "supportAddress"} + links,
       QStringList{"accessRow", "noUpdateSource"} + selfUpdate},
      {"apt alone, a report address alone", facts(false, false, false, Packages::apt, {"", "", "bugs@glimbo.test"}),
       {"packagesSource", "reportProblem"}, QStringList{"flatpakSource", "noUpdateSource", "supportAddress"} + links},
      {"a site that is no web address", facts(false, false, false, Packages::none, {"glimbo.test", "aide@glimbo.test", ""}),
       {"supportAddress"}, QStringList{"reportProblem"} + links},
      {"the permission and the self-updater exist", facts(true, true, true, Packages::apt, all),
       QStringList{"accessRow"} + selfUpdate, {"flatpakSource", "packagesSource", "noUpdateSource"}},
  };
  for (const Case& c : cases) {
    QStringList shown;
    QStringList shownTexts;
    // Names are gathered over the three tabs before anything is compared. A present name may
    // therefore stand on any of them, while an absent one must be missing from all three.
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::updates, SettingsTab::about}) {
      SettingsView v(tab, c.facts);
      render(&v, QString());
      // Only the pane is searched, so named widgets elsewhere in the view do not count. The
      // visibility test drops those that were built but hidden.
      for (QWidget* w : v.pane()->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && w->isVisibleTo(&v)) shown << w->objectName();
      shownTexts << texts(&v);
    }
    for (const QString& name : c.present) EXPECT_TRUE(shown.contains(name)) << c.what << ": " << name.toStdString();
    for (const QString& name : c.absent) EXPECT_FALSE(shown.contains(name)) << c.what << ": " << name.toStdString();
    const QString joined = shownTexts.join(u'\n');
    // The mail's explanation stands only with the mail, and no placeholder address shows.
    EXPECT_EQ(joined.contains(L("Le mail s'ouvre avec ta version, ton macOS et ton modèle de Mac déjà écrits. Ajoute juste ce qui s'est passé.")),
              !c.facts.vendor.report.isEmpty())
        << c.what;
    EXPECT_FALSE(joined.contains(QStringLiteral(".example"))) << c.what;
    // The sentence about pending updates names the package tool: with Packages::apt the
    // placeholder becomes "apt", with packageKit "PackageKit". The last case has apt as well but
    // is skipped here, since its self-updater is on.
    if (c.facts.packages != Packages::none && !c.facts.selfUpdate) {
      EXPECT_TRUE(joined.contains(L("Glimbo lit leurs mises à jour en attente avec %@.",
                                    c.facts.packages == Packages::apt ? QStringLiteral("apt") : QStringLiteral("PackageKit"))))
          << c.what;
    }
  }

  // The links lead to the pages of the site the build names.
  SettingsView about(SettingsTab::about, facts(false, false, false, Packages::none, all));
  render(&about, QString());
  // The link is the vendor's site followed by the page's path, and the tooltip is where the test
  // can read it.
  EXPECT_TRUE(find(&about, "linkLegal")->toolTip().contains(QStringLiteral("https://glimbo.test/mentions-legales")));

  // This machine: no full-disk-access row, no self-update controls, whatever else it has.
  for (SettingsTab tab : {SettingsTab::general, SettingsTab::updates}) {
    // No facts are passed, so the view falls back on its default ones.
    SettingsView v(tab);
    render(&v, QString());
    EXPECT_EQ(find<SettingRow>(&v, "accessRow"), nullptr);
    EXPECT_EQ(find(&v, "autoCheck"), nullptr);
    EXPECT_EQ(find(&v, "checkNow"), nullptr);
  }
}

TEST(Settings, UpdatesTabKeepsTheTwoSettings) {
  // Where an update framework updates the program itself.
  SettingsFacts facts;
  // The two switches and the check button exist only with a self-updater, which this fact turns on
  // for the view alone.
  facts.selfUpdate = true;
  SettingsView v(SettingsTab::updates, facts);
  render(&v, QString());
  Updater& up = Updater::shared();
  // Both values are read first, because each switch must flip its own setting and the first click
  // must leave the second setting as it was.
  const bool checks = up.automaticallyChecks(), installs = up.automaticallyInstalls();
  ASSERT_TRUE(click(&v, "autoCheck"));
  EXPECT_EQ(up.automaticallyChecks(), !checks);
  EXPECT_EQ(QSettings().value(Updater::checksKey()).toBool(), !checks);
  EXPECT_EQ(up.automaticallyInstalls(), installs);
  ASSERT_TRUE(click(&v, "autoInstall"));
  EXPECT_EQ(up.automaticallyInstalls(), !installs);
  EXPECT_EQ(QSettings().value(Updater::installsKey()).toBool(), !installs);
  // Second clicks put both shared settings back to the values read above.
  click(&v, "autoCheck");
  click(&v, "autoInstall");
  auto* check = find(&v, "checkNow");
  // The button is shown because of the fact set above, but it stays disabled: the fact decides the
  // layout, not whether a check can run.
  EXPECT_FALSE(check->isEnabled()) << "no check can start here";
  EXPECT_EQ(find<SettingRow>(&v, "versionRow")->detailLabel()->text(), L("Pas encore vérifiée."));
}

TEST(Settings, ShowOnboardingAgainReachesTheMainWindow) {
  // With this key stored, the main window opens without the first-launch pages, so their later
  // appearance can only come from the click.
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  ContentView main;
  main.setObjectName(QStringLiteral("main"));
  ASSERT_EQ(main.firstLaunch(), nullptr);
  // A start step other than 0 makes the reset visible; from 0 the check after the click would pass
  // even if nothing had been written.
  Prefs::shared().setOnboardingStartStep(4);
  SettingsView v;
  render(&v, QString());
  ASSERT_TRUE(click(&v, "showOnboarding"));
  EXPECT_EQ(Prefs::shared().onboardingStartStep(), 0);
  // The flag is a request, not a state: the main window, which exists before the click, clears it
  // when it opens the first-launch pages.
  EXPECT_FALSE(Prefs::shared().showOnboarding()) << "the main window took the request";
  EXPECT_NE(main.firstLaunch(), nullptr);
}

TEST(Settings, LanguageSwitchesTheOpenWindows) {
  const testsupport::SourceWording sourceWording;
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  // Starting from French makes the click on the English pill a real change.
  LangState::shared().setChoice(AppLanguage::fr);
  ContentView main(Section::journal);
  SettingsWindow* window = showSettingsWindow();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  settle();
  // A QPointer becomes null when its widget is deleted, which is how the test later tells a
  // rebuilt content from one that was only retranslated.
  QPointer<QWidget> before = window->content();
  auto* picker = find<PillPicker>(window, "languagePicker");
  ASSERT_EQ(picker, nullptr) << "the window opens on the general tab";
  qobject_cast<SettingsView*>(window->content())->setTab(SettingsTab::language);
  settle();
  picker = find<PillPicker>(window, "languagePicker");
  ASSERT_NE(picker, nullptr);
  // Pill indexes start at 0, so this is the third pill, the one for English. The point is in the
  // picker's own coordinates; the events also need it in screen coordinates.
  const QPointF at = picker->pillRect(2).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers at once, so press and release have both been handled before settle() runs.
  // The release event carries no button still held.
  QCoreApplication::sendEvent(picker, &press);
  QCoreApplication::sendEvent(picker, &release);
  // The wait gives the rebuild time to run, then the deferred deletes are flushed; without that
  // flush the old content could still be alive at the isNull() check.
  settle(50);
  EXPECT_EQ(LangState::shared().choice(), AppLanguage::en);
  EXPECT_TRUE(I18n::english);
  EXPECT_EQ(QSettings().value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
  EXPECT_TRUE(before.isNull()) << "the settings content was rebuilt";
  auto* fresh = qobject_cast<SettingsView*>(window->content());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->tab(), SettingsTab::language) << "still on the tab it was on";
  EXPECT_NE(find<PillPicker>(fresh, "languagePicker"), nullptr);
  EXPECT_TRUE(texts(fresh).contains(QStringLiteral("The change is immediate, no need to relaunch.")));
  // The identity joins the section and the English flag, so "journal-true" shows that the main
  // window followed the language and kept its section.
  EXPECT_EQ(main.screenIdentity(), QStringLiteral("journal-true"));
  LangState::shared().setChoice(AppLanguage::fr);
  settle();
  EXPECT_EQ(main.screenIdentity(), QStringLiteral("journal-false"));
  window->close();
  settle();
}

TEST(Settings, AboutCopiesTheDiagnostics) {
  SettingsFacts facts;
  facts.vendor.support = QStringLiteral("aide@glimbo.test");
  SettingsView v(SettingsTab::about, facts);
  render(&v, QString());
  EXPECT_EQ(find<QLabel>(&v, "supportAddress")->text(), QStringLiteral("aide@glimbo.test"));
  const QString build = AppBundle::build();
  // A build of "0" stands for no build number: version 1.2 gives "Version 1.2" alone, while build
  // 34 gives "Version 1.2 (build 34)".
  EXPECT_EQ(find<QLabel>(&v, "versionLine")->text(), build == "0" ? L("Version %@", AppBundle::version())
                                                                   : L("Version %@ (build %@)", AppBundle::version(), build));
  ASSERT_TRUE(click(&v, "copyDiagnostics"));
  EXPECT_TRUE(v.copied());
  EXPECT_EQ(find(&v, "copyDiagnostics")->text(), L("Copié"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), AppBundle::diagnostics());
  // The copied state ends by itself; the limit of 4000 ms only bounds the wait. settle() then lets
  // the button's text catch up.
  ASSERT_TRUE(testsupport::waitFor([&v] { return !v.copied(); }, 4000));
  settle();
  EXPECT_EQ(find(&v, "copyDiagnostics")->text(), L("Copier les infos"));
  // Only the button goes back to its first wording; the copied text must stay on the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), AppBundle::diagnostics());
}
