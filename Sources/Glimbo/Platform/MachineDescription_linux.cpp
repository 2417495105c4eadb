// The machine's description from /sys, /proc, /etc, getifaddrs and BlueZ.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <algorithm>
#include <iterator>

#include "Platform/Admin.h"
#include "Platform/MachineDescription.h"
#include "Platform/Programs.h"
#include "Platform/SystemFiles.h"

namespace Platform {
namespace {

// Small text files only: the facts read here are a line or a few kilobytes.
QString readFile(const QString& path, size_t limit = 1 << 20) {
  // A failed read comes back as the same empty string as an empty file, so callers here treat a
  // missing fact and a blank one alike.
  std::string s;
  if (!readSystemFile(QFile::encodeName(path), s, limit)) return {};
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The first line is cut out before trimming, so a file that opens with a newline gives an empty
// result even if text follows.
QString firstLine(const QString& path) { return readFile(path, 4096).section(u'\n', 0, 0).trimmed(); }

// Texts makers leave in the firmware's fields when they fill nothing in.
QString meaningful(const QString& value) {
  static const QStringList placeholders = {
      QStringLiteral("To Be Filled By O.E.M."), QStringLiteral("To be filled by O.E.M."), QStringLiteral("O.E.M."),
      QStringLiteral("System Product Name"),    QStringLiteral("System manufacturer"),    QStringLiteral("System Version"),
      QStringLiteral("Default string"),         QStringLiteral("Not Specified"),          QStringLiteral("Not Applicable"),
      QStringLiteral("None"),                   QStringLiteral("0123456789"),             QStringLiteral("Type1ProductConfigId"),
      QStringLiteral("SKU"),                    QStringLiteral("Unknown")};
  // The whole value has to match, in either case: "none" becomes empty, while a real product name
  // that merely contains one of these texts is kept.
  for (const QString& p : placeholders)
    if (value.compare(p, Qt::CaseInsensitive) == 0) return {};
  return value;
}

// "0-3,8,10-11" as the list of numbers it names.
QList<int> cpuList(const QString& text) {
  // Bad parts are skipped one by one and the good ones kept: "0-3,x,8" gives 0, 1, 2, 3, 8.
  QList<int> out;
  for (const QString& part : text.trimmed().split(u',', Qt::SkipEmptyParts)) {
    const QStringList ends = part.split(u'-');
    // ok2 starts true because a lone number has no upper end to parse; a part such as "8" is then
    // the range 8 to 8.
    bool ok1 = false, ok2 = true;
    const int a = ends.value(0).trimmed().toInt(&ok1);
    const int b = ends.size() > 1 ? ends.value(1).trimmed().toInt(&ok2) : a;
    // A reversed range such as "3-1" is dropped, and the span limit keeps one odd line from
    // filling memory with numbers.
    if (!ok1 || !ok2 || b < a || b - a > 4096) continue;
    for (int i = a; i <= b; ++i) out << i;
  }
  return out;
}

// /sys/class/block lists disks, partitions and device-mapper nodes side by side, whereas the
// /sys/block folder used by wholeDisk has whole disks at its top level.
QString blockDir(const QString& sysRoot, const QString& name) { return sysRoot + QStringLiteral("/class/block/") + name; }

// Walks down from a block device through the layers it is made of (device-mapper slaves) to the
// physical disks; notes whether one layer is an encrypted one.
void walkLayers(const QString& sysRoot, const QString& name, int depth, bool& encrypted, QStringList& bottoms) {
  // The depth limit ends the recursion even if the links form a loop; a branch cut off here adds
  // nothing to bottoms. Names come from directory listings and mount data, so they are checked
  // before being joined to a path.
  if (depth > 8 || !isPlainName(name)) return;
  const QString dir = blockDir(sysRoot, name);
  // The flag is raised and not lowered again, so one encrypted layer on one branch is enough; the
  // caller must pass it in as false. A plain disk has no dm/uuid, which reads as empty and does
  // not match.
  if (firstLine(dir + QStringLiteral("/dm/uuid")).startsWith(QLatin1String("CRYPT-"))) encrypted = true;
  const QStringList slaves = QDir(dir + QStringLiteral("/slaves")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  // A device with no slaves is the end of a branch. For example dm-1 on dm-0 (uuid "CRYPT-…") on
  // nvme0n1p3 leaves encrypted true and bottoms holding nvme0n1p3, which may still be a partition.
  if (slaves.isEmpty()) {
    bottoms << name;
    return;
  }
  for (const QString& s : slaves) walkLayers(sysRoot, s, depth + 1, encrypted, bottoms);
}

// The whole disk a partition belongs to (a disk is its own).
QString wholeDisk(const QString& sysRoot, const QString& name) {
  const QString block = sysRoot + QStringLiteral("/block/");
  // A partition's folder lies inside its disk's: "sda" is found directly, while "sda2" is found as
  // /sys/block/sda/sda2 and gives "sda". Empty when neither is there.
  if (QFileInfo::exists(block + name)) return name;
  for (const QString& disk : QDir(block).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
    if (QFileInfo::exists(block + disk + u'/' + name)) return disk;
  return {};
}

}  // namespace

bool isPlainName(const QString& name) {
  // A NUL is refused as well, because it would end the path early once handed to the system as a C
  // string.
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

FirmwareIdentity firmwareIdentity(const QString& sysRoot) {
  const QString dmi = sysRoot + QStringLiteral("/class/dmi/id/");
  // An unreadable field and a placeholder text both end up empty, so one absent value does not
  // affect the others.
  const auto field = [&](const char* file) { return meaningful(firstLine(dmi + QLatin1String(file))); };
  FirmwareIdentity id;
  id.vendor = field("sys_vendor");
  id.product = field("product_name");
  id.version = field("product_version");
  id.sku = field("product_sku");
  id.family = field("product_family");
  id.serial = field("product_serial");
  id.biosVersion = field("bios_version");
  // Read without the placeholder filter, since it is a number; toInt gives 0 for missing or
  // non-numeric text, which is the unknown value of chassisType.
  id.chassisType = firstLine(dmi + QStringLiteral("chassis_type")).trimmed().toInt();
  // The device tree's strings end in a NUL byte.
  id.deviceTreeModel = firstLine(sysRoot + QStringLiteral("/firmware/devicetree/base/model")).remove(QChar(0)).trimmed();
  return id;
}

bool portableChassis(int chassisType) {
  // Portable, laptop, notebook, sub-notebook, tablet, convertible, detachable.
  static constexpr int portable[] = {8, 9, 10, 14, 30, 31, 32};
  // The unknown type 0 is not in the list and so counts as not portable.
  return std::find(std::begin(portable), std::end(portable), chassisType) != std::end(portable);
}

ProcessorDescription processorDescription(const QString& procRoot, const QString& sysRoot) {
  ProcessorDescription d;
  QString modelName, hardware;
  // Core ids repeat from one package to the next, so cores are told apart by "package:core". The
  // package is remembered from the latest "physical id" line, which has to come before the "core
  // id" line it belongs to.
  QSet<QString> infoCores;
  QString physical;
  // The file grows with the number of processors, hence a larger limit than for the other facts.
  const QStringList lines = readFile(procRoot + QStringLiteral("/cpuinfo"), 4 << 20).split(u'\n');
  for (const QString& line : lines) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    if (key == QLatin1String("processor")) ++d.threads;
    else if (key == QLatin1String("model name") && modelName.isEmpty()) modelName = value;
    else if ((key == QLatin1String("Hardware") || key == QLatin1String("cpu model")) && hardware.isEmpty()) hardware = value;
    else if (key == QLatin1String("physical id")) physical = value;
    else if (key == QLatin1String("core id")) infoCores.insert(physical + u':' + value);
  }
  // The first "model name" wins; "Hardware" or "cpu model" stands in where the kernel gives no
  // such line, and the name stays empty without either.
  d.name = !modelName.isEmpty() ? modelName : hardware;

  // One core per (package, core) pair of the kernel's topology; its threads share the pair.
  const QString cpuDir = sysRoot + QStringLiteral("/devices/system/cpu/");
  // Anchored at both ends so that neighbours such as "cpufreq" and "cpuidle" are not taken for
  // processors.
  static const QRegularExpression cpuName(QStringLiteral("^cpu(\\d+)$"));
  QHash<int, QString> coreOf;
  int cpuDirs = 0;
  for (const QString& e : QDir(cpuDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const auto m = cpuName.match(e);
    if (!m.hasMatch()) continue;
    // Counted before the topology is read, so a processor without a readable core_id still counts
    // as a thread when cpuinfo lists none.
    ++cpuDirs;
    const QString topo = cpuDir + e + QStringLiteral("/topology/");
    const QString core = firstLine(topo + QStringLiteral("core_id"));
    if (core.isEmpty()) continue;
    coreOf.insert(m.captured(1).toInt(), firstLine(topo + QStringLiteral("physical_package_id")) + u':' + core);
  }
  if (d.threads == 0) d.threads = cpuDirs;
  // Distinct pairs are counted: processors 0 and 1 on "0:0" with 2 and 3 on "0:1" make four
  // threads but two cores. Without topology the pairs from cpuinfo are used, and failing those
  // every thread counts as a core.
  if (!coreOf.isEmpty()) d.cores = int(QSet<QString>(coreOf.cbegin(), coreOf.cend()).size());
  else if (!infoCores.isEmpty()) d.cores = int(infoCores.size());
  else d.cores = d.threads;

  // Hybrid processors: the kernel lists the performance and the efficiency cores' threads apart.
  const auto kindCount = [&](const char* kind) {
    const QList<int> cpus = cpuList(firstLine(sysRoot + QStringLiteral("/devices/") + QLatin1String(kind) + QStringLiteral("/cpus")));
    QSet<QString> cores;
    // Threads of one core collapse into one entry through coreOf; a processor with no known core
    // gets a name of its own, such as "cpu5", and counts as one core.
    for (int c : cpus) cores.insert(coreOf.value(c, QStringLiteral("cpu") + QString::number(c)));
    return int(cores.size());
  };
  const int p = kindCount("cpu_core"), e = kindCount("cpu_atom");
  // Both lists must be present, otherwise the two counts stay 0. With "0-3" as two threaded pairs
  // and "4-7" as four single cores this gives 2 and 4, and the total is replaced by 6.
  if (p > 0 && e > 0) {
    d.performance = p;
    d.efficiency = e;
    d.cores = p + e;
  }
  return d;
}

SystemDescription systemDescription(const QString& etcRoot, const QString& procRoot) {
  SystemDescription s;
  QString text = readFile(etcRoot + QStringLiteral("/os-release"), 64 * 1024);
  // The fallback applies to the real /etc alone, so that a test's fixture tree does not pick up
  // the host's own system name.
  if (text.isEmpty() && etcRoot == QLatin1String("/etc")) text = readFile(QStringLiteral("/usr/lib/os-release"), 64 * 1024);
  QHash<QString, QString> values;
  for (const QString& line : text.split(u'\n')) {
    const qsizetype eq = line.indexOf(u'=');
    // Skips comments, lines without "=" and lines with nothing before it. A key given twice keeps
    // its last value.
    if (eq <= 0 || line.startsWith(u'#')) continue;
    QString v = line.mid(eq + 1).trimmed();
    // Quotes are removed only as a matching pair; the size check keeps a lone quote character from
    // being taken as both ends.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    v.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    values.insert(line.left(eq).trimmed(), v);
  }
  s.prettyName = values.value(QStringLiteral("PRETTY_NAME"));
  // Trimming removes the joining space when NAME or VERSION is missing.
  if (s.prettyName.isEmpty())
    s.prettyName = QStringList{values.value(QStringLiteral("NAME")), values.value(QStringLiteral("VERSION"))}.join(u' ').trimmed();
  s.kernel = firstLine(procRoot + QStringLiteral("/sys/kernel/osrelease"));
  return s;
}

StartupDiskFacts startupDisk(const QString& procRoot, const QString& sysRoot) {
  StartupDiskFacts facts;
  // The last mount on "/" is the one in effect.
  QString majorMinor, source;
  for (const QString& line : readFile(procRoot + QStringLiteral("/self/mountinfo"), 4 << 20).split(u'\n')) {
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    // The number of optional fields before the "-" varies, so the source is found relative to it.
    // In "36 35 98:0 / / rw master:1 - ext4 /dev/sda2 rw" the mount point is field 4, the dash is
    // field 7 and the source is field 9.
    const qsizetype dash = f.indexOf(QStringLiteral("-"));
    if (f.size() < 5 || dash < 0 || dash + 2 >= f.size() || f.at(4) != QLatin1String("/")) continue;
    // No break here: a later line for "/" replaces the values of an earlier one.
    majorMinor = f.at(2);
    source = f.at(dash + 2);
  }
  // From here on, returning early leaves `encrypted` unset, which means unknown and differs from a
  // known false.
  if (majorMinor.isEmpty()) return facts;
  QString name;
  const QString classBlock = sysRoot + QStringLiteral("/class/block/");
  const QStringList blocks = QDir(classBlock).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& b : blocks)
    if (firstLine(classBlock + b + QStringLiteral("/dev")) == majorMinor) name = b;
  // File systems such as btrfs report an anonymous device number: the mount's source names it.
  if (name.isEmpty() && source.startsWith(QLatin1String("/dev/mapper/"))) {
    // 12 is the length of "/dev/mapper/". The rest is the mapping's name, which has to be looked
    // up in dm/name because sysfs calls the device "dm-0" and the like.
    const QString mapped = source.mid(12);
    for (const QString& b : blocks)
      if (b.startsWith(QLatin1String("dm-")) && firstLine(classBlock + b + QStringLiteral("/dm/name")) == mapped) name = b;
  } else if (name.isEmpty() && source.startsWith(QLatin1String("/dev/"))) {
    const QString candidate = source.mid(5);
    // A source with further folders, such as "/dev/disk/by-uuid/…", is not a plain name and is
    // left unresolved.
    if (isPlainName(candidate) && QFileInfo::exists(classBlock + candidate)) name = candidate;
  }
  // The name is still empty when "/" sits on something like an overlay or a network share.
  if (!isPlainName(name)) return facts;
  // A provisional answer, kept when no whole disk can be found underneath; otherwise the loop
  // below replaces it.
  facts.device = name;
  bool encrypted = false;
  QStringList bottoms;
  walkLayers(sysRoot, name, 0, encrypted, bottoms);
  facts.encrypted = encrypted;
  // With several disks under "/", the first one that resolves stands for the rest.
  for (const QString& b : bottoms) {
    const QString disk = wholeDisk(sysRoot, b);
    if (disk.isEmpty()) continue;
    facts.device = disk;
    facts.model = firstLine(sysRoot + QStringLiteral("/block/") + disk + QStringLiteral("/device/model"));
    break;
  }
  return facts;
}

QList<NetworkInterfaceFacts> networkInterfaces(const QString& sysRoot) {
  QList<NetworkInterfaceFacts> out;
  const QString net = sysRoot + QStringLiteral("/class/net/");
  for (const QString& name : QDir(net).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isPlainName(name) || name == QLatin1String("lo")) continue;
    NetworkInterfaceFacts f;
    f.name = name;
    // Either entry marks a wireless card, so a driver that provides just one of them is still
    // recognised.
    f.wireless = QFileInfo::exists(net + name + QStringLiteral("/wireless")) ||
                 QFileInfo::exists(net + name + QStringLiteral("/phy80211"));
    f.hardwareAddress = firstLine(net + name + QStringLiteral("/address"));
    out << f;
  }
  return out;
}

QList<InterfaceAddress> interfaceAddresses() {
  QList<InterfaceAddress> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0 || !list) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs gives a null address for an interface that has none.
    if (!a->ifa_addr || !a->ifa_name) continue;
    // The family test must come before the getnameinfo call, which is told that the address has
    // the size of an IPv4 one.
    if (a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char host[NI_MAXHOST] = {};
    // NI_NUMERICHOST asks for the digits, so no name lookup takes place.
    if (getnameinfo(a->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
      out.append({QString::fromLocal8Bit(a->ifa_name), QString::fromLatin1(host)});
  }
  // The names and addresses were copied into QStrings above, so the list can be released here.
  freeifaddrs(list);
  return out;
}

std::optional<QString> localIPv4(const QList<InterfaceAddress>& up, const QString& sysRoot) {
  const QString net = sysRoot + QStringLiteral("/class/net/");
  // The order of `up` decides when several cards have an address.
  for (const InterfaceAddress& a : up) {
    // An alias's address belongs to the interface before the colon.
    const QString name = a.name.section(u':', 0, 0);
    if (isPlainName(name) && QFileInfo::exists(net + name + QStringLiteral("/device"))) return a.ipv4;
  }
  return std::nullopt;
}

std::optional<QString> localIPv4() { return localIPv4(interfaceAddresses()); }

QString hostName() { return QSysInfo::machineHostName(); }

QList<BluetoothDeviceFacts> bluetoothDevices(int timeoutMs) {
  QList<BluetoothDeviceFacts> out;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return out;
  const QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
      QStringLiteral("GetManagedObjects"));
  // Blocks the calling thread for up to timeoutMs.
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
  const QVariant first = reply.arguments().constFirst();
  if (!first.canConvert<QDBusArgument>()) return out;
  const QDBusArgument arg = first.value<QDBusArgument>();
  // The reading below assumes exactly this shape: object path to interface name to property name
  // to value. Another shape is refused before any of it is read.
  if (arg.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return out;
  QList<std::pair<QString, QHash<QString, QVariantMap>>> objects;
  // The two outer maps are opened and closed by hand, and the begin and end calls must stay paired
  // or the reader loses its position; the innermost map is read whole by the QVariantMap operator.
  arg.beginMap();
  while (!arg.atEnd()) {
    arg.beginMapEntry();
    QDBusObjectPath path;
    arg >> path;
    QHash<QString, QVariantMap> interfaces;
    arg.beginMap();
    while (!arg.atEnd()) {
      arg.beginMapEntry();
      QString name;
      QVariantMap props;
      arg >> name >> props;
      interfaces.insert(name, props);
      arg.endMapEntry();
    }
    arg.endMap();
    arg.endMapEntry();
    objects.append({path.path(), interfaces});
  }
  arg.endMap();
  // Sorting by object path keeps the devices in the same order from call to call, whatever order
  // the reply had.
  std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [path, interfaces] : objects) {
    const QVariantMap device = interfaces.value(QStringLiteral("org.bluez.Device1"));
    // Adapters and other objects lack the Device1 interface, so their map is empty and they are
    // passed over.
    if (device.isEmpty() || !device.value(QStringLiteral("Connected")).toBool()) continue;
    BluetoothDeviceFacts f;
    f.name = device.value(QStringLiteral("Alias")).toString();
    if (f.name.isEmpty()) f.name = device.value(QStringLiteral("Name")).toString();
    if (f.name.isEmpty()) f.name = device.value(QStringLiteral("Address")).toString();
    const QVariantMap battery = interfaces.value(QStringLiteral("org.bluez.Battery1"));
    // A device without Battery1 gives an invalid value and ok stays false, so the level is left
    // unset instead of showing 0 percent.
    bool ok = false;
    const int level = battery.value(QStringLiteral("Percentage")).toInt(&ok);
    if (ok && level >= 0 && level <= 100) f.battery = level;
    out << f;
  }
  return out;
}

FirewallFacts::Tool firewallTool(const QString& etcRoot) {
  // ufw is tested first and wins when both configurations exist. This tells what is configured,
  // not what is running.
  if (QFileInfo::exists(etcRoot + QStringLiteral("/ufw/ufw.conf"))) return FirewallFacts::Tool::ufw;
  if (QFileInfo::exists(etcRoot + QStringLiteral("/firewalld"))) return FirewallFacts::Tool::firewalld;
  return FirewallFacts::Tool::none;
}

FirewallFacts firewall(const QString& etcRoot) {
  FirewallFacts f;
  f.tool = firewallTool(etcRoot);
  if (f.tool == FirewallFacts::Tool::ufw) {
    // ufw's own switch; reading its rules needs the administrator.
    static const QRegularExpression enabled(QStringLiteral("^\\s*ENABLED\\s*=\\s*\"?yes\"?\\s*$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // The pattern is matched line by line and allows just white space before the key, so
    // "#ENABLED=yes" does not count while ENABLED="yes" does.
    f.active = enabled.match(readFile(etcRoot + QStringLiteral("/ufw/ufw.conf"), 64 * 1024)).hasMatch();
  } else if (f.tool == FirewallFacts::Tool::firewalld) {
    const RunResult r = run(QStringLiteral("systemctl"), {QStringLiteral("is-active"), QStringLiteral("--quiet"),
                                                          QStringLiteral("firewalld.service")}, 5000);
    // is-active exits with 0 for an active service; a systemctl that could not be started counts
    // as inactive.
    f.active = r.started && r.exitCode == 0;
  }
  return f;
}

QStringList firewallEnableCommand(FirewallFacts::Tool tool, const std::function<bool(const QString&)>& executable) {
  // Gives the first path the predicate accepts, or an empty string, so the order of the list is
  // the order of preference.
  const auto first = [&executable](std::initializer_list<const char*> paths) {
    for (const char* p : paths)
      if (executable(QString::fromLatin1(p))) return QString::fromLatin1(p);
    return QString();
  };
  switch (tool) {
    case FirewallFacts::Tool::ufw: {
      // "--force" answers ufw's own question, since no terminal is there.
      const QString ufw = first({"/usr/sbin/ufw", "/sbin/ufw"});
      if (ufw.isEmpty()) return {};
      return {ufw, QStringLiteral("--force"), QStringLiteral("enable")};
    }
    case FirewallFacts::Tool::firewalld: {
      const QString systemctl = first({"/usr/bin/systemctl", "/bin/systemctl"});
      // The daemon is looked for too, since systemctl alone would have no service to start.
      if (systemctl.isEmpty() || first({"/usr/sbin/firewalld", "/sbin/firewalld"}).isEmpty()) return {};
      // "enable" makes the service start at boot and "--now" starts it at once.
      return {systemctl, QStringLiteral("enable"), QStringLiteral("--now"), QStringLiteral("firewalld.service")};
    }
    case FirewallFacts::Tool::none: break;
  }
  return {};
}

namespace {
bool isExecutableFile(const QString& path) {
  const QFileInfo fi(path);
  // isFile is needed because folders usually carry the execute permission as well.
  return fi.isFile() && fi.isExecutable();
}

// Shared by canEnableFirewall and switchFirewallOn, so both judge by the same command.
QStringList firewallCommandHere() { return firewallEnableCommand(firewallTool(), isExecutableFile); }
}  // namespace

bool canEnableFirewall() { return !adminPromptProgram().isEmpty() && !firewallCommandHere().isEmpty(); }

AdminOutcome switchFirewallOn() {
  const QString prompt = adminPromptProgram();
  const QStringList command = firewallCommandHere();
  // Checked again here, since the programs may have gone after canEnableFirewall was asked; no
  // prompt is started in that case.
  if (prompt.isEmpty() || command.isEmpty()) return AdminOutcome::failed;
  return adminOutcome(run(prompt, command, 180'000));
}

}  // namespace Platform
