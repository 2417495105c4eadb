#include "Core/Prefs.h"

#include <QSettings>

std::function<void()> MainWindowOpener::open;
std::function<bool()> MainWindowOpener::bring;

Prefs& Prefs::shared() {
  static Prefs* p = new Prefs;
  return *p;
}

bool Prefs::readFlag(const QString& key, bool fallback) {
  const QVariant v = QSettings().value(key);
  if (!v.isValid()) return fallback;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // QSettings' text format stores booleans as "true" / "false".
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
  }
  return fallback;
}

Prefs::Prefs() { reload(); }

void Prefs::reload() {
  onboardingDone_ = readFlag(QStringLiteral("onboardingDone"), false);
  showMenuBar_ = readFlag(QStringLiteral("showMenuBar"), true);
  alertMemory_ = readFlag(QStringLiteral("alertMemory"), true);
  alertDisk_ = readFlag(QStringLiteral("alertDisk"), true);
  alertRestart_ = readFlag(QStringLiteral("alertRestart"), true);
  alertHeat_ = readFlag(QStringLiteral("alertHeat"), true);
  Q_EMIT changed();
}

void Prefs::store(bool& field, bool v, const char* key) {
  field = v;
  Q_EMIT changed();
  QSettings().setValue(QString::fromLatin1(key), v);
}

void Prefs::setOnboardingDone(bool v) { store(onboardingDone_, v, "onboardingDone"); }
void Prefs::setShowMenuBar(bool v) { store(showMenuBar_, v, "showMenuBar"); }
void Prefs::setAlertMemory(bool v) { store(alertMemory_, v, "alertMemory"); }
void Prefs::setAlertDisk(bool v) { store(alertDisk_, v, "alertDisk"); }
void Prefs::setAlertRestart(bool v) { store(alertRestart_, v, "alertRestart"); }
void Prefs::setAlertHeat(bool v) { store(alertHeat_, v, "alertHeat"); }
void Prefs::setShowOnboarding(bool v) {
  showOnboarding_ = v;
  Q_EMIT changed();
}
void Prefs::setOnboardingStartStep(int v) {
  onboardingStartStep_ = v;
  Q_EMIT changed();
}

void Prefs::bringMainWindow() {
  if (MainWindowOpener::bring && MainWindowOpener::bring()) return;
  if (MainWindowOpener::open) MainWindowOpener::open();
}
