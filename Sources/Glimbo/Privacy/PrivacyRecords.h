#pragma once
// The values the privacy review passes between its readers, its model and its screen.
#include <QList>
#include <QString>
#include <optional>

#include "Core/BrowserInstallations.h"

// One installation of a browser (its user's own, its Flatpak or its Snap) with the cache, cookie and history files that cleaning would move to the Trash.
struct BrowserData {
  QString name;          // the browser's
  QString bundleID;      // the browser's identity
  QString installation;  // empty for the user's own, "Flatpak" or "Snap"
  QStringList caches;
  QStringList cookies;
  QStringList history;  // always empty for Firefox
  qint64 cacheSize = 0;
  qint64 cookieSize = 0;
  qint64 historySize = 0;
  bool needsAccess = false;    // its data cannot be read without more access
  bool historyAllowed = true;  // cleaning may take its history
  // Where the browser's application was found (its desktop entry where it has one): its icon.
  std::optional<QString> appPath;

  // This installation's identity, what is selected and found running ("org.mozilla.firefox:snap").
  QString key() const { return BrowserInstallations::key(bundleID, installation); }
  // Its name on screen ("Firefox (Snap)").
  QString title() const { return BrowserInstallations::name(name, installation); }
  QString id() const { return key(); }
  bool operator==(const BrowserData&) const = default;
};

// One permission held by one application.
struct PrivacyGrant {
  QString service;  // the permission's key, such as "kTCCServiceCamera"
  QString client;   // as the permission store gives it: an application identifier or a path
  QString name;     // shown for the client
  std::optional<QString> path;  // the application's location (or desktop entry), when known
  bool limited = false;

  QString id() const { return service + u'|' + client; }
  bool operator==(const PrivacyGrant&) const = default;
};

// One extension of the web browser that applications carry inside their bundles.
struct SafariExtension {
  QString name;
  QString app;   // the carrying application's bundle name without ".app"
  QString path;  // the extension bundle: its identity

  const QString& id() const { return path; }
  bool operator==(const SafariExtension&) const = default;
};
