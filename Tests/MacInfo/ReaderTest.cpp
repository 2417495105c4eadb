// The reporter's and the system programs' outputs, the model names, and the description read
// from the kernel's facts on fixture trees.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

#include "MacInfo/MacInfoReader.h"
#include "Core/MacNames.h"
#include "MacInfoSupport.h"
#include "Platform/Admin.h"
#include "Platform/Platform.h"

using namespace macinfofx;

// The first number is the total, and the split is written only when the text carries enough
// numbers for both kinds: "proc 10:4:6" gives 10 with 4 and 6, while "proc 8:8" gives the plain
// total. A text without a usable number gives an empty sentence, not a zero.
TEST(MacInfoReader, CoresSentenceFromTheProcessorCount) {
  const struct {
    QJsonValue value;
    const char* french;
  } cases[] = {
      {QStringLiteral("proc 10:4:6"), "10 cœurs (4 performance, 6 efficacité)"},
      {QStringLiteral("proc 8"), "8 cœurs"},
      {QStringLiteral("proc 8:8"), "8 cœurs"},
      {QStringLiteral("proc 14:10:4:0"), "14 cœurs (4 performance, 0 efficacité)"},
      {QStringLiteral("proc"), ""},
      {QStringLiteral("proc x:y"), ""},
      {QJsonValue(8), ""},  // a number, not a text: missing
  };
  for (const auto& c : cases) EXPECT_EQ(MacInfoRead::coresSentence(c.value), QString::fromUtf8(c.french)) << c.value.toString().toStdString();
}

TEST(MacInfoReader, LaptopReport) {
  MacInfo info;
  // The fixture is read in French, the language these expectations are written in. Texts are
  // worded while the report is applied and then stored, so the language at this call decides them.
  ASSERT_TRUE(MacInfoRead::applyReporter(fixtureBytes(QStringLiteral("profiler-laptop.json")), info));
  EXPECT_EQ(info.marketingName, QStringLiteral("MacBook Pro 14 pouces (M3 Pro, fin 2023)"));
  EXPECT_EQ(info.modelIdentifier, QStringLiteral("Mac15,6"));
  EXPECT_EQ(info.modelNumber, QStringLiteral("MRX33FN/A"));
  EXPECT_EQ(info.serial, QStringLiteral("C02XK1ZZJGH5"));
  EXPECT_EQ(info.chip, QStringLiteral("Apple M3 Pro"));
  // The total and its two parts agree: 5 + 6 = 11.
  EXPECT_EQ(info.cpuCores, QStringLiteral("11 cœurs (5 performance, 6 efficacité)"));
  EXPECT_EQ(info.gpuCores, QStringLiteral("14 cœurs graphiques"));
  EXPECT_EQ(info.memory, QStringLiteral("18 Go"));
  EXPECT_EQ(info.memoryType, QStringLiteral("LPDDR5 · Micron"));
  EXPECT_EQ(info.macOS, QStringLiteral("macOS 14.5 (23F79)"));
  EXPECT_TRUE(info.activationLockOn);
  EXPECT_EQ(info.activationLock, QStringLiteral("Activé"));
  // The "/" volume, not the first one.
  EXPECT_EQ(info.ssdName, QStringLiteral("APPLE SSD AP1024Z"));
  // Kept as exact bytes; rounding to a readable size is left to whatever shows the number.
  EXPECT_EQ(info.ssdTotal, 994662584320);
  EXPECT_TRUE(info.ssdVerified);
  EXPECT_EQ(info.ssdSmart, QStringLiteral("Vérifié, aucun problème"));
  EXPECT_TRUE(info.hasBattery);
  EXPECT_EQ(info.batteryCharge, 87);
  EXPECT_TRUE(info.charging);
  EXPECT_EQ(info.batteryCycles, 143);
  EXPECT_EQ(info.batteryMaxCapacity, 96);
  EXPECT_EQ(info.batteryCondition, QStringLiteral("Bon état"));
  ASSERT_EQ(info.displays.size(), 3);
  EXPECT_EQ(info.displays[0].label, QStringLiteral("Écran intégré"));
  EXPECT_EQ(info.displays[0].value, QStringLiteral("3024 x 1964 · affiché en 1512 x 982 @ 120 Hz"));
  EXPECT_EQ(info.displays[1].label, QStringLiteral("DELL U2720Q"));
  EXPECT_EQ(info.displays[1].value, QStringLiteral("3840 x 2160 · affiché en 1920 x 1080 @ 60 Hz"));
  // A display without a name gets the general label, and one without a resolution an empty value.
  // The row is still kept, so the count stays at 3. QString() compares equal to any empty text.
  EXPECT_EQ(info.displays[2].label, QStringLiteral("Écran"));
  EXPECT_EQ(info.displays[2].value, QString());
  ASSERT_EQ(info.bluetooth.size(), 3);
  // The percentage has no space here, whereas fromKernel() writes the number 72 as "72 %". The two
  // paths word it differently, and the tests hold each to its own form.
  EXPECT_EQ(info.bluetooth[0].value, QStringLiteral("connecté · batterie 80%"));
  EXPECT_EQ(info.bluetooth[1].value, QStringLiteral("connecté"));
  EXPECT_EQ(info.bluetooth[2].value, QStringLiteral("connecté · batterie 55%"));
  // Rows carry an identity besides their texts, and two rows of one list must not share it.
  EXPECT_NE(info.displays[0].id, info.displays[1].id);
}

