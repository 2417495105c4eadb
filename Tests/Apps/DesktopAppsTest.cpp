// The desktop's applications: the menus' entries of a fixture XDG tree (user and system folders,
// a Flatpak export, an AppImage, a folder in the home), their support files in the XDG folders,
// and the uninstall of an AppImage and of a Flatpak application.
#include <gtest/gtest.h>

#include "Apps/AppRow.h"
#include "Apps/AppsView.h"
#include "Apps/UninstallSheet.h"
#include "AppsSupport.h"
#include "Core/Fmt.h"
#include "Core/Journal.h"
#include "Platform/Applications.h"

using namespace appsfx;

namespace {

QString entry(const QString& path, const QString& body) {
  return file(path, "[Desktop Entry]\nType=Application\n" + body.toUtf8());
}

QString program(const QString& path, const QByteArray& data = "#!/bin/sh\n") {
  file(path, data);
  QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// A home and a system with applications of every origin.
struct Desk {
  QTemporaryDir tmp{QDir::tempPath() + QStringLiteral("/glimbo-desk-XXXXXX")};
  QString root = tmp.path();
  QString home = root + QStringLiteral("/home");
  QString userApps = home + QStringLiteral("/.local/share/applications");
  QString systemApps = root + QStringLiteral("/usr/share/applications");
  QString userFlatpak = home + QStringLiteral("/.local/share/flatpak");
  QString systemFlatpak = root + QStringLiteral("/var/lib/flatpak");
  QString appImage = home + QStringLiteral("/Applications/Tool-1.2-x86_64.AppImage");
  QString own = root + QStringLiteral("/build/glimbo");
  Platform::AppFolders folders;

  Desk() {
    const QString editor = program(root + QStringLiteral("/usr/bin/editor"));
    entry(systemApps + QStringLiteral("/org.acme.Editor.desktop"),
          QStringLiteral("Name=Editor\nName[fr]=Éditeur\nIcon=accessories-text-editor\nExec=%1 %F\n").arg(editor));
    entry(systemApps + QStringLiteral("/hidden.desktop"), QStringLiteral("Name=Hidden\nNoDisplay=true\nExec=%1\n").arg(editor));
    entry(systemApps + QStringLiteral("/gone.desktop"), QStringLiteral("Name=Gone\nHidden=true\nExec=%1\n").arg(editor));
    file(systemApps + QStringLiteral("/untyped.desktop"), "[Desktop Entry]\nName=Untyped\nExec=" + editor.toUtf8() + "\n");
    file(systemApps + QStringLiteral("/link2.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    entry(systemApps + QStringLiteral("/panel.desktop"),
          QStringLiteral("Name=Display\nCategories=GNOME;Settings;X-GNOME-Settings-Panel;\nExec=%1\n").arg(editor));
    entry(systemApps + QStringLiteral("/core.desktop"), QStringLiteral("Name=Files\nCategories=Utility;Core;\nExec=%1\n").arg(editor));
    entry(systemApps + QStringLiteral("/elsewhere.desktop"), QStringLiteral("Name=Elsewhere\nOnlyShowIn=KDE;\nExec=%1\n").arg(editor));
    entry(systemApps + QStringLiteral("/missing.desktop"), QStringLiteral("Name=Missing\nTryExec=/nonexistent/tool\nExec=%1\n").arg(editor));
    // The user's own entry of the same id hides the system's.
    entry(systemApps + QStringLiteral("/shadow.desktop"), QStringLiteral("Name=Shadow\nExec=%1\n").arg(editor));
    entry(userApps + QStringLiteral("/shadow.desktop"), QStringLiteral("Name=Shadow\nHidden=true\n"));
    entry(systemApps + QStringLiteral("/kde4/viewer.desktop"), QStringLiteral("Name=Viewer\nExec=\"%1\" --view\n").arg(editor));

    // A Flatpak application of the user's installation.
    file(userFlatpak + QStringLiteral("/app/org.flat.Paint/x86_64/stable/active/files/bin/paint"), QByteArray(5000, 'p'));
    entry(userFlatpak + QStringLiteral("/exports/share/applications/org.flat.Paint.desktop"),
          QStringLiteral("Name=Paint\nExec=/usr/bin/flatpak run --branch=stable org.flat.Paint\nX-Flatpak=org.flat.Paint\nIcon=org.flat.Paint\n"));
    QDir().mkpath(home + QStringLiteral("/.var/app/org.flat.Paint"));
    // An AppImage with its entry, and a program installed in a folder of the home.
    program(appImage, QByteArray(12000, 'a'));
    entry(userApps + QStringLiteral("/appimagekit-tool.desktop"), QStringLiteral("Name=Tool\nExec=%1 %U\n").arg(appImage));
    const QString game = program(home + QStringLiteral("/opt/Game/bin/game"));
    file(home + QStringLiteral("/opt/Game/data/levels"), QByteArray(3000, 'g'));
    entry(userApps + QStringLiteral("/game.desktop"), QStringLiteral("Name=Game\nExec=env LANG=C %1\n").arg(game));
    // This very program never lists itself.
    entry(userApps + QStringLiteral("/glimbo-dev.desktop"), QStringLiteral("Name=Glimbo\nExec=%1\n").arg(program(own)));

    folders.home = home;
    folders.applications = {userApps, systemApps, userFlatpak + QStringLiteral("/exports/share/applications")};
    folders.userFlatpak = userFlatpak;
    folders.systemFlatpak = systemFlatpak;
    folders.desktops = {QStringLiteral("GNOME")};
    folders.locale = QStringLiteral("fr_FR.UTF-8");
    folders.ownProgram = own;
  }
};

const Platform::DesktopApp* byId(const QList<Platform::DesktopApp>& apps, const QString& id) {
  for (const Platform::DesktopApp& a : apps)
    if (a.entryId == id) return &a;
  return nullptr;
}

}  // namespace

TEST(DesktopApps, MenusEntriesOfEveryOriginAndNothingElse) {
  Desk d;
  const QList<Platform::DesktopApp> apps = Platform::desktopApps(d.folders);
  QStringList ids;
  for (const Platform::DesktopApp& a : apps) ids << a.entryId;
  // Hidden, NoDisplay, links, settings panels, core components, other desktops' entries, a
  // missing TryExec, an entry the user hid and the program itself are left out.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("appimagekit-tool"), QStringLiteral("game"), QStringLiteral("kde4-viewer"),
                              QStringLiteral("org.acme.Editor"), QStringLiteral("org.flat.Paint")}));

  const auto* editor = byId(apps, QStringLiteral("org.acme.Editor"));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, QStringLiteral("Éditeur"));  // the desktop's language
  EXPECT_EQ(editor->origin, Platform::AppOrigin::other);
  EXPECT_EQ(editor->location, d.root + QStringLiteral("/usr/bin/editor"));

  const auto* paint = byId(apps, QStringLiteral("org.flat.Paint"));
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->origin, Platform::AppOrigin::flatpakUser);
  EXPECT_EQ(paint->flatpakId, QStringLiteral("org.flat.Paint"));
  EXPECT_EQ(paint->location, d.userFlatpak + QStringLiteral("/app/org.flat.Paint"));

  const auto* tool = byId(apps, QStringLiteral("appimagekit-tool"));
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->origin, Platform::AppOrigin::appImage);
  EXPECT_EQ(tool->location, d.appImage);

  const auto* game = byId(apps, QStringLiteral("game"));
  ASSERT_TRUE(game);
  EXPECT_EQ(game->origin, Platform::AppOrigin::home);
  EXPECT_EQ(game->location, d.home + QStringLiteral("/opt/Game"));
}

