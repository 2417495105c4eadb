#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class StartupModel : public QObject {
  Q_OBJECT
 public:
  StartupModel();
  void refreshAgents();
  int brokenCount() const { return 0; }
 Q_SIGNALS:
  void changed();
};
