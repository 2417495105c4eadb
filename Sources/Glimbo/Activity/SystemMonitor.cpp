#include "Activity/SystemMonitor.h"

SystemMonitor& SystemMonitor::shared() {
  static SystemMonitor* m = new SystemMonitor;
  return *m;
}

void SystemMonitor::wake() { refresh(); }
void SystemMonitor::refresh() {}
