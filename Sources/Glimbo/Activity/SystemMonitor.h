#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "Activity/ThermalReader.h"
#include "Platform/Platform.h"
#include "Platform/Windows.h"

class QTimer;

// One heavy application: its processes' summed resident memory and processor time.
struct AppUsage {
  QString id;    // the display name, also the grouping key
  QString name;  // same as id
  qint64 memory = 0;
  double cpu = 0;  // processor seconds its processes used since the previous listing
  QPixmap icon;    // null when the application has none
  std::optional<QString> bundlePath;  // the install folder (the first one met for that name)
};

// Where the monitor reads the machine; the live sources read this machine, tests pass fakes.
struct MonitorSources {
  std::function<std::optional<Platform::MemoryFacts>()> memory;
  std::function<std::optional<QList<Platform::CpuTicks>>()> ticks;
  std::function<std::optional<Platform::VolumeFacts>()> volume;
  std::function<Temperatures()> temperatures;
  std::function<ThermalState()> thermal;
  std::function<std::optional<double>()> uptime;
  std::function<QList<Platform::ProcessFacts>()> processes;
  std::function<std::optional<QString>(qint64 pid)> executable;
  std::function<std::optional<Platform::AppOwner>(const QString& executable)> owner;
  // The application of a process, told by the process itself too (its Flatpak sandbox); preferred
  // to `owner` for the heaviest list when set, as the speed screen's grouping does.
  std::function<std::optional<Platform::AppOwner>(qint64 pid, const QString& executable)> processOwner;
  std::function<QPixmap(const Platform::AppOwner&)> icon;
  std::function<bool()> windowVisible;  // a large window of the application is on screen
  std::function<QDateTime()> now;
  std::function<bool(qint64 pid)> quit;  // the polite quit of one process
  std::function<QList<Platform::WindowRef>()> windows;  // the display's managed windows
  std::function<bool(quint64 window)> closeWindow;       // as the window's close button does
  int relistDelayMs = 1500;  // after a quit, the applications are listed again this much later
  qint64 ownPid = 0;
  QString ownFolder;  // this program's install folder, never listed

  static MonitorSources system(const QString& procRoot = Platform::processRoot(),
                             const QString& sysRoot = Platform::deviceRoot());
};

// A machine state shown instead of live values (demonstration screens).
struct MonitorState {
  qint64 memUsed = 0;
  qint64 memTotal = 0;
  qint64 swapUsed = 0;
  double cpu = 0;
  qint64 diskFree = 0;
  qint64 diskTotal = 1;
  double uptime = 0;
  Temperatures temps;
  QList<AppUsage> apps;  // also the heaviest processes: the demonstration lists applications only
};

// The shared live measurements: memory, swap, processor, disk, temperatures, thermal state,
// uptime and the eight heaviest applications. Samples on the main thread, every 2 seconds while
// a large window is on screen and every 15 seconds otherwise; a value is published only when it
// moved by more than its step, so observers are not woken for noise.
class SystemMonitor : public QObject {
  Q_OBJECT
 public:
  static SystemMonitor& shared();
  // `sampling`: take the first forced sample and arm the timer now (the shared monitor does).
  explicit SystemMonitor(MonitorSources sources, bool sampling = false, QObject* parent = nullptr);
  ~SystemMonitor() override;

  qint64 memUsed() const { return memUsed_; }
  qint64 memTotal() const { return memTotal_; }
  qint64 swapUsed() const { return swapUsed_; }
  double cpu() const { return cpu_; }
  qint64 diskFree() const { return diskFree_; }
  qint64 diskTotal() const { return diskTotal_; }
  const QList<AppUsage>& topApps() const { return topApps_; }
  // The heaviest processes as the speed screen groups them (an application with its helpers, any
  // other process under its own name), largest memory first: what every screen names as the
  // heaviest. Entries without `bundlePath` are system processes and cannot be quit.
  const QList<AppUsage>& heaviest() const { return heaviest_; }
  double uptime() const { return uptime_; }
  // The one text of an uptime every screen shows: "23 min", "5 h 12 min", "2 j 3 h".
  static QString uptimeText(double seconds);
  const Temperatures& temps() const { return temps_; }
  ThermalState thermal() const { return thermal_; }
  // Used fraction of the startup volume.
  double diskRatio() const;

  // Where it reads the machine from now on; with no sources a sample changes nothing (the
  // demonstration's monitor shows only the states it is given).
  const MonitorSources& sources() const { return src_; }
  void setSources(MonitorSources sources);

  // Takes one sample; a forced one always reads the volume and lists the applications.
  void refresh(bool force = false);
  // A forced sample, then the sampling timer re-armed.
  void wake();
  // Asks the application's processes to quit politely, then lists the applications again 1.5 s later.
  void quit(const AppUsage& app);
  // Stops sampling and shows the given state.
  void loadDemo(const MonitorState& state);

  int tick() const { return tick_; }
  // The delay the timer is armed with now, in milliseconds.
  int nextInterval() const;
  bool timerArmed() const;

  static constexpr int maxApps = 8;

 Q_SIGNALS:
  // Emitted once per sample that published anything.
  void changed();

 private:
  void schedule();
  void loadTopApps();
  static bool sameList(const QList<AppUsage>& a, const QList<AppUsage>& b);
  QList<AppUsage> loadHeaviest(const QList<Platform::ProcessFacts>& procs);
  QPixmap iconOf(const Platform::AppOwner& owner);
  std::optional<double> readCPU();

  MonitorSources src_;
  qint64 memUsed_ = 0;
  qint64 memTotal_ = 0;
  qint64 swapUsed_ = 0;
  double cpu_ = 0;
  qint64 diskFree_ = 0;
  qint64 diskTotal_ = 1;
  QList<AppUsage> topApps_;
  QList<AppUsage> heaviest_;
  double uptime_ = 0;
  Temperatures temps_;
  ThermalState thermal_ = ThermalState::nominal;

  QList<Platform::CpuTicks> prevCoreTicks_;
  QHash<qint64, double> prevAppTime_;
  QHash<qint64, QString> pathCache_;
  QHash<QString, std::optional<Platform::AppOwner>> ownerCache_;  // executable -> application
  QHash<qint64, std::pair<QString, std::optional<Platform::AppOwner>>> processOwners_;  // pid -> (executable, application)
  QHash<QString, Platform::AppOwner> owners_;       // install folder -> the first application met there
  QHash<QString, QPixmap> iconCache_;               // install folder -> icon
  QTimer* timer_ = nullptr;
  int tick_ = 0;
  QDateTime lastDiskRead_;
};
