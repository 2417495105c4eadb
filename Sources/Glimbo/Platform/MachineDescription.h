#pragma once
// The machine's description: firmware, processor, system, startup disk, network, Bluetooth and
// the firewall, read from /sys, /proc and /etc.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Platform {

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
// An IPv4 address of an interface that is up, loopback left out.
struct InterfaceAddress {
  QString name;  // as the system names it, an alias ("eth0:1") included
  QString ipv4;  // numeric
};
QList<InterfaceAddress> interfaceAddresses();
// The address on the local network: the first of `up` whose interface is backed by a device in
// `sysRoot` (a network card, wired or wireless), never a bridge, veth, tun/tap, WireGuard or other
// virtual interface, whose address a container or a tunnel owns.
std::optional<QString> localIPv4(const QList<InterfaceAddress>& up, const QString& sysRoot = QStringLiteral("/sys"));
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

}  // namespace Platform