TEST(DesktopApps, InventoryMeasuresEachOriginAndNamesIdentifiers) {
  Desk d;
  const QList<InstalledApp> apps = AppsModel::desktopInventory(Platform::desktopApps(d.folders), d.home);
  QHash<QString, InstalledApp> by;
  for (const InstalledApp& a : apps) by.insert(a.entryId, a);
  ASSERT_EQ(by.size(), 5);
  EXPECT_EQ(by[QStringLiteral("org.flat.Paint")].kind, AppKind::flatpakUser);
  EXPECT_EQ(by[QStringLiteral("org.flat.Paint")].bundleID, QStringLiteral("org.flat.Paint"));
  EXPECT_GE(by[QStringLiteral("org.flat.Paint")].size, 5000);
  EXPECT_TRUE(by[QStringLiteral("org.flat.Paint")].lastUsed.has_value());  // its data folder's access date
  EXPECT_EQ(by[QStringLiteral("appimagekit-tool")].kind, AppKind::appImage);
  EXPECT_GE(by[QStringLiteral("appimagekit-tool")].size, 12000);
  EXPECT_FALSE(by[QStringLiteral("appimagekit-tool")].bundleID.has_value());  // not a reverse-DNS id
  EXPECT_EQ(by[QStringLiteral("game")].kind, AppKind::home);
  EXPECT_GE(by[QStringLiteral("game")].size, 3000);
  EXPECT_EQ(by[QStringLiteral("org.acme.Editor")].bundleID, QStringLiteral("org.acme.Editor"));
  // What this program can remove, and what it leaves to the package manager.
  EXPECT_TRUE(by[QStringLiteral("appimagekit-tool")].removable());
  EXPECT_TRUE(by[QStringLiteral("org.flat.Paint")].removable());
  EXPECT_FALSE(by[QStringLiteral("org.acme.Editor")].removable());
  EXPECT_EQ(by[QStringLiteral("game")].iconSource(), d.userApps + QStringLiteral("/game.desktop"));
}

