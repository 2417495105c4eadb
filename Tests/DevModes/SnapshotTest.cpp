// The screenshot runs: data.txt's forms, the picture writer, and both runs end to end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "Activity/ActivityModel.h"
#include "Activity/SystemMonitor.h"
#include "App/ContentView.h"
#include "Apps/AppsModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/ZibouState.h"
#include "DevModes/DemoData.h"
#include "DevModes/Snapshot.h"
#include "Files/FilesModel.h"
#include "Health/Boost.h"
#include "Health/BoostView.h"
#include "Health/Health.h"
#include "Kit/FondRose.h"
#include "Kit/Theme.h"
#include "MacInfo/MacInfo.h"
#include "MacInfo/MacInfoModel.h"
#include "Privacy/PrivacyModel.h"
#include "Startup/StartupModel.h"
#include "Updates/UpdatesModel.h"
#include "Support.h"

using namespace testsupport;

// Failures show the texts themselves.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---- data.txt -------------------------------------------------------------------------------

TEST(SnapshotData, TextForms) {
  struct Case {
    QString got;
    QString want;
  };
  const QList<Case> cases = {
      {Snapshot::decimal(0.5), "0.5"},
      {Snapshot::decimal(1.0), "1.0"},
      {Snapshot::decimal(0.0), "0.0"},
      {Snapshot::decimal(0.1 + 0.2), "0.30000000000000004"},
      {Snapshot::decimal(123456789.0), "123456789.0"},
      {Snapshot::decimal(1e-7), "1e-07"},
      {Snapshot::list({}), "[]"},
      {Snapshot::list({"a"}), "[\"a\"]"},
      {Snapshot::list({"say \"hi\"", "back\\slash", "two\nlines\ttab", QString(QChar(7))}),
       "[\"say \\\"hi\\\"\", \"back\\\\slash\", \"two\\nlines\\ttab\", \"\\u{7}\"]"},
      {Snapshot::tilde("/home/ana/Movies/a.mov", "/home/ana"), "~/Movies/a.mov"},
      {Snapshot::tilde("/home/ana/x/home/ana/y", "/home/ana"), "~/x~/y"},
      {Snapshot::tilde("/srv/a", "/home/ana"), "/srv/a"},
      {Snapshot::tilde("/srv/a", "/"), "/srv/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Pins the line order and the exact text of each line for data that was left at its defaults,
// apart from the memory. A total of 0 would divide by zero, so the ratio is 5 / 1 and prints 5.0,
// while the total itself is still written as 0.
TEST(SnapshotData, EmptyModelsGiveEmptyListsAndDashes) {
  Snapshot::Data d;
  d.memUsed = 5;
  d.memTotal = 0;  // counts as 1
  const QStringList lines = Snapshot::dataText(d, "/home/ana").split(u'\n');
  ASSERT_EQ(lines.size(), 17);  // sixteen lines, each ended by a line feed
  EXPECT_EQ(lines.last(), QString());
  const QStringList want = {
      "mem 5 / 0 ratio 5.0",
      "cpu 0.0",
      "swap 0",
      "disk free 0 / 0",
      "score 0",
      "apps []",
      "cleaner []",
      "apps installées 0",
      "login [] err -",
      "agents []",
      "gros fichiers 0 doublons 0 décompressés 0 vieux 0",
      "en panne []",
      "arrêts lents 0 coupables []",
      "orphelins []",
      "doublons exemples []",
      "corbeille accès requis false",
  };
  EXPECT_EQ(lines.mid(0, 16), want);
}

// The models as a small store fills them, gathered and written.
TEST(SnapshotData, GathersTheStoreInItsOrder) {
  // The models live on the stack and are handed over by address, so they must stay alive until the
  // data is gathered. The text is then written from that data alone.
  const QString home = "/home/ana";
  StartupModel startup(StartupEnv{});
  startup.setLoginItems({LoginItem{"Say \"hi\""}, LoginItem{"Notes"}});
  startup.setLoginError(QString("System Events: refusé"));
  BackgroundAgent failed{"com.a.updater"};
  failed.state = {BackgroundAgent::State::broken, 78};
  // The four agents separate the two ways of being out of order: a broken state, or a missing
  // program on an agent that is enabled. The disabled one with a missing program stays off the
  // list, and the running one does too. The agent keeps its default state here, which is why its
  // line later reads "idle".
  BackgroundAgent missing{"org.b.sync"};
  missing.programMissing = true;
  BackgroundAgent missingOff{"org.c.off"};
  missingOff.programMissing = true;
  missingOff.enabled = false;
  missingOff.state = {BackgroundAgent::State::off, 0};
  BackgroundAgent fine{"org.d.fine"};
  fine.state = {BackgroundAgent::State::running, 0};
  startup.setAgents({failed, missing, missingOff, fine});
  startup.setStalls(3, 3, {ShutdownCulprit{"x", "Dropbox", 2, false}});

  FilesModel files(FilesPlaces::under(home));
  QList<BigFile> big;
  big << BigFile{home + "/big.iso", home + "/big.iso", 900'000'000};
  // Twenty files carry a copy and the ISO image carries none, which gives 21 big files and 20
  // duplicates. Twenty is more than the list of examples holds, so the cut at twelve is exercised
  // too.
  for (int i = 0; i < 20; ++i) {
    const QString p = home + QString("/Downloads/clip%1.mov").arg(i);
    big << BigFile{p, p, 2'000'000, std::nullopt, QString("clip%1.mov").arg(i), home + "/Movies/x.mov"};
  }
  files.setFiles(big);

  Cleaner cleaner;
  CleanCategory orphans;
  orphans.id = "orphans";
  // The false on the second item keeps its 2000 bytes out of the category's sum, so the cleaner
  // line says 3200000 and not 3202000. The item is still named among the orphans further down.
  orphans.items = {CleanItem(home + "/.config/Zoom", 3'200'000), CleanItem("/var/tmp/zoom", 2000, false)};
  CleanCategory trash;
  trash.id = "trash";
  // This flag on the category with the id "trash" is what turns the last line of the text to true.
  trash.needsAccess = true;
  trash.items = {CleanItem(home + "/.local/share/Trash/files/a", 10)};
  cleaner.setCategories({orphans, trash});

  SystemMonitor monitor(MonitorSources{});
  MonitorState state;
  state.memUsed = 8;
  state.memTotal = 16;
  state.cpu = 0.25;
  state.diskFree = 100;
  state.diskTotal = 400;
  AppUsage chrome;
  chrome.name = "Chrome";
  chrome.memory = 42;
  state.apps = {chrome};
  monitor.loadDemo(state);

  // Three models are set here, and the monitor is passed apart from them. The lines whose models
  // are not given are not compared in this test, except for the counts of the big files line.
  Snapshot::Models m;
  m.startup = &startup;
  m.files = &files;
  m.cleaner = &cleaner;
  const Snapshot::Data d = Snapshot::gather(m, monitor);
  // The examples stop at twelve, clip0 to clip11, while the count on the big files line still says
  // 20.
  EXPECT_EQ(d.copies.size(), 12);
  const QStringList lines = Snapshot::dataText(d, home).split(u'\n');
  ASSERT_EQ(lines.size(), 17);
  EXPECT_EQ(lines[0], "mem 8 / 16 ratio 0.5");
  EXPECT_EQ(lines[1], "cpu 0.25");
  EXPECT_EQ(lines[3], "disk free 100 / 400");
  // The score is worked out again from the same monitor state, so this line checks that the data
  // carries the health score without fixing a number that depends on how health is rated.
  EXPECT_EQ(lines[4], "score " + QString::number(Health::evaluate(monitor, 2).score));
  EXPECT_EQ(lines[5], "apps [\"Chrome=42\"]");
  EXPECT_EQ(lines[6], "cleaner [\"orphans=3200000\", \"trash=10\"]");
  EXPECT_EQ(lines[8], "login [\"Say \\\"hi\\\"\", \"Notes\"] err System Events: refusé");
  EXPECT_EQ(lines[9], "agents [\"com.a.updater=true\", \"org.b.sync=true\", \"org.c.off=false\", \"org.d.fine=true\"]");
  EXPECT_EQ(lines[10], "gros fichiers 21 doublons 20 décompressés 0 vieux 0");
  // The broken agent shows its code in brackets, 78 here. The other one is listed for its missing
  // program, and what is printed for it is its state.
  EXPECT_EQ(lines[11], "en panne [\"com.a.updater broken(78)\", \"org.b.sync idle\"]");
  EXPECT_EQ(lines[12], "arrêts lents 3 coupables [\"Dropbox=2\"]");
  {
    // French is set before the text is written again from the same data, because sizes take the
    // interface's units and decimal comma: 3'200'000 bytes must read 3,2 Mo. The earlier
    // comparisons stay clear of these two lines.
    SourceWording wording;
    I18n::english = false;
    const QStringList again = Snapshot::dataText(d, home).split(u'\n');
    EXPECT_EQ(again[13], "orphelins [\"~/.config/Zoom 3,2 Mo\", \"/var/tmp/zoom 2 Ko\"]");
    EXPECT_TRUE(again[14].startsWith("doublons exemples [\"~/Downloads/clip0.mov == clip0.mov 2 Mo\", "));
    EXPECT_TRUE(again[14].endsWith("\"~/Downloads/clip11.mov == clip11.mov 2 Mo\"]"));
  }
  EXPECT_EQ(lines[15], "corbeille accès requis true");
}

// ---- Pictures ---------------------------------------------------------------------------------

struct Hooked {
  // The hooks are shared by the whole test program. The member initialiser copies them before the
  // body replaces two of them, and the destructor puts the copy back, also when an assertion
  // leaves the test early. An object of this type must therefore outlive every picture that relies
  // on its hooks.
  Hooked() : saved(Snapshot::hooks()) {
    Snapshot::hooks().content = [](std::optional<Section> s) -> QWidget* { return new ContentView(s); };
    Snapshot::hooks().models = [] { return Snapshot::Models{}; };
  }
  ~Hooked() { Snapshot::hooks() = saved; }
  Snapshot::Hooks saved;
};

// Gives a widget of one flat colour, so that reading a single pixel tells which of two pictures a
// file holds. It has no parent, and the tests hand it to the output without deleting it
// themselves.
QWidget* plain(QSize size, QColor colour) {
  auto* w = new QWidget;
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->resize(size);
  return w;
}

// The second picture has another shape and colour under the same name. The file must then measure
// 80 by 20 pixels, twice 40 by 10, and be blue; 60 by 40 or red would mean the first picture had
// stayed.
TEST(SnapshotSave, WritesAtScaleTwoAndReplaces) {
  SnapshotMode snapshot;
  QTemporaryDir dir;
  Snapshot::Output out(dir.path());
  // An unrelated file in the folder must survive, as the output replaces pictures by name and does
  // not empty the folder.
  ASSERT_TRUE(writeFile(dir.filePath("keep.txt"), "x"));
  ASSERT_TRUE(out.save(plain({30, 20}, Qt::red), "a"));
  ASSERT_TRUE(out.save(plain({40, 10}, Qt::blue), "a"));
  const QImage img(dir.filePath("a.png"));
  EXPECT_EQ(img.size(), QSize(80, 20));
  EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::blue));
  EXPECT_FALSE(img.hasAlphaChannel());
  EXPECT_TRUE(QFile::exists(dir.filePath("keep.txt")));
  EXPECT_TRUE(out.failures().isEmpty());
}

// A folder that cannot take the picture is a failure the run reports, never a silent skip.
TEST(SnapshotSave, UnwritableFolderIsReported) {
  SnapshotMode snapshot;
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath("file"), "x"));
  // Neither level of this path exists, and the output does not create it: saving returns false and
  // records one failure that names the picture. The later run is given a path beneath a regular
  // file, where no folder can be made by any means.
  Snapshot::Output out(dir.filePath("missing/deeper"));
  EXPECT_FALSE(out.save(plain({10, 10}, Qt::red), "a"));
  ASSERT_EQ(out.failures().size(), 1);
  EXPECT_TRUE(out.failures().first().contains("a.png"));
  // The whole run stops at once with a non-zero status when its folder cannot be made.
  EXPECT_EQ(Snapshot::renderReal(dir.filePath("file/sub")), 1);
  EXPECT_FALSE(QFile::exists(dir.filePath("file/sub")));
}

