// Machine facts read from fixture /proc and /sys trees, and the executable-to-application rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

#include "Platform/Platform.h"
#include "Support.h"

namespace {
using testsupport::write;

// The macro must be a string literal, as it is joined to the next one at compile time. Figures
// expected from these trees are copied from the fixture files, so a change to a file there needs
// the same change in the tests that read it. The functions take the root of a tree, such as its
// proc or sys folder, and find their own files below it.
const QString fixtures = QStringLiteral(GLIMBO_FIXTURES "/Activity");
}  // namespace

TEST(Machine, MemoryIsTotalLessAvailableAndSwapTotalLessFree) {
  const auto m = Platform::memory(fixtures + QStringLiteral("/proc"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->total, 16314876LL * 1024);
  EXPECT_EQ(m->used, (16314876LL - 9876544LL) * 1024);
  // The file counts in kB: 2097148 less 1572860 is 524288 kB, which is 536870912 bytes. The LL
  // suffixes matter for the larger figures above, where the product with 1024 passes what a 32-bit
  // int holds.
  EXPECT_EQ(m->swapUsed, (2097148LL - 1572860LL) * 1024);
}

TEST(Machine, MemoryWithoutAvailableOrFileIsUnknown) {
  QTemporaryDir root;
  EXPECT_FALSE(Platform::memory(root.path()));
  // MemFree must not be used in place of the missing MemAvailable: it leaves out the cache the
  // system can give back, so memory in use would look far higher than it is. The answer is unknown
  // instead.
  write(root.path() + QStringLiteral("/meminfo"), "MemTotal: 100 kB\nMemFree: 10 kB\n");
  EXPECT_FALSE(Platform::memory(root.path()));
  // No swap lines: no swap in use.
  write(root.path() + QStringLiteral("/meminfo"), "MemTotal: 100 kB\nMemAvailable: 40 kB\n");
  const auto m = Platform::memory(root.path());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->used, 60 * 1024);
  EXPECT_EQ(m->swapUsed, 0);
  // A figure too large to be counted in bytes is skipped, never overflowed.
  write(root.path() + QStringLiteral("/meminfo"), "MemTotal: 4444444444444444444 kB\nMemAvailable: 40 kB\n");
  // The figure itself fits in 64 bits, but 1024 times it does not, so the range has to be checked
  // before the multiplication. Skipping the line leaves no total, and without a total there is no
  // answer.
  EXPECT_FALSE(Platform::memory(root.path()));
}

TEST(Machine, ProcessorTicksPerCoreWithIowaitAsIdleAnd64Bits) {
  const auto t = Platform::processorTicks(fixtures + QStringLiteral("/proc"));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 2);  // the summary "cpu" line is not a core
  // The last figure is the sum of the idle and iowait columns, 13343292 + 6130 = 13349422, so a
  // core that waits for a disk doesn't count as busy.
  EXPECT_EQ(t->at(0), (Platform::CpuTicks{1393280, 572056, 32966, 13343292 + 6130}));
  EXPECT_EQ(t->at(1), (Platform::CpuTicks{1335, 400, 12, 998877 + 4000}));

  QTemporaryDir root;
  // The first figure is 2 to the power 33, which would become 0 if cut to 32 bits. The fifth
  // column is iowait, 0 here, so idle stays exactly 5000000000.
  write(root.path() + QStringLiteral("/stat"), "cpu0 8589934592 0 1 5000000000 0\n");
  const auto big = Platform::processorTicks(root.path());
  ASSERT_TRUE(big);
  EXPECT_EQ(big->at(0).user, 8589934592ULL);  // beyond 32 bits, kept whole
  EXPECT_EQ(big->at(0).idle, 5000000000ULL);
}

TEST(Machine, VolumeAndUptimeOfThisMachine) {
  // Reads the real machine, so only relations that hold on any running system can be checked, not
  // figures. A folder that doesn't exist gives no volume at all, not one of size zero.
  const auto v = Platform::volume(QStringLiteral("/"));
  ASSERT_TRUE(v);
  EXPECT_GT(v->total, 0);
  EXPECT_GE(v->total, v->available);
  EXPECT_FALSE(Platform::volume(QStringLiteral("/no/such/folder")));
  const auto up = Platform::uptimeSeconds();
  ASSERT_TRUE(up);
  EXPECT_GT(*up, 0);
}

