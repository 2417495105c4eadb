#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class Cleaner : public QObject {
  Q_OBJECT
 public:
  Cleaner();

};
