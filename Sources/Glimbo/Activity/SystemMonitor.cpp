/*
 * Samples memory, processor, disk, heat and uptime through replaceable callbacks, and emits
 * `changed()` when a figure has moved enough to be worth showing. A single-shot timer runs
 * `refresh` and is then armed again with an interval that depends on the visible windows. Forced
 * refreshes and every second tick also rebuild two application lists: one summed by owner name,
 * one folded by the shared process grouping. The second list reads the path cache that the first
 * pass fills, so that order matters. Quitting an application looks up its processes afresh and
 * passes them to `PoliteQuit`.
 */
#include "Activity/SystemMonitor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "Activity/PoliteQuit.h"
#include "Activity/ProcessGroups.h"
#include "Activity/TopStream.h"
#include "Platform/Processes.h"
#include "Kit/Icons.h"
#include "Core/Clock.h"
#include "Core/I18n.h"

namespace {
constexpr qint64 memoryStep = 49'999'999;   // published when it moves by more than this
constexpr qint64 diskStep = 199'999'999;
constexpr double cpuStep = 0.03;             // published when it moves by this or more
constexpr double degreeStep = 1.0;
constexpr qint64 appMemoryStep = 20'000'000;
constexpr int fastMs = 2'000;
constexpr int slowMs = 15'000;
constexpr qint64 diskEverySecs = 60;

bool anyLargeWindowShown() {
  // A program running without a graphical application object has no windows to ask about, so it
  // counts as having none shown.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const auto windows = QGuiApplication::topLevelWindows();
  for (const QWindow* w : windows) {
    if (w->isVisible() && w->isExposed() && !(w->windowStates() & Qt::WindowMinimized) && w->width() > 500)
      return true;
  }
  return false;
}

QPixmap liveIcon(const Platform::AppOwner& owner) {
  if (owner.icon.isEmpty()) return {};
  // The owner's icon is either an absolute file path or a name to look up in the icon theme.
  const QIcon icon = owner.icon.startsWith(u'/') ? QIcon(owner.icon) : QIcon::fromTheme(owner.icon);
  if (icon.isNull()) return {};
  return Icons::flatten(icon, 64);
}

bool movedBy(double a, double b, double step) { return std::fabs(a - b) >= step; }
}  // namespace

MonitorSources MonitorSources::system(const QString& procRoot, const QString& sysRoot) {
  MonitorSources s;
  s.memory = [procRoot] { return Platform::memory(procRoot); };
  s.ticks = [procRoot] { return Platform::processorTicks(procRoot); };
  s.volume = [] { return Platform::volume(QStringLiteral("/")); };
  s.temperatures = [] { return ThermalReader::shared().read(); };
  s.thermal = [] { return ThermalReader::shared().state(); };
  s.uptime = [] { return Platform::uptimeSeconds(); };
  s.processes = [procRoot] { return Platform::processes(procRoot); };
  s.executable = [procRoot](qint64 pid) { return Platform::executablePath(pid, procRoot); };
  // Told by the executable alone here (no process number): the desktop entry that launches it.
  s.owner = [](const QString& exe) { return Platform::applicationOfProcess(0, exe); };
  s.processOwner = [](qint64 pid, const QString& exe) { return Platform::applicationOfProcess(pid, exe); };
  s.icon = liveIcon;
  s.windowVisible = anyLargeWindowShown;
  s.now = [] { return Clock::nowUtc(); };
  s.quit = [](qint64 pid) { return Platform::quitProcess(pid); };
  s.windows = [] { return Platform::managedWindows(); };
  s.closeWindow = [](quint64 w) { return Platform::closeWindow(w); };
  s.ownPid = Platform::ownProcessId();
  // When the program's own application cannot be found, the folder stays empty and the tests that
  // leave it out by folder are skipped; its own process number still applies.
  if (const auto own = Platform::applicationOf(QCoreApplication::applicationFilePath())) s.ownFolder = own->folder;
  (void)sysRoot;
  return s;
}

SystemMonitor& SystemMonitor::shared() {
  // Created on first use and never deleted, so its timer and pixmaps are not torn down during
  // static destruction, after the application object may have gone.
  static SystemMonitor* m = new SystemMonitor(MonitorSources::system(), true);
  return *m;
}

SystemMonitor::SystemMonitor(MonitorSources sources, bool sampling, QObject* parent)
    : QObject(parent), src_(std::move(sources)) {
  // The memory total is read here once; `refresh` follows only the used amounts, and `setSources`
  // does not read it again.
  if (src_.memory)
    if (const auto m = src_.memory()) memTotal_ = m->total;
  if (sampling) {
    refresh(true);
    schedule();
  }
}

