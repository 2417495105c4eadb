#pragma once
#include <QObject>

// The ten-minute history and its file.
class History : public QObject {
  Q_OBJECT
 public:
  static History& shared();
  // Loads the stored history and arms the sampling timers (normal runs only).
  void start();
 private:
  History() = default;
};