TEST(SnapshotSave, ScreenSizes) {
  SnapshotMode snapshot;
  Hooked hooked;
  QTemporaryDir dir;
  Snapshot::Output out(dir.path());
  struct Case {
    Section section;
    std::optional<int> height;
    QSize want;
  };
  // An empty height means the section's own, 900 points for the three that use it here, which
  // gives 1800 pixels. A given height wins: 2000 points become 4000 pixels. The width is 1040
  // points throughout.
  for (const Case& c : QList<Case>{{Section::carte, {}, {2080, 1800}},
                                   {Section::activite, {}, {2080, 1800}},
                                   {Section::dashboard, 2000, {2080, 4000}},
                                   {Section::journal, {}, {2080, 1800}}}) {
    const QString name = Sections::raw(c.section);
    ASSERT_TRUE(out.save(out.screen(c.section, c.height), name)) << out.failures().join(u'\n').toStdString();
    EXPECT_EQ(QImage(dir.filePath(name + ".png")).size(), c.want) << name.toStdString();
  }
}

TEST(SnapshotSave, CelebrationEndsBeforeTheNextPicture) {
  SnapshotMode snapshot;
  QTemporaryDir dir;
  Snapshot::Output out(dir.path());
  ZibouState& z = ZibouState::shared();
  // The state is shared with the other tests, so the count is compared with its value before the
  // call and not with 1.
  const int before = z.celebrations();
  bool proudWhileDrawn = false;
  auto* w = plain({10, 10}, Qt::red);
  // By the time the call returns the celebration is over, so the flag has to be caught while it
  // changes. The lambda writes to a local variable by reference; having the widget as its context
  // ends the connection when the widget goes.
  QObject::connect(&z, &ZibouState::changed, w, [&] { proudWhileDrawn = proudWhileDrawn || z.proud(); });
  Snapshot::saveCelebrating(out, w, "proud");
  EXPECT_TRUE(proudWhileDrawn);
  EXPECT_EQ(z.celebrations(), before + 1);
  EXPECT_FALSE(z.proud());
  EXPECT_TRUE(QFile::exists(dir.filePath("proud.png")));
}