SystemMonitor::~SystemMonitor() = default;

double SystemMonitor::diskRatio() const {
  // The floor of 1 avoids a division by zero before any volume has been read. With 250 free out of
  // 1,000 the ratio is 0.75.
  return 1.0 - double(diskFree_) / double(std::max<qint64>(diskTotal_, 1));
}

// Load is the busy share of the time elapsed between two readings, summed over the processors. The
// first call only stores a baseline and returns nothing. If the counters grow by 30 busy and 70
// idle, the load is 0.3.
std::optional<double> SystemMonitor::readCPU() {
  const auto now = src_.ticks ? src_.ticks() : std::nullopt;
  if (!now || now->isEmpty()) return std::nullopt;
  std::optional<double> load;
  // Processors are matched by position, so a change in their number makes the two readings
  // incomparable and this call gives no load.
  if (prevCoreTicks_.size() == now->size()) {
    quint64 busy = 0, all = 0;
    // 64-bit counters do not wrap; one that went back (a processor taken offline and back)
    // counts as no time rather than as an enormous one.
    auto diff = [](quint64 a, quint64 b) { return a >= b ? a - b : 0; };
    for (qsizetype i = 0; i < now->size(); ++i) {
      const Platform::CpuTicks& n = now->at(i);
      const Platform::CpuTicks& o = prevCoreTicks_.at(i);
      const quint64 b = diff(n.user, o.user) + diff(n.system, o.system) + diff(n.nice, o.nice);
      busy += b;
      all += b + diff(n.idle, o.idle);
    }
    // Two readings taken too close together may show no elapsed time; no load is given then
    // instead of dividing by zero.
    if (all > 0) load = double(busy) / double(all);
  }
  // Replaced even when no load came out, so the next call has a matching baseline.
  prevCoreTicks_ = *now;
  return load;
}

void SystemMonitor::setSources(MonitorSources sources) { src_ = std::move(sources); }

void SystemMonitor::refresh(bool force) {
  ++tick_;
  bool published = false;

  if (const auto m = src_.memory ? src_.memory() : std::nullopt) {
    // The comparison is with the last published figure, not the last one read, so a slow drift
    // adds up until it passes the step. Zero stands for nothing published yet and lets the first
    // figure through whatever its size; the final test prevents a signal for an unchanged value.
    if ((std::llabs(m->used - memUsed_) > memoryStep || memUsed_ == 0) && m->used != memUsed_) {
      memUsed_ = m->used;
      published = true;
    }
    if ((std::llabs(m->swapUsed - swapUsed_) > memoryStep || swapUsed_ == 0) && m->swapUsed != swapUsed_) {
      swapUsed_ = m->swapUsed;
      published = true;
    }
  }

  if (const auto load = readCPU(); load && movedBy(*load, cpu_, cpuStep)) {
    cpu_ = *load;
    published = true;
  }

  const QDateTime now = src_.now ? src_.now() : Clock::nowUtc();
  if (force || !lastDiskRead_.isValid() || lastDiskRead_.secsTo(now) > diskEverySecs) {
    // Noted before the volume is read, so a failed read also waits for the next due time instead
    // of being retried on every tick.
    lastDiskRead_ = now;
    if (const auto v = src_.volume ? src_.volume() : std::nullopt) {
      if ((std::llabs(v->available - diskFree_) > diskStep || diskFree_ == 0) && v->available != diskFree_) {
        diskFree_ = v->available;
        published = true;
      }
      const qint64 total = v->total > 0 ? v->total : 1;
      if (total != diskTotal_) {
        diskTotal_ = total;
        published = true;
      }
    }
  }

  if (src_.temperatures) {
    const Temperatures t = src_.temperatures();
    // A change of the hottest sensor or of the drive alone is not worth a redraw.
    if (!temps_.chip || movedBy(t.chip.value_or(0), temps_.chip.value_or(0), degreeStep) ||
        movedBy(t.battery.value_or(0), temps_.battery.value_or(0), degreeStep)) {
      // All the temperatures are replaced together once one of the watched ones moves. While no
      // chip reading is held this block runs on every refresh, and the comparison keeps identical
      // readings from signalling.
      if (!(t == temps_)) published = true;
      temps_ = t;
    }
  }

  if (src_.thermal) {
    if (const ThermalState s = src_.thermal(); s != thermal_) {
      thermal_ = s;
      published = true;
    }
  }

  if (const auto up = src_.uptime ? src_.uptime() : std::nullopt) {
    // Only a change of whole minute counts: going from 60 to 119 seconds publishes nothing,
    // reaching 120 does.
    if (std::floor(*up / 60.0) != std::floor(uptime_ / 60.0)) {
      uptime_ = *up;
      published = true;
    }
  }

  if (published) Q_EMIT changed();
  // Listing processes costs more than the other readings, so it runs every second tick: about
  // every 4 seconds at the fast rate and every 30 at the slow one.
  if (force || tick_ % 2 == 0) loadTopApps();
}

