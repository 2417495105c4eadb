#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The application's own update check. No update framework exists on this platform, so it is
// inert: it cannot check and never shows a newer version (only the demonstration data sets one).
// Its two settings are still kept in the user's preferences.
class Updater : public QObject {
  Q_OBJECT
 public:
  static Updater& shared();
  // Whether an update framework updates the program itself here; none does on this platform, so
  // its settings and its check are not offered.
  static bool hasFramework();

  QString nouvelleVersion;          // display version of a newer release; empty when none
  bool canCheckForUpdates = false;  // a check may start now
  std::optional<QDateTime> lastCheck;

  // The user's check (the sidebar's update row, the settings' button): nothing without a framework.
  void checkForUpdates();
  void setNouvelleVersion(const QString& version);

  // Settings: the framework checks by itself (default on), and installs by itself (default off).
  bool automaticallyChecks() const { return automaticallyChecks_; }
  bool automaticallyInstalls() const { return automaticallyInstalls_; }
  void setAutomaticallyChecks(bool on);
  void setAutomaticallyInstalls(bool on);
  // The preference keys of the two settings (the update framework's own).
  static QString checksKey();
  static QString installsKey();

  // Whether the command line asks for a developer run, in which no background check starts: an
  // argument (the program's path included) equal to one of the developer flags exactly.
  static bool isDeveloperRun(const QStringList& arguments);

  // Tests only: a fresh updater reading the stored settings.
  static Updater* createForTesting();

 Q_SIGNALS:
  void changed();

 private:
  Updater();
  bool automaticallyChecks_ = true;
  bool automaticallyInstalls_ = false;
};
