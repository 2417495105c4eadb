// Machine facts from /proc, /sys and statvfs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <charconv>
#include <limits>
#include <string_view>

#include "Platform/Machine.h"
#include "Platform/SystemFiles.h"

namespace Platform {
namespace {

// Answers questions about the machine and its running programs, mostly by parsing small text files
// under the /proc and /sys roots passed in, with direct system calls for the clock, volumes and
// ids. A path goes through readSystemFile and then to readText or readNumber, or is cut up line by
// line with nextField and parseNumber. A value that cannot be read becomes an empty optional, a
// default or a skipped entry, so callers see gaps rather than errors. The functions keep no state
// between calls: tick and traffic counts are running totals, and a rate needs two readings. Each
// reading from temperatureSensors carries its file and divisor, which lets readSensor refresh it
// without searching the directories again.
std::optional<QString> readText(const QString& path) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(path), s)) return std::nullopt;
  return QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed();
}

// Leading blanks are skipped by hand because from_chars does not skip them. Text after the number
// is ignored, so "42\n" gives 42. A value too large for T, or a minus sign with an unsigned T,
// gives nothing.
template <typename T>
std::optional<T> readNumber(const QString& path) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(path), s)) return std::nullopt;
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  T v{};
  const auto r = std::from_chars(s.data() + b, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr == s.data() + b) return std::nullopt;
  return v;
}

// Leading blanks make this fail, so text from inside a line goes through nextField first. On
// failure v keeps its earlier value, which lets callers set a default beforehand. Trailing
// characters are accepted: "12abc" gives 12.
template <typename T>
bool parseNumber(std::string_view s, T& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr != s.data();
}

// Takes the next blank-separated field off the front of rest: "  8 kB" returns "8" and leaves "
// kB". A line feed ends a field but is not skipped, so at one, as at the end, the result is empty
// and repeated calls make no progress. The views point into the caller's string and are valid only
// while it is unchanged.
std::string_view nextField(std::string_view& rest) {
  size_t b = 0;
  while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t')) ++b;
  size_t e = b;
  while (e < rest.size() && rest[e] != ' ' && rest[e] != '\t' && rest[e] != '\n') ++e;
  const std::string_view f = rest.substr(b, e - b);
  rest = rest.substr(e);
  return f;
}

// A missing directory gives an empty list, so loops over it simply do not run. The order is by
// text, which puts "hwmon10" before "hwmon2", and it decides which battery is found first.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// sysconf gives -1 when it cannot answer; the fallback keeps the factor for resident memory
// positive.
const long kPageSize = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
// Divides the processor ticks in processes(), so it must never be zero.
const long kTicksPerSecond = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;

}  // namespace

// Both MemTotal and MemAvailable are required, while missing swap lines just mean no swap in use.
// With 16000 kB in total and 6000 kB available, used is 10000 * 1024 = 10240000 bytes.
std::optional<MemoryFacts> memory(const QString& procRoot) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(procRoot + QStringLiteral("/meminfo")), s)) return std::nullopt;
  std::optional<qint64> total, available, swapTotal, swapFree;
  std::string_view rest(s);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // The last line may lack a line feed. Without the npos case, nl + 1 would wrap to 0 and the
    // loop would start over on the same text forever.
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    const std::string_view digits = nextField(value);
    qint64 kb = 0;
    // A figure that does not fit in bytes is no figure (and must not overflow).
    constexpr qint64 kbMax = std::numeric_limits<qint64>::max() / 1024;
    if (!parseNumber(digits, kb) || kb > kbMax || kb < -kbMax) continue;
    const qint64 bytes = kb * 1024;  // the kernel writes "kB" for KiB
    if (key == "MemTotal") total = bytes;
    else if (key == "MemAvailable") available = bytes;
    else if (key == "SwapTotal") swapTotal = bytes;
    else if (key == "SwapFree") swapFree = bytes;
  }
  if (!total || !available) return std::nullopt;
  MemoryFacts m;
  m.total = *total;
  // The two figures come from separate lines, so the difference is held at zero or above rather
  // than trusted to be positive.
  m.used = qMax<qint64>(0, *total - *available);
  m.swapUsed = swapTotal && swapFree ? qMax<qint64>(0, *swapTotal - *swapFree) : 0;
  return m;
}