TEST(SnapshotSave, HardwareAddressesAreHidden) {
  MacInfo info;
  info.serial = "C02XK1ABCDEF";
  // The two hardware addresses are written differently, with colons and with hyphens, and the
  // second sits in a row whose label does not mention an address. Both must go, while the local
  // network address and the words before the hidden part stay readable.
  info.network = {MacInfo::Row("Adresse sur ta box", "192.168.1.20"), MacInfo::Row("Adresse Wi-Fi (MAC)", "a4:83:e7:12:34:56")};
  info.bluetooth = {MacInfo::Row("Clavier", "connecté · AA-BB-CC-DD-EE-FF")};
  const MacInfo m = Snapshot::masked(info);
  EXPECT_EQ(m.network[0].value, "192.168.1.20");
  EXPECT_FALSE(m.network[1].value.contains("a4:83"));
  EXPECT_FALSE(m.bluetooth[0].value.contains("AA-BB"));
  EXPECT_TRUE(m.bluetooth[0].value.startsWith("connecté · "));
}

// ---- The demonstration's optimisation results --------------------------------------------------

// Every picture of a finished optimisation tells one story: the bytes its title says were freed
// are the free space its table gains (what went to the Trash still takes its room), its undo
// line names the same bytes, its Trash line the bytes in the Trash, and each measure's share of
// the disk is its own free space. The run is followed picture by picture, nothing drawn.
TEST(SnapshotRun, DemonstrationResultsAgreeWithinEachPicture) {
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  QDir().mkpath(home);
  // Declared before the models and the optimisation that keep its address, so it is destroyed
  // after them. It writes inside the temporary folder.
  Journal journal(dir.filePath("journal.json"));
  Cleaner cleaner(CleanEnv::under(home), &journal);
  AppsModel apps;
  StartupModel startup(StartupEnv{});
  FilesModel files(FilesPlaces::under(home), &journal);
  MacInfoModel mac;
  ActivityModel activity;
  UpdatesModel updates;
  PrivacyModel privacy;
  // The optimisation works on the very models that the demonstration fills, under a home inside
  // the temporary folder. The one exception is the monitor, which is the shared one, and the
  // checks below read the disk's size from that same object.
  BoostEnv env;
  env.cleaner = &cleaner;
  env.files = &files;
  env.startup = &startup;
  env.monitor = &SystemMonitor::shared();
  env.journal = &journal;
  env.home = home;
  env.dataFolder = home + "/.local/share";
  env.browsers.home = home;
  env.browsers.caches = home + "/.cache";
  // Reports no running process, so a browser open on this machine cannot change the result.
  env.browsers.processes = [](const QStringList&) { return QList<Platform::UserProcess>{}; };
  Boost boost(env);

  const Demo::Models models{{&cleaner, &files, &apps, &updates, &privacy, &mac, &activity, &startup}, &boost};
  Demo::setModels([models] { return models; });
  const Snapshot::Hooks savedHooks = Snapshot::hooks();
  // With no content hook the run has no screens to build; the test needs only the state at the
  // moment of each picture.
  Snapshot::hooks().content = {};
  Snapshot::hooks().models = [&] {
    return Snapshot::Models{&cleaner, &apps, &startup, &files, &mac, nullptr, &activity, &updates, &privacy, &boost};
  };
  testsupport::SnapshotMode snapshot;
  // Declared after the models, the guard runs before they are destroyed, so the demonstration lets
  // go of them while they still exist. It also runs when an assertion ends the test early. The
  // hooks go back to the saved copy, whereas the language, the score and the freed total are set
  // to the values written here, since they were not read beforehand.
  const auto restore = qScopeGuard([&] {
    Demo::leave();
    Demo::setModels({});
    Snapshot::hooks() = savedHooks;
    I18n::english = false;
    Demo::english = false;
    Demo::score = 58;
    Demo::freedTotal = 23'400'000'000;
    // The run keeps its settings apart; the later tests read the test home's again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
  });

  // Holds copies and not references, because the same optimisation goes on changing after the
  // picture, and a later picture may show another result.
  struct Seen {
    QString name;
    Mesure avant, apres;
    qint64 libere = 0, enCorbeille = 0;
    QString titre;
    QList<BoostView::Suite> suites;
  };
  QList<Seen> results;
  Snapshot::Output out(dir.filePath("shots"));
  out.setWatcher([&](const QString& name) {
    // Other pictures are passed over. Both measures must be present as well as the finished step,
    // since they are dereferenced just below.
    if (boost.etape() == Boost::Etape::fini && boost.avant() && boost.apres()) {
      results << Seen{name,           *boost.avant(),       *boost.apres(),
                      boost.libere(), boost.enCorbeille(), BoostView::titreFin(BoostView::gain(boost)),
                      BoostView::suites(boost, SystemMonitor::shared())};
    }
    return false;
  });
  EXPECT_EQ(Snapshot::renderDemo(out, false), 0) << out.failures().join('\n').toStdString();

  QStringList names;
  for (const Seen& s : results) names << s.name;
  // These three names guard the loop below: with no finished result recorded it would run zero
  // times and the test would pass without having compared anything.
  for (const char* wanted : {"50-dashboard-apres", "73-essai-fini", "site-4-fini"}) EXPECT_TRUE(names.contains(wanted)) << wanted;
  for (const Seen& s : results) {
    SCOPED_TRACE(s.name.toStdString());
    // If free space goes from 100 to 130, exactly 30 must be announced. Bytes moved to the Trash
    // are kept in a separate number and must not be added here.
    EXPECT_EQ(s.libere, s.apres.libre - s.avant.libre);
    EXPECT_EQ(s.titre, L("%@ libérés", Fmt::bytes(s.libere)));
    bool trashLine = false, restoreLine = false;
    for (const BoostView::Suite& suite : s.suites) {
      restoreLine = restoreLine || suite.kind == BoostView::Suite::restaurer;
      if (suite.kind == BoostView::Suite::vider) {
        trashLine = true;
        EXPECT_EQ(suite.titre, L("%@ dans la Corbeille", Fmt::bytes(s.enCorbeille)));
      }
      // The sentence about what was removed for good is required only when at least one byte was
      // freed. A result that only filled the Trash has no such amount to name.
      if (suite.kind == BoostView::Suite::restaurer && s.libere >= 1) {
        EXPECT_TRUE(suite.texte.contains(QStringLiteral("Les %1 supprimés pour de bon").arg(Fmt::bytes(s.libere)))) << suite.texte.toStdString();
      }
    }
    // The line about the Trash must appear exactly when there are bytes in it, so an offer to
    // empty an empty Trash fails too.
    EXPECT_EQ(trashLine, s.enCorbeille > 0);
    // One result, one way back, whichever picture shows it.
    EXPECT_TRUE(restoreLine);
    // With 100 free out of 400 the used share is 1 - 0.25, so both sides must come to 75 percent.
    // They are compared after the conversion to a percentage, the form in which they are shown, so
    // tiny floating-point differences do not count.
    const double total = double(SystemMonitor::shared().diskTotal());
    for (const Mesure& m : {s.avant, s.apres}) EXPECT_EQ(Health::percent(m.disque), Health::percent(1 - double(m.libre) / total));
  }
}

