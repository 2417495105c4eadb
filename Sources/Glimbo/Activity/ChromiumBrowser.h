#pragma once
// The Chromium-family browsers the program knows, their profiles and installed extensions, and the
// live weight of a running browser.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Platform/Platform.h"

struct ChromiumBrowser {
  QString name;      // shown to the user, and the `browser` of its extensions
  QString bundleID;  // the browser's identity (keys of tab counts)
  QString support;   // profiles folder, relative to the user's configuration folder
  QString caches;    // cache folder, relative to the user's cache folder
  std::optional<QString> scriptName;  // the name to address in AppleScript; none when not scriptable
  bool rootIsProfile = false;         // the support folder is itself the one profile
  QString extensionsPage;             // the browser's own extensions page
  QStringList installs;               // folders the application installs into, most likely first
  bool operator==(const ChromiumBrowser&) const = default;

  // The five browsers, in the order of every list built from them.
  static const QList<ChromiumBrowser>& all();
  // The browser whose `bundleID` this is, if any.
  static std::optional<ChromiumBrowser> byID(const QString& bundleID);

  // Where the application is installed, looked up once per run (a missing answer too).
  std::optional<QString> appURL() const;
  // The folder that holds the profiles, under `configRoot`.
  QString supportFolder(const QString& configRoot = Platform::configFolder()) const;
  // The profile folders: the support folder itself when it is the profile (and exists), else its
  // "Default" and "Profile …" entries in plain text order.
  QStringList profiles(const QString& configRoot = Platform::configFolder()) const;
  // The same for the support folder given.
  QStringList profilesIn(const QString& supportFolder) const;
};

struct BrowserExtension {
  QString extID;    // its folder name
  QString name;     // resolved through its message catalogues; empty when it has none
  QString version;  // empty when absent
  QString browser;  // the browser's name
  QString profile;  // the profile's label; empty when the support folder is the profile
  bool broad = false;  // asks for access to every site
  std::optional<QDateTime> installed;  // creation date of its folder
  QString id() const { return browser + u'/' + profile + u'/' + extID; }
  bool operator==(const BrowserExtension&) const = default;
};

// The live weight of one running browser.
struct BrowserLoad {
  ChromiumBrowser browser;
  qint64 mem = 0;
  int processes = 0;
  int renderers = 0;
  int extensionProcesses = 0;
  qint64 extensionMem = 0;
  int extensions = 0;  // installed, all profiles together
  bool operator==(const BrowserLoad&) const = default;
};

namespace ExtensionManifest {
// Host patterns that mean every site.
const QStringList& broadPatterns();
// Every installed extension of the five browsers, by browser, then profile, then name: those of
// the configuration folder, then those of the browsers' Flatpak and Snap sandboxes under `home`
// (none when it is empty), whose profile labels name their sandbox.
// Reads the disk: run it off the main thread.
QList<BrowserExtension> scanAll(const QString& configRoot = Platform::configFolder(), const QString& home = Platform::homeFolder());
QList<BrowserExtension> scanAll(const QString& configRoot, const QStringList& locales, const QString& home = QString());
// The extensions of one "Extensions" folder, sorted by name.
QList<BrowserExtension> scan(const QString& folder, const QString& browser, const QString& profile,
                             const QStringList& locales);
// A profile folder's display name, or its folder name.
QString profileLabel(const QString& profileFolder);
// A manifest's name, resolved.
QString name(const QJsonObject& manifest, const QString& versionFolder, const QStringList& locales);
// A "__MSG_key__" text resolved from the extension's catalogues; any other text as it is.
QString resolve(const QString& raw, const QJsonObject& manifest, const QString& versionFolder,
                const QStringList& locales);
bool isBroad(const QJsonObject& manifest);
// Ordering that compares digit runs as numbers ("1.10.0" after "1.9.3").
int compareNumeric(const QString& a, const QString& b);
}  // namespace ExtensionManifest
