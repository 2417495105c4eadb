#pragma once
// The applications of this machine as its desktop knows them: the desktop entries of the menus
// (user, system and Flatpak folders), where each application is installed, who installed it
// (a package, Flatpak, an AppImage, the user in the home folder), and the programs that install,
// remove and update them (dpkg, Flatpak, the software center, PackageKit, apt).
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// `home`: a folder of the home holding the application alone; `launcher`: a program of the home
// without such a folder, whose own menu entry is the user's (only that entry can go).
enum class AppOrigin { package, flatpakUser, flatpakSystem, appImage, home, launcher, other };

// One application of the menus.
struct DesktopApp {
  QString entryId;    // the desktop file id ("org.gnome.Calculator", "vlc")
  QString entryFile;  // the desktop entry's file
  QString name;       // as the desktop shows it (localised)
  QString icon;       // the entry's Icon: a theme name or a file
  QString program;    // the program it starts, as a path ("" when not found)
  QString flatpakId;  // Flatpak applications only
  AppOrigin origin = AppOrigin::other;
  // Where it lives: the AppImage file, its own install folder in the home, the Flatpak deployment
  // folder, or the program (of a package, or of the home without a folder of its own).
  QString location;
  bool operator==(const DesktopApp&) const = default;
};

// The folders that hold the applications' desktop entries. An entry id found in several
// counts where the first folder of all() holds it: the user's own entries override the others.
struct EntryFolders {
  QString user;           // in the user's data home
  QStringList data;       // the data folders' (XDG_DATA_DIRS), absolute ones only
  QString flatpakUser;    // Flatpak's exports, the user's installation's then the system's,
  QString flatpakSystem;  // even where the session did not add them to the data folders
  QString snap;           // snapd's, likewise
  // In that order, each folder once.
  QStringList all() const;
  // From a data home and an XDG_DATA_DIRS value ("/usr/local/share:/usr/share" when empty):
  // a relative folder there would depend on where the program runs, so it is skipped.
  static EntryFolders of(const QString& dataHome, const QString& dataDirs);
  // This session's.
  static EntryFolders system();
};
// This session's entry folders, first the one that wins: EntryFolders::system().all().
QStringList desktopEntryFolders();

// Where the desktop's applications are; tests give fixture trees.
struct AppFolders {
  QString home;
  QStringList applications;  // "applications" folders, the user's first (it overrides)
  QString userFlatpak;       // the user's Flatpak installation
  QString systemFlatpak;     // the system's
  QStringList desktops;      // the current desktop's names (XDG_CURRENT_DESKTOP)
  QString locale;            // for localised names ("fr_FR")
  QString ownProgram;        // the running program: never listed
  QString config;            // the user's configuration folder, for its "user-dirs.dirs" (~/.config when empty)
  static AppFolders system();
};

// The folder of the home that holds an application's program (a real path) and that application
// alone, as far as the program tells: below a place for applications (~/Applications, ~/opt…),
// the program's nearest folder not named like a prefix's (bin, share, lib…), not a link, and
// neither an XDG user folder, nor holding one, nor inside one. Empty when there is none.
// (Whether it holds another application is judged among all entries.)
QString ownFolder(const QString& program, const QString& home, const QStringList& userFolders);

// The applications a user sees in the menus (type Application, not hidden, not NoDisplay, shown
// in this desktop, its TryExec found), leaving out the desktop's own core components and the
// running program. An id met twice counts once, where the earlier folder holds it.
QList<DesktopApp> desktopApps(const AppFolders& folders);
// Whether an identifier has the reverse-DNS form ("org.gnome.Calculator").
bool isReverseDns(const QString& id);

// ---- Packages (dpkg) ----
// `dpkg-query -S` output: owned path -> package (the first one when several own it).
QHash<QString, QString> parseDpkgSearch(const QString& output);
// `dpkg-query -W -f '${Package}\t${Installed-Size}\n'` output: package -> bytes.
QHash<QString, qint64> parseDpkgSizes(const QString& output);
// The packages that own the paths, and the installed sizes of packages; empty without dpkg.
QHash<QString, QString> packagesOwning(const QStringList& paths);
QHash<QString, qint64> packageSizes(const QStringList& packages);

// When the item was last read (its access date), a final link followed.
std::optional<QDateTime> accessDate(const QString& path);

// ---- Running applications ----
// What a process tells of the application it belongs to: the AppImage it runs from (its APPIMAGE
// variable), or the Flatpak application and the folder of its deployment.
struct ProcessApp {
  QString appImage;
  QString flatpakId;
  QString flatpakPath;
};
ProcessApp processApp(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));
// The [Application] name and [Instance] app-path of a sandbox's ".flatpak-info".
ProcessApp parseFlatpakInfo(const QString& text);

// ---- Flatpak ----
// The flatpak program, when installed.
std::optional<QString> flatpakProgram();
// Whether an application is installed in the user's (under `home`) or the system's installation.
bool flatpakInstalled(const QString& id, const QString& home,
                      const QString& systemInstallation = QStringLiteral("/var/lib/flatpak"));

// ---- Software center ----
// The desktop's software center where one is installed (GNOME Software, Discover).
struct SoftwareCenter {
  enum class Kind { gnome, discover } kind = Kind::gnome;
  QString program;
};
std::optional<SoftwareCenter> softwareCenter();
// Opens it on its updates page, or on one application (by its desktop file id); false when
// there is none or it could not be started.
bool openSoftwareUpdates();
bool openInSoftwareCenter(const QString& entryId);

// ---- System updates ----
// PackageKit's package ids ("name;version;arch;data") as "name version".
QStringList parsePackageKitIds(const QStringList& ids);
// `apt list --upgradable` output as "name version".
QStringList parseAptUpgradable(const QString& output);
// The system's pending updates: from PackageKit over the system bus where it answers, else from
// apt's cache. Nothing when neither can tell; `available` says whether any source exists here.
struct SystemUpdateList {
  bool available = false;
  std::optional<QStringList> titles;
};
SystemUpdateList systemUpdates(int timeoutMs);
// The tool systemUpdates reads them with: PackageKit where its service is installed, else apt;
// told from the installed files, without starting either.
enum class PackageTool { none, packageKit, apt };
PackageTool systemPackageTool();


// ---- Program owners ----
// The application an executable belongs to: its install folder and display name.
struct AppOwner {
  QString folder;
  QString name;
  QString icon;  // the desktop entry's icon (a theme name or a file), when known
  bool operator==(const AppOwner&) const = default;
};
// `names` maps an install folder to the name of the desktop entry that launches it; `home` is
// the user's home. Folders under the shared system roots count only with a desktop entry.
std::optional<AppOwner> applicationOf(const QString& executable, const QString& home,
                                      const QHash<QString, QString>& names);
// The same with this machine's desktop entries (read once, re-read every few minutes).
std::optional<AppOwner> applicationOf(const QString& executable);
// Install folder -> display name, from the desktop entries found in `dirs`.
QHash<QString, QString> desktopApplications(const QStringList& dirs, const QString& home);

}  // namespace Platform