TEST(MacInfoReader, EnglishKeepsGigabytesAndConvertsTheName) {
  // The language must be set before the report is applied: "18 GB" and "Verified, no issues" are
  // stored as finished texts, and switching afterwards would not reword them.
  English en;
  MacInfo info;
  MacInfoRead::applyReporter(fixtureBytes(QStringLiteral("profiler-laptop.json")), info);
  EXPECT_EQ(info.memory, QStringLiteral("18 GB"));
  EXPECT_EQ(info.marketingName, QStringLiteral("MacBook Pro 14-inch (M3 Pro, late 2023)"));
  EXPECT_EQ(info.ssdSmart, QStringLiteral("Verified, no issues"));
}

TEST(MacInfoReader, WrongTypesCountAsMissing) {
  MacInfo info;
  // The result is false, yet info is filled with whatever had the right type. A caller must not
  // take false to mean that nothing was read.
  EXPECT_FALSE(MacInfoRead::applyReporter(fixtureBytes(QStringLiteral("profiler-desktop.json")), info));
  EXPECT_EQ(info.marketingName, QStringLiteral("Mac mini"));  // unknown identifier: the machine name
  EXPECT_EQ(info.chip, QStringLiteral("Intel Core i7"));
  EXPECT_EQ(info.serial, QString());     // a number
  EXPECT_EQ(info.cpuCores, QString());   // a number
  EXPECT_EQ(info.memory, QStringLiteral("64 Go"));
  EXPECT_EQ(info.memoryType, QString());  // an empty text kept, a number left out
  EXPECT_EQ(info.ssdTotal, 500000000000);
  EXPECT_EQ(info.ssdFree, 0);
  EXPECT_FALSE(info.ssdVerified);
  // A status other than the verified one is passed on in its own words, and only ssdVerified tells
  // the two apart.
  EXPECT_EQ(info.ssdSmart, QStringLiteral("Failing"));
  EXPECT_FALSE(info.hasBattery);
  EXPECT_EQ(info.batteryCondition, QString());
  EXPECT_TRUE(info.displays.isEmpty());
  EXPECT_EQ(info.activationLock, QStringLiteral("Désactivé"));

  // Even bytes that are not JSON leave a description that can be shown, with a general name and
  // the activation lock off. The drive status stays empty here because there is no drive entry at
  // all; an entry without a status gives "Inconnu", as the next test shows.
  MacInfo empty;
  MacInfoRead::applyReporter("not json", empty);
  EXPECT_EQ(empty.marketingName, QStringLiteral("Mac"));
  EXPECT_EQ(empty.ssdSmart, QString());
  EXPECT_EQ(empty.activationLock, QStringLiteral("Désactivé"));
}

