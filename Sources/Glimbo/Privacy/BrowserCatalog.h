#pragma once
// The installed browsers and the cache, cookie and history files the privacy review can move to
// the Trash, with their allocated sizes.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Platform/Platform.h"
#include "Privacy/PrivacyRecords.h"

// Where a browser's application is on this machine.
struct BrowserApp {
  std::optional<QString> entry;    // its desktop entry (the icon and name the desktop shows)
  std::optional<QString> program;  // its command, as found on the search path
  QStringList installs;            // its install folders that exist
  bool operator==(const BrowserApp&) const = default;
  // The path the screen takes the icon from.
  std::optional<QString> iconPath() const { return entry ? entry : (program ? program : std::optional<QString>{}); }
  // Whether a process with that executable is this browser.
  bool runs(const QString& executable) const;
};

namespace BrowserApps {
// The identifiers of the browsers the review knows on this platform: the Chromium family, then
// Firefox.
const QString& firefoxID();
// The desktop entries and commands that name a browser, most likely first.
QStringList entryNames(const QString& bundleID);
QStringList programNames(const QString& bundleID);
QStringList installFolders(const QString& bundleID);
// Looks a browser up in the given desktop-entry folders and search path; nothing when neither an
// entry nor a command nor an install folder is found.
std::optional<BrowserApp> find(const QString& bundleID, const QStringList& entryFolders, const QStringList& searchPath);
// This machine's answer, looked up once per run (a missing one too).
std::optional<BrowserApp> find(const QString& bundleID);
// The identifiers of the browsers that have one of these processes.
QSet<QString> running(const QList<Platform::UserExecutable>& processes,
                      const std::function<std::optional<BrowserApp>(const QString&)>& lookup);
}  // namespace BrowserApps

// Where the catalog looks.
struct BrowserPlaces {
  QString home;
  QString config;  // the user's configuration folder (Chromium-family profiles)
  QString cache;   // the user's cache folder
  bool demo = false;
  // The application of a browser: the path of its icon, or its install folder; nothing when the
  // browser is not installed.
  std::function<std::optional<QString>(const QString& bundleID)> app;
  static BrowserPlaces system();
};

namespace BrowserCatalog {
// The browsers found, in the order Safari, the Chromium family, Firefox, with their existing
// files and every size 0.
QList<BrowserData> detect(const BrowserPlaces& places);
// The paths at which something exists (a link counts as itself), in the order given.
QStringList existing(const QStringList& paths);
// The same record with its three sizes measured.
BrowserData measure(const BrowserData& browser);
}  // namespace BrowserCatalog
