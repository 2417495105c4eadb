#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class UpdatesModel : public QObject {
  Q_OBJECT
 public:
  UpdatesModel();

};
