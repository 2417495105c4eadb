/*
 * Checks the sample data that the demonstration puts in place of the machine's readings, first
 * straight from the builders, then through the models, shared objects and widgets that show it.
 * Builder tests mostly pass a fixed moment and compare fresh lists with exact figures; later tests
 * enter the demonstration, load the samples and read them back, in one case after calling the live
 * readers. Much of the state is global: Demo's flags, the model provider, the shared journal,
 * history and notification access. Scope objects therefore undo most of what a test switches on,
 * and the order of entering, loading and leaving matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <numeric>

#include "Activity/ActivityModel.h"
#include "Activity/History.h"
#include "Activity/SystemMonitor.h"
#include "Cleaning/Cleaner.h"
#include "Core/Clock.h"
#include "Core/Demo.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Permissions.h"
#include "Core/Stats.h"
#include "DevModes/DemoData.h"
#include "Health/Health.h"
#include "Kit/Icons.h"
#include "MacInfo/MacInfoModel.h"
#include "Onboarding/SettingsView.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyView.h"
#include "Support.h"
#include "Updates/Updater.h"
#include "Updates/UpdatesModel.h"
#include "Updates/UpdatesView.h"

using testsupport::DemoMode;
using testsupport::ScopedFlag;

namespace {

// A fixed moment, so that ages such as "3'600 seconds before now" come out the same on each run.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));

// The qint64 seed sets the type of the running sum; a plain 0 would narrow each partial sum to
// int, too small for totals of several gigabytes.
qint64 freedSum(const QList<JournalEntry>& entries) {
  return std::accumulate(entries.begin(), entries.end(), qint64(0), [](qint64 s, const JournalEntry& e) { return s + e.freed; });
}

// The demonstration put in place of the machine for one scope.
struct Entered {
  // The destructor leaves the demonstration even when a failed ASSERT returns early from the test.
  Entered() { Demo::enter(); }
  ~Entered() { Demo::leave(); }
};

// Gives the first entry of the kind, which is the newest one in a list sorted newest first. The
// reference points into the caller's list, so that list must hold such an entry and outlive the
// result.
const JournalEntry& ofKind(const QList<JournalEntry>& entries, JournalEntry::Kind kind) {
  return *std::find_if(entries.begin(), entries.end(), [kind](const JournalEntry& e) { return e.kind == kind; });
}

// Recognises the videos by their folder, not by name or size, and keeps the order of the input, so
// the result stays sorted largest first.
QList<BigFile> phoneVideos(const QList<BigFile>& files) {
  QList<BigFile> out;
  for (const BigFile& f : files)
    if (f.url.contains(QLatin1String("Export-iPhone/"))) out << f;
  return out;
}

qint64 count(const auto& list, auto pred) { return std::count_if(list.begin(), list.end(), pred); }

}  // namespace

// The figures the screens and the screenshot run rely on, each read from a fresh build.
TEST(DemoData, BuildersKeepTheirInvariants) {
  // Built once and captured by reference in the rows below; uninstall even points inside journal.
  // These lists have to stay alive and unchanged until the loop at the end has called each row.
  const QList<JournalEntry> journal = Demo::journal(kNow);
  const QList<BigFile> files = Demo::bigFiles(kNow);
  const QList<HistorySample> history = Demo::history(kNow);
  const QList<InstalledApp> apps = Demo::installedApps(kNow);
  const QList<BackgroundAgent> broken = Demo::agents(false);
  const QList<BackgroundAgent> fixed = Demo::agents(true);
  const QList<BigFile> videos = phoneVideos(files);
  const JournalEntry& uninstall = ofKind(journal, JournalEntry::Kind::uninstall);

  // Each check is reduced to one qint64, with true and false read as 1 and 0, so counts, byte
  // sizes and ordering tests fit in a single table.
  struct Row {
    const char* what;
    std::function<qint64()> actual;
    qint64 expected;
  };
  // The figures hang together: 720 samples with 719 gaps of one hour, the newest an hour old, put
  // the oldest 720 hours, or 30 days, before kNow. The sorting rows pass a strict comparison to
  // is_sorted, so equal neighbours are accepted and only a reversed pair gives 0.
  const Row rows[] = {
      {"journal entries", [&] { return journal.size(); }, 6},
      {"journal freed, the initial all-time total", [&] { return freedSum(journal); }, Demo::freedTotal.load()},
      {"journal newest first", [&] { return std::is_sorted(journal.begin(), journal.end(), [](auto& a, auto& b) { return a.date > b.date; }); }, 1},
      {"duplicates entry videos", [&] { return ofKind(journal, JournalEntry::Kind::duplicates).items.size(); }, 12},
      {"uninstall entry items", [&] { return uninstall.items.size(); }, 15},
      {"uninstall's first item is the application", [&] { return uninstall.items.first().original == Disk::home() + QLatin1String("/Applications/Jitsi-Meet.AppImage"); }, 1},
      {"uninstall's last support file", [&] { return uninstall.items.last().size; }, 2'100'000},
      {"cleaning categories", [&] { return Demo::cleanCategories().size(); }, 6},
      // The sample's own thirteen, and in the Trash the 27 items the journal says are there.
      {"cleaning items", [&] { qint64 n = 0; for (const auto& c : Demo::cleanCategories()) n += c.items.size(); return n; }, 40},
      {"installed applications", [&] { return apps.size(); }, 41},
      {"installed applications, each identifier once", [&] { QSet<QString> ids; for (const auto& a : apps) ids << a.id; return ids.size(); }, 41},
      {"used today reads as an hour ago", [&] { return apps.first().lastUsed->secsTo(kNow); }, 3'600},
      {"oldest small application, days", [&] { return apps.last().lastUsed->daysTo(kNow); }, 110},
      {"broken agents", [&] { return count(broken, [](auto& a) { return a.countsAsBroken(); }); }, 2},
      {"broken agents after the repair", [&] { return count(fixed, [](auto& a) { return a.countsAsBroken(); }); }, 0},
      {"large files", [&] { return files.size(); }, 71},
      {"largest file first", [&] { return files.first().size; }, 4'600'000'000},
      {"large files largest first", [&] { return std::is_sorted(files.begin(), files.end(), [](auto& a, auto& b) { return a.size > b.size; }); }, 1},
      {"phone videos", [&] { return videos.size(); }, 62},
      {"phone videos' total", [&] { qint64 s = 0; for (const auto& f : videos) s += f.size; return s; }, 1'220'000'000},
      {"last phone video", [&] { return std::find_if(videos.begin(), videos.end(), [](auto& f) { return f.url.endsWith(QLatin1String("IMG_4993.MOV")); })->size; }, 19'903'000},
      {"duplicates", [&] { return count(files, [](auto& f) { return f.duplicateOf.has_value(); }); }, 64},
      {"history samples", [&] { return history.size(); }, 720},
      {"history's newest, seconds before now", [&] { return history.last().t.secsTo(kNow); }, 3'600},
      {"history gaps other than an hour", [&] { qint64 n = 0; for (qsizetype i = 1; i < history.size(); ++i) n += history[i - 1].t.secsTo(history[i].t) != 3'600; return n; }, 0},
      {"history memory above 97 %", [&] { return count(history, [](auto& s) { return s.mem > 0.97; }); }, 0},
      {"history heat spikes", [&] { return count(history, [](auto& s) { return *s.temp >= 82; }); }, 7},
      {"history's last free space", [&] { return history.last().diskFree; }, 96'058'000'000},
      {"history's first free space", [&] { return history.first().diskFree; }, 109'000'000'000},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text
  // names the figure that moved.
  for (const Row& r : rows) EXPECT_EQ(r.actual(), r.expected) << r.what;
}

TEST(DemoData, FileNamesFollowTheEnglishSwitch) {
  // A French home's folders have French names, as its desktop makes them.
  struct Case {
    bool english;
    // Holds the whole path of the journal's first item below the home, file name included, not
    // just a folder.
    const char* folder;
    const char* downloads;
    const char* videos;
    const char* backup;
    const char* movie;
  };
  for (const Case& c : {Case{false, "/Téléchargements/Photos-vacances/IMG_3200.MOV", "/Téléchargements/", "/Vidéos/",
                             "Sauvegarde-iPhone-2023.zip", "Vacances-Italie-2024.mov"},
                        Case{true, "/Downloads/Vacation-Photos/IMG_3200.MOV", "/Downloads/", "/Videos/",
                             "iPhone-Backup-2023.zip", "Italy-Vacation-2024.mov"}}) {
    // The flag has to be set before the builders are called, because they choose folder and file
    // names while building. The folder strings go through fromUtf8 for their accents; the file
    // names compared as Latin-1 are plain ASCII.
    ScopedFlag en(Demo::english, c.english);
    const QList<JournalEntry> journal = Demo::journal(kNow);
    EXPECT_EQ(journal.first().items.first().original, Disk::home() + QString::fromUtf8(c.folder));
    // The same path is expected in both languages: an item in the Trash keeps its file name but
    // none of the folders it came from.
    EXPECT_EQ(journal.first().items.first().inTrash, Disk::home() + QStringLiteral("/.local/share/Trash/files/IMG_3200.MOV"));
    EXPECT_TRUE(journal.last().title.contains(QLatin1String(c.backup))) << journal.last().title.toStdString();
    EXPECT_EQ(journal.last().items.first().original, Disk::home() + QString::fromUtf8(c.downloads) + QLatin1String(c.backup));
    const BigFile first = Demo::bigFiles(kNow).first();
    EXPECT_EQ(first.url, Disk::home() + QString::fromUtf8(c.downloads) + QLatin1String(c.movie));
    // The largest file is a duplicate: the copy in the downloads folder is the one listed, and
    // keepPath names the copy of the same name in the videos folder that stays.
    EXPECT_EQ(first.keepPath, Disk::home() + QString::fromUtf8(c.videos) + QLatin1String(c.movie));
  }
}

TEST(DemoData, RepairedAgentsAreSwitchedOffAndTheOthersUnchanged) {
  const QList<BackgroundAgent> before = Demo::agents(false);
  const QList<BackgroundAgent> after = Demo::agents(true);
  ASSERT_EQ(before.size(), 5);
  ASSERT_EQ(after.size(), 5);
  using S = BackgroundAgent::State;
  // Agents 0 and 1 are the broken ones, with exit statuses 1 and 78. The repair disables them and
  // also brings the status back to 0, which the comparison with {S::off, 0} checks.
  for (int i : {0, 1}) {
    EXPECT_TRUE(before[i].enabled);
    EXPECT_EQ(before[i].state.kind, S::broken);
    EXPECT_FALSE(after[i].enabled);
    // The outer parentheses are needed: without them the preprocessor would split the braces at
    // their comma and hand the macro too many arguments.
    EXPECT_EQ(after[i].state, (S{S::off, 0}));
  }
  EXPECT_EQ(before[0].state.status, 1);
  EXPECT_EQ(before[1].state.status, 78);
  // Compares whole agents, so a repair that altered another compared field of a healthy one would
  // fail here.
  for (int i : {2, 3, 4}) EXPECT_EQ(before[i], after[i]);
  EXPECT_EQ(before[3].plist, Disk::home() + QStringLiteral("/.config/systemd/user/google-updater.timer"));
}

// Every place the samples name is one this system's reading finds on a Linux home: no folder or
// file form of the other system (its Library, its Trash, its Movies, its bundles, disk images,
// packages and property lists), every application where the desktop finds it and every agent a
// unit of the user's service manager.
TEST(DemoData, PlacesAreThoseOfALinuxHome) {
  QStringList places;
  // Both languages are gathered, since the switch changes folder names. A missing optional path is
  // added as an empty string and dropped further down.
  for (bool english : {false, true}) {
    ScopedFlag en(Demo::english, english);
    for (const JournalEntry& e : Demo::journal(kNow))
      for (const JournalEntry::Item& i : e.items) places << i.original << i.inTrash.value_or(QString());
    for (const CleanCategory& c : Demo::cleanCategories())
      for (const CleanItem& i : c.items) places << i.url;
    for (const BigFile& f : Demo::bigFiles(kNow)) places << f.url << f.keepPath.value_or(QString());
  }
  // Applications as the desktop's reading gives them: each with its menu entry.
  for (const InstalledApp& a : Demo::installedApps(kNow)) {
    EXPECT_TRUE(a.entry.endsWith(QLatin1String(".desktop"))) << a.name.toStdString();
    places << a.url << a.entry;
  }
  for (bool fixed : {false, true})
    for (const BackgroundAgent& a : Demo::agents(fixed)) {
      EXPECT_TRUE(a.unit) << a.id.toStdString();
      EXPECT_TRUE(a.id.endsWith(QLatin1String(".service")) || a.id.endsWith(QLatin1String(".timer"))) << a.id.toStdString();
      places << a.plist << a.appPath.value_or(QString());
    }
  places.removeAll(QString());
  // Guards the loop below, which would pass without checking anything if the builders returned
  // nothing.
  ASSERT_GT(places.size(), 150);
  for (const QString& p : places) {
    // Cuts the home prefix off, so a tester's own home path holding one of the forbidden parts
    // cannot fail the check. The slash after it is kept: "/home/u/Movies/a.mov" becomes
    // "/Movies/a.mov" and is still caught by "/Movies/". The Linux path
    // "/.local/share/Trash/files" passes, as it has no "/.Trash".
    const QString home = p.startsWith(Disk::home() + u'/') ? p.mid(Disk::home().size()) : p;
    for (const char* part : {"Library/", "/.Trash", "/Movies/", ".app/"})
      EXPECT_FALSE(home.contains(QLatin1String(part))) << p.toStdString();
    for (const char* end : {".app", ".dmg", ".pkg", ".plist", ".savedState", ".binarycookies"})
      EXPECT_FALSE(home.endsWith(QLatin1String(end))) << p.toStdString();
  }
}

// The bundles created pile up from one expectation to the next, so the steps cannot be reordered.
// The search they pin down is Zoom in apps, Zoom in system, KivoMeet in apps, KivoMeet in system,
// then a fixed path when none exists. With KivoMeet in both folders and Zoom only in system, the
// second step wins.
TEST(DemoMachine, AppPathTriesEachNameInEveryFolderBeforeTheNext) {
  QTemporaryDir root;
  const QString apps = root.path() + QStringLiteral("/Applications");
  const QString system = root.path() + QStringLiteral("/System/Applications");
  const QStringList folders{apps, system};
  const QStringList zoom{QStringLiteral("KivoMeet")};

  // Neither bundle: the name's place in the first folder, which is not the test's.
  EXPECT_EQ(Demo::appPath(QStringLiteral("Zoom"), zoom, folders), QStringLiteral("/Applications/Zoom.app"));
  ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/KivoMeet.app")));
  EXPECT_EQ(Demo::appPath(QStringLiteral("Zoom"), zoom, folders), system + QStringLiteral("/KivoMeet.app"));
  // The name itself wins over another name, even from the second folder.
  ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/KivoMeet.app")));
  ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/Zoom.app")));
  EXPECT_EQ(Demo::appPath(QStringLiteral("Zoom"), zoom, folders), system + QStringLiteral("/Zoom.app"));
  ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/Zoom.app")));
  EXPECT_EQ(Demo::appPath(QStringLiteral("Zoom"), zoom, folders), apps + QStringLiteral("/Zoom.app"));
}

TEST(DemoMachine, UsagesOfTheStatesGiveTheListedBytesAndTiles) {
  DemoMode demo;
  const QList<AppUsage> after = Demo::usages(Demo::after());
  // Sizes are in binary units with any fraction of a byte dropped: 1.9 × 1'073'741'824 is
  // 2'040'109'465.6, expected as 2'040'109'465, and 820 × 1'048'576 is exactly 859'832'320.
  const QList<qint64> bytes{2'040'109'465, 859'832'320, 639'631'360, 503'316'480, 304'087'040, 272'629'760};
  // Stops the test on a different count, since the loop uses the same index in both lists.
  ASSERT_EQ(after.size(), bytes.size());
  for (qsizetype i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].memory, bytes[i]) << i;
    EXPECT_EQ(after[i].cpu, 0);
    EXPECT_EQ(after[i].id, after[i].name);
    EXPECT_EQ(after[i].bundlePath, Demo::appPath(after[i].name));
    // No such bundle here: the lettered tile stands in.
    EXPECT_FALSE(after[i].icon.isNull()) << after[i].name.toStdString();
  }
  const QList<AppUsage> before = Demo::usages(Demo::before());
  const QList<qint64> beforeBytes{3'328'599'654, 2'576'980'377, 1'288'490'188, 933'232'640,
                                  796'917'760,   671'088'640,   325'058'560,   293'601'280};
  ASSERT_EQ(before.size(), beforeBytes.size());
  for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].memory, beforeBytes[i]) << i;

  // A laptop of 16 GB, 86 % used before and 51 % after.
  EXPECT_EQ(Demo::before().memUsed, 14'710'262'988);
  EXPECT_EQ(Demo::before().swapUsed, 6'657'199'308);
  EXPECT_EQ(Demo::after().memUsed, 8'697'308'774);
  EXPECT_EQ(Demo::after().memTotal, 17'179'869'184);
}

TEST(DemoSwitch, SwitchOffKeepsTheRealFigures) {
  Health::Facts calm;
  calm.memTotal = 100;
  calm.memUsed = 10;
  calm.diskRatio = 0.1;
  calm.uptime = 3600;
  ASSERT_FALSE(Demo::active);
  EXPECT_EQ(Health::evaluate(calm, 0).score, 100);
  // The two totals must differ beforehand, or the equality checked after entering would prove
  // nothing.
  EXPECT_NE(Stats::freedTotal(), Demo::freedTotal.load());
  // Entered halfway through on purpose: the same calm facts that scored 100 above must now give
  // the sample's score.
  Entered demo;
  EXPECT_EQ(Health::evaluate(calm, 0).score, Demo::score.load());
  EXPECT_EQ(Stats::freedTotal(), Demo::freedTotal.load());
}

TEST(DemoSwitch, SampleJournalIsNeverWritten) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/journal.json");
  // Works on a file of its own in the temporary folder, with one real entry written before the
  // demonstration starts, so there are bytes to compare.
  Journal journal(file);
  journal.add(JournalEntry::Kind::cleanup, QStringLiteral("réel"), 10, {}, {{dir.path() + QStringLiteral("/x"), 10}});
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  {
    DemoMode demo;
    journal.showSamples(Demo::journal());
    // Showing samples and restoring one of them both change the journal in memory. The file is
    // read again after the scope has closed, so a write made on leaving the demonstration would be
    // noticed too.
    journal.restore(journal.entries()[1]);
    EXPECT_EQ(journal.totalFreed(), Demo::freedTotal.load());
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// Every model of the store, handed to the demonstration and filled with its samples for one scope.
struct Loaded {
  Cleaner cleaner{CleanEnv::under(Disk::home())};
  AppsModel apps;
  StartupModel startup;
  FilesModel files;
  MacInfoModel mac;
  ActivityModel activity;
  UpdatesModel updates;
  PrivacyModel privacy;
  // Declared last because it takes the addresses of the members above, which it does not own. The
  // pointers follow the field order of Demo::Models, not the order of declaration here.
  const Demo::Models models{&cleaner, &files, &apps, &updates, &privacy, &mac, &activity, &startup};
  Loaded() {
    // The lambda keeps its own copy of the pointers, so they stay valid only as long as this
    // object lives. The provider is set before entering, and the samples are loaded once the
    // demonstration is on.
    Demo::setModels([m = models] { return m; });
    Demo::enter();
    Demo::load(models);
  }
  ~Loaded() {
    // Leaves while the provider still returns living models, then clears it. Both happen before
    // the members are destroyed, as a destructor's body runs first.
    Demo::leave();
    Demo::setModels({});
  }
};

// Every model of the store takes its samples, and the live readers leave them in place.
TEST(DemoData, LoadFillsEveryModel) {
  Loaded loaded;
  // Binds the members of Loaded by position, in declaration order. Adding or moving one there
  // means changing this list and the one in the next test.
  auto& [cleaner, apps, startup, files, mac, activity, updates, privacy, models] = loaded;

  EXPECT_EQ(cleaner.categories().size(), 6);
  EXPECT_EQ(cleaner.phase().kind, Cleaner::Phase::ready);
  EXPECT_EQ(apps.apps().size(), 41);
  EXPECT_FALSE(apps.loading());
  EXPECT_EQ(startup.brokenCount(), 2);
  EXPECT_EQ(startup.loginItems().size(), 2);
  EXPECT_TRUE(startup.stallsScanned());
  EXPECT_EQ(files.files().size(), 71);
  EXPECT_TRUE(files.scanned());
  ASSERT_TRUE(mac.info().has_value());
  EXPECT_EQ(mac.info()->serial, QStringLiteral("XXXXXXX"));  // a service tag's seven characters, hidden
  EXPECT_EQ(activity.groups().size(), 8);
  EXPECT_EQ(activity.extensions().size(), 12);
  EXPECT_EQ(activity.browsers().first().extensions, 12);
  EXPECT_EQ(updates.apps().size(), 3);
  EXPECT_TRUE(updates.system().isEmpty());
  ASSERT_TRUE(privacy.grants().has_value());
  EXPECT_EQ(privacy.grants()->size(), 5);  // the camera, the microphone and the screen only
  EXPECT_EQ(privacy.browsers().size(), 2);
  EXPECT_EQ(Journal::shared().entries().size(), 6);
  EXPECT_EQ(History::shared().samples().size(), 720);
  EXPECT_TRUE(History::shared().loaded());

  SystemMonitor& monitor = SystemMonitor::shared();
  // From here on the live readers are called on purpose; the figures checked after each call must
  // still be the samples.
  monitor.refresh(true);
  EXPECT_EQ(monitor.memUsed(), Demo::before().memUsed);
  EXPECT_EQ(monitor.diskFree(), 96'000'000'000);
  EXPECT_EQ(monitor.topApps().size(), 8);
  History::shared().load();
  // Taking a sample must add nothing: the count stays at 720.
  History::shared().sample();
  EXPECT_EQ(History::shared().samples().size(), 720);
  activity.start();
  activity.scanExtensions();
  EXPECT_FALSE(activity.live());
  EXPECT_EQ(activity.extensions().size(), 12);
  EXPECT_DOUBLE_EQ(activity.processorShare(50), 50.0 / Demo::cores);  // shares of one of the sample machine's cores
  updates.scan();
  updates.scanSystem();
  EXPECT_FALSE(updates.scanning() || updates.systemScanning());
  privacy.load();
  EXPECT_FALSE(privacy.measuring());
  EXPECT_TRUE(privacy.runningIDs().isEmpty());
}

// One machine's story: the application the journal says was uninstalled is named nowhere else, and
// every application another screen names is installed; what runs now was used today; the rows of
// the activity are shares of one core of the cores the machine has, and all of them together stay
// within the load the tray shows; the Trash, when emptied, freed at least what had gone into it.
TEST(DemoData, OneMachineTellsOneStory) {
  Loaded loaded;
  auto& [cleaner, apps, startup, files, mac, activity, updates, privacy, models] = loaded;
  const QDateTime now = Clock::now();

  // Matches on the exact displayed name and returns null when no such application is installed, so
  // the result serves both as a yes or no and as access to lastUsed.
  const auto installed = [&](const QString& name) -> const InstalledApp* {
    for (const InstalledApp& a : apps.apps())
      if (a.name == name) return &a;
    return nullptr;
  };
  // Every application a screen other than the journal names, by where it shows.
  QList<std::pair<const char*, QString>> named;
  QStringList running;
  // Groups without a bundle path are passed over, as they need not appear among the installed
  // applications.
  for (const ProcessGroup& g : activity.groups())
    if (g.bundlePath) {
      named.append({"activity", g.name});
      running << g.name;
    }
  for (const Demo::Monitor::App& a : Demo::before().apps + Demo::after().apps) {
    named.append({"tray", a.name});
    running << a.name;
  }
  // Uses the identifier, not a display name, so a sample login item's id has to equal the name of
  // an installed application.
  for (const LoginItem& l : startup.loginItems()) named.append({"startup", l.id});
  for (const ShutdownCulprit& c : startup.culprits()) named.append({"slow shutdown", c.name});
  for (const AppUpdate& u : updates.apps()) named.append({"updates", u.name});
  for (const PrivacyGrant& g : *privacy.grants()) named.append({"privacy", g.name});
  for (const BrowserData& b : privacy.browsers()) named.append({"privacy", b.name});

  const QString gone = Demo::uninstalledApp();
  const JournalEntry& uninstall = ofKind(Journal::shared().entries(), JournalEntry::Kind::uninstall);
  EXPECT_TRUE(uninstall.title.startsWith(gone)) << uninstall.title.toStdString();
  EXPECT_FALSE(installed(gone));
  for (const auto& [where, name] : named) {
    EXPECT_NE(name, gone) << where;
    EXPECT_TRUE(installed(name)) << where << ": " << name.toStdString();
  }
  for (const BackgroundAgent& a : startup.agents()) EXPECT_FALSE(a.description.contains(gone)) << a.id.toStdString();
  // A name that is not installed is skipped quietly here, having already failed in the loop above.
  for (const QString& name : running)
    if (const InstalledApp* a = installed(name)) {
      ASSERT_TRUE(a->lastUsed.has_value()) << name.toStdString();
      // "Today" means less than 24 hours ago, not the same calendar day.
      EXPECT_LT(a->lastUsed->secsTo(now), 86'400) << name.toStdString() << " runs but was last used days ago";
    }

  // The rows, summed over their cores, never exceed the whole processor's load.
  EXPECT_TRUE(mac.info()->cpuCores.startsWith(QString::number(Demo::cores) + u' ')) << mac.info()->cpuCores.toStdString();
  double rows = 0;
  for (const ProcessGroup& g : activity.groups()) rows += g.cpu;
  EXPECT_GT(rows, 100);  // several cores at work
  // Rows are percentages of one core and the load is a fraction of the whole processor, hence the
  // division by the cores on one side and the factor 100 on the other. On 8 cores, rows adding up
  // to 320 would be a share of 40.
  EXPECT_LE(activity.processorShare(rows), Demo::before().cpu * 100);

  // Emptying the Trash freed at least what the journal had sent there since it was last emptied.
  QList<JournalEntry> oldestFirst = Journal::shared().entries();
  // The journal is newest first, but the Trash has to be replayed in the order it filled. Entries
  // that are not cleanups add their bytes, and emptying sets the sum back to 0: after entries of
  // 300 and 200, it must have freed at least 500.
  std::reverse(oldestFirst.begin(), oldestFirst.end());
  qint64 inTrash = 0;
  int emptied = 0;
  for (const JournalEntry& e : oldestFirst) {
    if (e.kind == JournalEntry::Kind::cleanup && e.title == L("Corbeille vidée")) {
      EXPECT_GE(e.freed, inTrash);
      inTrash = 0;
      ++emptied;
    } else if (e.kind != JournalEntry::Kind::cleanup) {
      inTrash += e.freed;
    }
  }
  // Also proves that the translated title was recognised; with no match, the comparison inside the
  // loop would never have run.
  EXPECT_EQ(emptied, 1);
}

// A sample application has one picture, its lettered tile, on the updates and privacy screens too.
TEST(DemoData, UpdatesAndPrivacyShowEachApplicationsTile) {
  UpdatesModel updates;
  PrivacyModel privacy;
  ActivityModel activity;
  Demo::Models models;
  models.updates = &updates;
  models.privacy = &privacy;
  models.activity = &activity;
  Demo::setModels([models] { return models; });
  // Declared before the Entered object, so it runs after it: the demonstration is left first,
  // while the provider still knows the models.
  const auto forget = qScopeGuard([] { Demo::setModels({}); });
  Entered demo;
  Demo::loadScreens(models);
  UpdatesView updatesView(updates);
  PrivacyView privacyView(privacy, activity);
  for (QWidget* v : {static_cast<QWidget*>(&updatesView), static_cast<QWidget*>(&privacyView)}) {
    v->resize(1040, 1400);
    v->show();
  }
  QCoreApplication::processEvents();

  // Looks at the first label in the row that carries a picture and compares its image with the
  // 32-point tile. A row without any picture counts as a failure.
  const auto tileOf = [](const QWidget* row, const QString& name) {
    for (const QLabel* l : row->findChildren<QLabel*>())
      if (!l->pixmap().isNull()) return l->pixmap().toImage() == Icons::demoApp(name, 32).toImage();
    return false;
  };
  const QList<QWidget*> updateRows = updatesView.findChildren<QWidget*>(QStringLiteral("updateRow"));
  // Rows and model entries are paired by index below, so the counts must agree first.
  ASSERT_EQ(updateRows.size(), updates.apps().size());
  for (qsizetype i = 0; i < updateRows.size(); ++i)
    EXPECT_TRUE(tileOf(updateRows[i], updates.apps()[i].name)) << updates.apps()[i].name.toStdString();
  const QList<QWidget*> browserRows = privacyView.findChildren<QWidget*>(QStringLiteral("browserRow"));
  ASSERT_EQ(browserRows.size(), privacy.browsers().size());
  EXPECT_TRUE(privacyView.findChildren<QWidget*>(QStringLiteral("browserGlobe")).isEmpty());
  for (qsizetype i = 0; i < browserRows.size(); ++i)
    EXPECT_TRUE(tileOf(browserRows[i], privacy.browsers()[i].name)) << privacy.browsers()[i].name.toStdString();
}

// The settings window in the pictures shows the sample machine, not the session it is drawn in:
// alerts allowed where no notification service answers, and the two sources of its updates.
TEST(DemoData, SettingsShowTheSampleMachine) {
  DemoMode demo;
  // A copy of the whole set of hooks, put back at the end because other tests share this object.
  const NotifAccess::System saved = NotifAccess::system();
  // Answers at once with "unavailable", so the state can be read straight after refresh() and the
  // granted alerts shown later can only come from the samples.
  NotifAccess::system().settings = [](std::function<void(NotifAccess::Status)> answer) {
    answer(NotifAccess::Status::unavailable);
  };
  NotifAccess::shared().refresh();
  ASSERT_FALSE(NotifAccess::shared().granted());

  // With no model to fill, this loads just the samples that do not belong to one.
  Demo::load(Demo::Models{});
  SettingsView alerts(SettingsTab::alerts, Demo::settingsFacts());
  auto* row = alerts.findChild<SettingRow*>(QStringLiteral("notifRow"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->detailLabel()->text(), NotifAccess::stateText(NotifAccess::Status::authorized));
  EXPECT_FALSE(alerts.findChild<QWidget*>(QStringLiteral("notifButton")));
  SettingsView updates(SettingsTab::updates, Demo::settingsFacts());
  EXPECT_TRUE(updates.findChild<QWidget*>(QStringLiteral("flatpakSource")));
  EXPECT_TRUE(updates.findChild<QWidget*>(QStringLiteral("packagesSource")));
  EXPECT_FALSE(updates.findChild<QWidget*>(QStringLiteral("noUpdateSource")));
  // The tab says this copy does not update itself: the sidebar offers no new version either.
  EXPECT_TRUE(Updater::shared().nouvelleVersion.isEmpty());

  NotifAccess::system() = saved;
  // Refreshes once the hooks are back, so the shared object does not keep a state obtained from
  // the replaced one.
  NotifAccess::shared().refresh();
}
