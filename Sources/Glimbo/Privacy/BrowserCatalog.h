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
#include "Platform/Session.h"
#include "Privacy/PrivacyRecords.h"

// Where a browser's application is on this machine: its user's own installation, and its
// sandboxed ones.
struct BrowserApp {
  std::optional<QString> entry;    // its desktop entry (the icon and name the desktop shows)
  std::optional<QString> program;  // its command, as found on the search path
  QStringList installs;            // its install folders that exist
  std::optional<QString> flatpakEntry;  // its Flatpak's exported entry, where that is installed
  std::optional<QString> snapEntry;     // its Snap's entry, where that is installed
  bool operator==(const BrowserApp&) const = default;
  // Whether the user's own installation is there.
  bool native() const { return entry || program || !installs.isEmpty(); }
  // The path the screen takes an installation's icon from (its install folder where it has no
  // entry nor command); nothing when that installation is not there.
  std::optional<QString> iconPath(const QString& installation = {}) const;
  // The program and arguments that start the browser with these arguments: its own command,
  // else its Flatpak ("flatpak run <id>") or its Snap ("snap run <name>") where the `flatpak` or
  // `snap` program is found on `searchPath`; nothing where none can be started.
  std::optional<QStringList> command(const QString& bundleID, const QStringList& args, const QStringList& searchPath) const;
};

namespace BrowserApps {
// The identifiers of the browsers the review knows on this platform: the Chromium family, then
// Firefox.
const QString& firefoxID();
// The desktop entries and commands that name a browser's own installation, most likely first.
QStringList entryNames(const QString& bundleID);
QStringList programNames(const QString& bundleID);
QStringList installFolders(const QString& bundleID);
// Looks a browser up in the given desktop-entry folders and search path; nothing when none of
// its installations is found.
std::optional<BrowserApp> find(const QString& bundleID, const QStringList& entryFolders, const QStringList& searchPath);
// This machine's answer, looked up once per run (a missing one too).
std::optional<BrowserApp> find(const QString& bundleID);
// This session's search path, its absolute folders only.
QStringList searchPath();
// The installations of the known browsers that have one of these processes, by their keys
// (BrowserInstallations::key).
QSet<QString> running(const QList<Platform::UserProcess>& processes);
// This user's, from the process folder.
QSet<QString> running(const QString& procRoot = QStringLiteral("/proc"));
// Asks the installation whose key is given to quit politely: the tops of its process trees.
void quit(const QString& key, const QString& procRoot = QStringLiteral("/proc"));
}  // namespace BrowserApps

// Where the catalog looks.
struct BrowserPlaces {
  QString home;
  QString config;  // the user's configuration folder (Chromium-family profiles)
  QString cache;   // the user's cache folder
  bool demo = false;
  // The application of one installation of a browser ("" its user's own, "Flatpak", "Snap"): the
  // path of its icon, or its install folder; nothing when that installation is not there.
  std::function<std::optional<QString>(const QString& bundleID, const QString& installation)> app;
  static BrowserPlaces system();
};

namespace BrowserCatalog {
// The browsers found, in the order Safari, the Chromium family, Firefox, each installation apart
// (its user's own, then its Flatpak's, then its Snap's), with their existing files and every
// size 0.
QList<BrowserData> detect(const BrowserPlaces& places);
// The paths at which something exists (a link counts as itself), in the order given.
QStringList existing(const QStringList& paths);
// The same record with its three sizes measured.
BrowserData measure(const BrowserData& browser);
}  // namespace BrowserCatalog
