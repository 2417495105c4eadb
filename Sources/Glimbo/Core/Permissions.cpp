#include "Core/Permissions.h"

#include <QCoreApplication>

#include "Core/Changes.h"
#include "Core/Demo.h"
#include "Core/I18n.h"
#include "Platform/Platform.h"

// ---- Open at login ----

LaunchAtLogin& LaunchAtLogin::shared() {
  static LaunchAtLogin* s = new LaunchAtLogin;
  return *s;
}

LaunchAtLogin::LaunchAtLogin() {
  refresh();
  // The entry is one of the login items: removed or put back from the startup screen or the
  // journal, the switch reads it again.
  connect(&Changes::shared(), &Changes::changed, this, [this](Changes::Kinds kinds, const QObject* source) {
    if ((kinds & Changes::startup) && source != this) refresh();
  });
}

void LaunchAtLogin::refresh() {
  // The demonstration's laptop opens the program at login, whatever this session's entries say.
  if (Demo::active) status_ = Status::enabled;
  else if (!Platform::runsFromBundle()) status_ = Status::notFound;
  else status_ = Platform::openAtLogin() ? Status::enabled : Status::notRegistered;
  Q_EMIT changed();
}

void LaunchAtLogin::set(bool on) {
  error_.clear();
  if (!Platform::runsFromBundle()) {
    error_ = L("macOS n'a pas accepté : Glimbo doit être lancé depuis le dossier Applications.");
    Q_EMIT changed();
    return;
  }
  // The system's own reason is not shown; the user gets the sentence that tells what to do.
  if (!Platform::setOpenAtLogin(on))
    error_ = L("macOS a refusé ce réglage. C'est normal tant que Glimbo n'est pas signé par Apple. Tu peux l'ajouter à la main dans Réglages Système › Général › Ouverture.");
  else
    Changes::announce(Changes::startup, this);  // the startup screen lists it
  refresh();
}

QString LaunchAtLogin::stateText() const { return stateText(status_); }

QString LaunchAtLogin::stateText(Status s) {
  switch (s) {
    case Status::enabled: return L("Activé : Glimbo s'ouvre quand tu allumes ton Mac.");
    case Status::requiresApproval: return L("En attente : autorise Glimbo dans Réglages Système › Général › Ouverture.");
    case Status::notFound: return L("Indisponible pour cette copie de Glimbo.");
    case Status::notRegistered: break;
  }
  return L("Désactivé : tu ouvres Glimbo toi-même.");
}

// ---- Notifications ----

NotifAccess::System& NotifAccess::system() {
  static System s{
      [](std::function<void(Status)> answer) {
        // Notifications reach the user when a notification server answers on the session bus;
        // nothing here refuses them, so a silent bus is no refusal.
        Platform::notificationsAvailable(QCoreApplication::instance(), [answer = std::move(answer)](bool ok) {
          answer(ok ? Status::authorized : Status::unavailable);
        });
      },
      [](std::function<void()> done) {
        Platform::requestNotificationPermission();
        // Nothing runs elsewhere: the answer only comes after the caller returns, as a real one would.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
      },
      [](const QString& url) { return Platform::openUrl(url); },
  };
  return s;
}

NotifAccess& NotifAccess::shared() {
  static NotifAccess* s = new NotifAccess;
  return *s;
}

NotifAccess::NotifAccess() { refresh(); }

void NotifAccess::setStatus(Status s) {
  status_ = s;
  Q_EMIT changed();
}

void NotifAccess::refresh() {
  if (!Platform::runsFromBundle() || !system().settings) return;
  system().settings([this](Status s) { setStatus(s); });
}

void NotifAccess::request() {
  if (!Platform::runsFromBundle() || status_ == Status::unavailable) return;
  if (status_ == Status::denied) {
    if (system().openUrl) system().openUrl(QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension"));
    return;
  }
  if (system().request) system().request([this] { refresh(); });
}

QString NotifAccess::stateText() const { return stateText(status_); }

QString NotifAccess::stateText(Status s) {
  switch (s) {
    case Status::authorized:
    case Status::provisional:
    case Status::ephemeral: return L("Autorisées : Zibou te prévient s'il se passe quelque chose.");
    case Status::denied: return L("Refusées. Tu peux les autoriser dans Réglages Système › Notifications › Glimbo.");
    case Status::unavailable: return L("Aucun service de notification ne répond sur cette session.");
    case Status::notDetermined: break;
  }
  return L("Pas encore demandées.");
}