void SystemMonitor::loadTopApps() {
  if (!src_.processes) return;
  const QList<Platform::ProcessFacts> procs = src_.processes();
  // An empty list is taken as a failed reading, and the lists already shown are kept.
  if (procs.isEmpty()) return;

  struct Sum {
    qint64 memory = 0;
    double cpu = 0;
    Platform::AppOwner owner;  // the first install folder met for the name
    qsizetype order = 0;
  };
  QHash<QString, Sum> byName;
  // Both maps are rebuilt from the processes met in this pass, so entries of ended processes
  // disappear when they replace the old ones.
  QHash<qint64, double> newTimes;
  QHash<qint64, QString> newPaths;
  newTimes.reserve(procs.size());
  newPaths.reserve(procs.size());

  for (const Platform::ProcessFacts& p : procs) {
    if (p.pid < 1 || p.pid == src_.ownPid) continue;
    QString path;
    if (auto it = pathCache_.constFind(p.pid); it != pathCache_.constEnd()) {
      path = it.value();
    } else {
      const auto found = src_.executable ? src_.executable(p.pid) : std::nullopt;
      if (!found) continue;
      path = *found;
    }
    // Recorded before the owner is checked, because `loadHeaviest` also needs the paths of
    // processes that belong to no application.
    newPaths.insert(p.pid, path);

    // The cache keeps negative answers too, so an executable without an application is looked up
    // only once.
    auto cached = ownerCache_.constFind(path);
    if (cached == ownerCache_.constEnd())
      cached = ownerCache_.insert(path, src_.owner ? src_.owner(path) : std::nullopt);
    if (!cached.value()) continue;
    Platform::AppOwner owner = *cached.value();
    if (!src_.ownFolder.isEmpty() && owner.folder == src_.ownFolder) continue;
    if (path.contains(QLatin1String("/claude-code/"))) owner.name = QStringLiteral("Claude Code");

    auto sum = byName.find(owner.name);
    // Rows are keyed by display name, so two install folders with the same name share one row and
    // the first folder met supplies the icon and path. The size before insertion gives each name
    // its rank of appearance: 0, 1, 2.
    if (sum == byName.end()) sum = byName.insert(owner.name, Sum{0, 0, owner, byName.size()});
    sum->memory += p.resident;
    newTimes.insert(p.pid, p.cpuSeconds);
    // Counts the processor seconds spent since the previous pass: a total going from 12.5 to 13.1
    // adds 0.6. A process not seen before adds nothing, nor does one whose total went down, as
    // when its number has been reused.
    if (auto prev = prevAppTime_.constFind(p.pid); prev != prevAppTime_.constEnd() && p.cpuSeconds >= prev.value())
      sum->cpu += p.cpuSeconds - prev.value();
  }
  prevAppTime_ = std::move(newTimes);
  // Must be in place before `loadHeaviest` runs below, since its path lookup reads only this
  // cache.
  pathCache_ = std::move(newPaths);

  QList<std::pair<QString, Sum>> rows;
  rows.reserve(byName.size());
  for (auto it = byName.cbegin(); it != byName.cend(); ++it) rows.append({it.key(), it.value()});
  // Largest first; equal amounts keep the order in which the applications were met.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second.memory != b.second.memory) return a.second.memory > b.second.memory;
    return a.second.order < b.second.order;
  });
  if (rows.size() > maxApps) rows.resize(maxApps);

  QList<AppUsage> apps;
  for (const auto& [name, sum] : rows) {
    AppUsage u;
    u.id = u.name = name;
    u.memory = sum.memory;
    u.cpu = sum.cpu;
    u.bundlePath = sum.owner.folder;
    u.icon = iconOf(sum.owner);
    apps.append(u);
  }
  QList<AppUsage> heavy = loadHeaviest(procs);
  // Processor time alone publishes nothing.
  const bool appsMoved = !sameList(apps, topApps_);
  const bool heavyMoved = !sameList(heavy, heaviest_);
  // A list that moved too little is discarded and the older one stays as the reference, so small
  // changes build up until they pass the step.
  if (appsMoved) topApps_ = std::move(apps);
  if (heavyMoved) heaviest_ = std::move(heavy);
  if (appsMoved || heavyMoved) Q_EMIT changed();
}