TEST(DesktopApps, ToolOutputs) {
  const QHash<QString, QString> owners = Platform::parseDpkgSearch(QStringLiteral(
      "vim: /usr/bin/vim.basic\n"
      "libreoffice-common, libreoffice-core: /usr/bin/libreoffice\n"
      "python3.11-minimal:amd64: /usr/bin/python3.11\n"
      "diversion by dash from: /bin/sh\n"
      "dpkg-query: no path found matching pattern /opt/x\n"));
  EXPECT_EQ(owners.value(QStringLiteral("/usr/bin/vim.basic")), QStringLiteral("vim"));
  EXPECT_EQ(owners.value(QStringLiteral("/usr/bin/libreoffice")), QStringLiteral("libreoffice-common"));
  EXPECT_EQ(owners.value(QStringLiteral("/usr/bin/python3.11")), QStringLiteral("python3.11-minimal:amd64"));
  EXPECT_EQ(owners.size(), 3);
  // A size whose bytes no number holds is no size.
  const QHash<QString, qint64> sizes =
      Platform::parseDpkgSizes(QStringLiteral("vim\t3985\nbroken\t\nlibx\tx\nhuge\t99999999999999999\n"));
  EXPECT_EQ(sizes, (QHash<QString, qint64>{{QStringLiteral("vim"), 3985 * 1024}}));
  const Platform::ProcessApp in = Platform::parseFlatpakInfo(QStringLiteral(
      "[Application]\nname=org.flat.Paint\nruntime=runtime/org.gnome.Platform/x86_64/45\n\n[Instance]\n"
      "app-path=/var/lib/flatpak/app/org.flat.Paint/x86_64/stable/abc/files\n"));
  EXPECT_EQ(in.flatpakId, QStringLiteral("org.flat.Paint"));
  EXPECT_EQ(in.flatpakPath, QStringLiteral("/var/lib/flatpak/app/org.flat.Paint/x86_64/stable/abc/files"));
  for (const auto& [id, dns] : std::vector<std::pair<const char*, bool>>{
           {"org.gnome.Calculator", true}, {"firefox-esr", false}, {"com.acme", false}, {"1.2.3", false}, {"org..x", false}})
    EXPECT_EQ(Platform::isReverseDns(QString::fromUtf8(id)), dns) << id;
}

TEST(DesktopApps, ProcessesOfAnInstallFolderOrADeploymentAreItsInstances) {
  InstalledApp game{QStringLiteral("/e/game.desktop"), QStringLiteral("/h/opt/Game"), QStringLiteral("Game"), std::nullopt};
  game.kind = AppKind::home;
  InstalledApp tool{QStringLiteral("/e/tool.desktop"), QStringLiteral("/h/Tool.AppImage"), QStringLiteral("Tool"), std::nullopt};
  tool.kind = AppKind::appImage;
  InstalledApp bundle = record(QStringLiteral("/A/Editor.app"), QStringLiteral("Editor"), std::nullopt);
  const auto run = [](const QString& from) { return RunningApp{7, std::nullopt, from, from}; };
  EXPECT_TRUE(AppsModel::isInstance(game, run(QStringLiteral("/h/opt/Game/bin/game"))));
  EXPECT_FALSE(AppsModel::isInstance(game, run(QStringLiteral("/h/opt/Gamer/bin/game"))));
  EXPECT_TRUE(AppsModel::isInstance(tool, run(QStringLiteral("/h/Tool.AppImage"))));
  // A bundle's helpers are not the bundle.
  EXPECT_FALSE(AppsModel::isInstance(bundle, run(QStringLiteral("/A/Editor.app/Contents/Helpers/H.app"))));
}

namespace {
// An environment over the desk: its applications, the XDG folders for leftovers, a fake Flatpak.
struct DeskFlow {
  Desk d;
  QTemporaryDir data;
  Journal journal{data.path() + QStringLiteral("/journal.json")};
  QStringList flatpakRemoved;
  bool flatpakWorks = true;
  AppsEnv env;
  std::unique_ptr<AppsModel> model;
  QString config = d.home + QStringLiteral("/.config"), cache = d.home + QStringLiteral("/.cache");

