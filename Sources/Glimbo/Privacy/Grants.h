#pragma once
// Which applications hold the privacy permissions: the permission databases' reader, and on this
// desktop the portals' permission store, both giving `PrivacyGrant` records.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Privacy/PrivacyRecords.h"

namespace Grants {
// One row of a permission database's `access` table.
struct Row {
  QString service;
  QString client;
  int type = 0;  // 0: `client` is an application identifier; anything else: a path
  int auth = 0;  // 2 allowed, 3 allowed with limits
  bool operator==(const Row&) const = default;
};

struct Service {
  QString key;     // as stored in the databases
  QString anchor;  // the settings pane of that permission
};
// The six permissions the review reads, in the order the screen lists them.
const QList<Service>& services();

// Every row of the database's `access` table, read-only; nothing when it cannot be opened or
// queried (missing, unreadable, damaged, or without those columns).
std::optional<QList<Row>> read(const QString& path);

// Finds an installed application by identifier: its location, or nothing.
using AppLookup = std::function<std::optional<QString>(const QString& identifier)>;

// The grants of the six services from the user's database, then the system-wide one (the first
// of a service and client wins), sorted by name; nothing when neither database could be read.
std::optional<QList<PrivacyGrant>> grants(const QString& userDB, const QString& systemDB, const AppLookup& lookup);
// The same from rows already read.
QList<PrivacyGrant> grantsFromRows(const QList<Row>& rows, const AppLookup& lookup);

// Sorts by name, letter case and accents aside, keeping the order of equal names.
void sortByName(QList<PrivacyGrant>& grants);

// A service's title in the interface language; any other key unchanged.
QString title(const QString& service);
}  // namespace Grants

// The desktop portals' permission store: the camera, the microphone and screen capture.
namespace PortalGrants {
struct Service {
  QString key;    // the review's service key
  QString table;  // the store's table
  QString id;     // the resource in that table
};
// The services this desktop has, in the review's order.
const QList<Service>& services();

// What the store answers for one resource: application identifier -> its permissions; nothing
// when the store did not answer.
using Lookup = std::function<std::optional<QHash<QString, QStringList>>(const QString& table, const QString& id)>;
// Finds an application's name and desktop entry from its identifier.
struct AppInfo {
  QString name;
  QString entry;
};
using AppFinder = std::function<std::optional<AppInfo>(const QString& identifier)>;

// The grants the store holds ("yes" as first permission), sorted by name; nothing when the store
// answered for no resource.
std::optional<QList<PrivacyGrant>> grants(const Lookup& lookup, const AppFinder& finder);
// This machine's: the session's store and the desktop entries.
std::optional<QList<PrivacyGrant>> read();
// The desktop entry that names an application identifier in the given folders.
std::optional<AppInfo> findApp(const QString& identifier, const QStringList& entryFolders);

// The desktop entries (file names without ".desktop") of the settings pages where a service's
// permission is changed, the most precise first: GNOME's panel of that permission (up to GNOME
// 43), its "Privacy & Security" panel (which holds them after), its applications panel (each
// application's permissions), then KDE Plasma's "Application Permissions" (camera and
// screenshots).
QStringList settingsEntries(const QString& key);
// The program and arguments that open the first of those pages found in `entryFolders` that the
// desktop named by `desktops` shows and whose program is on `searchPath`: its entry's Exec as an
// argument list, its program found. Nothing where this desktop has none.
std::optional<QStringList> settingsCommand(const QString& key, const QStringList& entryFolders, const QStringList& desktops,
                                           const QStringList& searchPath);
// This session's, looked up once per run.
std::optional<QStringList> settingsCommand(const QString& key);
}  // namespace PortalGrants