TEST(MacInfoReader, BatteryConditionAndDriveStatusWording) {
  // Builds the smallest power report that holds a battery. A null health leaves the key out
  // altogether and "" writes it with an empty text, so a missing condition and an empty one are
  // tested apart; both must read "Inconnu".
  const auto withHealth = [](const char* health) {
    MacInfo info;
    const QByteArray json = QByteArray(R"({"SPPowerDataType":[{"_name":"spbattery_information","sppower_battery_health_info":{)") +
                            (health ? QByteArray(R"("sppower_battery_health":")") + health + "\"" : QByteArray()) + "}}]}";
    MacInfoRead::applyReporter(json, info);
    return info.batteryCondition;
  };
  EXPECT_EQ(withHealth("Good"), QStringLiteral("Bon état"));
  // A condition other than "Good" keeps the reporter's words in brackets, so nothing it said is
  // lost in the French wording.
  EXPECT_EQ(withHealth("Service Recommended"), QStringLiteral("À surveiller (Service Recommended)"));
  EXPECT_EQ(withHealth(""), QStringLiteral("Inconnu"));
  EXPECT_EQ(withHealth(nullptr), QStringLiteral("Inconnu"));
  MacInfo noStatus;
  MacInfoRead::applyReporter(R"({"SPStorageDataType":[{"mount_point":"/"}]})", noStatus);
  EXPECT_EQ(noStatus.ssdSmart, QStringLiteral("Inconnu"));
}

TEST(MacInfoReader, WifiAddressFromThePortListing) {
  // Ethernet comes first on purpose: taking the first Device line would give en0, while the right
  // one is the line under the Wi-Fi port, en1.
  const QString listing = QStringLiteral(
      "\nHardware Port: Ethernet\nDevice: en0\nEthernet Address: 11:22:33:44:55:66\n\n"
      "Hardware Port: Wi-Fi\nDevice: en1\nEthernet Address: a4:83:e7:00:00:01\n");
  EXPECT_EQ(MacInfoRead::wifiDevice(listing), QStringLiteral("en1"));
  // The listing may end without a line break, and the last line must still count.
  EXPECT_EQ(MacInfoRead::wifiDevice(QStringLiteral("Hardware Port: Wi-Fi\nDevice: en0")), QStringLiteral("en0"));
  // No Wi-Fi port gives no device at all, which a caller can tell from an empty name.
  EXPECT_FALSE(MacInfoRead::wifiDevice(QStringLiteral("Hardware Port: Ethernet\nDevice: en0\n")));
  // The address is taken from the "ether" line only; flags, options and the inet address stand
  // around it to catch a looser search.
  const QString settings = QStringLiteral("en1: flags=8863<UP>\n\toptions=6463<RXCSUM>\n\tether a4:83:e7:00:00:01\n\tinet 192.168.1.20\n");
  EXPECT_EQ(MacInfoRead::etherAddress(settings), QStringLiteral("a4:83:e7:00:00:01"));
  EXPECT_EQ(MacInfoRead::etherAddress(QStringLiteral("lo0: flags\n")), QString());
  EXPECT_TRUE(MacInfoRead::wifiRow(QStringLiteral("a4:83:e7:00:00:01")));
  // This placeholder address says nothing about the card, so it gives no row, just like an empty
  // address.
  EXPECT_FALSE(MacInfoRead::wifiRow(QStringLiteral("02:00:00:00:00:00")));
  EXPECT_FALSE(MacInfoRead::wifiRow(QString()));
}

