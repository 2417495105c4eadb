/*
 * Builds lists of PrivacyGrant records from two kinds of source: SQLite databases with an `access`
 * table, and a permission store asked through callbacks. On the database side rows are copied into
 * memory, then filtered, deduplicated, named and sorted; the store side filters and names its
 * answers resource by resource and shares the same sort. Both return nullopt when no source
 * answered, which callers must keep apart from an empty list, meaning that no grant was found. The
 * last functions look for a command that opens a settings page and remember the outcome for each
 * key.
 */
#include "Privacy/Grants.h"

#include <sqlite3.h>

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

#include "Core/Demo.h"
#include "Core/I18n.h"
#include "Platform/Applications.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

namespace Grants {

const QList<Service>& services() {
  static const QList<Service> table{
      {QStringLiteral("kTCCServiceCamera"), QStringLiteral("Privacy_Camera")},
      {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Privacy_Microphone")},
      {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("Privacy_ScreenCapture")},
      {QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("Privacy_Accessibility")},
      {QStringLiteral("kTCCServiceListenEvent"), QStringLiteral("Privacy_ListenEvent")},
      {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Privacy_AllFiles")},
  };
  return table;
}

std::optional<QList<Row>> read(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, so it is closed on this path
    // too; closing a null handle does nothing.
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT service, client, client_type, auth_value FROM access", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return std::nullopt;
  }
  QList<Row> rows;
  // Declared outside the loop because its last value tells a normal end (SQLITE_DONE) from an
  // error once the loop is over.
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* service = sqlite3_column_text(stmt, 0);
    const auto* client = sqlite3_column_text(stmt, 1);
    // A NULL column comes back as a null pointer; that row is skipped without failing the whole
    // read.
    if (!service || !client) continue;
    // The text is copied into QStrings here because SQLite's pointers are valid only until the
    // next step or the finalize. The byte counts are asked for after the text, so they measure its
    // UTF-8 form.
    rows << Row{QString::fromUtf8(reinterpret_cast<const char*>(service), sqlite3_column_bytes(stmt, 0)),
                QString::fromUtf8(reinterpret_cast<const char*>(client), sqlite3_column_bytes(stmt, 1)),
                sqlite3_column_int(stmt, 2), sqlite3_column_int(stmt, 3)};
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // A database that fails half-way (locked, damaged) was not read.
  if (step != SQLITE_DONE) return std::nullopt;
  return rows;
}

namespace {
QString displayName(const QString& path) { return QFileInfo(path).completeBaseName(); }

// The application bundle that holds a path, if any.
std::optional<QString> bundleOf(const QString& client) {
  // The first match gives the outermost bundle: "/Applications/A.app/Contents/B.app/run" becomes
  // "/Applications/A.app". The suffix is added back because `left` stops just before it.
  const qsizetype inside = client.indexOf(QLatin1String(".app/"));
  if (inside >= 0) return client.left(inside) + QStringLiteral(".app");
  if (client.endsWith(QLatin1String(".app"))) return client;
  return std::nullopt;
}

bool isSystemProgram(const QString& path) {
  return path.startsWith(QLatin1String("/System/Library/")) || path.startsWith(QLatin1String("/Library/Apple/")) ||
         path.startsWith(QLatin1String("/usr/"));
}
}  // namespace

void sortByName(QList<PrivacyGrant>& grants) {
  // The interface language's rules: an accented capital sorts with its plain letter.
  QCollator collator(I18n::english.load() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::French, QLocale::France));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(grants.begin(), grants.end(),
                   [&](const PrivacyGrant& a, const PrivacyGrant& b) { return collator.compare(a.name, b.name) < 0; });
}

QList<PrivacyGrant> grantsFromRows(const QList<Row>& rows, const AppLookup& lookup) {
  QSet<QString> wanted;
  for (const Service& s : services()) wanted.insert(s.key);
  QSet<QString> seen;
  QList<PrivacyGrant> out;
  for (const Row& row : rows) {
    // Refused rows are dropped before the pair is marked as seen, so a refusal in the first
    // database does not hide an allowed row for the same service and client in the second.
    if (!wanted.contains(row.service) || (row.auth != 2 && row.auth != 3)) continue;
    // The pair leaves out `auth`, so the first accepted row also decides the limited flag: a row
    // with 3 followed by one with 2 gives a single grant, marked limited.
    const QString pair = row.service + u'|' + row.client;
    if (seen.contains(pair)) continue;
    seen.insert(pair);
    // The name starts as the raw client, so an application that the lookup cannot find is still
    // listed, under its identifier and without a path.
    PrivacyGrant g{row.service, row.client, row.client, std::nullopt, row.auth == 3};
    if (row.type == 0) {
      // An empty std::function throws when called, hence the test before the call.
      if (const std::optional<QString> at = lookup ? lookup(row.client) : std::nullopt) {
        g.path = *at;
        g.name = displayName(*at);
      }
    } else {
      g.name = QFileInfo(row.client).fileName();
      g.path = row.client;
      // A helper inside a bundle is shown as its application:
      // "/Applications/Foo.app/Contents/MacOS/helper" gets the name "Foo" and the path
      // "/Applications/Foo.app". A bundle under the system prefixes keeps the program's own file
      // name and full path.
      if (const std::optional<QString> bundle = bundleOf(row.client); bundle && !isSystemProgram(*bundle)) {
        g.path = *bundle;
        g.name = displayName(*bundle);
      }
    }
    out << g;
  }
  sortByName(out);
  return out;
}

std::optional<QList<PrivacyGrant>> grants(const QString& userDB, const QString& systemDB, const AppLookup& lookup) {
  const std::optional<QList<Row>> user = read(userDB);
  const std::optional<QList<Row>> system = read(systemDB);
  if (!user && !system) return std::nullopt;
  // The user's rows must come first, since grantsFromRows keeps the first row of each pair. A
  // database that could not be read counts as empty as long as the other one was.
  return grantsFromRows(user.value_or(QList<Row>{}) + system.value_or(QList<Row>{}), lookup);
}

QString title(const QString& service) {
  if (service == QLatin1String("kTCCServiceCamera")) return L("Caméra");
  if (service == QLatin1String("kTCCServiceMicrophone")) return L("Micro");
  if (service == QLatin1String("kTCCServiceScreenCapture")) return L("Enregistrement de l'écran");
  if (service == QLatin1String("kTCCServiceAccessibility")) return L("Accessibilité (contrôle du Mac)");
  if (service == QLatin1String("kTCCServiceListenEvent")) return L("Surveillance de la saisie");
  if (service == QLatin1String("kTCCServiceSystemPolicyAllFiles")) return L("Accès complet au disque");
  if (service == QLatin1String("location")) return L("Localisation");
  return service;
}

}  // namespace Grants