std::optional<QList<CpuTicks>> processorTicks(const QString& procRoot) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(procRoot + QStringLiteral("/stat")), s)) return std::nullopt;
  QList<CpuTicks> cores;
  std::string_view rest(s);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // "cpuN user nice system idle iowait ..."; the summary line "cpu " is not a core.
    if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') continue;
    // Drops the "cpuN" label so that the next field is the user time.
    nextField(line);
    std::array<quint64, 5> v{};
    bool ok = true;
    for (int i = 0; i < 5 && ok; ++i) {
      const std::string_view f = nextField(line);
      if (i == 4 && f.empty()) break;  // very old kernels have no iowait
      ok = parseNumber(f, v[size_t(i)]);
    }
    // A line that does not parse is left out whole, which shifts the later ones: an index in the
    // list is a position, not the N of "cpuN".
    if (!ok) continue;
    // The file has nice before system, but system is passed first here, and waiting for I/O counts
    // as idle. "cpu0 100 5 40 800 20" becomes 100, 40, 5, 820.
    cores.append(CpuTicks{v[0], v[2], v[1], v[3] + v[4]});
  }
  if (cores.isEmpty()) return std::nullopt;
  return cores;
}

// CLOCK_BOOTTIME goes on counting while the machine is suspended, which CLOCK_MONOTONIC does not
// on Linux.
std::optional<double> uptimeSeconds() {
  timespec ts{};
  if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return std::nullopt;
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::optional<VolumeFacts> volume(const QString& path) {
  struct statvfs v{};
  if (::statvfs(QFile::encodeName(path).constData(), &v) != 0) return std::nullopt;
  // Block counts are in units of f_frsize; f_bsize stands in only when that is zero.
  const qint64 unit = v.f_frsize ? qint64(v.f_frsize) : qint64(v.f_bsize);
  // f_bavail leaves out the blocks reserved for the superuser, so this is the space an ordinary
  // user can fill. With 4096-byte units, 1000 blocks are 4096000 bytes.
  return VolumeFacts{qint64(v.f_blocks) * unit, qint64(v.f_bavail) * unit};
}

// Gathers three sources in turn without comparing them, so hardware exposed through two of them
// appears twice. A sensor whose value cannot be read is left out; a missing name or label only
// leaves that text empty.
QList<SensorReading> temperatureSensors(const QString& sysRoot) {
  QList<SensorReading> out;
  // hwmon: tempN_input in millidegrees, tempN_label optional.
  const QString hw = sysRoot + QStringLiteral("/class/hwmon");
  for (const QString& dev : entries(hw)) {
    const QString base = hw + u'/' + dev;
    const QString chip = readText(base + QStringLiteral("/name")).value_or(QString());
    for (const QString& f : entries(base)) {
      if (!f.startsWith(QLatin1String("temp")) || !f.endsWith(QLatin1String("_input"))) continue;
      const auto milli = readNumber<qint64>(base + u'/' + f);
      if (!milli) continue;
      // Removes the six characters of "_input": "temp1_input" becomes "temp1", whose label is in
      // "temp1_label".
      const QString stem = f.chopped(6);
      const QString label = readText(base + u'/' + stem + QStringLiteral("_label")).value_or(QString());
      out.append({QStringLiteral("hwmon"), chip, label, double(*milli) / 1000.0, base + u'/' + f, 1000.0});
    }
  }
  // Thermal zones: one temperature each, in millidegrees.
  const QString th = sysRoot + QStringLiteral("/class/thermal");
  for (const QString& zone : entries(th)) {
    if (!zone.startsWith(QLatin1String("thermal_zone"))) continue;
    const QString base = th + u'/' + zone;
    const auto milli = readNumber<qint64>(base + QStringLiteral("/temp"));
    if (!milli) continue;
    out.append({QStringLiteral("thermal"), readText(base + QStringLiteral("/type")).value_or(QString()), QString(),
                double(*milli) / 1000.0, base + QStringLiteral("/temp"), 1000.0});
  }
  // Batteries that report their temperature in tenths of a degree.
  const QString ps = sysRoot + QStringLiteral("/class/power_supply");
  for (const QString& dev : entries(ps)) {
    const QString base = ps + u'/' + dev;
    if (readText(base + QStringLiteral("/type")).value_or(QString()) != QLatin1String("Battery")) continue;
    const auto tenths = readNumber<qint64>(base + QStringLiteral("/temp"));
    if (!tenths) continue;
    // The divisor differs from the other two sources: a raw 315 is 31.5 degrees. It has to match
    // the file's unit, since readSensor divides by it later.
    out.append({QStringLiteral("power_supply"), dev, QStringLiteral("battery"), double(*tenths) / 10.0,
                base + QStringLiteral("/temp"), 10.0});
  }
  return out;
}

// Reads again the file noted in the reading and scales it the same way: 45000 with a divisor of
// 1000 gives 45.0. A divisor of zero or less yields nothing instead of a meaningless temperature.
std::optional<double> readSensor(const SensorReading& sensor) {
  const auto v = readNumber<qint64>(sensor.file);
  if (!v || sensor.divisor <= 0) return std::nullopt;
  return double(*v) / sensor.divisor;
}

ThrottleFacts throttling(const QString& sysRoot) {
  ThrottleFacts t;
  const QString cpus = sysRoot + QStringLiteral("/devices/system/cpu");
  for (const QString& cpu : entries(cpus)) {
    // The digit test keeps "cpu0" and passes over neighbours such as "cpufreq" and "cpuidle"; the
    // size test must come first because at(3) needs a fourth character.
    if (!cpu.startsWith(QLatin1String("cpu")) || cpu.size() < 4 || !cpu.at(3).isDigit()) continue;
    const QString base = cpus + u'/' + cpu + QStringLiteral("/thermal_throttle/");
    for (const char* file : {"core_throttle_count", "package_throttle_count"}) {
      // The total stays empty until one counter has been read, so "no counters here" remains
      // distinct from "no throttling so far".
      if (auto n = readNumber<quint64>(base + QLatin1String(file))) t.events = t.events.value_or(0) + *n;
    }
  }
  const QString th = sysRoot + QStringLiteral("/class/thermal");
  for (const QString& dev : entries(th)) {
    if (!dev.startsWith(QLatin1String("cooling_device"))) continue;
    const QString base = th + u'/' + dev;
    const QString type = readText(base + QStringLiteral("/type")).value_or(QString());
    if (type != QLatin1String("Processor") && type != QLatin1String("intel_powerclamp")) continue;
    // Read as a signed number, so a negative state, like a missing one, counts as not engaged. One
    // engaged device is enough, and later ones do not clear the flag.
    if (readNumber<qint64>(base + QStringLiteral("/cur_state")).value_or(0) > 0) t.coolingEngaged = true;
  }
  return t;
}

// Describes the first battery in name order that passes the checks and then returns, so a second
// one is not added in.
std::optional<BatteryFacts> battery(const QString& sysRoot) {
  const QString ps = sysRoot + QStringLiteral("/class/power_supply");
  for (const QString& dev : entries(ps)) {
    const QString base = ps + u'/' + dev + u'/';
    if (readText(base + QStringLiteral("type")).value_or(QString()) != QLatin1String("Battery")) continue;
    // A mouse's or a headset's battery is a "Device" battery, not the machine's.
    if (readText(base + QStringLiteral("scope")).value_or(QString()) == QLatin1String("Device")) continue;
    // A missing "present" file counts as present; only an explicit 0 skips the battery.
    if (readNumber<int>(base + QStringLiteral("present")).value_or(1) == 0) continue;
    BatteryFacts b;
    b.cycles = readNumber<int>(base + QStringLiteral("cycle_count"));
    // A negative count is treated as unknown rather than passed on.
    if (b.cycles && *b.cycles < 0) b.cycles.reset();
    // Capacities in micro-amp-hours, or micro-watt-hours when the battery reports energy.
    auto micro = [&](const char* charge, const char* energy) -> std::optional<qint64> {
      if (auto v = readNumber<qint64>(base + QLatin1String(charge))) return *v / 1000;
      if (auto v = readNumber<qint64>(base + QLatin1String(energy))) return *v / 1000;
      return std::nullopt;
    };
    b.designCapacity = micro("charge_full_design", "energy_full_design");
    b.fullCapacity = micro("charge_full", "energy_full");
    b.charge = readNumber<int>(base + QStringLiteral("capacity"));
    // The kernel's own percentage is preferred. Otherwise it is worked out from the current and
    // full capacities, 2250 of 4500 giving 50, and a full capacity of zero is excluded because it
    // is the divisor.
    if (!b.charge) {
      const auto now = micro("charge_now", "energy_now");
      if (now && b.fullCapacity && *b.fullCapacity > 0)
        b.charge = int(std::lround(double(*now) * 100.0 / double(*b.fullCapacity)));
    }
    // Only the exact word counts, so a battery that is "Full" or "Not charging" is not charging
    // here, even with the adapter connected.
    b.charging = readText(base + QStringLiteral("status")).value_or(QString()) == QLatin1String("Charging");
    if (auto tenths = readNumber<qint64>(base + QStringLiteral("temp"))) b.temperature = double(*tenths) / 10.0;
    const QString health = readText(base + QStringLiteral("health")).value_or(QString());
    b.failure = health == QLatin1String("Dead") || health == QLatin1String("Unspecified failure") ||
                health == QLatin1String("Calibration required");
    return b;
  }
  return std::nullopt;
}

// One connected supply settles the answer; an unreadable "online" file counts as disconnected.
bool onExternalPower(const QString& sysRoot) {
  const QString ps = sysRoot + QStringLiteral("/class/power_supply");
  for (const QString& dev : entries(ps)) {
    const QString base = ps + u'/' + dev + u'/';
    const QString type = readText(base + QStringLiteral("type")).value_or(QString());
    if (type != QLatin1String("Mains") && type != QLatin1String("USB")) continue;
    // A peripheral's charging cable is not the machine's power.
    if (readText(base + QStringLiteral("scope")).value_or(QString()) == QLatin1String("Device")) continue;
    // The kernel can report 2 as well as 1 for a supply that is online, hence the comparison with
    // zero.
    if (readNumber<int>(base + QStringLiteral("online")).value_or(0) > 0) return true;
  }
  return false;
}

NetworkTotals networkTotals(const QString& sysRoot) {
  NetworkTotals t;
  const QString net = sysRoot + QStringLiteral("/class/net");
  for (const QString& dev : entries(net)) {
    const QString base = net + u'/' + dev + u'/';
    // The interface flags, as the kernel writes them ("0x1003"): IFF_UP 0x1, IFF_LOOPBACK 0x8.
    bool ok = false;
    const uint flags = readText(base + QStringLiteral("flags")).value_or(QString()).toUInt(&ok, 16);
    // "0x1003" has the 0x1 bit and not the 0x8 bit, so it passes; "0x49" has both and is skipped.
    // Flags that cannot be read leave ok false and also skip the interface.
    if (!ok || !(flags & 0x1) || (flags & 0x8)) continue;
    // Only an interface with a device carries traffic of its own: a tunnel, a bridge or a
    // container's virtual pair passes on what a device interface already counted.
    if (!QFileInfo::exists(base + QStringLiteral("device"))) continue;
    // Only interfaces that are up at this moment are summed, so the totals can fall between two
    // calls when one goes down or is unplugged. Code that subtracts readings has to allow for
    // that.
    t.sent += readNumber<quint64>(base + QStringLiteral("statistics/tx_bytes")).value_or(0);
    t.received += readNumber<quint64>(base + QStringLiteral("statistics/rx_bytes")).value_or(0);
  }
  return t;
}

namespace {
// A program started from a memory file (some launchers and sandboxes start theirs so) is known to
// the kernel as "memfd:…": its own first argument names it.
const QLatin1String kMemfd("memfd:");

// Prefers the last path component of the first argument. If that is empty or is itself a "memfd:"
// name, the kernel's name is used without its prefix, "memfd:tool" giving "tool"; a bare "memfd:"
// is returned unchanged so that the name is not empty.
QString memfdProgram(qint64 pid, const QString& procRoot, const QString& memfdName) {
  const QStringList args = processArguments(pid, procRoot);
  QString first = args.isEmpty() ? QString() : args.first();
  // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole argument.
  first = first.mid(first.lastIndexOf(u'/') + 1).trimmed();
  if (!first.isEmpty() && !first.startsWith(kMemfd)) return first;
  const QString bare = memfdName.mid(kMemfd.size()).trimmed();
  return bare.isEmpty() ? memfdName : bare;
}
}  // namespace

// Takes one pass over the numeric directories. Processes come and go during it, so the list is not
// a snapshot of a single instant, and a root that cannot be opened gives an empty list.
QList<ProcessFacts> processes(const QString& procRoot) {
  QList<ProcessFacts> out;
  const QByteArray root = QFile::encodeName(procRoot);
  DIR* dir = ::opendir(root.constData());
  if (!dir) return out;
  // Declared outside the loop so that one buffer serves all the processes; views into it must not
  // outlive their round.
  std::string s;
  while (dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    qint64 pid = 0;
    const std::string_view name(n);
    if (name.empty() || name[0] < '0' || name[0] > '9' || !parseNumber(name, pid)) continue;
    if (!readSystemFile(root + '/' + n + "/stat", s)) continue;  // gone meanwhile
    // "pid (comm) state ppid ..."; comm may hold spaces and parentheses, so cut at the last ')'.
    const size_t open = s.find('(');
    const size_t close = s.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    ProcessFacts p;
    p.pid = pid;
    // For ordinary programs the kernel keeps at most 15 bytes of this name, so longer ones arrive
    // cut short.
    p.name = QString::fromUtf8(s.data() + open + 1, qsizetype(close - open - 1));
    if (p.name.startsWith(kMemfd)) p.name = memfdProgram(pid, procRoot, p.name);
    // Starts just past the closing parenthesis, so the first field taken from it is the state,
    // number 3 in the loop below.
    std::string_view rest = std::string_view(s).substr(close + 1);
    // Fields from "state" (field 3): ppid is field 4, flags 9, utime 14, stime 15, rss 24.
    quint64 utime = 0, stime = 0, flags = 0;
    qint64 rss = 0;
    // Fields not needed are still taken, because position alone identifies them. A line that ends
    // early or a field that does not parse leaves the value set beforehand.
    for (int field = 3; field <= 24 && !rest.empty(); ++field) {
      const std::string_view f = nextField(rest);
      if (field == 4) parseNumber(f, p.parent);
      else if (field == 9) parseNumber(f, flags);
      else if (field == 14) parseNumber(f, utime);
      else if (field == 15) parseNumber(f, stime);
      else if (field == 24) parseNumber(f, rss);
    }
    // Time in user mode and in the kernel together: 250 ticks at 100 per second are 2.5 seconds.
    p.cpuSeconds = double(utime + stime) / double(kTicksPerSecond);
    // The kernel counts resident memory in pages: 500 pages of 4096 bytes are 2048000 bytes.
    p.resident = qMax<qint64>(0, rss) * kPageSize;
    // The kernel's own threads: kthreadd (2), its children, or the kernel-thread flag (PF_KTHREAD).
    p.kernelThread = pid == 2 || p.parent == 2 || (flags & 0x00200000u) != 0;
    out.append(p);
  }
  ::closedir(dir);
  return out;
}

// Gives nothing for a kernel thread, for a process that has ended, or where the system does not
// let this user read the link.
std::optional<QString> executablePath(qint64 pid, const QString& procRoot) {
  const QByteArray link = QFile::encodeName(procRoot) + '/' + QByteArray::number(pid) + "/exe";
  char buf[4096];
  const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
  // readlink adds no terminating NUL and cuts long targets silently. A result that fills the
  // buffer may be incomplete, so it is refused.
  if (n <= 0 || size_t(n) >= sizeof buf) return std::nullopt;
  QString path = QFile::decodeName(QByteArray(buf, qsizetype(n)));
  // A binary replaced by an upgrade while it runs keeps its old path with this mark.
  if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
  if (!path.startsWith(u'/')) return std::nullopt;
  // A memory file is no file: the program it holds is the one its first argument names, where
  // that is a file.
  if (path.startsWith(u'/' + kMemfd)) {
    const QStringList args = processArguments(pid, procRoot);
    // A process can put anything in its first argument. A relative name would be looked up from
    // this program's own working directory, so only an absolute path to a regular file is
    // accepted.
    if (args.isEmpty() || !args.first().startsWith(u'/') || !QFileInfo(args.first()).isFile()) return std::nullopt;
    return args.first();
  }
  return path;
}

// Each argument ends with a NUL, so "ls\0-l\0" gives two entries and the final NUL adds no empty
// third. Empty arguments in between are kept. An unreadable file and an empty command line both
// give an empty list.
QStringList processArguments(qint64 pid, const QString& procRoot) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(procRoot) + '/' + QByteArray::number(pid) + "/cmdline", s)) return {};
  QStringList args;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\0', start);
    // The last argument may lack its NUL; it then runs to the end of the data.
    if (end == std::string::npos) end = s.size();
    args.append(QString::fromUtf8(s.data() + start, qsizetype(end - start)));
    start = end + 1;
  }
  return args;
}