// Icons are cached by install folder, empty results included, so an application without an icon
// does not cause a new lookup on every pass.
QPixmap SystemMonitor::iconOf(const Platform::AppOwner& owner) {
  if (!src_.icon) return {};
  auto icon = iconCache_.constFind(owner.folder);
  if (icon == iconCache_.constEnd()) icon = iconCache_.insert(owner.folder, src_.icon(owner));
  return icon.value();
}

QList<AppUsage> SystemMonitor::loadHeaviest(const QList<Platform::ProcessFacts>& procs) {
  // The rows the speed screen's process stream gives, folded by the same grouping, so that the
  // heaviest named anywhere is the one its memory list puts first.
  QList<ProcSample> rows;
  rows.reserve(procs.size());
  QSet<qint64> present;
  for (const Platform::ProcessFacts& p : procs) {
    if (p.pid < 1 || p.pid == src_.ownPid || p.kernelThread) continue;
    // Processor and power are left at zero because this list is ranked and shown by memory alone.
    rows.append(ProcSample{qint32(p.pid), TopText::safeCommand(p.name).simplified(), 0, p.resident, 0});
    present.insert(p.pid);
  }
  // Drops the owners of processes that have ended, so the cache does not grow with every process
  // ever seen.
  for (auto it = processOwners_.begin(); it != processOwners_.end();)
    it = present.contains(it.key()) ? std::next(it) : processOwners_.erase(it);

  // Gives the folder that becomes the group's key. It also records the owner under that folder,
  // which the name callback below relies on, since the grouping asks for the name only after the
  // folder.
  auto folderOf = [this](qint32 pid, const QString& exe) -> std::optional<QString> {
    std::optional<Platform::AppOwner> owner;
    if (src_.processOwner) {
      auto it = processOwners_.constFind(pid);
      // The stored executable is compared too, so a process number now used by another program
      // gets a fresh owner lookup.
      if (it == processOwners_.constEnd() || it->first != exe)
        it = processOwners_.insert(pid, {exe, src_.processOwner(pid, exe)});
      owner = it->second;
    } else {
      auto it = ownerCache_.constFind(exe);
      if (it == ownerCache_.constEnd()) it = ownerCache_.insert(exe, src_.owner ? src_.owner(exe) : std::nullopt);
      owner = it.value();
    }
    if (!owner) return std::nullopt;
    if (!owners_.contains(owner->folder)) owners_.insert(owner->folder, *owner);
    return owner->folder;
  };
  QList<ProcessGroup> groups = ProcessGroups::group(
      rows,
      [this](qint32 pid) -> std::optional<QString> {
        const auto it = pathCache_.constFind(pid);
        // A process whose path was not found is still counted: the grouping files it under its
        // command name.
        if (it == pathCache_.constEnd()) return std::nullopt;
        return it.value();
      },
      [this](const QString& folder) {
        const QString n = owners_.value(folder).name;
        // Without an owner name the folder's own is used, less its last suffix: "/opt/Foo.app"
        // becomes "Foo".
        return n.isEmpty() ? QFileInfo(folder).completeBaseName() : n;
      },
      {}, [](qint32, const QString&) { return false; }, folderOf);
  // Leaving out the own process number above does not cover other processes of the same
  // application, so its group is removed by name or by folder.
  groups.removeIf([this](const ProcessGroup& g) {
    return g.name == QLatin1String("Glimbo") || (g.bundlePath && !src_.ownFolder.isEmpty() && *g.bundlePath == src_.ownFolder);
  });
  // Largest first; equal amounts keep the order in which they were met, as on the speed screen.
  std::stable_sort(groups.begin(), groups.end(), [](const ProcessGroup& a, const ProcessGroup& b) { return a.mem > b.mem; });
  if (groups.size() > maxApps) groups.resize(maxApps);

  QList<AppUsage> out;
  out.reserve(groups.size());
  for (const ProcessGroup& g : groups) {
    AppUsage u;
    u.id = u.name = g.name;
    u.memory = g.mem;
    u.bundlePath = g.bundlePath;
    // System groups have no folder and keep an empty icon.
    if (g.bundlePath) u.icon = iconOf(owners_.value(*g.bundlePath, Platform::AppOwner{*g.bundlePath, g.name, QString()}));
    out.append(u);
  }
  return out;
}

