#pragma once
// How the description of the machine is read: the parsers of the hardware reporter's and the
// system programs' outputs, and the same description filled from the kernel's facts.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "MacInfo/MacInfo.h"
#include "Platform/Platform.h"

namespace MacInfoRead {
// Time limits of the programs read: the hardware reporter is slow, the others are short.
inline constexpr int reporterTimeoutMs = 60'000;
inline constexpr int programTimeoutMs = 10'000;

// A whole percentage as the interface writes it: a space before the sign in French, none in English.
QString percent(qint64 value);
// Halves away from zero.
qint64 rounded(double value);

// The cores sentence from the counts: nothing, all cores, or all cores with the performance
// (second-to-last) and efficiency (last) counts when there are three or more.
QString coresSentence(const QList<int>& counts);
// The same from the reporter's "proc 10:4:6" text; a value of another type gives nothing.
QString coresSentence(const QJsonValue& value);

// Fills what the reporter's JSON document gives (hardware, memory, system version, storage,
// battery without its detailed reading, displays, Bluetooth). True when it lists a battery.
bool applyReporter(const QByteArray& json, MacInfo& info);
// The Wi-Fi port's device name from the hardware ports listing; none without a Wi-Fi port.
std::optional<QString> wifiDevice(const QString& listing);
// The hardware address of an interface from its settings output; empty when none is given.
QString etherAddress(const QString& settings);
// The Wi-Fi address row, when the address is a real one (not empty, not a private placeholder).
std::optional<MacInfo::Row> wifiRow(const QString& address);
// The five security rows from the four programs' outputs and the activation lock.
QList<MacInfo::Row> securityRows(const QString& encryption, const QString& integrity, const QString& gatekeeper,
                                 const QString& firewall, bool activationLockOn, const QString& activationLock);

// Where the kernel's facts come from; tests point the roots at fixture trees and replace the
// live sources.
struct KernelSources {
  QString sysRoot = QStringLiteral("/sys");
  QString procRoot = QStringLiteral("/proc");
  QString etcRoot = QStringLiteral("/etc");
  std::function<std::optional<QString>()> localIP;
  std::function<QString()> hostName;
  std::function<QList<Platform::BluetoothDeviceFacts>()> bluetooth;
  std::function<std::optional<Platform::VolumeFacts>()> volume;
  std::function<Platform::FirewallFacts()> firewall;
  static KernelSources system();
};
// The description from the kernel's facts.
MacInfo fromKernel(const KernelSources& sources);
// The description from the hardware reporter and the system programs (where they exist).
MacInfo fromReporter();
// Whether this system has the hardware reporter.
bool hasReporter();
}  // namespace MacInfoRead