// ---- This process and the user ----

QList<UserExecutable> userProcesses(const QString& procRoot) {
  QList<UserExecutable> out;
  const uid_t me = ::getuid();
  // Inside this function the local list hides the entries() helper above.
  const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : entries) {
    bool numeric = false;
    const qint64 pid = name.toLongLong(&numeric);
    if (!numeric || pid <= 0) continue;
    const QString dir = procRoot + u'/' + name;
    struct stat st;
    // The directory of a process normally belongs to its effective user, so the owner tells whose
    // it is. A process that has ended fails the stat and is skipped.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me) continue;
    // A program running from a memory file keeps its "/memfd:" path here; only executablePath
    // looks up the file behind it.
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (exe.isEmpty()) continue;  // a kernel thread, or gone meanwhile
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);  // updated while running
    out << UserExecutable{pid, exe};
  }
  return out;
}

qint64 ownProcessId() { return qint64(::getpid()); }

uint userId() { return uint(::getuid()); }

// sysconf counts the processors online now and gives -1 on failure; the minimum of 1 keeps the
// result usable as a divisor.
int processorCount() { return std::max(1, int(::sysconf(_SC_NPROCESSORS_ONLN))); }

// A connected adapter outweighs a discharging battery, whichever is listed first. A discharging
// battery is therefore only noted, and the answer waits until the whole list has been seen.
bool onBattery(const QString& sysRoot) {
  const QString root = sysRoot + QStringLiteral("/class/power_supply");
  auto read = [](const QString& file) {
    const auto t = readText(file);
    return t ? t->left(256) : QString();
  };
  bool discharging = false;
  for (const QString& dev : QDir(root).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString base = root + u'/' + dev + u'/';
    const QString type = read(base + QStringLiteral("type"));
    if (type == QLatin1String("Mains") || type == QLatin1String("USB")) {
      // An adapter plugged in powers the machine.
      if (read(base + QStringLiteral("online")) == QLatin1String("1")) return false;
    } else if (type == QLatin1String("Battery")) {
      if (read(base + QStringLiteral("scope")) == QLatin1String("Device")) continue;  // a mouse's, a headset's
      if (read(base + QStringLiteral("present")) == QLatin1String("0")) continue;
      if (read(base + QStringLiteral("status")) == QLatin1String("Discharging")) discharging = true;
    }
  }
  return discharging;
}

