// Flatpak's pending updates and the update of one application, the system's pending updates
// (PackageKit, apt), and what the screen says and offers when a source is missing here.
#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <atomic>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Platform/Applications.h"
#include "Updates/FlatpakReader.h"
#include "Updates/UpdatesView.h"
#include "UpdatesTestSupport.h"

using namespace UpdatesTest;

namespace {

// A fake flatpak: the user's installation answers with the fixture outputs, the system's has
// nothing; `update` prints and ends with the given status.
QString fakeFlatpak(World& w, int updateStatus = 0) {
  // The outputs go into files that the script prints with cat, so their text needs no quoting for
  // the shell.
  const QByteArray list = fixture("flatpak-list.txt"), updates = fixture("flatpak-updates.txt");
  QFile l(w.dir.filePath(QStringLiteral("list.txt")));
  l.open(QIODevice::WriteOnly);
  l.write(list);
  l.close();
  QFile u(w.dir.filePath(QStringLiteral("updates.txt")));
  u.open(QIODevice::WriteOnly);
  u.write(updates);
  u.close();
  const QByteArray dir = w.dir.path().toUtf8();
  // The script first appends its arguments to "calls", which lets a test read back exactly what
  // was run. It then matches arguments 1, 3 and 4 and leaves the second out, so "update
  // --noninteractive --user org.flat.Paint" is matched as "update --user org.flat.Paint". Anything
  // else, such as a question about the system's installation, ends with status 1.
  return writeScript(w.dir.filePath(QStringLiteral("flatpak")),
                     "echo \"$@\" >> '" + dir + "/calls'\n"
                     "case \"$1 $3 $4\" in\n"
                     "  'list --user --columns=application,name,version,branch') cat '" + dir + "/list.txt' ;;\n"
                     "  'remote-ls --app --user') cat '" + dir + "/updates.txt' ;;\n"
                     "  'update --user org.flat.Paint') echo 'Updating org.flat.Paint'; exit " +
                         QByteArray::number(updateStatus) + " ;;\n"
                     "  *) exit 1 ;;\n"
                     "esac\n");
}
}  // namespace

TEST(Flatpak, ListsAndUpdatesAreRead) {
  const QList<FlatpakReader::FlatpakApp> installed = FlatpakReader::parseFlatpakList(QString::fromUtf8(fixture("flatpak-list.txt")));
  ASSERT_EQ(installed.size(), 2);  // the heading and a name that is not an id are skipped
  EXPECT_EQ(installed[0].id, QStringLiteral("org.flat.Paint"));
  EXPECT_EQ(installed[0].name, QStringLiteral("Paint"));
  EXPECT_EQ(installed[0].version, QStringLiteral("2.1.0"));
  // A missing version is an empty text and the entry is kept; its branch serves in place of a
  // version later on.
  EXPECT_EQ(installed[1].version, QString());
  EXPECT_EQ(installed[1].branch, QStringLiteral("stable"));
  const QList<FlatpakReader::FlatpakApp> pending = FlatpakReader::parseFlatpakUpdates(QString::fromUtf8(fixture("flatpak-updates.txt")));
  // Three are pending but two are installed. The check of both installations below relies on this
  // difference.
  ASSERT_EQ(pending.size(), 3);
  EXPECT_EQ(pending[0].version, QStringLiteral("2.2.0"));
  // An id needs dots and plain characters. It ends up as a command argument, where "--user" would
  // be taken for an option.
  for (const auto& [id, ok] : std::vector<std::pair<const char*, bool>>{
           {"org.flat.Paint", true}, {"--user", false}, {"Paint", false}, {"org.x;rm", false}, {"", false}})
    EXPECT_EQ(FlatpakReader::isFlatpakId(QString::fromUtf8(id)), ok) << id;
}

