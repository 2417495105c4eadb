#pragma once
// How another application is asked to quit: its windows are closed the way the window manager's
// close button closes them, so it can ask to save; one with no reachable window gets the polite
// termination signal at its main process only, never at each of its helpers.
#include <QList>
#include <functional>

#include "Platform/Platform.h"
#include "Platform/Windows.h"

namespace PoliteQuit {
struct Plan {
  QList<quint64> windows;   // to close, in the window manager's order
  QList<qint64> processes;  // to signal when there is no window: each main process of the application
  bool operator==(const Plan&) const = default;
};
// `members`: the application's running processes (with their parents); `windows`: the managed
// windows of the display.
Plan plan(const QList<Platform::ProcessFacts>& members, const QList<Platform::WindowRef>& windows);
// Carries the plan out; false when nothing could be asked.
bool carryOut(const Plan& plan, const std::function<bool(quint64)>& closeWindow, const std::function<bool(qint64)>& terminate);
}  // namespace PoliteQuit