// Rows are compared by position, so a change of order counts as a difference. An application going
// from 300 to 319 MB leaves the lists equal; going to 321 MB does not.
bool SystemMonitor::sameList(const QList<AppUsage>& a, const QList<AppUsage>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || std::llabs(a[i].memory - b[i].memory) > appMemoryStep) return false;
  return true;
}

QString SystemMonitor::uptimeText(double seconds) {
  // Negative, infinite or undefined durations read as zero. 5,400 seconds gives 1 h 30 min, and
  // 93,780 gives 1 day 2 h, minutes being dropped past a day.
  const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
  if (s < 3600) return L("%@ min", s / 60);
  if (s < 86400) return L("%@ h %@ min", s / 3600, (s % 3600) / 60);
  return L("%@ j %@ h", s / 86400, (s % 86400) / 3600);
}

// The windows are checked only when the timer is armed, so a window shown during a slow wait
// speeds up nothing until that wait ends or `wake` is called.
int SystemMonitor::nextInterval() const {
  return src_.windowVisible && src_.windowVisible() ? fastMs : slowMs;
}

bool SystemMonitor::timerArmed() const { return timer_ && timer_->isActive(); }

void SystemMonitor::schedule() {
  if (!timer_) {
    timer_ = new QTimer(this);
    // Single shot, so each wait starts after the refresh is done and its length is chosen anew.
    timer_->setSingleShot(true);
    // Coarse timers may fire a little early or late, which spares wake-ups.
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
      refresh(false);
      schedule();
    });
  }
  // Starting a timer that is already running restarts it, so a call from `wake` replaces the
  // pending wait instead of adding a second one.
  timer_->start(nextInterval());
}

// The forced refresh reads the disk and the applications whatever the last disk time or the tick.
// It also starts the periodic sampling on a monitor built without it.
void SystemMonitor::wake() {
  refresh(true);
  schedule();
}

void SystemMonitor::quit(const AppUsage& app) {
  if (!app.bundlePath || app.bundlePath->isEmpty()) return;
  // Links are resolved on both sides so that two paths to the same folder match. The canonical
  // path is empty when the folder no longer exists, and the plain path is compared instead.
  const QString target = QFileInfo(*app.bundlePath).canonicalFilePath();
  const QString wanted = target.isEmpty() ? *app.bundlePath : target;
  if (src_.processes && src_.executable && src_.owner && src_.quit) {
    QList<Platform::ProcessFacts> members;
    // Lists the processes and their executables anew instead of using the caches, since process
    // numbers may have changed since the last pass.
    for (const Platform::ProcessFacts& p : src_.processes()) {
      if (p.pid < 1 || p.pid == src_.ownPid || p.kernelThread) continue;
      const auto path = src_.executable(p.pid);
      if (!path) continue;
      const auto owner = src_.owner(*path);
      if (!owner) continue;
      const QString folder = QFileInfo(owner->folder).canonicalFilePath();
      if ((folder.isEmpty() ? owner->folder : folder) == wanted) members << p;
    }
    // Without a window source the plan sees no windows and falls back to signalling the main
    // processes.
    PoliteQuit::carryOut(PoliteQuit::plan(members, src_.windows ? src_.windows() : QList<Platform::WindowRef>()),
                         src_.closeWindow, src_.quit);
  }
  // The wait gives the application time to end before the lists are rebuilt. Passing `this` as
  // context cancels the call if the monitor is destroyed first.
  QTimer::singleShot(src_.relistDelayMs, this, [this] { loadTopApps(); });
}

void SystemMonitor::loadDemo(const MonitorState& state) {
  // Stopped first, or the next tick would replace the given figures with real ones.
  if (timer_) timer_->stop();
  memUsed_ = state.memUsed;
  memTotal_ = state.memTotal;
  swapUsed_ = state.swapUsed;
  cpu_ = state.cpu;
  diskFree_ = state.diskFree;
  diskTotal_ = state.diskTotal;
  uptime_ = state.uptime;
  temps_ = state.temps;
  thermal_ = ThermalState::nominal;
  topApps_ = state.apps;
  heaviest_ = state.apps;
  Q_EMIT changed();
}
