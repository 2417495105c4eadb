// The live monitor on fake machine sources: what it publishes, when, and its application list.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>

#include "Activity/SystemMonitor.h"

namespace {
// Drives a SystemMonitor through functions that read a FakeMachine, so a test edits plain fields,
// calls refresh and compares what the monitor publishes. The functions hold the machine's address:
// an edited field reaches the monitor at its next sample, and the machine has to outlive the
// monitor, so it is declared before it. Usually a first refresh(true) sets the baseline that later
// samples are measured against. Where signals are counted, Spy is attached after that baseline so
// that the first publication is not included.
struct Proc {
  qint64 pid;
  QString exe;  // empty: no path
  qint64 resident;
  double cpu = 0;
};

// A machine whose every fact the test sets.
struct FakeMachine {
  // Total, used and swap in use, in that order; resetting the optional plays a failed read.
  std::optional<Platform::MemoryFacts> memory = Platform::MemoryFacts{16'000'000'000, 8'000'000'000, 0};
  // One entry per core, with counters that only accumulate. A second entry therefore means a
  // changed core count.
  std::optional<QList<Platform::CpuTicks>> ticks = QList<Platform::CpuTicks>{{0, 0, 0, 0}};
  std::optional<Platform::VolumeFacts> volume = Platform::VolumeFacts{500'000'000'000, 100'000'000'000};
  Temperatures temps;
  ThermalState thermal = ThermalState::nominal;
  std::optional<double> uptime = 3600;
  QList<Proc> procs;
  QHash<QString, QString> names;  // install folder -> name
  bool window = false;
  // Stands still unless a test moves it, so the limit on volume reads can be checked without
  // waiting.
  QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
  QList<qint64> quits;
  int volumeReads = 0;
  int listings = 0;

  // The result is a plain value: a test can still replace one function or shorten a delay in it
  // before building the monitor, as the quit tests do.
  MonitorSources sources() {
    MonitorSources s;
    s.memory = [this] { return memory; };
    s.ticks = [this] { return ticks; };
    s.volume = [this] {
      ++volumeReads;
      return volume;
    };
    s.temperatures = [this] { return temps; };
    s.thermal = [this] { return thermal; };
    s.uptime = [this] { return uptime; };
    s.processes = [this] {
      ++listings;
      QList<Platform::ProcessFacts> out;
      // The name is the last path segment, so a process without a path also has an empty name.
      for (const Proc& p : procs) out.append({p.pid, p.exe.section(u'/', -1), p.resident, p.cpu});
      return out;
    };
    // An unknown pid and a process without a path both give nullopt; the monitor cannot tell them
    // apart.
    s.executable = [this](qint64 pid) -> std::optional<QString> {
      for (const Proc& p : procs)
        if (p.pid == pid && !p.exe.isEmpty()) return p.exe;
      return std::nullopt;
    };
    // Uses the program's real grouping rule with a fixed home folder, so the grouping test covers
    // that rule as well as the monitor's sums.
    s.owner = [this](const QString& exe) { return Platform::applicationOf(exe, QStringLiteral("/home/lou"), names); };
    s.windowVisible = [this] { return window; };
    s.now = [this] { return now; };
    // Records the request and reports success but leaves the process in procs; a test that wants
    // it gone removes it itself.
    s.quit = [this](qint64 pid) {
      quits.append(pid);
      return true;
    };
    // The pid and the folder are separate exclusions: a process matching either one stays out of
    // the application list.
    s.ownPid = 4242;
    s.ownFolder = QStringLiteral("/opt/glimbo");
    return s;
  }
};

// Counts the monitor's change signals.
struct Spy {
  int n = 0;
  // The connection has no context object and holds this Spy's address, so the Spy must stay in
  // place for as long as the monitor can emit.
  explicit Spy(SystemMonitor* m) { QObject::connect(m, &SystemMonitor::changed, [this] { ++n; }); }
  int count() const { return n; }
};

// Advances the first core by one interval's worth of work; the expected load is busy / (busy +
// idle), so 20 and 80 give 0.20. The ticks must be present and hold at least one core.
void addTicks(FakeMachine& m, quint64 busy, quint64 idle) {
  auto& t = (*m.ticks)[0];
  t.user += busy;
  t.idle += idle;
}
}  // namespace