TEST(Flatpak, CheckOfBothInstallations) {
  World w;
  const QString flatpak = fakeFlatpak(w);
  const QString entries = w.dir.filePath(QStringLiteral("exports"));
  QDir().mkpath(entries);
  // An empty file is enough, since its existence under the application's id is what gives the row
  // a path. The other application gets none, so its row must have no path.
  QFile(entries + QStringLiteral("/org.flat.Paint.desktop")).open(QIODevice::WriteOnly);
  const FlatpakResult r = FlatpakReader::flatpakUpdates(flatpak, entries, QString(), 10);
  // Two installed in the user's installation, which answered; the system's said nothing.
  EXPECT_EQ(r.found, 2);
  EXPECT_EQ(r.answered, 2);
  ASSERT_EQ(r.rows.size(), 2);  // an update of an application not installed is no row
  EXPECT_EQ(r.rows[0].name, QStringLiteral("Paint"));
  EXPECT_EQ(r.rows[0].installed, QStringLiteral("2.1.0"));
  EXPECT_EQ(r.rows[0].available, QStringLiteral("2.2.0"));
  EXPECT_EQ(r.rows[0].path, entries + QStringLiteral("/org.flat.Paint.desktop"));
  // The source records the installation as well as the id, because the update command must address
  // the same installation, here with --user.
  EXPECT_EQ(r.rows[0].source, (AppUpdate::Source{AppUpdate::Source::flatpakUser, QStringLiteral("org.flat.Paint")}));
  // Without versions, the branches are shown.
  EXPECT_EQ(r.rows[1].installed, QStringLiteral("stable"));
  EXPECT_FALSE(r.rows[1].path.has_value());
  // Without a flatpak program there is nothing to ask, and the count stays 0 even though the
  // desktop entry exists.
  EXPECT_EQ(FlatpakReader::flatpakUpdates(std::nullopt, entries, QString(), 10).found, 0);
}

TEST(Flatpak, UpdateRunsThroughTheRunnerWithItsLog) {
  // The same update is run once to success and once to exit status 3; what differs is the rows
  // that remain and the end of the log.
  for (const int status : {0, 3}) {
    // A new World for each status starts with an empty "calls" file, so the exact comparison at
    // the end sees one run.
    World w;
    w.env.flatpak = fakeFlatpak(w, status);
    UpdatesModel m(w.env);
    const AppUpdate paint{QStringLiteral("Paint"), std::nullopt, QStringLiteral("2.1.0"), QStringLiteral("2.2.0"),
                          AppUpdate::Source{AppUpdate::Source::flatpakUser, QStringLiteral("org.flat.Paint")}};
    const AppUpdate draw{QStringLiteral("Draw"), std::nullopt, QStringLiteral("stable"), QStringLiteral("stable"),
                         AppUpdate::Source{AppUpdate::Source::flatpakUser, QStringLiteral("org.flat.Draw")}};
    // The rows are put in directly, without a scan, so listing commands do not appear among the
    // recorded calls.
    m.loadDemo({draw, paint}, {});
    m.upgrade(paint);
    // The id is set as soon as upgrade() returns, before the program has ended. This is what lets
    // the next call be turned away.
    EXPECT_EQ(m.upgrading(), QStringLiteral("org.flat.Paint"));
    EXPECT_EQ(m.logTool(), QStringLiteral("Flatpak"));
    m.upgrade(draw);  // one at a time
    ASSERT_TRUE(waitUntil([&] { return !m.upgrading(); }));
    // The log opens with the command as shown to the user, without the --noninteractive that the
    // real call carries, and then the program's own output.
    EXPECT_TRUE(m.log().startsWith(QStringLiteral("$ flatpak update --user org.flat.Paint\nUpdating org.flat.Paint\n")));
    if (status == 0) {
      // Success removes the updated row from the list; the recorded calls show that no new listing
      // was needed for it.
      EXPECT_EQ(m.apps(), QList<AppUpdate>{draw});
    } else {
      // On failure both rows stay, so the update can be tried again, and the explanation comes
      // after the program's output.
      EXPECT_TRUE(m.log().endsWith(UpdatesModel::flatpakFailureText(3, QStringLiteral("org.flat.Paint"), true)));
      EXPECT_EQ(m.apps().size(), 2);
    }
    QFile calls(w.dir.filePath(QStringLiteral("calls")));
    calls.open(QIODevice::ReadOnly);
    // One line, and only one: it shows the exact arguments and also that the request for Draw,
    // made while Paint was running, started nothing.
    EXPECT_EQ(calls.readAll(), QByteArray("update --noninteractive --user org.flat.Paint\n"));
  }
}