// ---- The two runs, as the program runs them ----------------------------------------------------

QProcessEnvironment environmentFor(const QString& root) {
  // Starts from this machine's environment and then moves the home and each XDG folder beneath the
  // given root, so the program reads and writes its files there. The folders are created here, and
  // the root must outlive the process.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString home = root + "/home";
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_CACHE_HOME", home + "/.cache");
  env.insert("XDG_STATE_HOME", home + "/.local/state");
  env.insert("XDG_CONFIG_DIRS", root + "/etc-xdg");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  // Without a session bus or a display, the program cannot talk to the desktop of whoever runs the
  // tests. Qt's offscreen platform draws the pictures instead.
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // In a build with AddressSanitizer, leaks found at exit would turn the status non-zero and look
  // like a failed run.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  QDir().mkpath(home);
  QDir().mkpath(root + "/etc-xdg");
  QDir().mkpath(root + "/runtime");
  // The runtime folder has to belong to its owner alone. Qt prints a warning when its permissions
  // are wider, and one of the tests below requires the error output to be empty.
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return env;
}

// The default status of -1 stands for a run without a usable exit code, so comparing with 0 also
// catches a crash or a run that took too long.
struct Finished {
  int status = -1;
  QString errors;
};

Finished runProgram(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(GLIMBO_BINARY), args);
  // After 110 seconds the process is killed, then waited for so that it has ended before its
  // QProcess is destroyed. The caller gets the default result, with no error text.
  if (!p.waitForFinished(110'000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  // The exit code means something only after a normal exit, so a crash is reported as -1.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// More than one colour in a grid of samples: something was drawn.
bool drawn(const QImage& img) {
  // Compares each seventh pixel in both directions with the top left one and stops at the first
  // difference. The picture must not be null, which the caller checks first.
  const QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7)
      if (img.pixel(x, y) != first) return true;
  return false;
}

// Sizes are given in points and the files hold twice as many pixels, so 1040 by 900 must be 2080
// by 1800. A 0 leaves that dimension unchecked, for pictures whose height follows their content.
// The first assertion leaves only this helper; the calling test goes on.
void expectPictures(const QString& folder, const QList<std::pair<QString, QSize>>& want) {
  QStringList names;
  for (const auto& [name, size] : want) {
    names << name + ".png";
    const QImage img(folder + u'/' + name + ".png");
    ASSERT_FALSE(img.isNull()) << name.toStdString();
    if (size.width() > 0) { EXPECT_EQ(img.width(), size.width() * 2) << name.toStdString(); }
    if (size.height() > 0) { EXPECT_EQ(img.height(), size.height() * 2) << name.toStdString(); }
    EXPECT_TRUE(drawn(img)) << name.toStdString();
  }
  // The folder must hold exactly the expected pictures, so an extra file fails as well as a
  // missing one. Both lists are sorted the same way because the expected one is in the order in
  // which it was built.
  QStringList found = QDir(folder).entryList({"*.png"}, QDir::Files);
  found.sort();
  names.sort();
  EXPECT_EQ(found, names);
}

QList<std::pair<QString, QSize>> sectionPictures(std::optional<int> dashboard) {
  QList<std::pair<QString, QSize>> out;
  const QList<Section>& all = Sections::all();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const Section s = all[i];
    // The given height applies to the dashboard alone; the other sections use the height the
    // program itself gives them. The number in the file's name is the section's place in the list,
    // so reordering the sections renames the pictures.
    const int h = s == Section::dashboard && dashboard ? *dashboard : Snapshot::screenHeight(s);
    out << std::pair{QString::number(i) + u'-' + Sections::raw(s), QSize(1040, h)};
  }
  return out;
}

