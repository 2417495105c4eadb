#pragma once
#include <QObject>
class QTimer;

// The periodic alert checker.
class Alerts : public QObject {
  Q_OBJECT
 public:
  static Alerts& shared();
  QTimer* timer = nullptr;
  int memoryStreak = 0;
  // One round of the alert rules.
  void check();
 private:
  Alerts() = default;
};