TEST(Machine, TemperatureSensorsFromHwmonZonesAndBatteries) {
  const auto sensors = Platform::temperatureSensors(fixtures + QStringLiteral("/sys"));
  // Looks a sensor up by chip and label, so the tests don't depend on the order in which the
  // folders were listed. It returns a copy, or nothing when no sensor matches.
  auto find = [&](const QString& chip, const QString& label) -> std::optional<Platform::SensorReading> {
    for (const auto& s : sensors)
      if (s.chip == chip && s.label == label) return s;
    return std::nullopt;
  };
  const auto pkg = find(QStringLiteral("coretemp"), QStringLiteral("Package id 0"));
  ASSERT_TRUE(pkg);
  EXPECT_DOUBLE_EQ(pkg->celsius, 52.0);
  EXPECT_EQ(pkg->source, QStringLiteral("hwmon"));
  // A reading alone is enough to read the same sensor again, so it can be kept and refreshed
  // without listing all sensors. value_or(0) turns a failed read into a failed comparison.
  EXPECT_DOUBLE_EQ(Platform::readSensor(*pkg).value_or(0), 52.0);
  const auto wifi = find(QStringLiteral("iwlwifi_1"), QString());  // unlabelled input
  ASSERT_TRUE(wifi);
  EXPECT_DOUBLE_EQ(wifi->celsius, 41.0);
  // A thermal zone has no label of its own: its type stands as the chip, and the source tells it
  // from a hwmon sensor.
  const auto zone = find(QStringLiteral("x86_pkg_temp"), QString());
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->source, QStringLiteral("thermal"));
  const auto bat = find(QStringLiteral("BAT0"), QStringLiteral("battery"));
  ASSERT_TRUE(bat);
  EXPECT_DOUBLE_EQ(bat->celsius, 30.5);  // tenths of a degree
}

TEST(Machine, ThrottlingSumsTheCountersAndSeesEngagedCooling) {
  const auto t = Platform::throttling(fixtures + QStringLiteral("/sys"));
  EXPECT_EQ(t.events.value_or(0), 6u);
  EXPECT_FALSE(t.coolingEngaged);
  QTemporaryDir root;
  // With no counter files the number of events is unknown, which is kept apart from a count of
  // zero.
  EXPECT_FALSE(Platform::throttling(root.path()).events);
  write(root.path() + QStringLiteral("/class/thermal/cooling_device3/type"), "Processor\n");
  write(root.path() + QStringLiteral("/class/thermal/cooling_device3/cur_state"), "2\n");
  write(root.path() + QStringLiteral("/class/thermal/cooling_device4/type"), "Fan\n");
  write(root.path() + QStringLiteral("/class/thermal/cooling_device4/cur_state"), "1\n");
  // A cooling device rests at state 0, so the Processor device at 2 means that the system is
  // holding the processor back. This tree has no counters, so the flag must be set without them.
  EXPECT_TRUE(Platform::throttling(root.path()).coolingEngaged);
}