TEST(MacInfoReader, SecurityRows) {
  // Each text is the raw output of one system program, and the empty one stands for a program that
  // gave nothing. The last two arguments become the fifth row, the flag as its good and the text
  // as its value. The five rows come out in a fixed order whatever the programs said.
  const auto rows = MacInfoRead::securityRows(QStringLiteral("FileVault is On."), QStringLiteral("System Integrity Protection status: disabled."),
                                              QStringLiteral("assessments enabled"), QString(), false, QStringLiteral("Désactivé"));
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].value, QStringLiteral("Activé"));
  EXPECT_EQ(rows[0].good, true);
  EXPECT_EQ(rows[1].value, QStringLiteral("Désactivée"));  // "disabled" holds no "enabled"
  EXPECT_EQ(rows[1].good, false);
  EXPECT_EQ(rows[2].label, QStringLiteral("Gatekeeper"));
  EXPECT_EQ(rows[3].label, QStringLiteral("Pare-feu"));
  EXPECT_EQ(rows[3].good, false);  // a program that gave nothing
  EXPECT_EQ(rows[4].value, QStringLiteral("Désactivé"));
  EXPECT_EQ(rows[4].good, false);
}

TEST(MacNames, TableAndEnglishForm) {
  EXPECT_EQ(MacNames::name(QStringLiteral("Mac15,10")), QStringLiteral("MacBook Pro 14 pouces (M3 Max, fin 2023)"));
  // Several identifiers can share one name, so a name cannot be turned back into an identifier.
  EXPECT_EQ(MacNames::name(QStringLiteral("Mac15,8")), MacNames::name(QStringLiteral("Mac15,10")));
  EXPECT_EQ(MacNames::name(QStringLiteral("iMac21,2")), QStringLiteral("iMac 24 pouces (M1, 2021)"));
  EXPECT_EQ(MacNames::name(QStringLiteral("Mac14,8")), QStringLiteral("Mac Pro (M2 Ultra, 2023)"));
  // The lookup is exact, capitals included: "mac14,2" finds nothing. An unknown identifier gives
  // no value, which lets the reader fall back to the machine's own name.
  for (const char* none : {"MacBookPro16,1", "", "mac14,2"}) EXPECT_FALSE(MacNames::name(QString::fromLatin1(none))) << none;
  EXPECT_EQ(MacNames::shown(QStringLiteral("MacBook Air 15 pouces (M4, 2025)")), QStringLiteral("MacBook Air 15 pouces (M4, 2025)"));
  English en;
  // The table is kept in French and shown() converts on the way out, by the language at the call:
  // "15 pouces" becomes "15-inch" and "fin 2023" becomes "late 2023". A name with neither, like
  // the M1 one, passes unchanged.
  EXPECT_EQ(MacNames::shown(QStringLiteral("MacBook Air 15 pouces (M4, 2025)")), QStringLiteral("MacBook Air 15-inch (M4, 2025)"));
  EXPECT_EQ(MacNames::shown(QStringLiteral("MacBook Air (M1, 2020)")), QStringLiteral("MacBook Air (M1, 2020)"));
  EXPECT_EQ(MacNames::shown(QStringLiteral("MacBook Pro 14 pouces (M3 Pro, fin 2023)")), QStringLiteral("MacBook Pro 14-inch (M3 Pro, late 2023)"));
}

namespace {
// Points the kernel reader at one fixture tree and gives fixed answers for the facts that do not
// come from its files: address, host name, Bluetooth devices and volume. A test can replace any of
// them on the returned value before reading.
MacInfoRead::KernelSources tree(const QString& name) {
  MacInfoRead::KernelSources s;
  s.sysRoot = fixture(name + QStringLiteral("/sys"));
  s.procRoot = fixture(name + QStringLiteral("/proc"));
  s.etcRoot = fixture(name + QStringLiteral("/etc"));
  s.localIP = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
  s.hostName = [] { return QStringLiteral("atelier"); };
  s.bluetooth = [] { return QList<Platform::BluetoothDeviceFacts>{{QStringLiteral("Casque"), 72}, {QStringLiteral("Souris"), std::nullopt}}; };
  s.volume = [] { return std::optional<Platform::VolumeFacts>({512'000'000'000, 200'000'000'000}); };
  // The root is copied into the function. Capturing s by reference would leave it pointing at a
  // local that is gone once tree() returns.
  s.firewall = [root = s.etcRoot] { return Platform::firewall(root); };
  return s;
}
}  // namespace

