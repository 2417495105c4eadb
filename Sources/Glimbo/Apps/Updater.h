#pragma once
#include <QObject>
#include <QString>

// The application's own update check. No update framework exists on this platform, so it is
// inert: it cannot check and never shows a newer version.
class Updater : public QObject {
  Q_OBJECT
 public:
  static Updater& shared();
  QString nouvelleVersion;          // display version of a newer release; empty when none
  bool canCheckForUpdates = false;
  void checkForUpdates() {}
 Q_SIGNALS:
  void changed();
 private:
  Updater() = default;
};
