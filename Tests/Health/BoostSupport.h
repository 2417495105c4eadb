/*
 * Test scaffolding that assembles a Boost from models built under a temporary folder. SetUp
 * creates the models and a fixed machine state, env() wires them and the fakes into a BoostEnv,
 * and make() builds the engine from it. Only then may analysed(), ran(), tick() and steps() be
 * called, since they dereference that engine. The fakes write to the fixture's counters and lists,
 * which a test reads afterwards, and take their answers from its flags.
 */
#pragma once
// A fake store for the optimisation engine: real models over a fixture home, recording fakes for
// everything that would reach the machine, and a clock that only counts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "Activity/SystemMonitor.h"
#include "Cleaning/Cleaner.h"
#include "Core/Journal.h"
#include "Files/FilesModel.h"
#include "Health/Boost.h"
#include "Startup/StartupModel.h"
#include "Support.h"

namespace healthtest {

constexpr qint64 GB = 1'000'000'000;

// Writes a file of `bytes` bytes (parents created); returns its path.
inline QString write(const QString& path, qint64 bytes = 4096) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(bytes, 'x'));
  return path;
}

// The size is whatever the test states, not measured, so a 4096-byte file can stand for an item of
// several GB.
inline CleanItem item(const QString& path, qint64 size, bool selected = true) {
  CleanItem i(path, size, selected);
  CleanItems::remember(i);
  return i;
}

inline CleanCategory category(const char* id, CleanMode mode, const QList<CleanItem>& items) {
  CleanCategory c;
  c.id = QString::fromLatin1(id);
  c.title = c.id;
  c.mode = mode;
  c.items = items;
  return c;
}

class BoostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    journal = std::make_unique<Journal>(dir.path() + QStringLiteral("/journal.json"));
    cleaner = std::make_unique<Cleaner>(CleanEnv::under(home), journal.get());
    files = std::make_unique<FilesModel>(FilesPlaces::under(home), journal.get());
    StartupEnv se;
    se.uid = QStringLiteral("1000");
    se.agentsFolder = home + QStringLiteral("/agents");
    se.reportsFolder = home + QStringLiteral("/reports");
    se.run = [this](const QString& program, const QStringList& args) {
      // Only the switches are recorded, not the listings of the rescans.
      static const QStringList switches = {"bootout", "disable", "enable", "bootstrap"};
      // For example, arguments "disable" and "x" are recorded as "launchctl disable x" when that
      // is the program's file name. Every command, recorded or not, gets an empty answer.
      if (switches.contains(args.value(0))) launchctl << (QStringList{QFileInfo(program).fileName()} + args).join(u' ');
      return QString();
    };
    startup = std::make_unique<StartupModel>(se);
    monitor = std::make_unique<SystemMonitor>(MonitorSources{});
    state.memTotal = 16 * GB;
    state.memUsed = 4 * GB;
    state.diskTotal = 500 * GB;
    state.diskFree = 300 * GB;
    state.uptime = 3600;
    monitor->loadDemo(state);
    // Settings live outside the temporary folder, so a value left by one test would reach the
    // next.
    QSettings().remove(QStringLiteral("premiereNote"));
  }

  BoostEnv env() {
    BoostEnv e;
    e.cleaner = cleaner.get();
    e.files = files.get();
    e.startup = startup.get();
    e.monitor = monitor.get();
    e.journal = journal.get();
    e.fullScan = [this] { ++fullScans; };
    auto clock = elapsed;
    // A wait of 5000 ms adds 5000 to the count and runs its callback from the event loop, never
    // inside this call. If the context object dies first, the callback is dropped.
    e.after = [clock](QObject* context, int ms, std::function<void()> then) {
      *clock += ms;
      QTimer::singleShot(0, context, std::move(then));
    };
    e.browsers.home = home;
    e.browsers.caches = home + QStringLiteral("/.cache");
    e.browsers.processes = [this](const QStringList& names) {
      return names.contains(QStringLiteral("chrome")) ? chrome : QList<Platform::UserProcess>{};
    };
    // The process id is ignored: one flag answers for all. With quit below returning true
    // regardless, setting it imitates a browser that accepts the request but stays open.
    e.browsers.running = [this](qint64) { return browserStaysOpen; };
    e.browsers.quit = [this](qint64 pid) {
      quitPids << pid;
      return true;
    };
    e.browsers.after = e.after;
    // Not a recording fake: this goes to Disk::remove with the path it is given.
    e.browsers.remove = [](const QString& path) { return Disk::remove(path); };
    e.home = home;
    e.dataFolder = home + QStringLiteral("/.local/share");
    // Read at call time, so a test can still change the volume after env() has been built.
    e.homeVolume = [this] { return volume; };
    // The questions are answered at once, as the fixture's flags say.
    e.confirmTrash = [this](QWidget*, int count, qint64 bytes, std::function<void(bool)> answer) {
      trashQuestions.append({count, bytes});
      answer(acceptTrash);
    };
    e.confirmRestart = [this](QWidget*, std::function<void(bool)> answer) { answer(acceptRestart); };
    e.restart = [this](QWidget*) { ++restarts; };
    e.quitApp = [this](const AppUsage& a) { quitApps << a.name; };
    e.sound = [this] { ++sounds; };
    return e;
  }

  // Replaces any earlier engine, which makes references from a previous call dangle.
  Boost& make(BoostEnv e) {
    boost = std::make_unique<Boost>(std::move(e));
    return *boost;
  }
  Boost& make() { return make(env()); }

  // A refused start returns false at once, without waiting for a stage that would not come.
  bool analysed() {
    return boost->analyser() && testsupport::waitFor([this] { return boost->etape() == Boost::Etape::pret; });
  }
  bool ran() {
    return boost->optimiser() && testsupport::waitFor([this] { return boost->etape() == Boost::Etape::fini; });
  }
  // Clears every line first, so exactly the given ids are left asked for, whatever was ticked by
  // default.
  void tick(std::initializer_list<const char*> ids) {
    for (const Boost::Ligne& l : boost->lignes()) boost->setOui(l.id, false);
    for (const char* id : ids) boost->setOui(QString::fromLatin1(id), true);
  }
  QStringList steps() const { return boost->faits() + QStringList{boost->geste()}; }

  // Members are destroyed in reverse order: the engine goes before the models and journal it
  // points to, and the temporary folder goes last.
  QTemporaryDir dir;
  QString home;
  std::unique_ptr<Journal> journal;
  std::unique_ptr<Cleaner> cleaner;
  std::unique_ptr<FilesModel> files;
  std::unique_ptr<StartupModel> startup;
  std::unique_ptr<SystemMonitor> monitor;
  MonitorState state;
  std::unique_ptr<Boost> boost;

  std::shared_ptr<qint64> elapsed = std::make_shared<qint64>(0);
  int fullScans = 0;
  QStringList launchctl;
  QList<std::pair<int, qint64>> trashQuestions;
  bool acceptTrash = true;
  bool acceptRestart = false;
  int restarts = 0;
  QStringList quitApps;
  int sounds = 0;
  QList<Platform::UserProcess> chrome;
  bool browserStaysOpen = false;
  QList<qint64> quitPids;
  std::optional<Platform::VolumeFacts> volume;
};

// A large file as the large-files list shows it.
inline BigFile listed(const QString& path, qint64 size) {
  // Id and url are both the path, and no file is created here.
  BigFile f;
  f.id = f.url = path;
  f.size = size;
  return f;
}

}  // namespace healthtest