  DeskFlow() {
    env.libraryFolders = {config, d.home + QStringLiteral("/.local/share"), d.home + QStringLiteral("/.local/state"), cache,
                          d.home + QStringLiteral("/.var/app")};
    env.loginFolders = {config + QStringLiteral("/autostart"), config + QStringLiteral("/systemd/user")};
    env.exactNames = true;
    env.userEntries = d.userApps;
    const Platform::AppFolders folders = d.folders;
    const QString home = d.home;
    env.desktopApps = [folders, home] { return AppsModel::desktopInventory(Platform::desktopApps(folders), home); };
    env.runningApps = [] { return QList<RunningApp>(); };
    env.bundlesFor = [](const QString&) { return QStringList(); };
    env.moveToTrash = [](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
      return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
    };
    env.reveal = [](const QString&) { return true; };
    env.removeFlatpak = [this](const InstalledApp& app) {
      if (!flatpakWorks) return false;
      flatpakRemoved << *app.bundleID;
      return true;
    };
  }
  void start() {
    model = std::make_unique<AppsModel>(env, &journal);
    model->load();
    waitFor([&] { return !model->loading(); });
  }
  InstalledApp app(const QString& name) const { return named(*model, name); }
  QStringList found(const QString& name) {
    model->prepare(app(name));
    waitFor([&] { return !model->findingLeftovers(); });
    return shown(model->leftovers());
  }
  void uninstall() {
    model->uninstall();
    waitFor([&] { return !model->uninstalling(); });
  }
  void revert() {
    model->revert();
    waitFor([&] { return model->loading(); }, 5000);
    waitFor([&] { return !model->loading(); });
  }
};
}  // namespace