// The amounts are far below the publication steps: 1,000 bytes would be held back if the first
// sample were compared with zero like a later one.
TEST(SystemMonitor, FirstSamplePublishesWhateverTheSize) {
  FakeMachine m;
  m.memory = Platform::MemoryFacts{16'000'000'000, 1'000, 10};
  m.volume = Platform::VolumeFacts{500, 20};
  SystemMonitor mon(m.sources());
  // The total is already known before any refresh.
  EXPECT_EQ(mon.memTotal(), 16'000'000'000);
  mon.refresh(true);
  EXPECT_EQ(mon.memUsed(), 1'000);
  EXPECT_EQ(mon.swapUsed(), 10);
  EXPECT_EQ(mon.diskFree(), 20);
  EXPECT_EQ(mon.diskTotal(), 500);
  EXPECT_EQ(mon.cpu(), 0);  // no previous counters yet
  EXPECT_EQ(mon.uptime(), 3600);
}

TEST(SystemMonitor, PublicationSteps) {
  struct Case {
    const char* what;
    std::function<void(FakeMachine&)> change;
    // Tells whether the published value has left its baseline, whatever it became.
    std::function<bool(const SystemMonitor&)> moved;
  };
  const qint64 mem0 = 8'000'000'000, swap0 = 1'000'000'000, disk0 = 100'000'000'000;
  // Changes that must publish. Those with a step sit exactly on it, which makes the limit
  // inclusive: 50,000,000 bytes moves memory and 49,999,999 does not. The disk total has no such
  // tolerance, and one byte is enough.
  const Case cases[] = {
      {"memory +50,000,000", [=](FakeMachine& m) { m.memory->used = mem0 + 50'000'000; },
       [=](const SystemMonitor& s) { return s.memUsed() != mem0; }},
      {"memory -50,000,000", [=](FakeMachine& m) { m.memory->used = mem0 - 50'000'000; },
       [=](const SystemMonitor& s) { return s.memUsed() != mem0; }},
      {"swap +50,000,000", [=](FakeMachine& m) { m.memory->swapUsed = swap0 + 50'000'000; },
       [=](const SystemMonitor& s) { return s.swapUsed() != swap0; }},
      {"free space +200,000,000", [=](FakeMachine& m) { m.volume->available = disk0 + 200'000'000; },
       [=](const SystemMonitor& s) { return s.diskFree() != disk0; }},
      {"disk total +1", [](FakeMachine& m) { m.volume->total += 1; },
       [](const SystemMonitor& s) { return s.diskTotal() != 500'000'000'000; }},
      {"chip +1 degree", [](FakeMachine& m) { m.temps.chip = 51.0; },
       [](const SystemMonitor& s) { return s.temps().chip != 50.0; }},
      {"battery +1 degree", [](FakeMachine& m) { m.temps.battery = 31.0; },
       [](const SystemMonitor& s) { return s.temps().battery != 30.0; }},
      {"thermal state", [](FakeMachine& m) { m.thermal = ThermalState::serious; },
       [](const SystemMonitor& s) { return s.thermal() != ThermalState::nominal; }},
      {"uptime crosses a minute", [](FakeMachine& m) { m.uptime = 3660; },
       [](const SystemMonitor& s) { return s.uptime() != 3600; }},
  };
  // Changes that must stay silent. Uptime is compared by whole minutes: 3659.9 s is still minute
  // 60, like 3600, while 3660 starts minute 61. The hottest sensor and the drive never trigger a
  // publication by themselves, even with a jump from 55 to 99.
  const Case quiet[] = {
      {"memory +49,999,999", [=](FakeMachine& m) { m.memory->used = mem0 + 49'999'999; },
       [=](const SystemMonitor& s) { return s.memUsed() != mem0; }},
      {"swap -49,999,999", [=](FakeMachine& m) { m.memory->swapUsed = swap0 - 49'999'999; },
       [=](const SystemMonitor& s) { return s.swapUsed() != swap0; }},
      {"free space -199,999,999", [=](FakeMachine& m) { m.volume->available = disk0 - 199'999'999; },
       [=](const SystemMonitor& s) { return s.diskFree() != disk0; }},
      {"chip +0.9 degree", [](FakeMachine& m) { m.temps.chip = 50.9; },
       [](const SystemMonitor& s) { return s.temps().chip != 50.0; }},
      {"hottest sensor and drive alone", [](FakeMachine& m) { m.temps.chipMax = 99; m.temps.ssd = 60; },
       [](const SystemMonitor& s) { return s.temps().chipMax != 55.0 || s.temps().ssd != 40.0; }},
      {"uptime within the minute", [](FakeMachine& m) { m.uptime = 3659.9; },
       [](const SystemMonitor& s) { return s.uptime() != 3600; }},
  };
  // Builds a new machine and monitor for each case, so one change cannot add to another and cross
  // a step.
  auto run = [&](const Case& c, bool expectMoved) {
    FakeMachine m;
    m.memory = Platform::MemoryFacts{16'000'000'000, mem0, swap0};
    m.volume = Platform::VolumeFacts{500'000'000'000, disk0};
    // The order is chip, hottest chip sensor, battery, drive.
    m.temps = {50.0, 55.0, 30.0, 40.0};
    SystemMonitor mon(m.sources());
    mon.refresh(true);
    c.change(m);
    Spy spy(&mon);
    // Has to be forced: the clock has not moved since the baseline, so an ordinary sample would
    // skip the volume and the disk cases would see nothing.
    mon.refresh(true);
    EXPECT_EQ(c.moved(mon), expectMoved) << c.what;
    // The signal and the value must agree: a silent change would leave the display stale, and a
    // signal without a change would redraw it for nothing.
    EXPECT_EQ(spy.count() > 0, expectMoved) << c.what;
  };
  for (const Case& c : cases) run(c, true);
  for (const Case& c : quiet) run(c, false);
}

TEST(SystemMonitor, ProcessorLoadFromTickDifferences) {
  FakeMachine m;
  SystemMonitor mon(m.sources());
  // Only stores the counters; a load needs two samples.
  mon.refresh(true);
  addTicks(m, 20, 80);
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.20);
  addTicks(m, 22, 78);  // 0.22: below the step
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.20);
  // Measured against the published 0.20, a difference of 0.04. Against the unpublished 0.22 it
  // would be 0.02, which was just shown to be too small, so slow drift still gets through in the
  // end.
  addTicks(m, 24, 76);  // 0.24: published
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.24);
  // No time passed at all, a failed read, or a changed core count: the load stays.
  mon.refresh(true);
  // Busy and idle both advanced by 0, so there is no interval to divide by.
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.24);
  m.ticks.reset();
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.24);
  // Two cores cannot be paired with one, so no load comes from this sample, but its counters
  // become the new starting point for the next.
  m.ticks = QList<Platform::CpuTicks>{{0, 0, 0, 0}, {0, 0, 0, 0}};
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.24);
  // Counters beyond 32 bits are plain differences.
  (*m.ticks)[0] = {5'000'000'000, 0, 0, 5'000'000'000};
  (*m.ticks)[1] = {5'000'000'000, 0, 0, 5'000'000'000};
  // Each core gained 5,000,000,000 busy and as many idle ticks, more than the 4,294,967,295 that
  // 32 bits can hold: 10 of 20 thousand million gives 0.5.
  mon.refresh(true);
  EXPECT_DOUBLE_EQ(mon.cpu(), 0.5);
}

