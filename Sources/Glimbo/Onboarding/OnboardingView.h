#pragma once
// The seven-step welcome flow in a fixed 720 x 620 panel: three steps present the mascot and what
// the program does, three ask for full disk access, notifications and opening at login, the last
// offers the analysis. `finish` gets true from "Analyser mon Mac", false from "Passer l'accueil";
// the flow never closes itself.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class FDAWatcher;
class NotifAccess;
class LaunchAtLogin;

class OnboardingView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int stepCount = 7;
  static constexpr int accessStep = 3;
  // The steps this system shows, in order (the full-disk-access step only where it has one).
  static QList<int> shownSteps();
  static constexpr int panelWidth = 720;
  static constexpr int panelHeight = 620;

  // `fda` is the shared watcher unless another is given (tests).
  OnboardingView(int initialStep, std::function<void(bool)> finish, FDAWatcher* fda = nullptr, QWidget* parent = nullptr);

  int step() const { return step_; }
  QWidget* body() const { return body_; }

  // The footer's forward button for a step and the permission states.
  struct Forward {
    enum class Kind { none, primary, secondary } kind = Kind::none;
    QString title;
    bool arrow = false;
  };
  static Forward forward(int step, bool accessGranted, bool notificationsGranted);

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void setStep(int step);
  void rebuild();
  void syncWatcher();
  QWidget* header(QWidget* parent);
  QWidget* content(QWidget* parent);
  QWidget* footer(QWidget* parent);

  std::function<void(bool)> finish_;
  int step_;
  FDAWatcher& fda_;
  NotifAccess& notif_;
  LaunchAtLogin& launch_;
  QPointer<QWidget> body_;
};
