#include "Activity/PoliteQuit.h"

#include <QSet>
#include <algorithm>

namespace PoliteQuit {
Plan plan(const QList<Platform::ProcessFacts>& members, const QList<Platform::WindowRef>& windows) {
  Plan p;
  QSet<qint64> pids;
  for (const Platform::ProcessFacts& m : members) pids.insert(m.pid);
  for (const Platform::WindowRef& w : windows)
    if (pids.contains(w.pid) && !p.windows.contains(w.id)) p.windows << w.id;
  if (!p.windows.isEmpty()) return p;
  // The main processes: those not started by another process of the application. Its helpers
  // end with it; signalled one by one they would end under it, losing what it was saving.
  for (const Platform::ProcessFacts& m : members)
    if (m.pid > 1 && !pids.contains(m.parent)) p.processes << m.pid;
  std::sort(p.processes.begin(), p.processes.end());
  return p;
}

bool carryOut(const Plan& plan, const std::function<bool(quint64)>& closeWindow, const std::function<bool(qint64)>& terminate) {
  bool any = false;
  for (const quint64 w : plan.windows) any = (closeWindow && closeWindow(w)) || any;
  if (!plan.windows.isEmpty()) return any;
  for (const qint64 pid : plan.processes) any = (terminate && terminate(pid)) || any;
  return any;
}
}  // namespace PoliteQuit