TEST(Machine, BatteryOfTheMachineNotOfAPeripheral) {
  const auto b = Platform::battery(fixtures + QStringLiteral("/sys"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->cycles, 412);
  EXPECT_EQ(b->designCapacity, 5000);  // micro-amp-hours to mAh
  EXPECT_EQ(b->fullCapacity, 4012);
  EXPECT_EQ(b->charge, 76);
  EXPECT_TRUE(b->charging);
  EXPECT_DOUBLE_EQ(b->temperature.value_or(0), 30.5);
  EXPECT_FALSE(b->failure);

  QTemporaryDir root;
  // The type is Battery here as for a laptop's own; a scope of Device is how the system marks a
  // battery that powers a peripheral.
  const QString mouse = root.path() + QStringLiteral("/class/power_supply/hidpp_battery_0/");
  write(mouse + QStringLiteral("type"), "Battery\n");
  write(mouse + QStringLiteral("scope"), "Device\n");
  write(mouse + QStringLiteral("capacity"), "55\n");
  EXPECT_FALSE(Platform::battery(root.path()));  // a desktop with a wireless mouse

  // The mouse stays in the same tree, so battery() has to pass over it and still find this one.
  // This battery reports energy instead of charge and has no capacity file, no cycle count and no
  // temperature.
  const QString energy = root.path() + QStringLiteral("/class/power_supply/BAT1/");
  write(energy + QStringLiteral("type"), "Battery\n");
  write(energy + QStringLiteral("energy_full_design"), "57000000\n");
  write(energy + QStringLiteral("energy_full"), "45600000\n");
  write(energy + QStringLiteral("energy_now"), "22800000\n");
  write(energy + QStringLiteral("status"), "Discharging\n");
  write(energy + QStringLiteral("health"), "Dead\n");
  const auto e = Platform::battery(root.path());
  ASSERT_TRUE(e);
  // Divided by 1000 like the charge figures, so for such a battery the capacities are in mWh, not
  // mAh. The two must only be compared with each other: 45600 of 57000 is 80 percent of the
  // design.
  EXPECT_EQ(e->designCapacity, 57000);
  EXPECT_EQ(e->fullCapacity, 45600);
  // 22800000 of 45600000 is 50 percent. The base is what the battery holds when full today;
  // against the design capacity it would be 40.
  EXPECT_EQ(e->charge, 50);  // from the energy left when no percentage is given
  EXPECT_FALSE(e->charging);
  // A missing count is unknown, not zero cycles.
  EXPECT_FALSE(e->cycles);
  EXPECT_TRUE(e->failure);
}

TEST(Machine, ProcessListWithNamesMemoryTimesPathsAndArguments) {
  QTemporaryDir root;
  const QString r = root.path();
  // The stat file counts memory in pages and time in clock ticks, and both units depend on the
  // machine, so the expected values are built from what the system reports.
  const long page = ::sysconf(_SC_PAGESIZE);
  const long hz = ::sysconf(_SC_CLK_TCK);
  // A command name with spaces and parentheses; utime 300, stime 100, rss 2560 pages.
  write(r + QStringLiteral("/42/stat"),
        "42 (Web (Content) x) S 1 42 42 0 -1 4194560 100 0 0 0 300 100 0 0 20 0 12 0 555 1000000 2560 "
        "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n");
  // The size is given because arguments are separated by zero bytes, where a plain C string would
  // end: 19 bytes for the path, 16 and 10 for the two options, each with its zero, make 45.
  write(r + QStringLiteral("/42/cmdline"), QByteArray("/opt/navigo/navigo\0--type=renderer\0--lang=fr\0", 45));
  // The system adds this mark to the link when the program's file was replaced or removed while
  // running. The target doesn't exist here, so the path has to come from the text of the link.
  QFile::link(QStringLiteral("/opt/navigo/navigo (deleted)"), r + QStringLiteral("/42/exe"));
  // A kernel thread: no command line, no exe link and no resident memory. It must still appear in
  // the list. Its line stops at the resident pages, the last figure the list needs.
  write(r + QStringLiteral("/7/stat"), "7 (kworker/0:1) I 2 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 10 0 0\n");
  write(r + QStringLiteral("/self/stat"), "1 (x) S\n");      // not a process number
  // Fields are counted from the last closing parenthesis, since a name may hold spaces and
  // parentheses itself. Without one the process is left out and the others are still listed.
  write(r + QStringLiteral("/99/stat"), "garbage without parentheses\n");
  // Programs run from memory files: named by their first argument, or by the file's own name.
  write(r + QStringLiteral("/50/stat"), "50 (memfd:ratio) S 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 10 0 12\n");
  write(r + QStringLiteral("/50/cmdline"), QByteArray("/bin/sh\0-c\0", 11));
  QFile::link(QStringLiteral("/memfd:ratio (deleted)"), r + QStringLiteral("/50/exe"));
  write(r + QStringLiteral("/51/stat"), "51 (memfd:bundle) S 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 10 0 12\n");
  QFile::link(QStringLiteral("/memfd:bundle (deleted)"), r + QStringLiteral("/51/exe"));
  const auto all = Platform::processes(r);
  // Keyed by process number, as the order of the list is not fixed.
  QHash<qint64, QString> names;
  for (const auto& p : all) names.insert(p.pid, p.name);
  EXPECT_EQ(names.value(50), QStringLiteral("sh"));
  EXPECT_EQ(names.value(51), QStringLiteral("bundle"));
  EXPECT_EQ(Platform::executablePath(50, r), QStringLiteral("/bin/sh"));
  EXPECT_FALSE(Platform::executablePath(51, r)) << "no file holds it";
  // Both have been checked, so they go and the next list must hold 42 and 7 alone. The folders
  // self and 99 stay, which makes the count below prove that they are skipped.
  for (const char* gone : {"/50", "/51"}) QDir(r + QLatin1String(gone)).removeRecursively();
  const auto list = Platform::processes(r);
  ASSERT_EQ(list.size(), 2);
  const auto web = list.at(0).pid == 42 ? list.at(0) : list.at(1);
  EXPECT_EQ(web.name, QStringLiteral("Web (Content) x"));
  // With pages of 4096 bytes this is 10485760. The processor time below is user plus system, 300 +
  // 100 ticks, or 4 seconds at 100 ticks a second.
  EXPECT_EQ(web.resident, 2560LL * page);
  EXPECT_DOUBLE_EQ(web.cpuSeconds, 400.0 / double(hz));
  EXPECT_EQ(Platform::executablePath(42, r), QStringLiteral("/opt/navigo/navigo"));  // mark dropped
  EXPECT_FALSE(Platform::executablePath(7, r));  // a kernel thread has no executable
  EXPECT_EQ(Platform::processArguments(42, r),
            (QStringList{QStringLiteral("/opt/navigo/navigo"), QStringLiteral("--type=renderer"), QStringLiteral("--lang=fr")}));
  EXPECT_TRUE(Platform::processArguments(12345, r).isEmpty());
}

TEST(Machine, ProcessListOfThisMachineIncludesThisProcess) {
  const auto list = Platform::processes();
  const qint64 me = ::getpid();
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.pid == me; });
  // Stops here when the process is missing, as the end iterator can't be dereferenced below.
  ASSERT_NE(it, list.end());
  EXPECT_GT(it->resident, 0);
  EXPECT_TRUE(Platform::executablePath(me).has_value());
}