TEST(MacInfoKernel, HybridLaptopWithEncryptedRoot) {
  const MacInfo i = MacInfoRead::fromKernel(tree(QStringLiteral("hybrid")));
  EXPECT_TRUE(i.fromKernel);
  EXPECT_EQ(i.marketingName, QStringLiteral("Framework Laptop (12th Gen Intel Core)"));
  EXPECT_EQ(i.modelNumber, QStringLiteral("FRANBMCP0A"));
  EXPECT_EQ(i.serial, QString());  // readable by the administrator only
  EXPECT_EQ(i.firmware, QStringLiteral("03.19"));
  EXPECT_EQ(i.computerName, QStringLiteral("atelier"));
  EXPECT_EQ(i.chip, QStringLiteral("12th Gen Intel(R) Core(TM) i5-1240P"));
  // Two threads of one performance core, two efficiency cores.
  EXPECT_EQ(i.cpuCores, QStringLiteral("3 cœurs (1 performance, 2 efficacité)"));
  EXPECT_EQ(i.memory, QStringLiteral("16 Go"));
  EXPECT_EQ(i.macOS, QStringLiteral("Fedora Linux 40 (Workstation Edition)"));
  EXPECT_EQ(i.kernel, QStringLiteral("6.8.5-301.fc40.x86_64"));
  EXPECT_EQ(i.ssdName, QStringLiteral("WD PC SN810 SDCPNRY-512G"));
  // The sizes come from the volume source above, while the drive's name comes from the tree; the
  // two are joined in one description.
  EXPECT_EQ(i.ssdTotal, 512'000'000'000);
  EXPECT_EQ(i.ssdFree, 200'000'000'000);
  EXPECT_TRUE(i.hasBattery);
  EXPECT_EQ(i.batteryCharge, 76);
  EXPECT_TRUE(i.charging);
  EXPECT_EQ(i.batteryCycles, 212);
  EXPECT_EQ(i.batteryMaxCapacity, 90);
  EXPECT_EQ(i.batteryCondition, QStringLiteral("Bon état"));
  ASSERT_TRUE(i.batteryHealth);
  ASSERT_EQ(i.bluetooth.size(), 2);
  EXPECT_EQ(i.bluetooth[0].value, QStringLiteral("connecté · batterie 72 %"));
  EXPECT_EQ(i.bluetooth[1].value, QStringLiteral("connecté"));
  ASSERT_EQ(i.network.size(), 2);
  // The local address comes first and the Wi-Fi one second. Each is left out when it has nothing
  // to show, so these positions hold only when both are there.
  EXPECT_EQ(i.network[0].value, QStringLiteral("192.168.1.20"));
  EXPECT_EQ(i.network[1].label, QStringLiteral("Adresse Wi-Fi (MAC)"));
  EXPECT_EQ(i.network[1].value, QStringLiteral("a4:c3:f0:12:34:56"));
  // Only the settings this system has: encryption (on), the firewall (ufw, off).
  ASSERT_EQ(i.security.size(), 2);
  EXPECT_EQ(i.security[0].label, QStringLiteral("Chiffrement du disque"));
  EXPECT_EQ(i.security[0].value, QStringLiteral("Activé"));
  EXPECT_EQ(i.security[0].good, true);
  EXPECT_EQ(i.security[1].label, QStringLiteral("Pare-feu"));
  EXPECT_EQ(i.security[1].good, false);
  // The kernel path leaves the activation lock empty, unlike the reporter path, which writes
  // "Désactivé" when it finds nothing.
  EXPECT_TRUE(i.activationLock.isEmpty());
}

TEST(MacInfoKernel, BoardWithoutFirmwareTableNorBattery) {
  auto src = tree(QStringLiteral("plain"));
  // With no local address, the Wi-Fi row would be the only one left in the network list, so an
  // empty list below proves that the placeholder was refused.
  src.localIP = [] { return std::optional<QString>(); };
  src.bluetooth = [] { return QList<Platform::BluetoothDeviceFacts>(); };
  const MacInfo i = MacInfoRead::fromKernel(src);
  // Without a firmware table the board's own model text serves as the name, and the identifier
  // stays empty instead of repeating it.
  EXPECT_EQ(i.marketingName, QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"));
  EXPECT_EQ(i.modelIdentifier, QString());
  EXPECT_EQ(i.chip, QStringLiteral("BCM2835"));
  EXPECT_EQ(i.cpuCores, QStringLiteral("4 cœurs"));
  EXPECT_EQ(i.memory, QStringLiteral("4 Go"));
  EXPECT_EQ(i.macOS, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(i.kernel, QStringLiteral("6.1.0-rpi7-rpi-v8"));
  EXPECT_EQ(i.ssdName, QStringLiteral("mmcblk0"));  // no model: the disk's own name
  EXPECT_FALSE(i.hasBattery);
  EXPECT_FALSE(i.batteryHealth);
  EXPECT_TRUE(i.network.isEmpty());  // the wireless address is a placeholder
  ASSERT_EQ(i.security.size(), 1);   // no firewall front end installed: nothing claimed
  EXPECT_EQ(i.security[0].value, QStringLiteral("Désactivé"));
  EXPECT_EQ(i.security[0].good, false);
}

TEST(MacInfoKernel, EmptyTreeGivesStartingValues) {
  MacInfoRead::KernelSources src;
  // None of the three roots exists, so every file looked for under them is missing. The
  // description must still come back with a name that can be shown.
  src.sysRoot = src.procRoot = src.etcRoot = QStringLiteral("/nonexistent-root");
  const MacInfo i = MacInfoRead::fromKernel(src);
  EXPECT_EQ(i.marketingName, QStringLiteral("Ordinateur"));
  EXPECT_TRUE(i.cpuCores.isEmpty());
  EXPECT_TRUE(i.security.isEmpty());  // nothing read, nothing claimed
  EXPECT_FALSE(Platform::startupDisk(src.procRoot, src.sysRoot).encrypted);
}

TEST(MacInfoKernel, NamesFromOutsideStayOnePathComponent) {
  // Such names are joined to a path below a root. A slash or a parent step would lead the read
  // somewhere else, and an empty name or "." would give the folder itself.
  for (const char* bad : {"", ".", "..", "a/b", "../sda"}) EXPECT_FALSE(Platform::isPlainName(QString::fromLatin1(bad))) << bad;
  // Only the exact names "." and ".." are refused; dots at the start of a longer name, as in
  // "..x", are harmless.
  for (const char* good : {"nvme0n1p2", "dm-0", "wlp166s0", "..x"}) EXPECT_TRUE(Platform::isPlainName(QString::fromLatin1(good))) << good;
}

// The firewall switch follows the front end in use: ufw switches itself on; firewalld's service
// is enabled and started by systemd, since its own command cannot start a stopped daemon. Without
// the programs a switch needs, nothing is offered.
TEST(MacInfoKernel, FirewallSwitchFollowsTheToolInUse) {
  using Tool = Platform::FirewallFacts::Tool;
  // installed lists the program paths that exist in the case, and an empty command means that no
  // switch is offered.
  struct Case {
    const char* what;
    Tool tool;
    QStringList installed;
    QStringList command;
  };
  const QStringList firewalldCommand = {"/usr/bin/systemctl", "enable", "--now", "firewalld.service"};
  // The tool decides first and the programs second. A ufw configuration is not switched through an
  // installed firewalld, nor the other way round, and with no tool in use nothing is offered even
  // when every program is there. The command starts with the path that was found, so "/sbin/ufw"
  // is run from /sbin.
  const QList<Case> cases = {
      {"ufw", Tool::ufw, {"/usr/sbin/ufw"}, {"/usr/sbin/ufw", "--force", "enable"}},
      {"ufw in /sbin", Tool::ufw, {"/sbin/ufw"}, {"/sbin/ufw", "--force", "enable"}},
      {"ufw configured, not installed", Tool::ufw, {"/usr/bin/systemctl", "/usr/sbin/firewalld"}, {}},
      {"firewalld", Tool::firewalld, {"/usr/bin/systemctl", "/usr/sbin/firewalld"}, firewalldCommand},
      {"firewalld, systemctl in /bin", Tool::firewalld, {"/bin/systemctl", "/usr/sbin/firewalld"},
       {"/bin/systemctl", "enable", "--now", "firewalld.service"}},
      {"firewalld configured, daemon missing", Tool::firewalld, {"/usr/bin/systemctl"}, {}},
      {"firewalld without systemd", Tool::firewalld, {"/usr/sbin/firewalld", "/usr/sbin/ufw"}, {}},
      {"no front end", Tool::none, {"/usr/sbin/ufw", "/usr/bin/systemctl", "/usr/sbin/firewalld"}, {}},
  };
  for (const Case& c : cases) {
    const QStringList got =
        Platform::firewallEnableCommand(c.tool, [&c](const QString& path) { return c.installed.contains(path); });
    EXPECT_EQ(got, c.command) << c.what;
  }

  // The tool in use, from the configuration alone.
  QTemporaryDir etc;
  ASSERT_TRUE(etc.isValid());
  EXPECT_EQ(Platform::firewallTool(etc.path()), Tool::none);
  ASSERT_TRUE(QDir(etc.path()).mkpath("firewalld"));
  EXPECT_EQ(Platform::firewallTool(etc.path()), Tool::firewalld);
  // The firewalld folder is still there, so both front ends are now configured, and ufw must win.
  ASSERT_TRUE(QDir(etc.path()).mkpath("ufw"));
  QFile conf(etc.path() + "/ufw/ufw.conf");
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  // ENABLED=no is deliberate: a firewall that is off is still the one in use, and it is the one
  // the switch has to turn on. Closing the file afterwards flushes the line before it is read
  // back.
  conf.write("ENABLED=no\n");
  conf.close();
  EXPECT_EQ(Platform::firewallTool(etc.path()), Tool::ufw);
}

// The administrator prompt's run, told apart: only its dismissal by the user is a cancel; a refusal,
// a failed command, a prompt that never started or ran out of time is a failure.
TEST(MacInfoKernel, AdministratorPromptOutcome) {
  using Platform::AdminOutcome;
  struct Case {
    const char* what;
    bool started;
    int exitCode;
    bool timedOut;
    AdminOutcome outcome;
  };
  // Of the exit codes here only 126 is a cancel; its neighbour 127 is a failure, so the test must
  // be for the exact value. The last three rows share the code -1 and differ in started and
  // timedOut, and none of them may pass for a cancel or a success.
  const QList<Case> cases = {
      {"done", true, 0, false, AdminOutcome::done},
      {"prompt dismissed", true, 126, false, AdminOutcome::cancelled},
      {"not authorised", true, 127, false, AdminOutcome::failed},
      {"command failed", true, 1, false, AdminOutcome::failed},
      {"killed by a signal", true, -1, false, AdminOutcome::failed},
      {"out of time", true, -1, true, AdminOutcome::failed},
      {"never started", false, -1, false, AdminOutcome::failed},
  };
  for (const Case& c : cases) {
    Platform::RunResult r;
    r.started = c.started;
    r.exitCode = c.exitCode;
    r.timedOut = c.timedOut;
    EXPECT_EQ(Platform::adminOutcome(r), c.outcome) << c.what;
  }
}
