#include "Updates/Updater.h"

#include <QCoreApplication>
#include <QSettings>

#include "Core/LaunchMode.h"
#include "Core/Prefs.h"

Updater& Updater::shared() {
  static Updater* u = new Updater;
  return *u;
}

bool Updater::hasFramework() { return false; }

Updater* Updater::createForTesting() { return new Updater; }

QString Updater::checksKey() { return Prefs::Key::automaticChecks; }
QString Updater::installsKey() { return Prefs::Key::automaticInstalls; }

Updater::Updater() {
  // A stored value that is not a Boolean counts as missing; it is replaced only when the user
  // changes the setting.
  automaticallyChecks_ = Prefs::readFlag(checksKey(), true);
  automaticallyInstalls_ = Prefs::readFlag(installsKey(), false);
  // An update framework plugs in here, when the program runs from an application bundle: it
  // creates its controller, takes the two settings, mirrors its can-check flag and last check date
  // into the fields above, reports a found version through setNouvelleVersion, and starts one
  // background check 8 seconds after launch unless isDeveloperRun or the automatic checks are
  // off. Whatever framework serves must install only updates whose signature checks against the
  // program's own public key, fetched over HTTPS; none exists on this platform.
}

void Updater::checkForUpdates() {
  // No framework: the check actions find nothing to start.
}

void Updater::setNouvelleVersion(const QString& version) {
  if (nouvelleVersion == version) return;
  nouvelleVersion = version;
  Q_EMIT changed();
}

void Updater::setAutomaticallyChecks(bool on) {
  automaticallyChecks_ = on;
  QSettings().setValue(checksKey(), on);
  Q_EMIT changed();
}

void Updater::setAutomaticallyInstalls(bool on) {
  automaticallyInstalls_ = on;
  QSettings().setValue(installsKey(), on);
  Q_EMIT changed();
}

bool Updater::isDeveloperRun(const QStringList& arguments) {
  return LaunchMode::parse(arguments).kind != LaunchMode::Normal || LaunchMode::asksForSnapshot(arguments);
}