// Tries the firmware's product name first, then the device tree's model. A file that is missing or
// holds only blanks passes on to the next, and an empty string means neither had a name.
QString machineModel(const QString& sysRoot, const QString& procRoot) {
  for (const QString& path : {sysRoot + QStringLiteral("/class/dmi/id/product_name"), procRoot + QStringLiteral("/device-tree/model")}) {
    std::string raw;
    if (!readSystemFile(QFile::encodeName(path), raw, 256)) continue;
    // Device-tree values end with a NUL; DMI values with a line feed.
    QString text = QString::fromUtf8(raw.data(), qsizetype(std::min<size_t>(raw.size(), 256)));
    // The cut has to be made here because trimmed() removes white space but not a NUL.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    text = text.section(u'\n', 0, 0).trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

QString controlGroup(qint64 pid, const QString& procRoot) {
  std::string s;
  if (!readSystemFile(QFile::encodeName(procRoot) + '/' + QByteArray::number(pid) + "/cgroup", s, 64 * 1024)) return {};
  // The unified hierarchy's line ("0::/…"); where the system still keeps its scopes in the older
  // hierarchies only (that line then "/"), the service manager's own ("N:name=systemd:/…").
  QString unified, manager;
  for (const QByteArray& line : QByteArray::fromStdString(s).split('\n')) {
    // Only the first two colons separate fields; the path may hold more.
    // "0::/user.slice/a:b.scope" gives "/user.slice/a:b.scope". A line with fewer than two colons
    // is skipped.
    const qsizetype second = line.indexOf(':', line.indexOf(':') + 1);
    if (second < 0) continue;
    const QString path = QString::fromUtf8(line.mid(second + 1));
    if (line.startsWith("0::")) unified = path;
    else if (line.mid(line.indexOf(':') + 1, second - line.indexOf(':') - 1) == "name=systemd") manager = path;
  }
  // With "/" in the unified line and a path from the service manager, the latter wins; with "/"
  // alone, "/" is returned. If neither line was found the result is empty.
  return unified.isEmpty() || (unified == QLatin1String("/") && !manager.isEmpty()) ? manager : unified;
}

// Unlike userProcesses, this keeps a process whose executable link cannot be read: it is listed
// under the kernel's short name with an empty path.
QList<UserProgram> userPrograms(uint uid, const QString& procRoot) {
  QList<UserProgram> out;
  const QDir proc(procRoot);
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    pid.toLongLong(&numeric);
    if (!numeric) continue;
    const QString dir = proc.filePath(pid);
    if (QFileInfo(dir).ownerId() != uid) continue;
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    QString name = QFileInfo(exe).fileName();
    if (exe.isEmpty()) {
      std::string comm;
      if (readSystemFile(QFile::encodeName(dir + QStringLiteral("/comm")), comm, 4096))
        name = QString::fromUtf8(comm.data(), qsizetype(std::min<size_t>(comm.size(), 4096))).trimmed();
    }
    // The control group is read last, so only processes that are kept cost the extra file.
    if (!name.isEmpty()) out << UserProgram{name, exe, controlGroup(pid.toLongLong(), procRoot)};
  }
  return out;
}

}  // namespace Platform
