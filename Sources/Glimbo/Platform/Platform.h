#pragma once
// The thin layer in place of the operating system's services, and the only door to it: the
// program's own logic reaches processes, /proc, /sys, file metadata, extended attributes and
// programs through these functions alone, folder walks through Platform/Walker.h. Linux
// implementations live in *_linux.cpp beside this header.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace Platform {

// ---- Files ----
// Moves an item (a link as a link) to the user's Trash, or to its own volume's Trash when it lies
// on another file system; gives its absolute path in the Trash. The Trash's record is written in
// full before the move, and removed again when the move fails. `why`: the reason of a failure.
std::optional<QString> moveToTrash(const QString& path);
std::optional<QString> moveToTrash(const QString& path, QString* why);
// Moves an item from the Trash back to `original`, never replacing anything there, and removes
// the Trash's record of it once nothing of it is left in the Trash. Only out of one of this user's
// Trash folders, an item owned by the user the program runs as, towards a clean absolute path; out
// of a volume's Trash only onto that volume. The missing folders of the place are made, and no
// link on the way below the home (or the volume's top) is followed. False when nothing was moved.
bool putBack(const QString& inTrash, const QString& original);
// Whether a put-back read from a file (the journal) may happen: as putBack, and only towards a
// place inside the home for the home Trash, or on the volume whose Trash held it (links resolved).
bool putBackAllowed(const QString& inTrash, const QString& original);
// What this user's Trash folders hold that was moved there at `notBefore` or later, by original
// place (the newest item when several name one place), as their records say. Finds what an
// interrupted removal moved before it could note where; every record is read once.
QHash<QString, QString> trashedSince(const QDateTime& notBefore);
// This user's Trash folders: the home Trash first, then each mounted volume's that exists.
struct TrashFolder {
  QString files;
  QString info;
  QString top;  // the volume's top; empty for the home Trash
  bool operator==(const TrashFolder&) const = default;
};
QList<TrashFolder> trashFolders();
// Whether a Trash and its "files" and "info" folders are real folders (none of them a link).
bool trashFolderSafe(const TrashFolder& trash);
// Writes the file whole or not at all: the data is flushed and checked before it replaces the old
// file, which stays as it was when anything fails (a full disk). The file is for the user alone
// (it lists removed paths). `error`: the reason of a failure.
bool writeFileAtomically(const QString& file, const QByteArray& data, QString* error = nullptr);
// Tests only: every write of the platform (files, Trash records) to a path for which `fails`
// answers true fails as on a full disk (nothing: no failure).
void setWriteFailureForTesting(std::function<bool(const QString& path)> fails);
// Deletes an item for good, never following symbolic links (a link is removed as a link).
bool removeNoFollow(const QString& path);
// Removes a folder only when it is empty (a folder with anything inside stays, as does a link).
bool removeEmptyFolder(const QString& path);
// File number (inode) of the item itself (a final link is not followed).
std::optional<quint64> fileNumber(const QString& path);
// Allocated bytes of the item itself (lstat st_blocks * 512); 0 when unreadable.
qint64 allocatedSize(const QString& path);
// Whether the folder's entries can be listed by this process.
bool canListFolder(const QString& folder);
// Whether anything exists at the path (a dangling link counts as something).
bool existsNoFollow(const QString& path);
std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name);
// Whether the path names an item directly inside the files folder of one of this user's Trash
// folders (see trashFolders), as an absolute, clean path.
bool isInTrash(const QString& path);
// The Trash's record (".trashinfo") of an item of a Trash's files folder; empty for anything else.
QString trashInfoRecord(const QString& inTrash);
// Copies a tree to `to` without replacing anything and without following links (a link is
// copied as a link). On failure nothing of the copy is left behind.
bool copyTreeNoReplace(const QString& from, const QString& to);
// The item's identity (device and file number) and its kind, read without following a final link.
struct FileIdentity {
  quint64 device = 0;
  quint64 number = 0;
  enum class Kind { file, folder, link, other } kind = Kind::other;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity(const QString& path);
// The identity, byte length and modification time (nanoseconds since 1970) of what the path
// names, a final link followed or not.
struct FileFacts {
  FileIdentity identity;
  qint64 size = 0;
  qint64 modified = 0;
};
std::optional<FileFacts> facts(const QString& path, bool followLinks);
// When the item itself (a final link not followed) was made, in nanoseconds since 1970; nothing
// where the file system does not keep it.
std::optional<qint64> birthTime(const QString& path);
// Runs `body` and puts back the last-access dates the paths had before it (reading a file to
// compare it must not make it look used).
bool keepingAccessDates(const QStringList& paths, const std::function<bool()>& body);
// Gives `take` the first `window` bytes of the file, then its last `window` bytes when it is
// longer (the access date untouched where the process may). False when it cannot be read.
bool readEnds(const QString& path, qint64 window,
              const std::function<void(const char* data, qint64 size)>& take);
// Whether two files hold the same bytes, read side by side in chunks of `chunk` bytes. False
// when either cannot be read.
bool sameBytes(const QString& a, const QString& b, qint64 chunk);

// ---- Outside files ----
// Whether a final symbolic link is followed: refused where the file itself must not be one (the
// program's own data files), followed where a link to a regular file is normal (desktop entries).
enum class Links { follow, refuse };
// The one way to read a file that comes from outside (a property list, a manifest, a desktop
// entry, the program's data files): opened without blocking, a regular file only, whole and at
// most `limit` bytes. Nothing for anything else (a device, a pipe, a folder, a larger file).
std::optional<QByteArray> readOutsideFile(const QString& path, qint64 limit, Links links = Links::follow);

// ---- Folders ----
QString homeFolder();       // HOME
// Whether the folder is private to this user: a real folder (not a link) owned by the user, which
// no one else may read, enter or write.
bool privateFolder(const QString& path);
// A folder named by the environment (XDG_*) or a setting is used only when it is absolute and
// neither "/", the home itself nor an ancestor of it, and is owned by the user (when it exists);
// otherwise the default under the home is used and the refusal logged.
bool acceptableUserFolder(const QString& path, const QString& home);
QString cacheFolder();      // XDG_CACHE_HOME or ~/.cache
QString downloadsFolder();  // the desktop's download folder
QString appDataFolder();    // XDG_DATA_HOME or ~/.local/share (the data folder lives inside)
// The program's data folder ("Glimbo"), created (or copied from "Murel") on first use.
QString dataFolder();
// The data folder inside `base`: a copy of the legacy "Murel" beside it when it did not exist.
QString prepareDataFolder(const QString& base);
QString configFolder();     // XDG_CONFIG_HOME or ~/.config
QString trashFilesFolder(); // the freedesktop Trash's files folder
QString trashInfoFolder();  // its info folder
// A user folder the system names relative to the home ("Library/Caches", "Downloads", ".Trash"),
// mapped to this platform's counterpart; left as named (under the home) when there is none.
QString userFolder(const QString& macRelative);

// ---- Programs ----
// The one program runner. A program runs with an argument list (never through a shell), with
// standard input empty, in a process group of its own, and always under a time limit: at the
// deadline the group is asked to end (TERM), killed two seconds later, and always reaped. Its
// output is read while it runs, at most `maxOutput` bytes of each stream (the rest is read and
// dropped); once it has ended, a program it left behind holding the output open is waited for
// only briefly. Blocks the calling thread: any thread.
inline constexpr int defaultTimeoutMs = 120'000;
inline constexpr int killGraceMs = 2'000;
inline constexpr int drainAfterExitMs = 1'000;
struct RunOptions {
  int timeoutMs = defaultTimeoutMs;  // negative: the default limit (there is no "no limit")
  qint64 maxOutput = 64 * 1024 * 1024;
  // Standard error: to the null device, into standard output, or read on its own.
  enum class Errors { discard, merge, capture } errors = Errors::discard;
  QHash<QString, QString> env;  // set over the inherited environment
};
struct RunResult {
  bool started = false;
  int exitCode = -1;     // the exit status when it ended by itself in time, otherwise -1
  int signal = 0;        // the signal that ended it, when one did before the deadline
  bool timedOut = false; // stopped at the deadline; what it wrote so far is kept
  bool truncated = false;
  QByteArray out;
  QByteArray err;        // with Errors::capture only
};
RunResult run(const QString& program, const QStringList& args, const RunOptions& options);
RunResult run(const QString& program, const QStringList& args, int timeoutMs = defaultTimeoutMs);
// Runs AppleScript through osascript where it exists; otherwise an error text.
struct ScriptResult {
  std::optional<QString> result;
  std::optional<QString> error;
};
// Starts a program with an argument list, detached: it outlives this process. False when it
// could not be started.
bool startDetached(const QString& program, const QStringList& args);
ScriptResult appleScript(const QString& source);
// The same through the given script runner (osascript's command line).
ScriptResult appleScript(const QString& source, const QString& runner);

// ---- Desktop ----
// On Linux the notification and open-at-login services need no bundle.
bool runsFromBundle();
// Tests only: make runsFromBundle() answer this (nothing: the platform's own answer).
void setRunsFromBundleForTesting(std::optional<bool> value);
bool openUrl(const QString& url);
bool openPath(const QString& path);
// Shows the item in the file manager; false when no file manager answers on the session bus and
// the desktop's opener could not be started for its folder.
bool revealInFileManager(const QString& path);
bool notify(const QString& id, const QString& title, const QString& body);
// Asks whether notifications can reach the user; `answer` runs later on the thread of `context`.
void notificationsAvailable(QObject* context, std::function<void(bool)> answer);
void requestNotificationPermission();
// Open at login through an XDG autostart entry.
bool setOpenAtLogin(bool on, QString* error = nullptr);
bool openAtLogin();
// The autostart entry's file, and its text for a program (Exec quoted as desktop entries require).
QString autostartFile();
QString autostartEntry(const QString& program);
// A command line as a desktop entry's Exec value: each argument quoted where needed, "%" doubled,
// then escaped as a string value.
QString desktopExec(const QStringList& argv);
// The user's login items: on Linux the XDG autostart entries of the user's configuration folder.
struct AutostartEntry {
  QString name;  // the entry's Name (its file name without ".desktop" when it has none)
  QString file;  // the entry's file
  bool operator==(const AutostartEntry&) const = default;
};
QString autostartFolder();
// One entry file read as a login item; nothing for a file that is not an application entry or
// that the desktop does not start (Hidden, or switched off in place).
std::optional<AutostartEntry> readAutostartEntry(const QString& file);
// Every "*.desktop" entry of the folder that starts, in file-name order.
QList<AutostartEntry> autostartEntries(const QString& folder = autostartFolder());
// This process's own number, and the user's.
qint64 ownProcessId();
uint userId();
// Whether a process with this number exists now.
bool processExists(qint64 pid);
// Polite quit of another process: SIGTERM, never SIGKILL.
bool quitProcess(qint64 pid);
// The desktop portals' permission store: each application's permissions for one resource of a
// table; an empty answer when the store holds no such table or resource; nothing when the store
// does not answer.
std::optional<QHash<QString, QStringList>> portalPermissions(const QString& table, const QString& id);
// What the store's answer to one lookup means, from its decoded parts: the error it named, if it
// answered with one, else its first value when that was a table of the expected shape.
std::optional<QHash<QString, QStringList>> portalPermissionsReply(const std::optional<QString>& errorName,
                                                                   const std::optional<QMap<QString, QStringList>>& table);

// ---- Session ----
// Asks the login manager to restart the machine, letting it ask the user for authorisation.
// `done` runs later on the thread of `context` with the refusal's text, or nothing when the
// restart was accepted.
void requestReboot(QObject* context, std::function<void(std::optional<QString> error)> done);
// A process of this user: its number and its parent's.
struct UserProcess {
  qint64 pid = 0;
  qint64 parent = 0;
  QString exe;     // its executable, as the process sees it (a Flatpak's under "/app")
  QString cgroup;  // its control group's path, which names a Flatpak's or a Snap's scope
  bool operator==(const UserProcess&) const = default;
};
// This user's processes whose executable's file name is one of `names` (the executable itself,
// never a command line).
QList<UserProcess> userProcessesRunning(const QStringList& names, const QString& procRoot = QStringLiteral("/proc"));
// Whether the process still runs (one that ended but was not yet reaped counts as ended).
bool processRunning(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// Plays an event of the desktop's sound theme ("complete", …) where the sound library is
// installed and a sound server answers; silence otherwise. Returns at once.
void playEventSound(const QString& eventId);

// ---- Machine facts ----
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
// The programs the user `uid` runs: each process's executable file name, or its short command
// name where the executable cannot be read.
QStringList userPrograms(uint uid, const QString& procRoot = QStringLiteral("/proc"));
// This user's processes with their executables (kernel threads and others' processes left out).
struct UserExecutable {
  qint64 pid = 0;
  QString executable;
  bool operator==(const UserExecutable&) const = default;
};
QList<UserExecutable> userProcesses(const QString& procRoot = QStringLiteral("/proc"));
// The application an executable belongs to: its install folder and display name.
struct AppOwner {
  QString folder;
  QString name;
  QString icon;  // the desktop entry's icon (a theme name or a file), when known
  bool operator==(const AppOwner&) const = default;
};
// `names` maps an install folder to the name of the desktop entry that launches it; `home` is
// the user's home. Folders under the shared system roots count only with a desktop entry.
std::optional<AppOwner> applicationOf(const QString& executable, const QString& home,
                                      const QHash<QString, QString>& names);
// The same with this machine's desktop entries (read once, re-read every few minutes).
std::optional<AppOwner> applicationOf(const QString& executable);
// Install folder -> display name, from the desktop entries found in `dirs`.
QHash<QString, QString> desktopApplications(const QStringList& dirs, const QString& home);

// ---- Machine description ----
// Read from /sys, /proc and /etc; the roots are parameters so tests read fixture trees.
// Whether a name read from outside can stand as one component of a path: not empty, no "/",
// not "." or "..".
bool isPlainName(const QString& name);
// The firmware's identity (/sys/class/dmi/id); placeholder texts of makers count as empty. The
// serial number is readable by the administrator only: empty otherwise.
struct FirmwareIdentity {
  QString vendor, product, version, sku, family, serial, biosVersion;
  QString deviceTreeModel;  // boards without DMI name themselves in the device tree
  int chassisType = 0;      // the firmware's enclosure type (SMBIOS), 0 when unknown
};
// Whether the firmware's chassis type is a portable one (laptop, notebook, convertible…).
bool portableChassis(int chassisType);
FirmwareIdentity firmwareIdentity(const QString& sysRoot = QStringLiteral("/sys"));
// The processor's name and core counts; `performance` and `efficiency` are 0 unless the kernel
// tells the two kinds of core apart.
struct ProcessorDescription {
  QString name;
  int threads = 0;
  int cores = 0;
  int performance = 0;
  int efficiency = 0;
};
ProcessorDescription processorDescription(const QString& procRoot = QStringLiteral("/proc"),
                                          const QString& sysRoot = QStringLiteral("/sys"));
// The system's name and version (os-release) and the kernel's release.
struct SystemDescription {
  QString prettyName;
  QString kernel;
};
SystemDescription systemDescription(const QString& etcRoot = QStringLiteral("/etc"),
                                    const QString& procRoot = QStringLiteral("/proc"));
// The disk that holds "/": its block device, its model (absent for virtual disks) and whether
// an encrypted (dm-crypt) layer lies between them; nothing known when "/" is no block device.
struct StartupDiskFacts {
  QString device;
  QString model;
  std::optional<bool> encrypted;
};
StartupDiskFacts startupDisk(const QString& procRoot = QStringLiteral("/proc"),
                             const QString& sysRoot = QStringLiteral("/sys"));
struct NetworkInterfaceFacts {
  QString name;
  bool wireless = false;
  QString hardwareAddress;
};
// The interfaces of /sys/class/net in name order, loopback left out.
QList<NetworkInterfaceFacts> networkInterfaces(const QString& sysRoot = QStringLiteral("/sys"));
// The numeric IPv4 address of the first interface that is up and not a loopback.
std::optional<QString> localIPv4();
QString hostName();
// Connected Bluetooth devices and their battery levels, from BlueZ over the system bus;
// nothing when BlueZ does not answer within the time limit.
struct BluetoothDeviceFacts {
  QString name;
  std::optional<int> battery;
};
QList<BluetoothDeviceFacts> bluetoothDevices(int timeoutMs = 2000);
// The firewall front end installed here and whether it is active.
struct FirewallFacts {
  enum class Tool { none, ufw, firewalld } tool = Tool::none;
  bool active = false;
};
FirewallFacts firewall(const QString& etcRoot = QStringLiteral("/etc"));
// The firewall front end installed here, told from its configuration alone (nothing is run).
FirewallFacts::Tool firewallTool(const QString& etcRoot = QStringLiteral("/etc"));
// The command the administrator prompt runs to switch on the firewall of `tool`, as absolute
// programs with fixed arguments; empty when that tool cannot be switched from here (its programs
// missing). `executable` tells whether a program is installed at that path.
// ufw switches itself on; firewalld's command cannot start its stopped daemon, so systemd
// enables and starts the service.
QStringList firewallEnableCommand(FirewallFacts::Tool tool, const std::function<bool(const QString&)>& executable);
// Whether the firewall in use can be switched on from here (its command and the administrator
// prompt installed).
bool canEnableFirewall();
// Switches it on through the administrator prompt, blocking until it ends; true when it exited
// with success.
bool enableFirewall();

}  // namespace Platform
