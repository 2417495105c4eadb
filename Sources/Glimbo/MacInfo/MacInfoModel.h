#pragma once
#include <QObject>

// Minimal until its subsystem is built: construction starts no work.
class MacInfoModel : public QObject {
  Q_OBJECT
 public:
  MacInfoModel();
  // Rebuilds the prepared texts in the current language.
  void reload();
};
