// The permission database reader on fixture databases, and the portal store's mapping on fixture
// replies.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Core/I18n.h"
#include "Privacy/Grants.h"
#include "Privacy/PrivacyView.h"
#include "Privacy/SafariExtensions.h"
#include "PrivacySupport.h"
#include "Support.h"

namespace {

// Checks how privacy permissions are read from SQLite permission databases and from the replies of
// the desktop portal's permission store, and how configuration profiles are parsed from text.
// makeDb writes DbRow rows into a temporary database, which Grants::grants then reads, naming
// applications through the apps finder. The portal tests replace the store and the application
// search by lambdas and fixture folders, so no running desktop is needed. For grants, an absent
// result means nothing could be read, while an empty one means a source answered without grants.
struct DbRow {
  const char* service;
  const char* client;  // null: NULL in the database
  int type;
  int auth;
};

// A permission database with the `access` table (or another shape when `schema` is given).
QString makeDb(const QString& path, const QList<DbRow>& rows,
               const char* schema = "CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER, auth_value INTEGER, "
                                    "auth_reason INTEGER)") {
  // Opening a path that does not exist creates the file. Each call needs a new path, because
  // CREATE TABLE would fail on a database that already has the table.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
  for (const DbRow& r : rows) {
    sqlite3_stmt* st = nullptr;
    // All four columns must exist for this to prepare, so a caller with a narrower schema passes
    // no rows.
    sqlite3_prepare_v2(db, "INSERT INTO access (service, client, client_type, auth_value) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns.
    sqlite3_bind_text(st, 1, r.service, -1, SQLITE_TRANSIENT);
    // A null client is stored as a true NULL, which differs from an empty text in SQL.
    if (r.client) sqlite3_bind_text(st, 2, r.client, -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(st, 2);
    sqlite3_bind_int(st, 3, r.type);
    sqlite3_bind_int(st, 4, r.auth);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  // Closed before the path is handed back, so the reader opens the database with this connection
  // gone.
  sqlite3_close(db);
  return path;
}

// Installed applications by identifier, as the workspace would find them.
std::optional<QString> apps(const QString& id) {
  // The bundle's file name differs from the identifier, which lets the tests see where a grant's
  // name comes from: us.zoom.xos is shown as zoom.us.
  if (id == QLatin1String("us.zoom.xos")) return QStringLiteral("/Applications/zoom.us.app");
  if (id == QLatin1String("com.tinyspeck.slackmacgap")) return QStringLiteral("/Applications/Slack.app");
  // An identifier not known here keeps itself as name and has no path, as com.example.gone does
  // below.
  return std::nullopt;
}

// Keeps the order, so the sorting is checked together with the names.
QStringList names(const QList<PrivacyGrant>& grants) {
  QStringList out;
  for (const PrivacyGrant& g : grants) out << g.name;
  return out;
}

}  // namespace

TEST(Grants, ReadsBothDatabasesUserFirst) {
  QTemporaryDir dir;
  // Value 2 is a full grant and 3 a limited one, while 0 and 1 are no grant. The Photos row and
  // the one with a NULL client are left out as well, so three of the seven rows remain.
  const QString user = makeDb(dir.filePath("user.db"),
                              {{"kTCCServiceCamera", "us.zoom.xos", 0, 2},
                               {"kTCCServiceMicrophone", "us.zoom.xos", 0, 3},
                               {"kTCCServiceCamera", "com.example.gone", 0, 2},
                               {"kTCCServiceCamera", "com.example.denied", 0, 0},
                               {"kTCCServiceCamera", "com.example.unknown", 0, 1},
                               {"kTCCServicePhotos", "us.zoom.xos", 0, 2},
                               {"kTCCServiceCamera", nullptr, 0, 2}});
  // Adds four grants to the user's three. Its camera row for us.zoom.xos repeats a service and
  // client already taken, and the user's 2 wins over its 3, so that grant is not limited.
  const QString system = makeDb(dir.filePath("system.db"),
                                {{"kTCCServiceCamera", "us.zoom.xos", 0, 3},  // hidden by the user's grant
                                 {"kTCCServiceScreenCapture", "/Applications/Slack.app/Contents/MacOS/Slack", 1, 2},
                                 {"kTCCServiceAccessibility", "/usr/libexec/sshd-keygen-wrapper", 1, 2},
                                 {"kTCCServiceSystemPolicyAllFiles", "/System/Library/Foo.app/Contents/MacOS/foo", 1, 2},
                                 {"kTCCServiceListenEvent", "/Applications/Tool.app", 1, 2}});

  const auto grants = Grants::grants(user, system, apps);
  ASSERT_TRUE(grants);
  struct Want {
    QString service, client, name;
    std::optional<QString> path;
    bool limited;
  };
  // Sorted by name without regard to case: Slack before sshd-keygen-wrapper, Tool before zoom.us.
  // An executable inside /Applications/Slack.app stands for that application, while the one under
  // /System/Library keeps its full path and takes the file's name.
  const QList<Want> want{
      {"kTCCServiceCamera", "com.example.gone", "com.example.gone", std::nullopt, false},
      {"kTCCServiceSystemPolicyAllFiles", "/System/Library/Foo.app/Contents/MacOS/foo", "foo",
       "/System/Library/Foo.app/Contents/MacOS/foo", false},
      {"kTCCServiceScreenCapture", "/Applications/Slack.app/Contents/MacOS/Slack", "Slack", "/Applications/Slack.app", false},
      {"kTCCServiceAccessibility", "/usr/libexec/sshd-keygen-wrapper", "sshd-keygen-wrapper", "/usr/libexec/sshd-keygen-wrapper", false},
      {"kTCCServiceListenEvent", "/Applications/Tool.app", "Tool", "/Applications/Tool.app", false},
      {"kTCCServiceCamera", "us.zoom.xos", "zoom.us", "/Applications/zoom.us.app", false},
      {"kTCCServiceMicrophone", "us.zoom.xos", "zoom.us", "/Applications/zoom.us.app", true},
  };
  // Stops on a difference in number, since the loop indexes both lists.
  ASSERT_EQ(grants->size(), want.size()) << names(*grants).join(", ").toStdString();
  for (qsizetype i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name.toStdString());
    const PrivacyGrant& g = grants->at(i);
    EXPECT_EQ(g.service, want[i].service);
    EXPECT_EQ(g.client, want[i].client);
    EXPECT_EQ(g.name, want[i].name);
    EXPECT_EQ(g.path, want[i].path);
    EXPECT_EQ(g.limited, want[i].limited);
  }
}

TEST(Grants, AbsentOnlyWhenNeitherDatabaseReads) {
  QTemporaryDir dir;
  const QString good = makeDb(dir.filePath("good.db"), {{"kTCCServiceCamera", "us.zoom.xos", 0, 2}});
  const QString empty = makeDb(dir.filePath("empty.db"), {});
  const QString missing = dir.filePath("missing.db");
  // A table without the columns read fails at preparing: unreadable.
  const QString wrongShape = makeDb(dir.filePath("shape.db"), {}, "CREATE TABLE access (service TEXT, client TEXT)");
  QFile junk(dir.filePath("junk.db"));
  junk.open(QIODevice::WriteOnly);
  // These bytes lack the header of a SQLite file, so reading fails even though the file exists.
  junk.write(QByteArray(4096, 'z'));
  junk.close();

  EXPECT_FALSE(Grants::read(missing));
  EXPECT_FALSE(Grants::read(wrongShape));
  EXPECT_FALSE(Grants::read(junk.fileName()));
  // A table without rows is still a successful read: present, and empty.
  ASSERT_TRUE(Grants::read(empty));
  EXPECT_TRUE(Grants::read(empty)->isEmpty());

  const struct {
    QString user, system;
    // No count stands for an absent result, which is not the same as 0.
    std::optional<int> count;
  } cases[] = {
      {good, missing, 1}, {missing, good, 1}, {missing, wrongShape, std::nullopt}, {junk.fileName(), missing, std::nullopt},
      {empty, missing, 0},  // read and empty is not absent
  };
  // One readable database is enough, on either side, when the other is missing. Two unreadable
  // ones give no result.
  for (const auto& c : cases) {
    const auto g = Grants::grants(c.user, c.system, apps);
    // Presence is compared first, so the count is only dereferenced when there is one.
    ASSERT_EQ(g.has_value(), c.count.has_value()) << c.user.toStdString() << " " << c.system.toStdString();
    if (g) {
      EXPECT_EQ(g->size(), *c.count);
    }
  }
  // Read-only: opening a missing database creates nothing.
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(Grants, SortsByNameIgnoringCaseAndAccentsKeepingReadOrder) {
  // alpha and ALPHA compare as equal and keep the order they were read in. Émile sorts as emile:
  // after Echo, because c comes before m, and before Foxtrot.
  const QList<Grants::Row> rows{
      {"kTCCServiceCamera", "zeta", 0, 2},    {"kTCCServiceCamera", "Émile", 0, 2}, {"kTCCServiceCamera", "alpha", 0, 2},
      {"kTCCServiceMicrophone", "ALPHA", 0, 2}, {"kTCCServiceCamera", "Echo", 0, 2},  {"kTCCServiceCamera", "Foxtrot", 0, 2},
  };
  // No finder is given, so each name is the client's own text.
  const QList<PrivacyGrant> g = Grants::grantsFromRows(rows, {});
  EXPECT_EQ(names(g), (QStringList{"alpha", "ALPHA", "Echo", "Émile", "Foxtrot", "zeta"}));
}

TEST(Grants, TitlesOfServices) {
  // The language is a global that outlives this test, so it is set explicitly here and left on
  // French at the end.
  I18n::english = false;
  EXPECT_EQ(Grants::title("kTCCServiceCamera"), "Caméra");
  // A service without a title is shown by its own identifier.
  EXPECT_EQ(Grants::title("kTCCServiceOther"), "kTCCServiceOther");
  I18n::english = true;
  EXPECT_EQ(Grants::title("kTCCServiceScreenCapture"), "Screen recording");
  I18n::english = false;
}

TEST(PortalGrants, MapsStoreRepliesToGrants) {
  QFile f(privacytest::fixture("portal-replies.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject replies = QJsonDocument::fromJson(f.readAll()).object();
  // Records each request, so the resources asked for and their order can be checked.
  QStringList asked;
  const PortalGrants::Lookup lookup = [&](const QString& table, const QString& id) -> std::optional<QHash<QString, QStringList>> {
    asked << table + u'/' + id;
    const QString key = table + u'/' + id;
    if (!replies.contains(key)) return std::nullopt;  // this resource did not answer
    QHash<QString, QStringList> out;
    const QJsonObject o = replies.value(key).toObject();
    // Each reply maps an application identifier to its list of permission strings.
    for (auto it = o.begin(); it != o.end(); ++it) out.insert(it.key(), it.value().toVariant().toStringList());
    return out;
  };
  // cleanPath drops a trailing slash, so paths built from this folder compare equal to those from
  // fixture().
  const QStringList folders{QDir::cleanPath(privacytest::fixture(""))};
  // Only us.zoom.Zoom leads to an entry, zoom.desktop; for other applications the grant falls back
  // on the identifier.
  const PortalGrants::AppFinder finder = [&](const QString& app) -> std::optional<PortalGrants::AppInfo> {
    if (app == QLatin1String("us.zoom.Zoom")) return PortalGrants::findApp("zoom", folders);
    return std::nullopt;
  };

  const auto grants = PortalGrants::grants(lookup, finder);
  EXPECT_EQ(asked, (QStringList{"devices/camera", "devices/microphone", "screenshot/screenshot"}));
  ASSERT_TRUE(grants);
  ASSERT_EQ(grants->size(), 4);
  // Sorted by name: the identifiers without an entry keep their identifier as name.
  EXPECT_EQ(names(*grants), (QStringList{"org.example.unknown_app-setapp", "org.gnome.Cheese", "Zoom", "Zoom"}));
  EXPECT_EQ(grants->at(0).service, "kTCCServiceMicrophone");
  EXPECT_FALSE(grants->at(0).path);
  // Only the last part, unknown_app-setapp, is kept; it loses its -setapp ending, its underscore
  // becomes a space and its words get capitals.
  EXPECT_EQ(PrivacyView::lisible(grants->at(0).name), "Unknown App");
  // The two Zoom grants have equal names and follow the order of the requests, camera before
  // microphone.
  EXPECT_EQ(grants->at(2).service, "kTCCServiceCamera");
  EXPECT_EQ(grants->at(2).path, privacytest::fixture("zoom.desktop"));
  EXPECT_EQ(grants->at(3).service, "kTCCServiceMicrophone");
  for (const PrivacyGrant& g : *grants) EXPECT_FALSE(g.limited);

  // No resource answered: absent, not empty; one answering with nothing: empty.
  EXPECT_FALSE(PortalGrants::grants([](const QString&, const QString&) { return std::nullopt; }, finder));
  // One resource that answers, even with nothing, makes the result present although the device
  // lookups failed.
  const auto none = PortalGrants::grants(
      [](const QString& t, const QString&) -> std::optional<QHash<QString, QStringList>> {
        if (t == QLatin1String("screenshot")) return QHash<QString, QStringList>{};
        return std::nullopt;
      },
      finder);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isEmpty());
}

TEST(PortalGrants, FindsOnlyPlainEntryNames) {
  const QStringList folders{QDir::cleanPath(privacytest::fixture(""))};
  const auto zoom = PortalGrants::findApp("zoom", folders);
  ASSERT_TRUE(zoom);
  EXPECT_EQ(zoom->name, "Zoom");
  // An empty name, names with a path in them and a hidden one are refused, and a plain name
  // without an entry finds nothing either.
  for (const char* bad : {"", "../Privacy/zoom", "/etc/passwd", ".hidden", "nothing"}) EXPECT_FALSE(PortalGrants::findApp(bad, folders)) << bad;
}

// "Modifier" opens the page each desktop has for a permission, as its packages' desktop entries
// name them (GNOME 43 has a panel per permission, later ones a "Privacy & Security" panel; KDE
// Plasma's "Application Permissions" covers the camera and screenshots, its older Flatpak page
// none of these), only where the desktop shows that entry and its program is installed.
TEST(PortalGrants, SettingsPageOfEachDesktop) {
  // Appended to the panel entries so that they count only under the desktops named.
  const QByteArray gnome = "OnlyShowIn=GNOME;Unity;\n";
  const QHash<QString, QByteArray> entries{
      {"gnome-camera-panel", "Exec=gnome-control-center camera\n" + gnome},
      {"gnome-microphone-panel", "Exec=gnome-control-center microphone\n" + gnome},
      {"gnome-applications-panel", "Exec=gnome-control-center applications\n" + gnome},
      {"gnome-privacy-panel", "Exec=gnome-control-center privacy\nOnlyShowIn=GNOME;\n"},
      {"kcm_app-permissions", "Exec=systemsettings kcm_app-permissions\n"},
      {"kcm_flatpak", "Exec=systemsettings kcm_flatpak\n"},
  };
  const QStringList gnome43{"gnome-camera-panel", "gnome-microphone-panel", "gnome-applications-panel", "gnome-privacy-panel"};
  // Without the camera and microphone panels, those permissions must fall back on the privacy
  // panel. Screen capture opens the applications panel in both GNOME sets.
  const QStringList gnome46{"gnome-applications-panel", "gnome-privacy-panel"};
  const QStringList plasma6{"kcm_app-permissions", "kcm_flatpak"}, plasma5{"kcm_flatpak"};
  const struct {
    const char* what;
    QStringList installed;
    QString desktop;
    QStringList programs;
    QStringList camera, microphone, screen;  // the arguments after the program; empty for none
  } cases[] = {
      {"GNOME 43", gnome43, "GNOME", {"gnome-control-center"}, {"camera"}, {"microphone"}, {"applications"}},
      {"GNOME 46", gnome46, "GNOME", {"gnome-control-center"}, {"privacy"}, {"privacy"}, {"applications"}},
      {"Plasma with its permissions page", plasma6, "KDE", {"systemsettings"}, {"kcm_app-permissions"}, {}, {"kcm_app-permissions"}},
      {"Plasma with its Flatpak page only", plasma5, "KDE", {"systemsettings"}, {}, {}, {}},
      {"GNOME's panels under Plasma", gnome43 + plasma6, "KDE", {"gnome-control-center", "systemsettings"},
       {"kcm_app-permissions"}, {}, {"kcm_app-permissions"}},
      {"GNOME's entries without its program", gnome43, "GNOME", {}, {}, {}, {}},
      {"a desktop without such a page", {}, "XFCE", {"xfce4-settings-manager"}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New folders for each row, so only its own entries and programs are found.
    QTemporaryDir dir;
    const QString folder = dir.filePath("applications"), bin = dir.filePath("bin");
    // The head written here makes each file a complete entry; its Exec and OnlyShowIn lines come
    // from the table above.
    for (const QString& name : c.installed)
      ASSERT_TRUE(testsupport::writeFile(folder + "/" + name + ".desktop",
                                         "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\n" + entries.value(name)));
    for (const QString& program : c.programs) {
      ASSERT_TRUE(testsupport::writeFile(bin + "/" + program, "#!/bin/sh\n"));
      // The file stands for an installed program, so it gets the execute permission; it is looked
      // up, never run.
      QFile::setPermissions(bin + "/" + program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Returns the arguments after the program, or an empty list when there is no page. Under GNOME
    // 43 the camera's command is gnome-control-center camera, which leaves camera.
    const auto command = [&](const char* key) {
      // Entry folders, desktop and program folders are all passed in, so what the machine running
      // the test has installed does not matter.
      const std::optional<QStringList> got = PortalGrants::settingsCommand(key, {folder}, {c.desktop}, {bin});
      if (got) EXPECT_TRUE(got->first().startsWith(bin + "/")) << "its program, found";
      return got ? got->mid(1) : QStringList{};
    };
    EXPECT_EQ(command("kTCCServiceCamera"), c.camera);
    // With GNOME's panels installed under Plasma, OnlyShowIn hides them, so the microphone has no
    // page although a panel for it exists.
    EXPECT_EQ(command("kTCCServiceMicrophone"), c.microphone);
    EXPECT_EQ(command("kTCCServiceScreenCapture"), c.screen);
  }
}

TEST(ConfigProfiles, ParsesNames) {
  QFile f(privacytest::fixture("profiles-show.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The spaces inside the second name are kept as they stand in the output.
  EXPECT_EQ(ConfigProfiles::parse(QString::fromUtf8(f.readAll())), (QStringList{"Acme Corp Wi-Fi", "School   VPN"}));
  // Output that names no profile gives an empty list, not an entry made from the sentence.
  EXPECT_TRUE(ConfigProfiles::parse("There are no configuration profiles installed\n").isEmpty());
  // Two profiles with the same name are both kept: the list is not made unique.
  EXPECT_EQ(ConfigProfiles::parse("a attribute: name: X\nb attribute: name: X\n"), (QStringList{"X", "X"}));
  // A missing program gives no profiles.
  EXPECT_TRUE(ConfigProfiles::read("/nonexistent/profiles").isEmpty());
}