namespace PortalGrants {

// The keys are the same strings as in the databases, so Grants::title works for grants from either
// source.
const QList<Service>& services() {
  static const QList<Service> table{
      {QStringLiteral("kTCCServiceCamera"), QStringLiteral("devices"), QStringLiteral("camera")},
      {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("devices"), QStringLiteral("microphone")},
      {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("screenshot"), QStringLiteral("screenshot")},
  };
  return table;
}

std::optional<QList<PrivacyGrant>> grants(const Lookup& lookup, const AppFinder& finder) {
  bool answered = false;
  QList<PrivacyGrant> out;
  for (const Service& s : services()) {
    const std::optional<QHash<QString, QStringList>> perms = lookup ? lookup(s.table, s.id) : std::nullopt;
    if (!perms) continue;
    // Set even when the resource lists no application, so that an empty store gives an empty list
    // and not nullopt.
    answered = true;
    // The store's order is a hash's: the identifiers give a stable one before the sort by name.
    QStringList apps = perms->keys();
    std::sort(apps.begin(), apps.end());
    for (const QString& app : apps) {
      // The empty identifier stands for programs outside any sandbox, which are never asked.
      if (app.isEmpty()) continue;
      const QStringList& p = perms->value(app);
      // Only the first string counts: {"yes"} is a grant, while {"no"} or an empty list is not.
      if (p.isEmpty() || p.constFirst() != QLatin1String("yes")) continue;
      PrivacyGrant g{s.key, app, app, std::nullopt, false};
      if (const std::optional<AppInfo> info = finder ? finder(app) : std::nullopt) {
        // An entry without a name leaves the identifier as the name, but its path is still used.
        if (!info->name.isEmpty()) g.name = info->name;
        g.path = info->entry;
      }
      out << g;
    }
  }
  if (!answered) return std::nullopt;
  Grants::sortByName(out);
  return out;
}

std::optional<AppInfo> findApp(const QString& identifier, const QStringList& entryFolders) {
  // The identifier comes from the store: only a plain file name is looked for.
  if (identifier.isEmpty() || identifier.contains(u'/') || identifier.startsWith(u'.')) return std::nullopt;
  for (const QString& folder : entryFolders) {
    const QString file = folder + u'/' + identifier + QStringLiteral(".desktop");
    if (!QFileInfo(file).isFile()) continue;
    const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(file);
    // The first folder holding the file decides. If the entry cannot be parsed the name is empty,
    // and `grants` then shows the identifier instead.
    return AppInfo{entry ? entry->value(QStringLiteral("Name")) : QString(), file};
  }
  return std::nullopt;
}

std::optional<QList<PrivacyGrant>> read() {
  const QStringList folders = Platform::desktopEntryFolders();
  // Capturing `folders` by reference is enough because `grants` calls the finder only before it
  // returns.
  return grants([](const QString& table, const QString& id) { return Platform::portalPermissions(table, id); },
                [&folders](const QString& app) { return findApp(app, folders); });
}

QStringList settingsEntries(const QString& key) {
  const QString privacy = QStringLiteral("gnome-privacy-panel"), apps = QStringLiteral("gnome-applications-panel");
  const QString kde = QStringLiteral("kcm_app-permissions");
  if (key == QLatin1String("kTCCServiceCamera")) return {QStringLiteral("gnome-camera-panel"), privacy, apps, kde};
  if (key == QLatin1String("kTCCServiceMicrophone")) return {QStringLiteral("gnome-microphone-panel"), privacy, apps};
  if (key == QLatin1String("kTCCServiceScreenCapture")) return {apps, kde};
  return {};
}

std::optional<QStringList> settingsCommand(const QString& key, const QStringList& entryFolders, const QStringList& desktops,
                                           const QStringList& searchPath) {
  for (const QString& name : settingsEntries(key)) {
    for (const QString& folder : entryFolders) {
      const QString file = folder + u'/' + name + QStringLiteral(".desktop");
      if (!QFileInfo::exists(file)) continue;
      // The first folder holding the entry decides, as for the desktop's menus.
      const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(file);
      // The break leaves only the folder loop: a hidden or unsuitable "gnome-camera-panel" is not
      // searched for in later folders, and the next page name, "gnome-privacy-panel", is tried.
      if (!entry || entry->isTrue(QStringLiteral("Hidden")) || !entry->shownIn(desktops)) break;
      const QString exec = entry->value(QStringLiteral("Exec"));
      QStringList command = Platform::execArguments(exec);
      const QString program = Platform::execProgramFile(exec, searchPath);
      // The first argument is about to be replaced by the program's file, so it has to be the
      // program itself and not something placed before it.
      if (command.isEmpty() || program.isEmpty() || Platform::execProgram(exec) != command.first()) break;
      command.first() = program;
      return command;
    }
  }
  return std::nullopt;
}

std::optional<QStringList> settingsCommand(const QString& key) {
  // The demonstration's desktop has its settings program, whatever this machine has.
  if (Demo::active) {
    const QStringList entries = settingsEntries(key);
    if (entries.isEmpty()) return std::nullopt;
    // The middle part of the entry's name is the panel's argument: "gnome-camera-panel" gives
    // "camera", and screen capture, whose first entry is "gnome-applications-panel", gives
    // "applications".
    return QStringList{QStringLiteral("/usr/bin/gnome-control-center"), entries.first().section(u'-', 1, 1)};
  }
  static QHash<QString, std::optional<QStringList>> found;  // the screen's, on the main thread
  // Failures are remembered as well: a stored nullopt is returned without a new search, so a
  // settings program installed during the run is not noticed for a key already asked.
  if (auto it = found.constFind(key); it != found.constEnd()) return it.value();
  QStringList path;
  // Empty and relative entries are left out, so the program found does not depend on the current
  // directory.
  for (const QString& d : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) path << d;
  const std::optional<QStringList> command = settingsCommand(
      key, Platform::desktopEntryFolders(), qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts), path);
  found.insert(key, command);
  return command;
}

}  // namespace PortalGrants