TEST(SystemUpdatesHere, PackageKitAndAptOutputs) {
  // An identifier is split at its semicolons and its first two parts are used:
  // "bash;5.2.15-2+b7;amd64;debian-security" becomes "bash 5.2.15-2+b7". With an empty version the
  // name stands alone, without a trailing space. An empty name, or text without semicolons, gives
  // no entry.
  EXPECT_EQ(Platform::parsePackageKitIds({QStringLiteral("bash;5.2.15-2+b7;amd64;debian-security"),
                                          QStringLiteral("tzdata;;all;x"), QStringLiteral(";1;x;y"), QStringLiteral("junk")}),
            (QStringList{QStringLiteral("bash 5.2.15-2+b7"), QStringLiteral("tzdata")}));
  EXPECT_EQ(Platform::parseAptUpgradable(QString::fromUtf8(fixture("apt-upgradable.txt"))),
            (QStringList{QStringLiteral("bash 5.2.15-2+b7"), QStringLiteral("libc6 2.36-9+deb12u7"),
                         QStringLiteral("tzdata 2024a-0+deb12u1")}));
  // The heading alone means that nothing is pending: an empty list, not a row.
  EXPECT_TRUE(Platform::parseAptUpgradable(QStringLiteral("Listing... Done\n")).isEmpty());
}

// The first field says whether a means of reading exists, the second what it read. A means that
// read nothing usable is an error; no means at all is "unavailable" and must not be reported as an
// error. In both cases the list is empty.
TEST(SystemUpdatesHere, TheModelSaysWhatItCouldRead) {
  struct Case {
    SystemCheck check;
    bool error, unavailable;
    qsizetype rows;
  };
  const QList<SystemUpdate> two{{QStringLiteral("bash 5.2")}, {QStringLiteral("libc6 2.36")}};
  for (const Case& c : {Case{{true, two}, false, false, 2}, Case{{true, std::nullopt}, true, false, 0},
                        Case{{false, std::nullopt}, false, true, 0}}) {
    World w;
    // The result is waited for after the scan has begun, so the check holds its own copy of the
    // case.
    w.env.systemCheck = [c](double) { return c.check; };
    UpdatesModel m(w.env);
    m.scanSystem();
    ASSERT_TRUE(waitUntil([&] { return !m.systemScanning(); }));
    EXPECT_EQ(m.systemError(), c.error);
    EXPECT_EQ(m.systemUnavailable(), c.unavailable);
    EXPECT_EQ(m.system().size(), c.rows);
  }
}

TEST(UpdatesScreenHere, NothingToCheckIsSaidAndButtonsThatCannotWorkAreNotShown) {
  World w;
  w.env.systemCheck = [](double) { return SystemCheck{false, std::nullopt}; };
  w.env.softwareCenter = false;
  UpdatesModel m(w.env);
  m.scan();
  // Applications and system are scanned separately and can end in either order, so the texts are
  // judged only once both are done.
  ASSERT_TRUE(waitUntil([&] { return !m.scanning() && !m.systemScanning(); }));
  EXPECT_TRUE(m.noSource());
  EXPECT_EQ(UpdatesView::appsText(m),
            L("Je n'ai trouvé ici aucune source de mises à jour pour tes apps : ni annonce de mise à jour, ni Flatpak, ni Homebrew."));
  EXPECT_EQ(UpdatesView::systemText(m), L("Je ne trouve ici aucun moyen de lire les mises à jour du système."));
  {
    UpdatesView view(m);
    // Widgets are found by object name, so renaming one in the view would make this check pass
    // without testing anything.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("storeCard")));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("systemOpen")));
  }
  // With a software center, one button opens it (the store card's: two would open the same); with
  // Flatpak found, its applications are what is checked.
  int opened = 0;
  w.env.softwareCenter = true;
  w.env.openSoftwareUpdates = [&opened] { ++opened; };
  w.env.flatpak = fakeFlatpak(w);
  // The environment has changed, so a second model is built and scanned from the start instead of
  // reusing the first one's results.
  UpdatesModel m2(w.env);
  m2.scan();
  ASSERT_TRUE(waitUntil([&] { return !m2.scanning() && !m2.systemScanning(); }));
  EXPECT_FALSE(m2.noSource());
  // Both installed Flatpak applications count as checked, and both have an update waiting.
  EXPECT_EQ(m2.checkedCount(), 2);
  EXPECT_EQ(m2.apps().size(), 2);
  UpdatesView view(m2);
  ASSERT_TRUE(view.findChild<QWidget*>(QStringLiteral("storeCard")));
  EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("systemOpen")));
  auto* open = view.findChild<SecondaryButton*>(QStringLiteral("storeOpen"));
  ASSERT_TRUE(open);
  open->click();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(UpdatesView::detailsText(m2.apps().first()).endsWith(QStringLiteral(" · Flatpak")), true);
}

