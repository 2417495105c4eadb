#pragma once
// Machine facts the tray panel reads besides the shared measurements: external power and the
// network byte counters. Read from /sys; the root is a parameter so tests read fixture trees.
#include <QString>
#include <QtGlobal>

namespace Platform {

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
