#pragma once
#include <QObject>
#include <QDateTime>
// Minimal until its subsystem is built: construction starts no work.
class FullScan : public QObject {
  Q_OBJECT
 public:
  FullScan();
  QDateTime startedAt;
  void start();
};