// The welcome steps count from 0 in the first number and from 1 in the last: 20-accueil-1 up to
// 25-accueil-6. With the five settings tabs this makes eleven pictures, the same in both runs.
QList<std::pair<QString, QSize>> flowPictures() {
  QList<std::pair<QString, QSize>> out;
  // One picture a step shown: this system has no full-disk-access setting, so its step is passed over.
  for (int i = 0; i < 6; ++i) out << std::pair{QString("2%1-accueil-%2").arg(i).arg(i + 1), QSize(720, 620)};
  for (const char* tab : {"30-reglages-general", "31-reglages-alerts", "32-reglages-updates", "33-reglages-language",
                          "34-reglages-about"})
    out << std::pair{QString(tab), QSize(640, 500)};
  return out;
}

// Runs the real program in a home of its own and checks its status, its set of pictures with their
// sizes, and what it leaves on the disk. The error output is shown when the status is not 0.
TEST(SnapshotRun, DemonstrationWritesItsPictures) {
  QTemporaryDir root;
  const QString folder = root.filePath("shots");
  const Finished f = runProgram({"--snapshot-demo", folder}, environmentFor(root.path()));
  ASSERT_EQ(f.status, 0) << f.errors.toStdString();
  QList<std::pair<QString, QSize>> want = sectionPictures(1720);
  want << std::pair{QString("8-doublons"), QSize(640, 0)} << std::pair{QString("5-menubar"), QSize(390, 0)}
       << std::pair{QString("10-analyse-en-cours"), QSize(1040, 1960)}
       << std::pair{QString("11-analyse-resultat"), QSize(1040, 2420)};
  want << flowPictures();
  want << std::pair{QString("50-dashboard-apres"), QSize(1040, 1720)};
  for (const char* n : {"70-essai-analyse", "71-essai-pret", "72-essai-travail", "73-essai-fini", "74-essai-menu",
                        "75-essai-espace", "79-essai-intro"})
    want << std::pair{QString(n), QSize(1040, 700)};
  want << std::pair{QString("77-essai-activite"), QSize(808, 640)} << std::pair{QString("78-essai-carte"), QSize(808, 640)};
  for (const char* n : {"1-analyse", "2-bilan", "3-travail", "4-fini", "5-nettoyage", "6-gros-fichiers", "7-carte",
                        "8-vitesse", "9-demarrage", "10-applications", "11-vie-privee", "12-activite"})
    want << std::pair{QString("site-") + n, QSize(1200, 780)};
  // Twelve sections, 4 pictures of sheets and analysis, 11 of the flow, 1 dashboard afterwards, 7
  // and 2 of the trial, and 12 for the site make 49. A new section changes this number, the one in
  // the comparison of two machines, and the 33 of the real run.
  ASSERT_EQ(want.size(), 49);
  expectPictures(folder, want);
  // Each picture of the welcome shows a step of its own.
  QSet<QByteArray> welcome;
  // Whole files go into a set, so two steps that drew the same picture would leave fewer than six
  // entries.
  for (int i = 0; i < 6; ++i) {
    QFile f(folder + QString("/2%1-accueil-%2.png").arg(i).arg(i + 1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    welcome.insert(f.readAll());
  }
  EXPECT_EQ(welcome.size(), 6);
  // The result and its last button fit the optimisation's 700-point frame with room: the level
  // picture clear of the top, the last button clear of the bottom (8 points, 16 pixels, of
  // background alone at each edge).
  const QImage fini(folder + "/73-essai-fini.png");
  ASSERT_FALSE(fini.isNull());
  // The screen lies on the window's background, drawn here alone.
  QImage background(fini.size(), QImage::Format_RGB32);
  // At a ratio of 2 the painter works in points, as the program does, so the background is painted
  // over half the pixel size in each direction and lines up with the picture. The plain colour
  // goes down first, and the painted background over it.
  background.setDevicePixelRatio(2);
  background.fill(Palette::bg);
  {
    QPainter p(&background);
    FondRose::paint(p, QRectF(0, 0, fini.width() / 2.0, fini.height() / 2.0));
  }
  // Counts the pixels that differ from the bare background, over the full width, in rows from the
  // first bound up to but not including the second. The background was made in the picture's size,
  // so each position exists in both.
  const auto drawn = [&fini, &background](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < fini.width(); ++x)
        if (fini.pixel(x, y) != background.pixel(x, y)) ++n;
    return n;
  };
  EXPECT_EQ(drawn(0, 16), 0) << "at the top";
  EXPECT_EQ(drawn(fini.height() - 16, fini.height()), 0) << "at the bottom";
  // The sample journal and history stay on screen only.
  EXPECT_FALSE(QFile::exists(root.filePath("home/.local/share/Glimbo/journal.json")));
  // Both files are looked for in the home given to the program, which is where its data folder was
  // pointed.
  EXPECT_FALSE(QFile::exists(root.filePath("home/.local/share/Glimbo/history.json")));
}

// The demonstration draws its own machine: two sessions that differ in the browsers and the
// settings program they have, in their language, locale and time zone, and in their own settings,
// draw the same pictures, those showing the time of day included (the demonstration has its own
// clock and zone).
TEST(SnapshotRun, DemonstrationReadsNothingOfTheMachine) {
  QTemporaryDir rootA, rootB;
  QProcessEnvironment a = environmentFor(rootA.path());
  QProcessEnvironment b = environmentFor(rootB.path());
  const QString homeA = rootA.filePath("home");
  // A: Chrome and Firefox installed with their menu entries, GNOME's settings and software
  // programs, English everywhere, its own choices stored and the program opening at login.
  const QString bin = rootA.filePath("bin");
  for (const char* program : {"google-chrome", "google-chrome-stable", "firefox", "gnome-control-center", "gnome-software"}) {
    const QString path = bin + "/" + program;
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  for (const char* entry : {"google-chrome", "firefox", "vlc", "org.gnome.Software"})
    ASSERT_TRUE(writeFile(homeA + "/.local/share/applications/" + entry + ".desktop",
                          QByteArray("[Desktop Entry]\nType=Application\nName=") + entry + "\nExec=" + entry + "\nIcon=" + entry + "\n"));
  for (const char* folder : {".cache/google-chrome", ".cache/spotify", "Downloads", "Videos", ".config/google-chrome/Default"})
    QDir().mkpath(homeA + "/" + folder);
  ASSERT_TRUE(writeFile(homeA + "/.config/autostart/glimbo.desktop", "[Desktop Entry]\nType=Application\nName=Glimbo\nExec=glimbo\n"));
  // The stored choices go against what the demonstration must show: English is chosen, yet the
  // pictures have to match those of the other session, which has no settings file.
  ASSERT_TRUE(writeFile(homeA + "/.config/Glimbo/Glimbo.conf",
                        "[General]\nappLanguage=en\nalertMemory=false\nalertDisk=false\nshowMenuBar=false\n"));
  a.insert("PATH", bin + ":" + a.value("PATH"));
  a.insert("LANG", "en_US.UTF-8");
  a.insert("LC_ALL", "en_US.UTF-8");
  a.insert("LANGUAGE", "en");
  // B: none of that, in German.
  b.insert("PATH", "/usr/bin:/bin");
  b.insert("LANG", "de_DE.UTF-8");
  b.insert("LC_ALL", "de_DE.UTF-8");
  b.insert("LANGUAGE", "de");
  // Tokyo is nine hours ahead of UTC, so an hour taken from the machine would read 18:00 in one
  // picture and 09:00 in the other.
  a.insert("TZ", "Asia/Tokyo");
  b.insert("TZ", "UTC");

  // The French pictures: this machine's English would show through them most.
  const QString folderA = rootA.filePath("shots");
  const QString folderB = rootB.filePath("shots");
  QProcess pa, pb;
  pa.setProcessEnvironment(a);
  pb.setProcessEnvironment(b);
  // Both programs are started before either is waited for, so they run side by side. Each wait may
  // last up to 240 seconds.
  pa.start(QStringLiteral(GLIMBO_BINARY), {"--snapshot-demo", folderA});
  pb.start(QStringLiteral(GLIMBO_BINARY), {"--snapshot-demo", folderB});
  ASSERT_TRUE(pa.waitForFinished(240'000));
  ASSERT_TRUE(pb.waitForFinished(240'000));
  EXPECT_EQ(pa.exitCode(), 0);
  EXPECT_EQ(pb.exitCode(), 0);
  // A single warning on the error output fails the test, even when the pictures agree.
  EXPECT_EQ(pa.readAllStandardError(), QByteArray());
  EXPECT_EQ(pb.readAllStandardError(), QByteArray());

  const QStringList pictures = QDir(folderA).entryList({"*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(pictures.size(), 49);
  // A picture absent from the second folder loads as a null image, which differs from the first,
  // so it is reported under its name. The comparison is on the images, pixel by pixel, not on the
  // bytes of the files.
  for (const QString& name : pictures) {
    const QImage one(folderA + "/" + name);
    const QImage other(folderB + "/" + name);
    EXPECT_FALSE(one.isNull()) << name.toStdString();
    EXPECT_TRUE(one == other) << name.toStdString();
  }
}

TEST(SnapshotRun, RealDataWritesItsSummaryAndPictures) {
  QTemporaryDir root;
  const QString home = root.filePath("home");
  const QProcessEnvironment env = environmentFor(root.path());
  // A login item whose name needs escaping, and two identical large files: the copy in the
  // downloads goes, the one in the documents stays.
  ASSERT_TRUE(writeFile(home + "/.config/autostart/zed.desktop",
                        "[Desktop Entry]\nType=Application\nName=Say \"hi\" \\\\ now\nExec=/bin/true\n"));
  QByteArray big(21'000'000, '\0');
  // Writes the block's number into the first byte of each 4096-byte block, wrapping after 255, so
  // the content is not one repeated byte. Both files get the same array and are therefore
  // identical, and 21'000'000 bytes show as 21 Mo.
  for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = char(i / 4096);
  ASSERT_TRUE(writeFile(home + "/Documents/film.mov", big));
  ASSERT_TRUE(writeFile(home + "/Downloads/film.mov", big));
  // French, whatever this machine's language: the sizes are written in the interface's units.
  ASSERT_TRUE(writeFile(home + "/.config/Glimbo/Glimbo.conf", "[General]\nappLanguage=fr\n"));
  const QString folder = root.filePath("shots");
  // The folder exists before the run and already holds a file. Its five bytes must still be there
  // afterwards.
  ASSERT_TRUE(writeFile(folder + "/other.txt", "stays"));

  const Finished f = runProgram({"--snapshot", folder}, env);
  ASSERT_EQ(f.status, 0) << f.errors.toStdString();

  QFile data(folder + "/data.txt");
  ASSERT_TRUE(data.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(data.readAll());
  ASSERT_TRUE(text.endsWith(u'\n'));
  // The last line feed is removed before the split, so sixteen lines give sixteen entries and not
  // seventeen.
  const QStringList lines = text.chopped(1).split(u'\n');
  ASSERT_EQ(lines.size(), 16) << text.toStdString();
  // The monitor was sampled: no zeros where the machine has values.
  const QStringList mem = lines[0].split(u' ');
  // The line reads "mem used / total ratio value", six words, with the used memory at index 1 and
  // the total at index 3.
  ASSERT_EQ(mem.size(), 6);
  EXPECT_GT(mem[1].toLongLong(), 0);
  EXPECT_GT(mem[3].toLongLong(), 0);
  EXPECT_TRUE(lines[1].startsWith("cpu "));
  EXPECT_GT(lines[1].mid(4).toDouble(), 0.0) << lines[1].toStdString();
  // In "disk free 100 / 400" the total is the fifth word. A missing word would give an empty
  // string, which converts to 0 and fails.
  EXPECT_GT(lines[3].split(u' ').value(4).toLongLong(), 0);
  EXPECT_TRUE(lines[4].startsWith("score "));
  EXPECT_TRUE(lines[7].startsWith("apps installées "));
  // The backslash goes through two escapings. The desktop file holds two, which its format reads
  // as one, and the list then writes that one as two again. The quotes stand bare in the file and
  // gain their backslashes in the list.
  EXPECT_EQ(lines[8], "login [\"Say \\\"hi\\\" \\\\ now\"] err -");
  EXPECT_EQ(lines[9], "agents []");
  // The pair counts as one big file and one duplicate: the copy in the downloads is listed, and
  // the one in the documents does not appear as an entry of its own.
  EXPECT_EQ(lines[10], "gros fichiers 1 doublons 1 décompressés 0 vieux 0");
  EXPECT_EQ(lines[11], "en panne []");
  EXPECT_EQ(lines[14], "doublons exemples [\"~/Downloads/film.mov == film.mov 21 Mo\"]");
  EXPECT_EQ(lines[15], "corbeille accès requis false");
  EXPECT_EQ(QFile(folder + "/other.txt").size(), 5);

  // Without a given height the dashboard takes its own, unlike the demonstration, which sets 1720.
  QList<std::pair<QString, QSize>> want = sectionPictures(std::nullopt);
  want << std::pair{QString("8-doublons"), QSize(640, 0)} << std::pair{QString("5-menubar"), QSize(390, 0)}
       << std::pair{QString("10-analyse-en-cours"), QSize(1040, 1720)}
       << std::pair{QString("11-analyse-resultat"), QSize(1040, 2000)};
  want << flowPictures();
  // No picture of the full-disk-access step, which this system's first launch passes over.
  want << std::pair{QString("40-dashboard-en"), QSize(1040, 2000)} << std::pair{QString("41-accueil-1-en"), QSize(720, 620)}
       << std::pair{QString("43-reglages-general-en"), QSize(640, 500)}
       << std::pair{QString("44-reglages-apropos-en"), QSize(640, 500)} << std::pair{QString("45-menubar-en"), QSize(390, 0)}
       << std::pair{QString("46-nettoyage-en"), QSize(1040, 900)};
  // Twelve sections, 4 pictures of sheets and analysis, 11 of the flow and 6 in English make 33.
  ASSERT_EQ(want.size(), 33);
  expectPictures(folder, want);
}

}  // namespace