TEST(Machine, ExecutableToApplicationRule) {
  const QString home = QStringLiteral("/home/lou");
  // Maps an application's folder to its name, the same shape desktopApplications() returns. Home
  // is passed in as well, so the result doesn't depend on who runs the test.
  const QHash<QString, QString> names{{QStringLiteral("/opt/plume"), QStringLiteral("Plume Éditeur")},
                                      {QStringLiteral("/usr/lib/navigo"), QStringLiteral("Navigo")},
                                      {QStringLiteral("/snap/causette"), QStringLiteral("Causette")},
                                      {QStringLiteral("/opt/plume-beta"), QStringLiteral("Plume Éditeur")}};
  struct Case {
    const char* path;
    const char* folder;  // nullptr: no application
    const char* name;
  };
  // Folders match whole parts of a path, not prefixes: /opt/plume does not claim /opt/plume-beta,
  // and /optique is not under /opt. For a snap the folder stops before the revision, 12 here, so
  // it stays the same after an update. A mounted image drops the .mount_ prefix and the six random
  // characters at the end: .mount_CarnetAbC123 gives Carnet. /usr/bin/navigo belongs to none
  // although an application of that name is known, because a shared bin folder says nothing about
  // the owner.
  const Case cases[] = {
      // Named by the desktop entry that launches it, helpers nested deep inside included.
      {"/opt/plume/bin/plume", "/opt/plume", "Plume Éditeur"},
      {"/opt/plume/resources/helpers/Plume Helper (Renderer)", "/opt/plume", "Plume Éditeur"},
      {"/opt/plume-beta/plume", "/opt/plume-beta", "Plume Éditeur"},  // two folders, one name
      {"/usr/lib/navigo/navigo", "/usr/lib/navigo", "Navigo"},
      {"/snap/causette/12/usr/lib/causette/causette", "/snap/causette", "Causette"},
      // Else named by its folder, outside the system's shared folders.
      {"/opt/outil/outil", "/opt/outil", "outil"},
      {"/home/lou/.local/share/Jeux/bin/jeu", "/home/lou/.local/share/Jeux", "Jeux"},
      {"/tmp/.mount_CarnetAbC123/usr/bin/carnet", "/tmp/.mount_CarnetAbC123", "Carnet"},
      // The system's own programs and libraries: no application.
      {"/usr/lib/systemd/systemd-journald", nullptr, nullptr},
      {"/usr/lib/x86_64-linux-gnu/libexec/portal", nullptr, nullptr},
      {"/usr/share/outils/script", nullptr, nullptr},
      {"/usr/lib64/daemon/daemon", nullptr, nullptr},
      // Programs in a bin folder or straight in a root belong to none.
      {"/usr/bin/navigo", nullptr, nullptr},
      {"/usr/local/bin/plume", nullptr, nullptr},
      {"/home/lou/.local/bin/outil", nullptr, nullptr},
      {"/opt/bin/outil", nullptr, nullptr},
      {"/opt/outil", nullptr, nullptr},
      {"/snap/bin/causette", nullptr, nullptr},
      {"relative/opt/plume/plume", nullptr, nullptr},
      {"/optique/x/y", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto owner = Platform::applicationOf(QString::fromUtf8(c.path), home, names);
    if (!c.folder) {
      EXPECT_FALSE(owner) << c.path << " -> " << owner.value_or(Platform::AppOwner{}).folder.toStdString();
      continue;
    }
    ASSERT_TRUE(owner) << c.path;
    EXPECT_EQ(owner->folder, QString::fromUtf8(c.folder)) << c.path;
    EXPECT_EQ(owner->name, QString::fromUtf8(c.name)) << c.path;
  }
}

TEST(Machine, DesktopEntriesNameTheFoldersTheyLaunch) {
  const auto names = Platform::desktopApplications({fixtures + QStringLiteral("/applications")}, QStringLiteral("/home/lou"));
  EXPECT_EQ(names.value(QStringLiteral("/usr/lib/navigo")), QStringLiteral("Navigo"));  // not its action's
  EXPECT_FALSE(names.contains(QStringLiteral("/usr/lib/other")));
  EXPECT_EQ(names.value(QStringLiteral("/opt/plume")), QStringLiteral("Plume Éditeur"));  // the main entry
  EXPECT_EQ(names.value(QStringLiteral("/snap/causette")), QStringLiteral("Causette"));
  // The folder's name holds a space, so the Exec line has to be split by its quoting rules before
  // the folder is taken from it.
  EXPECT_EQ(names.value(QStringLiteral("/opt/Mon Appli")), QStringLiteral("Mon Appli"));
  EXPECT_FALSE(names.contains(QStringLiteral("/opt/fantome")));  // hidden
  EXPECT_FALSE(names.contains(QStringLiteral("/opt/lien")));     // not an application
  // The exact count catches any further entry that should have given no name, beyond those asked
  // for one by one.
  EXPECT_EQ(names.size(), 4);
}

// The address on the local network is a network card's: a container's bridge, its veth pairs, a
// VPN's tun or WireGuard interface are passed over, and with only those up there is none.
TEST(Machine, LocalAddressIsADeviceBackedInterfacesOnly) {
  QTemporaryDir root;
  const QString devices = root.path() + QStringLiteral("/devices/pci0000:00/");
  const QString net = root.path() + QStringLiteral("/class/net/");
  for (const char* card : {"eth0", "wlan0"}) {
    const QString name = QString::fromLatin1(card);
    ASSERT_TRUE(QDir().mkpath(devices + name));
    ASSERT_TRUE(QDir().mkpath(net + name));
    // The device link to a hardware folder is what makes an interface a card in this tree. The
    // interfaces written below get files of their own kind but no such link.
    ASSERT_TRUE(QFile::link(devices + name, net + name + QStringLiteral("/device")));
  }
  write(net + QStringLiteral("wlan0/phy80211/name"), "phy0\n");
  write(net + QStringLiteral("docker0/bridge/stp_state"), "0\n");
  write(net + QStringLiteral("veth1a2b/ifindex"), "7\n");
  write(net + QStringLiteral("tun0/tun_flags"), "0x1001\n");
  write(net + QStringLiteral("wg0/ifindex"), "9\n");

  using A = Platform::InterfaceAddress;
  const A eth{"eth0", "192.168.1.20"}, wlan{"wlan0", "192.168.1.31"}, bridge{"docker0", "172.17.0.1"},
      veth{"veth1a2b", "169.254.3.4"}, tun{"tun0", "10.8.0.2"}, wg{"wg0", "10.66.0.3"};
  struct Case {
    const char* what;
    // The addresses in the order they are offered. Taking the first would be wrong, so several
    // rows put a virtual interface ahead of the card.
    QList<A> up;
    std::optional<QString> expected;
  };
  // An alias is looked up under the part before the colon, so eth0:1 is judged by eth0 but keeps
  // its own address. A name also becomes part of a path: ".." would leave the folder of interfaces
  // and an empty one would point at the folder itself, so neither may be followed. When nothing
  // qualifies there is no answer, instead of a virtual address as a last resort.
  const QList<Case> cases = {
      {"a bridge before the wired card", {bridge, eth}, QStringLiteral("192.168.1.20")},
      {"a VPN before the wireless card", {tun, wg, wlan}, QStringLiteral("192.168.1.31")},
      {"a veth pair before the wired card", {veth, eth}, QStringLiteral("192.168.1.20")},
      {"an alias of the wired card", {bridge, {"eth0:1", "192.168.1.21"}}, QStringLiteral("192.168.1.21")},
      {"only virtual interfaces", {bridge, veth, tun, wg}, std::nullopt},
      {"an interface the system does not list", {{"eth9", "192.168.1.99"}}, std::nullopt},
      {"no name to follow", {{"..", "192.168.1.98"}, {"", "192.168.1.97"}}, std::nullopt},
      {"nothing up", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::localIPv4(c.up, root.path()), c.expected) << c.what;
}
