#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class AppsModel : public QObject {
  Q_OBJECT
 public:
  AppsModel();

};
