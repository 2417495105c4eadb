#pragma once
// Browsers the optimisation can quit and whose cache it can empty: the known browsers, which of
// them run now with a large cache, and the quit-then-delete of one.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Platform/Platform.h"

class Journal;

// How browsers are found and quit; the defaults ask this machine, tests give fakes.
struct NavigateurEnv {
  QString home;
  QString caches;  // the user's cache folder, where the browsers keep their caches
  // This user's processes running one of the executables.
  std::function<QList<Platform::UserProcess>(const QStringList& executables)> processes;
  std::function<bool(qint64 pid)> running;
  std::function<bool(qint64 pid)> quit;  // polite quit
  // Waits, then calls back on the thread of the context (the clock of the quit's wait).
  std::function<void(QObject* context, int ms, std::function<void()> then)> after;
  // Deletes for good, never through a symbolic link; any thread.
  std::function<bool(const QString& path)> remove;
  Journal* journal = nullptr;  // the shared journal when absent
  static NavigateurEnv system();
};

// One browser found running with a large cache: one installation of it (the user's own, its
// Flatpak or its Snap), whose cache lies where that installation keeps it.
struct Navigateur {
  QString id;       // the browser's desktop identifier, with ":flatpak" or ":snap" for a sandbox
  QString nom;      // display name
  QString dossier;  // its cache folder
  qint64 octets = 0;  // that folder's allocated size when it was found
  QString bac;      // "Flatpak" or "Snap" (BrowserRoot::sandbox); empty for the user's own
  bool operator==(const Navigateur&) const = default;

  struct Connu {
    QString id;
    QString nom;
    QString cache;     // relative to the cache folder (the user's, or its sandbox's)
    QString identite;  // its identity in BrowserSandboxes and BrowserInstallations
  };
  // The known browsers, in the order of the results.
  static const QList<Connu>& connus();

  static constexpr qint64 seuil = 100'000'000;
  static constexpr int attentes = 40;      // polls of the quit's wait
  static constexpr int attenteMs = 250;

  // The known browsers running now whose cache holds at least `minimum` bytes, in table order.
  // Any thread.
  static QList<Navigateur> ouverts(const NavigateurEnv& env, qint64 minimum = seuil);

  // Asks the browser's processes to quit, waits for them (at most 40 × 0.25 s) and only when all
  // are gone deletes its cache folder for good, counts it as freed and journals it. `done` runs
  // on the context's thread with whether the cache was deleted. Main thread.
  void fermerEtVider(const NavigateurEnv& env, QObject* context, std::function<void(bool)> done) const;
  // Whether the folder may be deleted: absolute and clean, strictly inside the cache folder
  // (which is absolute, neither "/" nor the home folder nor above it) or a known browser's
  // sandbox cache folder under the home, with a home that is absolute and not "/".
  static bool deletable(const QString& folder, const NavigateurEnv& env);
};
