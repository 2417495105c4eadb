#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class ActivityModel : public QObject {
  Q_OBJECT
 public:
  ActivityModel();

};