TEST(DesktopApps, LeftoversInTheXdgFoldersByIdentifierAndExactName) {
  DeskFlow f;
  // Two applications of one vendor, a removed Flatpak's folder, and tools' folders.
  file(f.d.userFlatpak + QStringLiteral("/app/org.flat.Draw/x86_64/stable/active/files/bin/draw"));
  entry(f.d.userFlatpak + QStringLiteral("/exports/share/applications/org.flat.Draw.desktop"),
        QStringLiteral("Name=Draw\nExec=/usr/bin/flatpak run org.flat.Draw\nX-Flatpak=org.flat.Draw\n"));
  file(f.d.home + QStringLiteral("/.var/app/org.flat.Paint/config/settings"));
  file(f.config + QStringLiteral("/org.flat.Paint/state"));
  file(f.config + QStringLiteral("/paint/colours"));            // the exact name
  file(f.config + QStringLiteral("/paint-tools/x"));            // a tool's folder: no loose prefix
  file(f.cache + QStringLiteral("/paint.cache"));               // nor a name followed by more
  file(f.cache + QStringLiteral("/org.flat.Draw/x"));           // the other application's
  file(f.d.home + QStringLiteral("/.var/app/org.gone.Viewer/x"));
  // What it starts at login: its own autostart entry and user units, by identifier or exact name,
  // ticked only when it runs the application; a unit named after it followed by more is another
  // program's.
  file(f.config + QStringLiteral("/autostart/org.flat.Paint.desktop"), "[Desktop Entry]\nExec=flatpak run org.flat.Paint\n");
  file(f.config + QStringLiteral("/autostart/paint.desktop"), "[Desktop Entry]\nExec=paint-sync\n");
  file(f.config + QStringLiteral("/autostart/paint-sync.desktop"), "[Desktop Entry]\nExec=paint-sync\n");
  file(f.config + QStringLiteral("/systemd/user/paint.service"));
  file(f.config + QStringLiteral("/systemd/user/paint-sync.service"));
  file(f.config + QStringLiteral("/systemd/user/org.flat.Draw.service"));
  f.start();
  QStringList found = f.found(QStringLiteral("Paint"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (QStringList{QStringLiteral(".config/org.flat.Paint +"),
                                // Another application of the vendor could own a name: offered, not ticked.
                                QStringLiteral(".config/paint"), QStringLiteral("app/org.flat.Paint +"),
                                QStringLiteral("autostart/org.flat.Paint.desktop +"), QStringLiteral("autostart/paint.desktop"),
                                QStringLiteral("user/paint.service")}))
      << found.join(u',').toStdString();
  // The same search with loose names takes the tool's folder too.
  f.env.exactNames = false;
  f.start();
  EXPECT_TRUE(f.found(QStringLiteral("Paint")).contains(QStringLiteral(".cache/paint.cache")));
}

TEST(DesktopApps, AnAppImageGoesToTheTrashWithItsEntryAndComesBack) {
  DeskFlow f;
  file(f.config + QStringLiteral("/Tool/settings.ini"));
  f.start();
  const InstalledApp tool = f.app(QStringLiteral("Tool"));
  ASSERT_EQ(tool.kind, AppKind::appImage);
  EXPECT_EQ(f.found(QStringLiteral("Tool")), QStringList{QStringLiteral(".config/Tool +")});
  f.uninstall();
  ASSERT_TRUE(f.model->lastRemoved().has_value());
  EXPECT_TRUE(f.model->lastRemoved()->appInTrash);
  EXPECT_FALSE(exists(f.d.appImage));
  EXPECT_FALSE(exists(tool.entry));  // the menu entry went with it
  EXPECT_FALSE(exists(f.config + QStringLiteral("/Tool")));
  ASSERT_EQ(f.model->undo().size(), 3);
  EXPECT_EQ(f.model->undo().first().original, f.d.appImage);
  // One journal entry holds the three.
  ASSERT_EQ(f.journal.entries().size(), 1);
  EXPECT_EQ(f.journal.entries().first().items.size(), 3);

  f.revert();
  EXPECT_EQ(f.model->restored(), QStringLiteral("Tool"));
  EXPECT_FALSE(f.model->restoredFilesOnly());
  EXPECT_TRUE(exists(f.d.appImage));
  EXPECT_TRUE(exists(tool.entry));
  EXPECT_TRUE(exists(f.config + QStringLiteral("/Tool/settings.ini")));
  EXPECT_FALSE(f.model->lastRemoved().has_value());
  EXPECT_EQ(f.app(QStringLiteral("Tool")).kind, AppKind::appImage);  // listed again
}

TEST(DesktopApps, FlatpakRemovesItsApplicationAndItsFilesGoToTheTrash) {
  DeskFlow f;
  f.start();
  ASSERT_EQ(f.found(QStringLiteral("Paint")), QStringList{QStringLiteral("app/org.flat.Paint +")});
  f.flatpakWorks = false;
  f.uninstall();
  EXPECT_EQ(f.model->notRemoved(), QStringLiteral("Paint"));
  EXPECT_TRUE(exists(f.d.home + QStringLiteral("/.var/app/org.flat.Paint")));  // nothing moved
  EXPECT_FALSE(f.model->lastRemoved().has_value());

  f.flatpakWorks = true;
  f.found(QStringLiteral("Paint"));
  f.uninstall();
  EXPECT_EQ(f.flatpakRemoved, QStringList{QStringLiteral("org.flat.Paint")});
  ASSERT_TRUE(f.model->lastRemoved().has_value());
  EXPECT_FALSE(f.model->lastRemoved()->appInTrash);
  EXPECT_FALSE(f.model->notRemoved().has_value());
  EXPECT_FALSE(exists(f.d.home + QStringLiteral("/.var/app/org.flat.Paint")));
  ASSERT_EQ(f.model->undo().size(), 1);  // only its files are in the Trash
  EXPECT_EQ(f.journal.entries().size(), 1);

  f.revert();
  EXPECT_EQ(f.model->restored(), QStringLiteral("Paint"));
  EXPECT_TRUE(f.model->restoredFilesOnly());
  EXPECT_TRUE(exists(f.d.home + QStringLiteral("/.var/app/org.flat.Paint")));
}

TEST(DesktopApps, PackagesAreNotUninstalledHere) {
  DeskFlow f;
  f.start();
  InstalledApp editor = f.app(QStringLiteral("Éditeur"));
  ASSERT_FALSE(editor.id.isEmpty());
  editor.kind = AppKind::package;
  f.model->prepare(editor);
  waitFor([&] { return !f.model->findingLeftovers(); });
  f.model->uninstall();
  EXPECT_FALSE(f.model->uninstalling());
  EXPECT_TRUE(exists(editor.url));
}

TEST(DesktopApps, UninstallTakesOnlyWhatHoldsTheApplicationAlone) {
  DeskFlow f;
  const QString h = f.d.home;
  file(h + QStringLiteral("/.config/user-dirs.dirs"),
       "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/apps/Jukebox/Music\"\nXDG_DOWNLOAD_DIR=\"$HOME/Programs\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Apps/Films\"\nXDG_PUBLICSHARE_DIR=\"$HOME/\"\n");
  // Each application: its program under the home, and its menu entry in the user's folder.
  const auto install = [&](const QString& id, const QString& relative, const QString& name = {}) {
    const QString p = program(h + u'/' + relative);
    entry(f.d.userApps + u'/' + id + QStringLiteral(".desktop"), QStringLiteral("Name=%1\nExec=%2\n").arg(name.isEmpty() ? id : name, p));
  };
  install(QStringLiteral("backup"), QStringLiteral("Documents/tools/backup.sh"));
  file(h + QStringLiteral("/Documents/letter.odt"));
  install(QStringLiteral("foo"), QStringLiteral("Applications/Foo/foo"));
  install(QStringLiteral("suite"), QStringLiteral(".local/opt/Suite/bin/run"));
  install(QStringLiteral("idea"), QStringLiteral("Applications/Toolbox/apps/idea/bin/idea"));
  install(QStringLiteral("pycharm"), QStringLiteral("Applications/Toolbox/apps/pycharm/bin/pycharm"));
  install(QStringLiteral("optbin"), QStringLiteral("opt/bin/tool"));
  // The program's nearest folder goes, never the folder around it with what lies beside.
  install(QStringLiteral("tool"), QStringLiteral("apps/work/tool/run.sh"));
  file(h + QStringLiteral("/apps/work/thesis.odt"));
  install(QStringLiteral("studio"), QStringLiteral("opt/android/android-studio/bin/studio.sh"), QStringLiteral("Android Studio"));
  file(h + QStringLiteral("/opt/android/Sdk/platform-tools/adb"));
  install(QStringLiteral("notes"), QStringLiteral("Applications/Notes/bin/notes"));
  install(QStringLiteral("loose"), QStringLiteral("Apps/loose-tool"));
  install(QStringLiteral("jukebox"), QStringLiteral("apps/Jukebox/jukebox"));
  install(QStringLiteral("get"), QStringLiteral("Programs/Get/get"));
  install(QStringLiteral("player"), QStringLiteral("Apps/Films/player"));
  install(QStringLiteral("linked"), QStringLiteral("Documents/Linked/run"));
  QFile::link(h + QStringLiteral("/Documents/Linked"), h + QStringLiteral("/Applications/Linked"));
  entry(f.d.userApps + QStringLiteral("/linked.desktop"), QStringLiteral("Name=linked\nExec=%1/Applications/Linked/run\n").arg(h));
  // A system entry running a program of the home: neither its entry nor the program is the user's to remove.
  entry(f.d.systemApps + QStringLiteral("/shared.desktop"), QStringLiteral("Name=shared\nExec=%1/Documents/tools/backup.sh\n").arg(h));
  f.start();

  const auto entryOf = [&](const char* id) { return f.d.userApps + u'/' + QLatin1String(id) + QStringLiteral(".desktop"); };
  struct Case {
    const char* name;
    AppKind kind;
    QStringList moved;  // what the uninstall takes of the application itself
  };
  const Case cases[] = {
      {"backup", AppKind::launcher, {entryOf("backup")}},  // never ~/Documents
      {"foo", AppKind::home, {h + QStringLiteral("/Applications/Foo"), entryOf("foo")}},
      {"suite", AppKind::home, {h + QStringLiteral("/.local/opt/Suite"), entryOf("suite")}},
      {"Tool", AppKind::appImage, {f.d.appImage, entryOf("appimagekit-tool")}},
      {"Game", AppKind::home, {h + QStringLiteral("/opt/Game"), entryOf("game")}},
      // Each of the tool box's applications has its own folder; the tool box holds both.
      {"idea", AppKind::home, {h + QStringLiteral("/Applications/Toolbox/apps/idea"), entryOf("idea")}},
      {"pycharm", AppKind::home, {h + QStringLiteral("/Applications/Toolbox/apps/pycharm"), entryOf("pycharm")}},
      {"optbin", AppKind::launcher, {entryOf("optbin")}},    // a prefix's bin folder
      {"tool", AppKind::home, {h + QStringLiteral("/apps/work/tool"), entryOf("tool")}},
      {"Android Studio", AppKind::home, {h + QStringLiteral("/opt/android/android-studio"), entryOf("studio")}},
      {"notes", AppKind::home, {h + QStringLiteral("/Applications/Notes"), entryOf("notes")}},
      {"loose", AppKind::launcher, {entryOf("loose")}},      // straight in ~/Apps
      {"jukebox", AppKind::launcher, {entryOf("jukebox")}},  // holds the music folder
      {"get", AppKind::launcher, {entryOf("get")}},          // inside the downloads folder
      {"player", AppKind::launcher, {entryOf("player")}},    // is the videos folder
      {"linked", AppKind::launcher, {entryOf("linked")}},    // a link to a folder of documents
      {"shared", AppKind::other, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstalledApp app = f.app(QString::fromLatin1(c.name));
    ASSERT_FALSE(app.id.isEmpty());
    EXPECT_EQ(app.kind, c.kind);
    EXPECT_EQ(f.model->ownPaths(app), c.moved);
    EXPECT_EQ(app.removable(), !c.moved.isEmpty());
  }

  // The sheet names each of them.
  const InstalledApp foo = f.app(QStringLiteral("foo"));
  const UninstallSheet sheet(*f.model, foo, {});
  QStringList named;
  for (const auto* line : sheet.findChildren<AppsUi::ElidedLine*>(QStringLiteral("ownPath"))) named << line->text();
  EXPECT_EQ(named, (QStringList{Disk::tildePath(h + QStringLiteral("/Applications/Foo")), Disk::tildePath(entryOf("foo"))}));

  // Uninstalling the script's launcher takes its entry and nothing of the documents.
  f.found(QStringLiteral("backup"));
  f.uninstall();
  ASSERT_TRUE(f.model->lastRemoved().has_value());
  EXPECT_FALSE(exists(entryOf("backup")));
  EXPECT_TRUE(exists(h + QStringLiteral("/Documents/tools/backup.sh")));
  EXPECT_TRUE(exists(h + QStringLiteral("/Documents/letter.odt")));
  ASSERT_EQ(f.model->undo().size(), 1);
  EXPECT_EQ(f.model->undo().first().original, entryOf("backup"));

  // The tool's folder, and nothing beside it.
  f.found(QStringLiteral("tool"));
  f.uninstall();
  EXPECT_FALSE(exists(h + QStringLiteral("/apps/work/tool")));
  EXPECT_TRUE(exists(h + QStringLiteral("/apps/work/thesis.odt")));
  EXPECT_FALSE(exists(entryOf("tool")));

  // A folder put in the place of the scanned one is not the application the plan named.
  f.found(QStringLiteral("notes"));
  const QString notes = h + QStringLiteral("/Applications/Notes");
  ASSERT_TRUE(QDir().rename(notes, h + QStringLiteral("/Applications/Notes.old")));
  file(notes + QStringLiteral("/bin/notes"), "#!/bin/sh\n");
  file(notes + QStringLiteral("/diary.txt"));
  f.uninstall();
  EXPECT_EQ(f.model->blocked(), QStringLiteral("notes"));
  EXPECT_TRUE(exists(notes + QStringLiteral("/diary.txt")));
  EXPECT_TRUE(exists(entryOf("notes")));
}

TEST(DesktopApps, OnlyAFolderNamedAfterTheApplicationIsItsOwn) {
  DeskFlow f;
  const QString h = f.d.home;
  // Each entry: its id, its keys, its program under the home.
  const auto install = [&](const QString& id, const QString& keys, const QString& relative) {
    const QString p = program(h + u'/' + relative);
    entry(f.d.userApps + u'/' + id + QStringLiteral(".desktop"), keys + QStringLiteral("\nExec=%1\n").arg(p));
  };
  // Folders of other work, each holding a program that a menu entry runs.
  install(QStringLiteral("backup"), QStringLiteral("Name=Backup"), QStringLiteral("apps/scripts/backup.sh"));
  file(h + QStringLiteral("/apps/scripts/notes.txt"));
  program(h + QStringLiteral("/apps/scripts/sync.sh"));
  install(QStringLiteral("build"), QStringLiteral("Name=Build"), QStringLiteral("Programs/work/build.sh"));
  file(h + QStringLiteral("/Programs/work/chapter1.tex"));
  install(QStringLiteral("foo"), QStringLiteral("Name=Foo"), QStringLiteral("opt/tools/bin/foo"));
  program(h + QStringLiteral("/opt/tools/bin/bar"));
  // Folders named after their application: by its name, loosely, its untranslated name, its
  // desktop file id, its window class, or followed by a version.
  install(QStringLiteral("jetbrains-studio"), QStringLiteral("Name=Android Studio\nName[fr]=Studio Android"),
          QStringLiteral("opt/android-studio/bin/studio.sh"));
  install(QStringLiteral("org.kde.krita"), QStringLiteral("Name=Peinture"), QStringLiteral("Applications/krita/bin/krita"));
  install(QStringLiteral("telegram"), QStringLiteral("Name=Messages\nStartupWMClass=TelegramDesktop"),
          QStringLiteral(".local/opt/Telegram_Desktop/Telegram"));
  install(QStringLiteral("blender"), QStringLiteral("Name=Blender"), QStringLiteral("Apps/blender-4.0.2-linux-x64/blender"));
  // A name that only begins the folder's is not the folder's.
  install(QStringLiteral("note"), QStringLiteral("Name=Note"), QStringLiteral("Applications/Notebook/note"));
  f.start();

  const auto entryOf = [&](const char* id) { return f.d.userApps + u'/' + QLatin1String(id) + QStringLiteral(".desktop"); };
  struct Case {
    const char* name;
    QString folder;  // the folder that goes with it, or none: only its menu entry
    const char* id;
  };
  const Case cases[] = {
      {"Backup", {}, "backup"},
      {"Build", {}, "build"},
      {"Foo", {}, "foo"},
      {"Studio Android", h + QStringLiteral("/opt/android-studio"), "jetbrains-studio"},
      {"Peinture", h + QStringLiteral("/Applications/krita"), "org.kde.krita"},
      {"Messages", h + QStringLiteral("/.local/opt/Telegram_Desktop"), "telegram"},
      {"Blender", h + QStringLiteral("/Apps/blender-4.0.2-linux-x64"), "blender"},
      {"Note", {}, "note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InstalledApp app = f.app(QString::fromUtf8(c.name));
    ASSERT_FALSE(app.id.isEmpty());
    EXPECT_EQ(app.kind, c.folder.isEmpty() ? AppKind::launcher : AppKind::home);
    const QStringList own = c.folder.isEmpty() ? QStringList{entryOf(c.id)} : QStringList{c.folder, entryOf(c.id)};
    EXPECT_EQ(f.model->ownPaths(app), own);
  }

  // Uninstalling the script's entry leaves the folder and what it holds.
  f.found(QStringLiteral("Backup"));
  f.uninstall();
  ASSERT_TRUE(f.model->lastRemoved().has_value());
  EXPECT_FALSE(exists(entryOf("backup")));
  for (const char* kept : {"/apps/scripts/backup.sh", "/apps/scripts/notes.txt", "/apps/scripts/sync.sh"})
    EXPECT_TRUE(exists(h + QLatin1String(kept))) << kept;
}

// The banner after an uninstall says what went: the application's folder, its menu entry alone
// when the folder around its program holds other work, or Flatpak's removal.
TEST(DesktopApps, TheUninstallBannerSaysWhatWent) {
  DeskFlow f;
  const QString h = f.d.home;
  const QString script = program(h + QStringLiteral("/Documents/tools/backup.sh"));
  entry(f.d.userApps + QStringLiteral("/backup.desktop"), QStringLiteral("Name=Backup\nExec=%1\n").arg(script));
  file(f.config + QStringLiteral("/Backup/settings.ini"));
  file(h + QStringLiteral("/.var/app/org.flat.Paint/config/settings"), QByteArray(5000, 's'));
  f.start();
  struct Case {
    const char* name;
    bool withFiles;  // its hidden files ticked
    std::function<QString(qint64 trashed)> text;
  };
  const Case cases[] = {
      {"Game", false, [](qint64 t) { return L("%@ est désinstallée. %@ dans la Corbeille : l'app et tous ses fichiers.", "Game", Fmt::bytes(t)); }},
      {"Backup", false,
       [](qint64 t) { return L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu.", "Backup", Fmt::bytes(t)); }},
      {"Paint", true,
       [](qint64 t) { return L("%@ est désinstallée, elle revient en la réinstallant. %@ dans la Corbeille : ses fichiers cachés.", "Paint", Fmt::bytes(t)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList found = f.found(QString::fromLatin1(c.name));
    if (!c.withFiles)
      for (const Leftover& l : f.model->leftovers()) f.model->setLeftoverSelected(l.id, false);
    f.uninstall();
    ASSERT_TRUE(f.model->lastRemoved());
    const AppsView view(*f.model);
    EXPECT_EQ(view.bannerText(QStringLiteral("removed")).toStdString(), c.text(f.model->lastRemoved()->trashed).toStdString());
  }
  EXPECT_TRUE(exists(script));
  // The entry with its hidden files says so.
  EXPECT_EQ(AppsView::removedText("Backup", 8192, 0, true, true, 1),
            L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu et ses fichiers cachés.", "Backup", Fmt::bytes(8192)));
}
