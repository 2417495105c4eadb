#pragma once
// A monitor showing a fixed machine state, for the label, the panel and the alerts.
#include <QCoreApplication>
#include <memory>

#include "Activity/SystemMonitor.h"
#include "Core/I18n.h"

namespace menubarfx {

inline std::unique_ptr<SystemMonitor> monitor(const MonitorState& state) {
  auto m = std::make_unique<SystemMonitor>(MonitorSources{}, false);
  m->loadDemo(state);
  return m;
}

// A state with comfortable figures, changed by each case where it matters.
inline MonitorState calm() {
  MonitorState s;
  s.memUsed = 4'000'000'000;
  s.memTotal = 16'000'000'000;
  s.cpu = 0.2;
  s.diskFree = 200'000'000'000;
  s.diskTotal = 500'000'000'000;
  s.uptime = 3 * 3600;
  return s;
}

// Sets the language for one scope.
struct English {
  explicit English(bool on) : was(I18n::english) { I18n::english = on; }
  ~English() { I18n::english = was; }
  bool was;
};

}  // namespace menubarfx