// "Vérifier" with the system's updates already listed: the system is read again too, the button
// says a check runs until both are read, and then when the check ended.
TEST(UpdatesScreenHere, CheckShowsItRunsAndWhenItEnded) {
  World w;
  // The system check blocks on its own thread while the test goes on, so the flag and the counter
  // are shared between threads and must be atomic.
  std::atomic<bool> release{false};
  std::atomic<int> systemReads{0};
  const QList<SystemUpdate> listed{{QStringLiteral("bash 5.2")}, {QStringLiteral("libc6 2.36")}};
  // The flag and counter are shared by reference; the list is copied into the check.
  w.env.systemCheck = [&, listed](double) {
    // The first read returns at once. From the second on, the check waits for the flag, which
    // holds the screen in its "running" state for as long as the test looks at it.
    ++systemReads;
    while (systemReads > 1 && !release) QThread::msleep(5);
    return SystemCheck{true, listed};
  };
  UpdatesModel m(w.env);
  UpdatesView view(m);
  m.scan();  // the first check reads the system too
  // The page on view (a page replaced goes later).
  auto checked = [&view]() -> QLabel* {
    // The view has not been shown at this point, so isVisible() would be false for each label.
    // isVisibleTo() asks whether the label would appear if the view did.
    for (QLabel* l : view.findChildren<QLabel*>(QStringLiteral("updatesChecked")))
      if (l->isVisibleTo(&view)) return l;
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return !m.scanning() && !m.systemScanning(); }));
  // Exactly one read so far, so that a count of 2 later can come only from the button.
  ASSERT_EQ(systemReads, 1);
  QLabel* when = checked();
  ASSERT_TRUE(when);
  EXPECT_EQ(when->text(), L("Vérifié %@", L("à l'instant")));

  view.checkButton()->click();
  // By now the applications are done while the system read is still held, so the checks that
  // follow prove that the button waits for both.
  EXPECT_TRUE(waitUntil([&] { return systemReads == 2 && !m.scanning(); })) << "the system is read again";
  EXPECT_EQ(view.checkButton()->title(), L("Vérification…"));
  EXPECT_FALSE(view.checkButton()->isEnabled());
  // The time of the earlier check is hidden during the new one, so it cannot pass for the new
  // result.
  EXPECT_FALSE(checked());
  // Lets the held read finish; without it the wait below would run out.
  release = true;
  ASSERT_TRUE(waitUntil([&] { return !m.systemScanning(); }));
  EXPECT_EQ(view.checkButton()->title(), L("Vérifier"));
  EXPECT_TRUE(view.checkButton()->isEnabled());
  EXPECT_TRUE(checked());
  // Saves a picture of the screen only when the variable names a directory; an ordinary run skips
  // this.
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    view.resize(760, 700);
    view.show();
    QApplication::processEvents();
    // Twice the pixels with a ratio of 2: a view of 760 by 700 is drawn at the same layout size
    // into 1520 by 1400 pixels.
    QPixmap pm(view.size() * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(QColor(0x1c, 0x16, 0x20));
    // DrawChildren alone leaves out the window's own background, so the colour filled in above
    // shows behind the widgets.
    view.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    pm.save(dir + QStringLiteral("/updates-checked.png"));
  }
}
