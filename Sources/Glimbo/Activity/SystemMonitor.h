#pragma once
#include <QObject>

// The shared live measurements.
class SystemMonitor : public QObject {
  Q_OBJECT
 public:
  static SystemMonitor& shared();
  // A forced sample, then the sampling timer re-armed.
  void wake();
  void refresh();
 Q_SIGNALS:
  void changed();
 private:
  SystemMonitor() = default;
};
