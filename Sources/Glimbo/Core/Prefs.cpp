/*
 * Keeps six stored flags in memory over QSettings, so the getters never touch the settings file.
 * The constructor calls reload, which fills the fields through readFlag; each stored setter goes
 * through store, which updates the field, emits changed and writes the key. The two onboarding
 * display values live in memory alone. The main window is reached through two hooks that other
 * code sets.
 */
#include "Core/Prefs.h"

#include <QSettings>

std::function<void()> MainWindowOpener::open;
std::function<bool()> MainWindowOpener::bring;

// Never deleted, so the reference stays valid for code that still runs while the program exits.
Prefs& Prefs::shared() {
  static Prefs* p = new Prefs;
  return *p;
}

// Text counts only when it is exactly "true" or "false": with a fallback of true, a stored "0",
// "TRUE" or a number still gives true.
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

// Emits once, after all six fields are read, so a listener never sees a mix of old and new values.
// The defaults repeat the header's initialisers; keep the two in step.
void Prefs::reload() {
  onboardingDone_ = readFlag(Key::onboardingDone, false);
  showMenuBar_ = readFlag(Key::showMenuBar, true);
  alertMemory_ = readFlag(Key::alertMemory, true);
  alertDisk_ = readFlag(Key::alertDisk, true);
  alertRestart_ = readFlag(Key::alertRestart, true);
  alertHeat_ = readFlag(Key::alertHeat, true);
  Q_EMIT changed();
}

// The field changes before the signal, so listeners must read the getter, which already gives the
// new value.
void Prefs::store(bool& field, bool v, QLatin1StringView key) {
  field = v;
  Q_EMIT changed();
  QSettings().setValue(key, v);
}

void Prefs::setOnboardingDone(bool v) { store(onboardingDone_, v, Key::onboardingDone); }
void Prefs::setShowMenuBar(bool v) { store(showMenuBar_, v, Key::showMenuBar); }
void Prefs::setAlertMemory(bool v) { store(alertMemory_, v, Key::alertMemory); }
void Prefs::setAlertDisk(bool v) { store(alertDisk_, v, Key::alertDisk); }
void Prefs::setAlertRestart(bool v) { store(alertRestart_, v, Key::alertRestart); }
void Prefs::setAlertHeat(bool v) { store(alertHeat_, v, Key::alertHeat); }
// Not written to the settings: reload leaves it alone and the next start begins at false.
void Prefs::setShowOnboarding(bool v) {
  showOnboarding_ = v;
  Q_EMIT changed();
}
void Prefs::setOnboardingStartStep(int v) {
  onboardingStartStep_ = v;
  Q_EMIT changed();
}

// The second hook runs only when the first is unset or reports that it found no window; with
// neither set, nothing happens.
void Prefs::bringMainWindow() {
  if (MainWindowOpener::bring && MainWindowOpener::bring()) return;
  if (MainWindowOpener::open) MainWindowOpener::open();
}
