#pragma once
// Machine facts read from /proc, /sys and the file systems: memory, processors, uptime, volumes,
// temperatures, the battery, the process list, external power and the network byte counters.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace Platform {

// Read from /proc and /sys; the roots are parameters so tests read fixture trees.
inline QString processRoot() { return QStringLiteral("/proc"); }
inline QString deviceRoot() { return QStringLiteral("/sys"); }
struct MemoryFacts {
  qint64 total = 0;     // physical memory, bytes
  qint64 used = 0;      // total - available
  qint64 swapUsed = 0;  // swap total - swap free
};
std::optional<MemoryFacts> memory(const QString& procRoot = QStringLiteral("/proc"));
// One processor's cumulative ticks (64-bit: these never wrap here).
struct CpuTicks {
  quint64 user = 0, system = 0, nice = 0, idle = 0;  // idle includes iowait
  bool operator==(const CpuTicks&) const = default;
};
std::optional<QList<CpuTicks>> processorTicks(const QString& procRoot = QStringLiteral("/proc"));
// Processors online now (at least 1).
int processorCount();
// Seconds since boot, time asleep included.
std::optional<double> uptimeSeconds();
struct VolumeFacts {
  qint64 total = 0;
  qint64 available = 0;  // what an unprivileged user may still write
};
std::optional<VolumeFacts> volume(const QString& path = QStringLiteral("/"));
// One temperature sensor: where it was found, its chip or zone name, its label, in degrees C.
struct SensorReading {
  QString source;  // "hwmon", "thermal" or "power_supply"
  QString chip;
  QString label;
  double celsius = 0;
  QString file;         // where the value is read again
  double divisor = 1;   // the file's unit per degree
};
QList<SensorReading> temperatureSensors(const QString& sysRoot = QStringLiteral("/sys"));
// A fresh value of a sensor found by temperatureSensors.
std::optional<double> readSensor(const SensorReading& sensor);
// Throttling as the kernel reports it: the summed throttle events of every processor, and
// whether a processor cooling device is engaged right now.
struct ThrottleFacts {
  std::optional<quint64> events;
  bool coolingEngaged = false;
};
ThrottleFacts throttling(const QString& sysRoot = QStringLiteral("/sys"));
// The internal battery (a system battery, not a peripheral's).
struct BatteryFacts {
  std::optional<int> cycles;
  std::optional<qint64> designCapacity;  // mAh (or mWh when the battery reports energy)
  std::optional<qint64> fullCapacity;    // same unit
  std::optional<int> charge;             // percent
  bool charging = false;
  std::optional<double> temperature;     // degrees C
  bool failure = false;                  // the kernel reports the battery dead or failed
};
std::optional<BatteryFacts> battery(const QString& sysRoot = QStringLiteral("/sys"));
// Whether the machine runs on its battery now: a system battery discharging and no adapter online.
bool onBattery(const QString& sysRoot = QStringLiteral("/sys"));
// The machine's model as its firmware names it ("" when it does not).
QString machineModel(const QString& sysRoot = QStringLiteral("/sys"), const QString& procRoot = QStringLiteral("/proc"));
// One process of the system's list.
struct ProcessFacts {
  qint64 pid = 0;
  QString name;           // the kernel's short command name
  qint64 resident = 0;    // bytes
  double cpuSeconds = 0;  // user + system time so far
  qint64 parent = 0;
  bool kernelThread = false;  // the kernel's own, with no program: never an application's
};
QList<ProcessFacts> processes(const QString& procRoot = QStringLiteral("/proc"));
// The executable of a process; absent for kernel threads and processes we may not inspect.
std::optional<QString> executablePath(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
QStringList processArguments(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// The programs the user `uid` runs: for each process its executable file name, or its short
// command name where the executable cannot be read, with the executable's path and the control
// group (which tell a sandbox's program from the user's own).
struct UserProgram {
  QString name;
  QString exe;     // empty where it cannot be read
  QString cgroup;  // the unified hierarchy's path ("/user.slice/…/app-flatpak-<id>-<n>.scope")
};
QList<UserProgram> userPrograms(uint uid, const QString& procRoot = QStringLiteral("/proc"));
// The control group of a process (the unified hierarchy's path), empty when it cannot be read.
QString controlGroup(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// This user's processes with their executables (kernel threads and others' processes left out).
struct UserExecutable {
  qint64 pid = 0;
  QString executable;
  bool operator==(const UserExecutable&) const = default;
};
QList<UserExecutable> userProcesses(const QString& procRoot = QStringLiteral("/proc"));
// This process's own number, and the user's.
qint64 ownProcessId();
uint userId();

// Whether the machine is on external power: a mains (or the machine's USB-C) supply is online.
bool onExternalPower(const QString& sysRoot = QStringLiteral("/sys"));

// Bytes sent and received so far, summed over the interfaces that are up and have a device
// ("<if>/device"): loopback, tunnels, bridges and virtual pairs are left out.
struct NetworkTotals {
  quint64 sent = 0;
  quint64 received = 0;
};
NetworkTotals networkTotals(const QString& sysRoot = QStringLiteral("/sys"));

}  // namespace Platform
