#pragma once
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <functional>

// The user's preferences over the standard settings; changes publish `changed`.
class Prefs : public QObject {
  Q_OBJECT
 public:
  static Prefs& shared();

  // Every key the program keeps in the settings, spelled here once. They are the names in the
  // users' settings files: a stored name never changes.
  struct Key {
    static constexpr QLatin1StringView onboardingDone{"onboardingDone"};
    static constexpr QLatin1StringView showMenuBar{"showMenuBar"};
    static constexpr QLatin1StringView alertMemory{"alertMemory"};
    static constexpr QLatin1StringView alertDisk{"alertDisk"};
    static constexpr QLatin1StringView alertRestart{"alertRestart"};
    static constexpr QLatin1StringView alertHeat{"alertHeat"};
    static constexpr QLatin1StringView language{"appLanguage"};        // the interface language
    static constexpr QLatin1StringView freedTotal{"freedTotal"};       // bytes freed, all time
    static constexpr QLatin1StringView accueilVu{"accueilVu2"};        // the welcome screen was seen
    static constexpr QLatin1StringView premiereNote{"premiereNote"};   // the first examination's score
    static constexpr QLatin1StringView automaticChecks{"SUEnableAutomaticChecks"};  // updates checked
    static constexpr QLatin1StringView automaticInstalls{"SUAutomaticallyUpdate"};  // and installed
  };

  bool onboardingDone() const { return onboardingDone_; }
  bool showMenuBar() const { return showMenuBar_; }
  bool alertMemory() const { return alertMemory_; }
  bool alertDisk() const { return alertDisk_; }
  bool alertRestart() const { return alertRestart_; }
  bool alertHeat() const { return alertHeat_; }
  bool showOnboarding() const { return showOnboarding_; }
  int onboardingStartStep() const { return onboardingStartStep_; }

  void setOnboardingDone(bool v);
  void setShowMenuBar(bool v);
  void setAlertMemory(bool v);
  void setAlertDisk(bool v);
  void setAlertRestart(bool v);
  void setAlertHeat(bool v);
  void setShowOnboarding(bool v);
  void setOnboardingStartStep(int v);

  // Reads the stored values again (the program itself reads them once, at creation).
  void reload();

  // Shows the main window in front, reopening it when it was closed.
  static void bringMainWindow();
  // Reads a stored flag tolerant of its stored form; anything not a boolean gives the default.
  static bool readFlag(const QString& key, bool fallback);

 Q_SIGNALS:
  void changed();

 private:
  Prefs();
  void store(bool& field, bool v, QLatin1StringView key);
  bool onboardingDone_ = false;
  bool showMenuBar_ = true;
  bool alertMemory_ = true;
  bool alertDisk_ = true;
  bool alertRestart_ = true;
  bool alertHeat_ = true;
  bool showOnboarding_ = false;
  int onboardingStartStep_ = 0;
};

// The global action that reopens the main window; set when the main window is shown.
namespace MainWindowOpener {
extern std::function<void()> open;
// Brings an open or miniaturised main window to the front; false when there is none. Set by the
// window layer, which alone knows the windows.
extern std::function<bool()> bring;
}