TEST(SystemMonitor, FailedReadsKeepThePublishedValues) {
  FakeMachine m;
  SystemMonitor mon(m.sources());
  mon.refresh(true);
  m.memory.reset();
  m.volume.reset();
  m.uptime.reset();
  // Forced, so that the volume read is really attempted and fails, instead of being skipped as too
  // recent.
  mon.refresh(true);
  EXPECT_EQ(mon.memUsed(), 8'000'000'000);
  EXPECT_EQ(mon.diskFree(), 100'000'000'000);
  EXPECT_EQ(mon.diskTotal(), 500'000'000'000);
  EXPECT_EQ(mon.uptime(), 3600);
}

TEST(SystemMonitor, VolumeReadAtMostOnceAMinuteUnlessForced) {
  FakeMachine m;
  SystemMonitor mon(m.sources());
  mon.refresh(false);
  EXPECT_EQ(m.volumeReads, 1);  // never read before
  // Exactly 60 s is still too soon; the next read needs more than that, which the extra second
  // below provides.
  m.now = m.now.addSecs(60);
  mon.refresh(false);
  EXPECT_EQ(m.volumeReads, 1);
  m.now = m.now.addSecs(1);
  mon.refresh(false);
  EXPECT_EQ(m.volumeReads, 2);
  // Reads again although no time has passed since the last read.
  mon.refresh(true);
  EXPECT_EQ(m.volumeReads, 3);
}

// Ordinary samples list processes on even ticks only, which halves the number of listings.
TEST(SystemMonitor, ApplicationsListedOnForcedAndEverySecondSample) {
  FakeMachine m;
  m.procs = {{10, QStringLiteral("/opt/outil/outil"), 100}};
  SystemMonitor mon(m.sources());
  mon.refresh(false);  // tick 1
  EXPECT_EQ(m.listings, 0);
  mon.refresh(false);  // tick 2
  EXPECT_EQ(m.listings, 1);
  mon.refresh(false);  // tick 3
  EXPECT_EQ(m.listings, 1);
  mon.refresh(true);  // tick 4, forced
  EXPECT_EQ(m.listings, 2);
  // This is the call that proves forcing works: tick 5 is odd and would not list by itself,
  // whereas tick 4 would have listed anyway.
  mon.refresh(true);  // tick 5, forced
  EXPECT_EQ(m.listings, 3);
}

TEST(SystemMonitor, GroupsProcessesIntoApplications) {
  FakeMachine m;
  // Two folders share one name, so grouping has to go by name and not by folder.
  m.names = {{QStringLiteral("/opt/plume"), QStringLiteral("Plume")},
             {QStringLiteral("/opt/plume-beta"), QStringLiteral("Plume")},
             {QStringLiteral("/opt/glimbo"), QStringLiteral("Glimbo")}};
  // The rows that must be left out are the largest, at 900,000,000 each: if one slipped in, it
  // would take first place or swell a total.
  m.procs = {
      {100, QStringLiteral("/opt/plume/plume"), 300'000'000, 10},
      {101, QStringLiteral("/opt/plume/resources/helpers/renderer"), 200'000'000, 5},  // nested helper
      {102, QStringLiteral("/opt/plume-beta/plume"), 50'000'000, 1},  // another folder, same name
      {200, QStringLiteral("/opt/outil/outil"), 400'000'000, 2},
      {300, QStringLiteral("/usr/bin/bash"), 900'000'000},                 // a bin folder: no application
      {301, QStringLiteral("/usr/lib/systemd/systemd"), 900'000'000},      // the system's own
      {302, QString(), 900'000'000},                                      // no path
      {4242, QStringLiteral("/opt/outil/outil"), 900'000'000},            // this program's process
      {400, QStringLiteral("/opt/glimbo/glimbo-helper"), 900'000'000},    // this program's folder
      {500, QStringLiteral("/opt/x/claude-code/bin/node"), 10'000'000},
  };
  SystemMonitor mon(m.sources());
  mon.refresh(true);
  const auto& apps = mon.topApps();
  // Of ten processes, five are left out, three form the first application and two stand alone.
  ASSERT_EQ(apps.size(), 3);
  EXPECT_EQ(apps[0].name, QStringLiteral("Plume"));
  EXPECT_EQ(apps[0].id, QStringLiteral("Plume"));
  // 300 + 200 + 50 million, across both folders.
  EXPECT_EQ(apps[0].memory, 550'000'000);
  EXPECT_EQ(apps[0].bundlePath, QStringLiteral("/opt/plume"));  // the first folder met
  EXPECT_EQ(apps[1].name, QStringLiteral("outil"));
  // Stays at 400,000,000 because pid 4242, though it has the same path, is this program's own.
  EXPECT_EQ(apps[1].memory, 400'000'000);
  EXPECT_EQ(apps[2].name, QStringLiteral("Claude Code"));
  EXPECT_EQ(apps[0].cpu, 0);  // no previous listing

  // Processor time is what each process used since the previous listing; a process whose time
  // went back (a reused number) adds nothing.
  m.procs[0].cpu = 12.5;
  m.procs[1].cpu = 4;
  m.procs[2].cpu = 2;
  // Nothing is published here, but the processor times are still kept as the base for the next
  // listing.
  mon.refresh(true);
  EXPECT_EQ(mon.topApps()[0].cpu, 0);  // a change of processor time alone publishes nothing
  // More than the 20,000,000 step, so the rows are published again and carry the new processor
  // time with them.
  m.procs[0].resident += 30'000'000;
  m.procs[0].cpu = 13.5;
  m.procs[1].cpu = 4;
  m.procs[2].cpu = 3;
  mon.refresh(true);
  // 1 from 12.5 to 13.5, 0 from 4 to 4 and 1 from 2 to 3. Counting from the last published rows
  // instead would give 5.5.
  EXPECT_DOUBLE_EQ(mon.topApps()[0].cpu, 2.0);
}

TEST(SystemMonitor, KeepsTheEightLargestAndRepublishesOnRealChanges) {
  FakeMachine m;
  // app0 has 100,000,000 bytes and app9 has 1,000,000,000, in ascending order, so the monitor has
  // to sort them itself. The eight kept run from app9 down to app2.
  for (int i = 0; i < 10; ++i)
    m.procs.append({qint64(100 + i), QStringLiteral("/opt/app%1/app").arg(i), qint64(i + 1) * 100'000'000});
  SystemMonitor mon(m.sources());
  mon.refresh(true);
  ASSERT_EQ(mon.topApps().size(), SystemMonitor::maxApps);
  EXPECT_EQ(mon.topApps().first().name, QStringLiteral("app9"));
  EXPECT_EQ(mon.topApps().last().name, QStringLiteral("app2"));

  Spy spy(&mon);
  m.procs[9].resident += 20'000'000;  // within the step
  mon.refresh(true);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(mon.topApps().first().memory, 1'000'000'000);
  // One more byte is enough because the comparison is with the published 1,000,000,000, not with
  // the previous sample; small steps add up.
  m.procs[9].resident += 1;  // 20,000,001 from the published amount
  mon.refresh(true);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(mon.topApps().first().memory, 1'020'000'001);
  // Removes app9, so app8 leads and app1, cut off until now, enters at the bottom.
  m.procs.removeLast();  // an application quits: the order changes
  mon.refresh(true);
  EXPECT_EQ(mon.topApps().first().name, QStringLiteral("app8"));
  EXPECT_EQ(mon.topApps().last().name, QStringLiteral("app1"));
}

TEST(SystemMonitor, EmptyProcessListChangesNothing) {
  FakeMachine m;
  m.procs = {{100, QStringLiteral("/opt/outil/outil"), 100'000'000}};
  SystemMonitor mon(m.sources());
  mon.refresh(true);
  // An empty listing counts as no information, not as a machine without applications, so the
  // earlier row stays.
  m.procs.clear();
  mon.refresh(true);
  EXPECT_EQ(mon.topApps().size(), 1);
}

TEST(SystemMonitor, QuitAsksEveryProcessOfTheApplicationPolitely) {
  FakeMachine m;
  m.procs = {{100, QStringLiteral("/opt/plume/plume"), 300'000'000},
             {101, QStringLiteral("/opt/plume/helper"), 100'000'000},
             {200, QStringLiteral("/opt/outil/outil"), 100'000'000}};
  MonitorSources s = m.sources();
  // Shortens the wait before the new listing; the monitor receives its own copy of the settings
  // afterwards.
  s.relistDelayMs = 50;
  SystemMonitor mon(s);
  mon.refresh(true);
  AppUsage none;
  // The name matches a listed application, so it is the missing folder alone that stops the
  // request.
  none.name = QStringLiteral("outil");
  mon.quit(none);  // no install folder: nothing
  EXPECT_TRUE(m.quits.isEmpty());
  mon.quit(mon.topApps().first());
  // Both processes of the folder, in listing order, and not pid 200 from the other application.
  EXPECT_EQ(m.quits, (QList<qint64>{100, 101}));
  // It is listed again a moment later (1.5 s in the application).
  const int before = m.listings;
  // The fake quit ends nothing, so the two processes are removed by hand; after the first removal,
  // pid 101 is at the front.
  m.procs.removeFirst();
  m.procs.removeFirst();
  // The delayed listing needs a running event loop, which the loop below provides. Its 3 s limit
  // turns a listing that never comes into a failed check instead of a hang.
  QElapsedTimer waited;
  waited.start();
  while (m.listings == before && waited.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(m.listings, before + 1);
  ASSERT_EQ(mon.topApps().size(), 1);
  EXPECT_EQ(mon.topApps().first().name, QStringLiteral("outil"));
}

TEST(SystemMonitor, QuitFollowsASymbolicLinkToTheFolder) {
  QTemporaryDir dir;
  const QString real = dir.path() + QStringLiteral("/real");
  // The target has to exist, since a link to nothing has no canonical path to compare.
  QDir().mkpath(real);
  ASSERT_TRUE(QFile::link(real, dir.path() + QStringLiteral("/link")));
  FakeMachine m;
  m.procs = {{100, real + QStringLiteral("/app"), 1}};
  MonitorSources s = m.sources();
  // Replaces the real grouping rule, which judges where a folder lies, with one that accepts
  // whatever starts with the real folder.
  s.owner = [&](const QString& exe) -> std::optional<Platform::AppOwner> {
    if (!exe.startsWith(real)) return std::nullopt;
    return Platform::AppOwner{real, QStringLiteral("Réel"), {}};
  };
  SystemMonitor mon(s);
  AppUsage row;
  row.name = row.id = QStringLiteral("Réel");
  // The row names the link while the owner function answers with the real folder; compared as
  // plain text, the two would never match.
  row.bundlePath = dir.path() + QStringLiteral("/link");
  // No sample has been taken before this, so quit must list the processes itself and not rely on
  // an earlier listing.
  mon.quit(row);
  EXPECT_EQ(m.quits, (QList<qint64>{100}));
}

TEST(SystemMonitor, TimerCadenceFollowsTheWindow) {
  FakeMachine m;
  SystemMonitor mon(m.sources());
  EXPECT_FALSE(mon.timerArmed());
  // In milliseconds, and worked out at each call: the next check gets the shorter interval as soon
  // as the window is visible.
  EXPECT_EQ(mon.nextInterval(), 15'000);
  m.window = true;
  EXPECT_EQ(mon.nextInterval(), 2'000);
  const int before = mon.tick();
  // Takes a sample at once and arms the timer; building the monitor does neither.
  mon.wake();
  EXPECT_EQ(mon.tick(), before + 1);
  EXPECT_TRUE(mon.timerArmed());
}

TEST(SystemMonitor, DemonstrationValuesStay) {
  FakeMachine m;
  SystemMonitor mon(m.sources());
  MonitorState demo;
  demo.memUsed = 16'535'624'089;
  demo.memTotal = 19'327'352'832;
  demo.swapUsed = 6'657'199'308;
  demo.cpu = 0.34;
  demo.diskFree = 96'000'000'000;
  demo.diskTotal = 494'380'000'000;
  demo.uptime = 191'820;
  demo.temps = {52, 58, 31, 38};
  AppUsage row;
  row.id = row.name = QStringLiteral("Plume");
  row.memory = 3'328'599'654;
  demo.apps = {row};
  // Gives the demonstration a running timer to stop and sampled values to replace.
  mon.wake();
  mon.loadDemo(demo);
  EXPECT_FALSE(mon.timerArmed());
  // Leaves each source function empty, so a sample has to check for a function before calling it.
  mon.setSources({});
  mon.refresh(true);  // without sources (the demonstration's), a forced sample changes nothing
  EXPECT_EQ(mon.memUsed(), demo.memUsed);
  EXPECT_EQ(mon.memTotal(), demo.memTotal);
  EXPECT_EQ(mon.swapUsed(), demo.swapUsed);
  EXPECT_EQ(mon.cpu(), 0.34);
  EXPECT_EQ(mon.diskFree(), demo.diskFree);
  EXPECT_EQ(mon.uptime(), 191'820);
  EXPECT_EQ(mon.temps(), demo.temps);
  EXPECT_EQ(mon.thermal(), ThermalState::nominal);
  ASSERT_EQ(mon.topApps().size(), 1);
  EXPECT_EQ(mon.topApps().first().memory, 3'328'599'654);
}

TEST(SystemMonitor, DiskRatio) {
  FakeMachine m;
  m.volume = Platform::VolumeFacts{0, 0};
  SystemMonitor mon(m.sources());
  mon.refresh(true);
  // Keeps the ratio from dividing by zero; with nothing available, (1 - 0) / 1 shows a full disk.
  EXPECT_EQ(mon.diskTotal(), 1);  // an absent total counts as 1
  EXPECT_DOUBLE_EQ(mon.diskRatio(), 1.0);
  m.volume = Platform::VolumeFacts{400, 100};
  mon.refresh(true);
  // (400 - 100) / 400. The free space moved by only 100 bytes, far below its own step, but it is
  // published along with the changed total; otherwise the ratio would stay at 1.
  EXPECT_DOUBLE_EQ(mon.diskRatio(), 0.75);
}
