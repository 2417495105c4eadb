/*
 * Drives the applications screen through its widgets and checks what reaches the user: wording,
 * order, sizes, focus, banners and the uninstall sheet. A test gives a model either hand-made
 * records or a fixture tree to scan, puts a row, view or sheet on it, then acts on one side and
 * reads the other. Scans, leftover searches and uninstalls finish after the call that starts them,
 * so a test waits on the model's state before it reads the result. Still pictures and the
 * demonstration hang on process-wide flags, which have to be put back or they would leak into the
 * next test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Apps/AppRow.h"
#include "Apps/AppsView.h"
#include "Apps/UninstallSheet.h"
#include "AppsSupport.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Fmt.h"
#include "Kit/Kit.h"
#include "Core/Demo.h"
#include "Kit/Decor.h"
#include "Kit/FocusRing.h"
#include "SheetSupport.h"

using namespace appsfx;

namespace {

// Sets a shared switch for one test and puts it back.
struct Switch {
  // A reference, so the switch writes to the shared flag itself and has to live no longer than
  // that flag.
  std::atomic<bool>& flag;
  bool saved;
  // exchange sets the new value and hands back the old one in a single step, so nothing can change
  // the flag between the read and the write.
  Switch(std::atomic<bool>& f, bool on) : flag(f), saved(f.exchange(on)) {}
  // Runs however the test body is left, including the early return of a failed ASSERT, so a
  // failing test does not change the conditions of the next.
  ~Switch() { flag = saved; }
};

// Builds n applications with falling sizes: for n = 3 they are 3,000,000, 2,000,000 and 1,000,000
// bytes. App 0 is therefore the largest, and the order by size is the same as the order by name.
QList<InstalledApp> sample(int n) {
  QList<InstalledApp> out;
  for (int i = 0; i < n; ++i)
    out << record(QStringLiteral("/Apps/App%1.app").arg(i), QStringLiteral("App %1").arg(i), QStringLiteral("com.x.a%1").arg(i),
                  1'000'000 * (n - i));
  return out;
}

// Gives a model that already holds its list, with no scan behind it. Without a parent the caller
// owns the result, which is why the tests put it in a unique_ptr.
AppsModel* listed(const AppsEnv& env, const QList<InstalledApp>& apps, QObject* parent = nullptr) {
  auto* m = new AppsModel(env, nullptr, parent);
  m->setApps(apps);
  // A scan time of now keeps a view from starting a scan of its own when shown, which would
  // replace the hand-made list.
  m->setLastScan(QDateTime::currentDateTime());
  return m;
}

// Reports no running application, so what happens to be open on the test machine cannot change a
// row's wording. The other members keep their defaults.
AppsEnv quietEnv() {
  AppsEnv env;
  env.runningApps = [] { return QList<RunningApp>(); };
  return env;
}

}  // namespace

TEST(AppRow, LastUseWording) {
  const QDateTime now = QDateTime::currentDateTime();
  // Turns days into milliseconds before now: 23.0 / 24 gives 82,800,000 ms, or 23 hours. A
  // negative count gives a date in the future.
  const auto ago = [&](double days) { return std::optional<QDateTime>(now.addMSecs(qint64(-days * 86'400'000))); };
  struct Case {
    std::optional<QDateTime> used;
    bool running;
    QString text;
  };
  // Pairs sit on both sides of a change of wording. Months are whole blocks of 30 days: 59 days is
  // still 1 month, 60 is 2, and 364 gives 12, while 365 moves to the wording for a year. Running
  // wins over the date, even one 400 days old.
  const Case cases[] = {
      {std::nullopt, true, L("Ouverte en ce moment")},
      {ago(400), true, L("Ouverte en ce moment")},
      {std::nullopt, false, L("Date d'utilisation inconnue")},
      {ago(23.0 / 24), false, L("Utilisée aujourd'hui")},
      {ago(25.0 / 24), false, L("Utilisée hier")},
      {ago(2), false, L("Utilisée il y a %@ jours", 2)},
      {ago(29), false, L("Utilisée il y a %@ jours", 29)},
      {ago(30), false, L("Pas ouverte depuis 1 mois")},
      {ago(59), false, L("Pas ouverte depuis 1 mois")},
      {ago(60), false, L("Pas ouverte depuis %@ mois", 2)},
      {ago(89), false, L("Pas ouverte depuis %@ mois", 2)},
      {ago(364), false, L("Pas ouverte depuis %@ mois", 12)},
      {ago(365), false, L("Pas ouverte depuis plus d'un an")},
      // A date ahead of the clock is no negative count of days.
      {ago(-0.5), false, L("Utilisée aujourd'hui")},
      {ago(-3), false, L("Utilisée aujourd'hui")},
  };
  for (const Case& c : cases) {
    const InstalledApp app = record(QStringLiteral("/A/X.app"), QStringLiteral("X"), std::nullopt, 0, c.used);
    // The same now that dated the cases is passed in, so time spent in the loop cannot push a case
    // over a limit. On failure the age is printed in hours, with -1 for no date.
    EXPECT_EQ(AppRow::lastUsedText(app, c.running, now), c.text)
        << (c.used ? c.used->msecsTo(now) / 3'600'000 : -1) << " h, running=" << c.running;
  }
}

// What runs is the model's reading, told through links: an application's row says it is open while
// it runs and follows its quit at the next reading; in the demonstration nothing of this machine runs.
TEST(AppRow, RunningIsToldThroughLinksFollowsAQuitAndNeverInDemonstration) {
  Tree t;
  const QString real = t.app(QStringLiteral("Editor"));
  // The record carries the link's path while the process is reported under the real one, so a
  // plain comparison of the two paths would not match.
  const QString linked = t / QStringLiteral("HomeApplications/Editor.app");
  QFile::link(real, linked);
  t.sys->run(3, real, QStringLiteral("com.acme.Editor"));
  AppsModel model(t.env);
  const InstalledApp app = record(linked, QStringLiteral("Editor"), QStringLiteral("com.acme.Editor"));
  model.setApps({app});
  model.setLastScan(QDateTime::currentDateTime());
  AppsView view(model);
  view.resize(1040, 800);
  view.show();
  // Looks the label up afresh at each call, because a new list or reading may have replaced the
  // row. With no row or no label it gives an empty text rather than failing.
  const auto shownUse = [&] {
    const QList<AppRow*> rows = view.rows();
    const auto* used = rows.isEmpty() ? nullptr : rows.first()->findChild<AppsUi::ElidedLine*>(QStringLiteral("appLastUsed"));
    return used ? used->text() : QString();
  };
  ASSERT_TRUE(waitFor([&] { return model.runsNow(app); }));
  EXPECT_EQ(shownUse(), L("Ouverte en ce moment"));
  {
    // The list of running applications is changed under its lock, and the block lets the lock go
    // before a new reading is asked for.
    QMutexLocker l(&t.sys->lock);
    t.sys->running.clear();
  }
  model.readRunning();
  ASSERT_TRUE(waitFor([&] { return !model.runsNow(app); }));
  EXPECT_NE(shownUse(), L("Ouverte en ce moment"));

  Switch demo(Demo::active, true);
  // The application is put back among the running ones, so the switch alone can explain why the
  // model still says it is not open.
  t.sys->run(4, real, QStringLiteral("com.acme.Editor"));
  model.readRunning();
  // Nothing is expected to change, so there is no condition to wait for. The pause gives a wrong
  // reading time to arrive before the check.
  QTest::qWait(100);
  EXPECT_FALSE(model.runsNow(app));
}

TEST(AppRow, OpensOntoPathAndActions) {
  QStringList revealed;
  int uninstalls = 0;
  const InstalledApp app = record(QStringLiteral("/Applications/Some/Very/Long/Path/To/An/Application Named Editor.app"),
                                  QStringLiteral("Editor"), std::nullopt, 123'000'000);
  // The two callbacks stand in for the uninstall and the file manager: one counts calls, the other
  // records the path and answers true, which keeps the failure note hidden.
  AppRow row(app, false, [&] { ++uninstalls; }, [&](const QString& p) {
    revealed << p;
    return true;
  });
  row.resize(720, 120);
  row.show();
  EXPECT_FALSE(row.isOpen());
  EXPECT_FALSE(row.uninstallButton()->isVisible());
  row.toggle();
  EXPECT_TRUE(row.isOpen());
  EXPECT_TRUE(row.uninstallButton()->isVisible());
  row.revealButton()->click();
  row.uninstallButton()->click();
  EXPECT_EQ(revealed, QStringList{app.url});
  EXPECT_FALSE(row.revealFailedNote()->isVisibleTo(&row)) << "the file manager answered";
  EXPECT_EQ(uninstalls, 1);
  // A path too long for its room keeps its beginning and the bundle's name.
  auto* path = row.findChild<AppsUi::ElidedLine*>(QStringLiteral("appPath"));
  ASSERT_TRUE(path);
  // shown() is the text after shortening, so it depends on the row's width of 720 set above. The
  // ellipsis has to fall in the middle, with both ends still readable.
  const QString shown = path->shown();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/App"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Editor.app"))) << shown.toStdString();
}

// The details unfold over a few frames, reachable from the start, and fold away the same way; a
// note shown under them makes room for itself; a still picture shows them at once.
TEST(AppRow, DetailsUnfoldOverAFewFrames) {
  QWidget list;
  auto* column = new QVBoxLayout(&list);
  // The reveal callback answers false, so the click further down brings up the failure note and
  // makes the details grow.
  auto* row = new AppRow(record(QStringLiteral("/opt/Editor"), QStringLiteral("Editor"), std::nullopt, 1000), false, [] {},
                         [](const QString&) { return false; });
  column->addWidget(row);
  // The stretch takes the spare height of the list. Without it the row would be given all 400
  // pixels and the height checks would say little about the row itself.
  column->addStretch(1);
  list.resize(720, 400);
  list.show();
  QCoreApplication::processEvents();
  QWidget* details = row->details();
  QElapsedTimer clock;
  clock.start();
  row->toggle();
  // Read straight after the toggle, before events are handled: the height limit still starts near
  // zero, though the button already counts as visible.
  EXPECT_LT(details->maximumHeight(), 10);
  EXPECT_TRUE(row->uninstallButton()->isVisible());
  // QWIDGETSIZE_MAX is Qt's value for no limit. The unfolding has to end by lifting the limit, not
  // by fixing the final height, or the note shown later would have no room.
  ASSERT_TRUE(waitFor([&] { return details->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
  // A lower bound on the time taken, which shows that the details did not jump open at once. The
  // wait above holds the upper bound of 2000 ms.
  EXPECT_GE(clock.elapsed(), 140);
  QCoreApplication::processEvents();
  EXPECT_GE(details->height(), details->sizeHint().height());

  const int before = details->height();
  row->revealButton()->click();
  // Layout changes travel as posted events, and handling one can post another for the parent.
  // Several passes let the new height settle before it is measured.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QWidget* note = row->revealFailedNote();
  ASSERT_TRUE(note->isVisible());
  EXPECT_GT(details->height(), before);
  // A wrapped text's height depends on its width, so the note is compared with the height needed
  // at the width it was really given.
  EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "never squeezed";
  EXPECT_TRUE(details->rect().contains(QRect(note->mapTo(details, QPoint()), note->size())));

  row->toggle();
  EXPECT_TRUE(details->isVisible()) << "folds over a few frames";
  // isVisibleTo asks whether the details would show if the row did, so the answer comes from their
  // own hidden state and not from the window.
  ASSERT_TRUE(waitFor([&] { return !details->isVisibleTo(row); }, 2000));

  Switch still(Snapshot::active, true);
  row->toggle();
  // No wait here on purpose: with the still-picture flag set, the details have to be open and
  // without a height limit as soon as toggle returns.
  EXPECT_TRUE(details->isVisibleTo(row));
  EXPECT_EQ(details->maximumHeight(), QWIDGETSIZE_MAX);
}

// A path in the home is written from "~", as on every other screen; the file manager still gets
// the full path.
TEST(AppRow, WritesTheHomeAsTilde) {
  const InstalledApp app = record(Disk::home() + QStringLiteral("/apps/work/Tool.AppImage"), QStringLiteral("Tool"), std::nullopt, 1'000);
  QStringList revealed;
  AppRow row(app, false, {}, [&](const QString& p) {
    revealed << p;
    return true;
  });
  row.resize(720, 120);
  row.show();
  row.toggle();
  auto* path = row.findChild<AppsUi::ElidedLine*>(QStringLiteral("appPath"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->shown(), QStringLiteral("~/apps/work/Tool.AppImage"));
  row.revealButton()->click();
  EXPECT_EQ(revealed, QStringList{app.url});
}

// A click on "Voir dans le Finder" that reaches no file manager says so in the row, until a
// later click reaches one.
TEST(AppRow, SaysWhenNoFileManagerAnswers) {
  bool answers = false;
  const InstalledApp app = record(QStringLiteral("/opt/Editor"), QStringLiteral("Editor"), std::nullopt, 1000);
  // The answer is captured by reference, so the test can change it between two clicks. With true
  // as the last argument the details are open from the start, and the note can show without a
  // toggle.
  AppRow row(app, false, [] {}, [&answers](const QString&) { return answers; }, true);
  row.resize(720, 160);
  row.show();
  ASSERT_FALSE(row.revealFailedNote()->isVisibleTo(&row));
  row.revealButton()->click();
  ASSERT_TRUE(row.revealFailedNote()->isVisibleTo(&row));
  EXPECT_EQ(qobject_cast<QLabel*>(row.revealFailedNote())->text(), L("Aucun gestionnaire de fichiers n'a répondu."));
  answers = true;
  row.revealButton()->click();
  EXPECT_FALSE(row.revealFailedNote()->isVisibleTo(&row));
}

// A Flatpak application is offered for removal only where Flatpak can remove it; what goes to
// the Trash always is.
TEST(AppsView, FlatpakAppsAreUninstalledOnlyWithFlatpak) {
  InstalledApp flatpak = record(QStringLiteral("/var/lib/flatpak/app/org.example.Paint"), QStringLiteral("Paint"),
                                QStringLiteral("org.example.Paint"), 2000);
  flatpak.kind = AppKind::flatpakSystem;
  InstalledApp image = record(QStringLiteral("/home/u/Apps/Tool.AppImage"), QStringLiteral("Tool"), std::nullopt, 1000);
  image.kind = AppKind::appImage;
  for (const bool withFlatpak : {false, true}) {
    AppsEnv env = quietEnv();
    // Whether this function is set is what stands for Flatpak being there; the first pass leaves
    // it unset.
    if (withFlatpak) env.removeFlatpak = [](const InstalledApp&) { return true; };
    std::unique_ptr<AppsModel> model(listed(env, {flatpak, image}));
    AppsView view(*model);
    view.resize(900, 700);
    ASSERT_EQ(view.rows().size(), 2);
    for (AppRow* row : view.rows()) {
      const bool offered = row->uninstallButton() != nullptr;
      // Expected offers: the AppImage in both passes, the Flatpak application in the second one
      // alone. A row that is not offered removal has no button at all, hence the null test above.
      EXPECT_EQ(offered, row->app().kind == AppKind::appImage || withFlatpak)
          << row->app().name.toStdString() << " with Flatpak " << withFlatpak;
    }
    if (withFlatpak) continue;
    // Nor does the model start one.
    model->prepare(flatpak);
    // The search has to be over before uninstall is called, so that a refusal cannot be put down
    // to a search still under way.
    ASSERT_TRUE(waitFor([&] { return !model->findingLeftovers(); }, 5000));
    model->uninstall();
    EXPECT_FALSE(model->uninstalling());
  }
}

TEST(AppsView, ListsSearchesAndClearsTheSearch) {
  std::unique_ptr<AppsModel> model(listed(quietEnv(), sample(3)));
  AppsView view(*model);
  view.resize(900, 700);
  ASSERT_EQ(view.rows().size(), 3);
  // Separators stand between rows, so n rows have n - 1 of them: 2 for three rows, and 0 once the
  // search leaves one.
  EXPECT_EQ(view.listCard()->findChildren<QWidget*>(QStringLiteral("appSeparator")).size(), 2);
  EXPECT_EQ(view.scanLabel()->text(), L("%@ apps · analysé %@", 3, L("à l'instant")));
  // Largest first by default; the picker orders by name.
  EXPECT_EQ(view.rows().first()->app().name, QStringLiteral("App 0"));
  model->setSortBySize(false);
  // The order was changed on the model, not through the picker, so this checks that the control
  // follows the model.
  EXPECT_EQ(view.sortPicker()->selection(), QVariant(false));

  view.searchField()->setText(QStringLiteral("App 1"));
  EXPECT_EQ(model->search(), QStringLiteral("App 1"));
  ASSERT_EQ(view.rows().size(), 1);
  EXPECT_EQ(view.listCard()->findChildren<QWidget*>(QStringLiteral("appSeparator")).size(), 0);
  // The header counts every application, not the filtered ones.
  EXPECT_EQ(view.scanLabel()->text(), L("%@ apps · analysé %@", 3, L("à l'instant")));

  // Spaces are searched as typed.
  view.searchField()->setText(QStringLiteral("   "));
  // No sample name holds three spaces in a row, so nothing matches. Were the text trimmed, the
  // search would be empty and all three rows would be back.
  ASSERT_TRUE(view.emptyState());
  EXPECT_TRUE(view.rows().isEmpty());
  auto* empty = view.emptyState();
  bool quoted = false;
  for (QLabel* l : empty->findChildren<QLabel*>()) quoted = quoted || l->text() == L("Aucune app ne correspond à « %@ ».", QStringLiteral("   "));
  EXPECT_TRUE(quoted);
  // The button has to clear both sides: the model's search and the text in the field. Clearing one
  // alone would leave the field and the list in disagreement.
  empty->button()->click();
  EXPECT_TRUE(model->search().isEmpty());
  EXPECT_TRUE(view.searchField()->text().isEmpty());
  EXPECT_EQ(view.rows().size(), 3);
}

TEST(AppsView, EmptyInventoryShowsAnEmptyListAndScanningShowsProgress) {
  AppsModel model(quietEnv());
  // The scan time is fresh, so the scan that starts on show comes from the list being empty and
  // not from its age.
  model.setLastScan(QDateTime::currentDateTime());
  AppsView view(model);
  EXPECT_TRUE(view.listCard());
  EXPECT_TRUE(view.rows().isEmpty());
  EXPECT_FALSE(view.emptyState());
  // Shown with an empty list, the screen scans.
  view.show();
  EXPECT_TRUE(model.loading());
  EXPECT_TRUE(view.scanning());
  EXPECT_FALSE(view.listCard());
  waitFor([&] { return !model.loading(); });
  EXPECT_TRUE(view.listCard());
}

TEST(AppsView, AFreshListIsNotScannedAgain) {
  std::unique_ptr<AppsModel> model(listed(quietEnv(), sample(2)));
  // Well inside the half hour, so a slow machine cannot carry it over the limit.
  model->setLastScan(QDateTime::currentDateTime().addSecs(-1780));
  {
    // The block destroys this view before the next is made, so the second check sees the effect of
    // the second view alone.
    AppsView view(*model);
    view.show();
    EXPECT_FALSE(model->loading());
  }
  // One second past the limit of 1800, where 1780 above was still fresh.
  model->setLastScan(QDateTime::currentDateTime().addSecs(-1801));
  AppsView view(*model);
  view.show();
  EXPECT_TRUE(model->loading());
  // Lets the scan end before the view and the model are destroyed.
  waitFor([&] { return !model->loading(); });
}

TEST(AppsView, ScreenshotsShowElevenRowsAndNoField) {
  // Set before the view is built, since the rows and the missing search field are checked without
  // ever showing it.
  Switch snap(Snapshot::active, true);
  std::unique_ptr<AppsModel> model(listed(quietEnv(), sample(30)));
  AppsView view(*model);
  EXPECT_EQ(view.rows().size(), 11);
  EXPECT_FALSE(view.searchField());
  EXPECT_EQ(view.rows().first()->app().name, QStringLiteral("App 0"));
  // Exactly as many applications as the limit, so none may be dropped at the boundary.
  model->setApps(sample(11));
  EXPECT_EQ(view.rows().size(), 11);
}

// A picture is one screenful: a row its bottom edge would cut is left out, with the separator
// above it; with room for all eleven, all show.
TEST(AppsView, ScreenshotsShowOnlyWholeRows) {
  Switch snap(Snapshot::active, true);
  std::unique_ptr<AppsModel> model(listed(quietEnv(), sample(30)));
  for (const int height : {600, 2000}) {
    AppsView view(*model);
    // The view is laid out and its children count as visible, but no window appears on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1040, height);
    view.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Rows that do not fit are hidden and not removed, so the count stays 11 at both heights.
    ASSERT_EQ(view.rows().size(), 11);
    int shown = 0;
    for (AppRow* row : view.rows()) {
      if (!row->isVisible()) continue;
      ++shown;
      // The point is the row's bottom edge, moved into the view's coordinates so that it can be
      // compared with the view's height.
      EXPECT_LE(row->mapTo(&view, QPoint(0, row->height())).y(), height) << row->app().name.toStdString();
    }
    const QList<QWidget*> separators = view.listCard()->findChildren<QWidget*>(QStringLiteral("appSeparator"));
    int separatorsShown = 0;
    for (QWidget* s : separators) separatorsShown += s->isVisible() ? 1 : 0;
    EXPECT_EQ(separatorsShown, shown - 1) << height;
    if (height == 2000) {
      EXPECT_EQ(shown, 11);
    } else {
      EXPECT_GT(shown, 0);
      EXPECT_LT(shown, 11);
      // Nothing but whole rows: the first row left out would have reached past the bottom.
      AppRow* next = view.rows()[shown];
      // Shown rows come first, so the index equal to their count is the first row left out.
      EXPECT_FALSE(next->isVisible());
    }
  }
}

TEST(AppsView, EqualIdsGetTheirOwnRows) {
  const InstalledApp a = record(QStringLiteral("/Apps/Same.app"), QStringLiteral("Same"), std::nullopt, 10);
  // Equal applications still need different keys, since a set of the three keys has to keep three
  // entries.
  const QStringList keys = AppsView::rowKeys({a, a, a});
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3);
  std::unique_ptr<AppsModel> model(listed(quietEnv(), {a, a}));
  AppsView view(*model);
  ASSERT_EQ(view.rows().size(), 2);
  // The open state has to follow the row's key across a rebuild. Sizes 10, 10 and 1 keep the two
  // equal applications ahead of the added one, so the second row is still the second.
  view.rows()[1]->toggle();
  // The list is built again (a new scan result): only the second row stays open.
  model->setApps({a, a, record(QStringLiteral("/Apps/Other.app"), QStringLiteral("Other"), std::nullopt, 1)});
  ASSERT_EQ(view.rows().size(), 3);
  EXPECT_FALSE(view.rows()[0]->isOpen());
  EXPECT_TRUE(view.rows()[1]->isOpen());
}

// F5 and every change of the list build it anew: the keyboard stays on the same application's row
// or button, wherever the new list puts it, and never goes to the sidebar.
TEST(AppsView, TheKeyboardStaysWithItsApplicationAcrossANewList) {
  Tree t;
  AppsModel model(t.env);
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  QWidget window;
  auto* line = new QHBoxLayout(&window);
  // Gives the focus somewhere wrong to go: were the row deleted with nothing taking over, this
  // button could receive it.
  line->addWidget(new QPushButton(QStringLiteral("sidebar"), &window));
  auto* view = new AppsView(model, Section::apps, &window);
  line->addWidget(view);
  window.resize(1040, 1400);
  window.show();
  // A widget reports hasFocus in an active window only, so the checks below depend on this step.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Searches the current rows each time. A change of the list builds new rows, so a pointer kept
  // from before it could point to a deleted one.
  const auto editor = [&]() -> AppRow* {
    for (AppRow* r : view->rows())
      if (r->app().name == QStringLiteral("Editor")) return r;
    return nullptr;
  };
  ASSERT_TRUE(editor());
  const qsizetype before = view->rows().indexOf(editor());
  // Opened once, so that both buttons can take the focus. The row then has to stay open through
  // the nine changes that follow, which is checked after each.
  editor()->toggle();

  struct Control {
    const char* name;
    std::function<QWidget*(AppRow*)> of;
  };
  const Control controls[] = {
      {"the row", [](AppRow* r) -> QWidget* { return r; }},
      {"Voir", [](AppRow* r) -> QWidget* { return r->revealButton(); }},
      {"Désinstaller", [](AppRow* r) -> QWidget* { return r->uninstallButton(); }},
  };
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      // Grown past every other, the application comes first once read again.
      {"F5", [&] {
         // Adds 4,000,000 bytes to the application so that the new scan moves its row; the file
         // has to be there before readAgain starts.
         file(t.app(QStringLiteral("Editor")) + QStringLiteral("/Contents/Resources/big.bin"), QByteArray(4'000'000, 'x'));
         view->readAgain();
         ASSERT_TRUE(model.loading());
         ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
       }},
      {"by name", [&] { model.setSortBySize(false); }},
      {"by size", [&] { model.setSortBySize(true); }},
  };
  for (const Control& c : controls) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(c.name) + " / " + change.name);
      QWidget* focused = c.of(editor());
      ASSERT_TRUE(focused);
      // The Tab reason marks the focus as coming from the keyboard, which the ring shown at the
      // end depends on.
      focused->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(focused->hasFocus());
      change.make();
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      ASSERT_TRUE(editor());
      EXPECT_TRUE(editor()->isOpen());
      QWidget* now = QApplication::focusWidget();
      // Compared with the same control taken from the new list, not with the widget focused before
      // the change.
      EXPECT_EQ(now, c.of(editor())) << (now ? now->objectName().toStdString() : "nothing");
      EXPECT_TRUE(now && KeyFocus::shown(now));
    }
  }
  // Guards the test itself: had the row kept its place, focus restored by position alone would
  // have passed too.
  EXPECT_NE(view->rows().indexOf(editor()), before) << "the list put the row elsewhere";
}

TEST(AppsView, UninstallBannerCountsFilesLeftBehindAndOffersUndo) {
  struct Case {
    qsizetype notMoved;
    QString text;
  };
  const Case cases[] = {
      {0, L("%@ est désinstallée. %@ dans la Corbeille : l'app et tous ses fichiers.", QStringLiteral("Editor"), Fmt::bytes(5'000'000))},
      {1, L("%@ est désinstallée. %@ dans la Corbeille, mais 1 fichier caché n'a pas pu y être mis.", QStringLiteral("Editor"),
            Fmt::bytes(5'000'000))},
      {3, L("%@ est désinstallée. %@ dans la Corbeille, mais %@ fichiers cachés n'ont pas pu y être mis.",
            QStringLiteral("Editor"), Fmt::bytes(5'000'000), 3)},
  };
  // One file left behind has a sentence of its own, while 0 and 3 take the complete and the plural
  // wording.
  for (const Case& c : cases) EXPECT_EQ(AppsView::removedText(QStringLiteral("Editor"), 5'000'000, c.notMoved), c.text);

  // Three ticked files that cannot move: the banner names them and "Voir" shows the first.
  Tree t;
  // The real move is kept and wrapped: a path containing "Containers" gets an empty result, which
  // counts as a failed move, and the others still go to the fixture's Trash.
  auto real = t.env.moveToTrash;
  t.env.moveToTrash = [real](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
    if (path.contains(QLatin1String("Containers"))) return std::optional<Moved>();
    return real(path, seen);
  };
  QTemporaryDir data;
  Journal journal(data.path() + QStringLiteral("/journal.json"));
  AppsModel model(t.env, &journal);
  model.load();
  waitFor([&] { return !model.loading(); });
  AppsView view(model);
  InstalledApp editor;
  for (const InstalledApp& a : model.apps())
    if (a.name == QStringLiteral("Editor")) editor = a;
  model.prepare(editor);
  waitFor([&] { return !model.findingLeftovers(); });
  model.uninstall();
  waitFor([&] { return !model.uninstalling(); });
  ASSERT_TRUE(view.banners().contains(QStringLiteral("removed")));
  EXPECT_EQ(view.bannerText(QStringLiteral("removed")),
            AppsView::removedText(QStringLiteral("Editor"), model.lastRemoved()->trashed, 3));
  ASSERT_TRUE(view.showNotMovedButton());
  view.showNotMovedButton()->click();
  EXPECT_EQ(*t.revealed, QStringList{model.notMoved().first()});
  ASSERT_TRUE(view.undoButton());

  // Once the Trash no longer holds anything of it, the banner stays without "Annuler".
  for (const Moved& m : model.undo()) Disk::remove(m.inTrash);
  // A second view on the same model has to rebuild the banner from the model's state alone, having
  // seen none of the uninstall.
  AppsView again(model);
  EXPECT_TRUE(again.banners().contains(QStringLiteral("removed")));
  EXPECT_FALSE(again.undoButton());
  EXPECT_TRUE(again.showNotMovedButton());
}

TEST(AppsView, SheetFollowsTheChoiceAndItsButtons) {
  Tree t;
  QTemporaryDir data;
  Journal journal(data.path() + QStringLiteral("/journal.json"));
  AppsModel model(t.env, &journal);
  model.load();
  waitFor([&] { return !model.loading(); });
  AppsView view(model);
  view.resize(1040, 700);
  view.show();
  InstalledApp editor;
  for (const InstalledApp& a : model.apps())
    if (a.name == QStringLiteral("Editor")) editor = a;

  // The row's "Désinstaller…" opens the sheet while the search runs.
  AppRow* row = nullptr;
  for (AppRow* r : view.rows())
    if (r->app().name == QStringLiteral("Editor")) row = r;
  ASSERT_TRUE(row);
  row->toggle();
  row->uninstallButton()->click();
  ASSERT_TRUE(view.sheet());
  // In the window, over the whole page, not a window of its own.
  EXPECT_EQ(Sheet::openIn(&view), Sheet::of(view.sheet()));
  EXPECT_TRUE(sheets::coversWindow(Sheet::openIn(&view), &view));
  EXPECT_EQ(Sheet::openIn(&view)->panelRect().width(), 560);
  EXPECT_EQ(view.sheet()->state(), QStringLiteral("searching"));
  EXPECT_FALSE(view.sheet()->uninstallButton()->isEnabled());
  // Its default waits for the search: the keyboard is on the sheet's first control, ring shown.
  QWidget* keyboard = view.window()->focusWidget();
  ASSERT_TRUE(keyboard);
  EXPECT_TRUE(view.sheet()->isAncestorOf(keyboard));
  EXPECT_TRUE(KeyFocus::byKeyboard(keyboard));
  // While the search runs no leftover counts yet, so the total is the application's own size.
  EXPECT_EQ(view.sheet()->totalLabel()->text(), L("Total : %@", Fmt::bytes(editor.size)));
  waitFor([&] { return !model.findingLeftovers(); });
  UninstallSheet* sheet = view.sheet();
  ASSERT_EQ(sheet->state(), QStringLiteral("list"));
  EXPECT_TRUE(sheet->uninstallButton()->isEnabled());
  ASSERT_EQ(sheet->checkboxes().size(), model.leftovers().size());
  // Boxes and leftovers share one order, so index i means the same file in both.
  for (qsizetype i = 0; i < model.leftovers().size(); ++i)
    EXPECT_EQ(sheet->checkboxes()[i]->isOn(), model.leftovers()[i].selected);
  // Unticking every file leaves the application's own size.
  for (Checkbox* box : sheet->checkboxes())
    if (box->isOn()) box->click();
  EXPECT_EQ(sheet->totalLabel()->text(), L("Total : %@", Fmt::bytes(editor.size)));
  // The clicks have to reach the model, because the uninstall reads its choice there and not from
  // the boxes.
  for (const Leftover& l : model.leftovers()) EXPECT_FALSE(l.selected);
  sheet->checkboxes().first()->click();
  EXPECT_EQ(UninstallSheet::total(editor, model.leftovers()), editor.size + model.leftovers().first().size);

  // "Annuler": the choice is dropped and the sheet goes.
  sheet->cancelButton()->click();
  EXPECT_FALSE(model.target());
  EXPECT_FALSE(view.sheet());
  EXPECT_FALSE(Sheet::openIn(&view));

  // Escape: only the target is cleared.
  model.prepare(editor);
  waitFor([&] { return !model.findingLeftovers(); });
  ASSERT_TRUE(Sheet::openIn(&view));
  // Escape goes through the sheet's host and not a button, so this checks that closing from
  // outside also clears the model's target.
  sheets::escape(Sheet::openIn(&view));
  EXPECT_FALSE(model.target());
  EXPECT_FALSE(view.sheet());
  EXPECT_FALSE(Sheet::openIn(&view));
  EXPECT_FALSE(model.uninstalling());

  // "Désinstaller": the uninstall starts and the sheet closes at once.
  model.prepare(editor);
  waitFor([&] { return !model.findingLeftovers(); });
  view.sheet()->uninstallButton()->click();
  // Checked before any wait: the sheet has to go as soon as the work starts, not when it ends.
  EXPECT_TRUE(model.uninstalling());
  EXPECT_FALSE(view.sheet());
  waitFor([&] { return !model.uninstalling(); });
  EXPECT_FALSE(exists(editor.url));
  ASSERT_TRUE(view.undoButton());
  view.undoButton()->click();
  // Putting the files back takes time too, so the test waits for the result before it looks for
  // the banner and the application on disk.
  waitFor([&] { return model.restored().has_value(); });
  EXPECT_TRUE(view.banners().contains(QStringLiteral("restored")));
  EXPECT_TRUE(exists(editor.url));
}

TEST(UninstallSheet, LabelsTotalsAndALongList) {
  // The label keeps the last two parts of the path, the folder and the name.
  EXPECT_EQ(UninstallSheet::label(QStringLiteral("/Users/me/Library/Preferences/com.example.app.plist")),
            QStringLiteral("Preferences › com.example.app.plist"));
  const InstalledApp app = record(QStringLiteral("/A/X.app"), QStringLiteral("X"), std::nullopt, 100);
  const QList<Leftover> files = {{QUuid::createUuid(), QStringLiteral("/l/a"), 10, true, std::nullopt},
                                 {QUuid::createUuid(), QStringLiteral("/l/b"), 20, false, std::nullopt},
                                 {QUuid::createUuid(), QStringLiteral("/l/c"), 40, true, std::nullopt}};
  // Unticked files do not count: 100 + 10 + 40 = 150, with the 20 of the second file left out.
  EXPECT_EQ(UninstallSheet::total(app, files), 150);
  EXPECT_EQ(UninstallSheet::total(app, {}), 100);

  // Found files taller than the room scroll inside it; none found says so.
  Tree t;
  for (int i = 0; i < 30; ++i) file(t.lib(QStringLiteral("Caches/com.acme.Editor.part%1").arg(i)));
  AppsModel model(t.env);
  const InstalledApp editor = record(t.app(QStringLiteral("Editor")), QStringLiteral("Editor"), QStringLiteral("com.acme.Editor"));
  model.prepare(editor);
  // Built while the search is still running, so the list has to appear in a sheet that already
  // exists once the model is done.
  UninstallSheet sheet(model, editor, {});
  waitFor([&] { return !model.findingLeftovers(); });
  ASSERT_TRUE(sheet.listArea());
  EXPECT_EQ(sheet.listArea()->height(), 220);
  // The area stays at 220 while its content wants more, which is what makes it scroll instead of
  // stretching the sheet.
  EXPECT_GT(sheet.listArea()->widget()->sizeHint().height(), 220);

  // No file in the fixture carries this identifier, so the search ends with nothing and the sheet
  // has to show its "none" state without a list.
  const InstalledApp nothing = record(t.app(QStringLiteral("Plain")), QStringLiteral("Nothing"), QStringLiteral("org.none.x"));
  model.prepare(nothing);
  UninstallSheet empty(model, nothing, {});
  waitFor([&] { return !model.findingLeftovers(); });
  EXPECT_EQ(empty.state(), QStringLiteral("none"));
  EXPECT_FALSE(empty.listArea());
}
