#pragma once
// Which installation of a known browser is which: the user's own, its Flatpak or its Snap. One
// reader of "which installation of this browser runs" for every screen that asks (privacy's
// cleaning, the optimisation's quit), and one way of naming an installation.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "Platform/Session.h"

namespace BrowserInstallations {
// The sandboxes' names, as BrowserRoot::sandbox gives them.
inline const QString flatpak = QStringLiteral("Flatpak");
inline const QString snap = QStringLiteral("Snap");

// The file names of a browser's executables (by its identity, as in BrowserSandboxes), and those
// of every known browser: a sandboxed browser may run one named as another's (the Chromium
// Snap's "chrome").
QStringList executables(const QString& bundleID);
QStringList allExecutables();
// The browser's name as its makers write it; empty for an unknown identity.
QString browserName(const QString& bundleID);

// The sandbox a process runs in: "Flatpak" or "Snap" with the application's identifier or the
// Snap's name (empty for a Flatpak known only by its program under "/app"); both empty for the
// user's own programs. Known by the control group's scope ("app-flatpak-<id>-<n>.scope",
// "snap.<name>.<app>-<uuid>.scope"), else by where the program lies ("/app/…", "/snap/<name>/…").
struct Sandbox {
  QString kind;
  QString id;
  bool operator==(const Sandbox&) const = default;
};
Sandbox sandboxOf(const QString& exe, const QString& cgroup);

// Which installation of the browser the process is: empty for the user's own, "Flatpak" or
// "Snap"; nothing when it is not that browser's (another browser's sandbox, another executable).
// A sandbox is known by the process's control group (a Flatpak's or a Snap's scope), else by
// where its program lies ("/snap/<name>/…", a Flatpak's "/app/…").
std::optional<QString> of(const Platform::UserProcess& process, const QString& bundleID);
// The processes of that installation, in the order given.
QList<Platform::UserProcess> processesOf(const QList<Platform::UserProcess>& processes, const QString& bundleID,
                                         const QString& installation);
// Those of the processes whose parent is none of them: the tops of their trees, which close
// the rest when asked to quit.
QList<Platform::UserProcess> tops(const QList<Platform::UserProcess>& processes);

// The browser installation whose sandbox's cache folder (under the home) holds the path itself,
// as its identity and its sandbox ("Flatpak", "Snap"); nothing for any other path.
std::optional<std::pair<QString, QString>> sandboxCacheOwner(const QString& path, const QString& home);

// The running key that guards the installation's cache folders from the cleaning: the name the
// user's own browser is known by there ("chromium"), with the sandbox's for a sandbox
// ("chromium:flatpak"), so that a running sandbox spares its own caches and not the user's, and
// the other way round.
QString cacheKey(const QString& bundleID, const QString& installation);

// One installation's identity: the browser's, with ":flatpak" or ":snap" for a sandbox.
QString key(const QString& bundleID, const QString& installation);
// Its name on screen: the browser's name, followed by its sandbox's where it has one
// ("Firefox (Snap)").
QString name(const QString& browserName, const QString& installation);
}  // namespace BrowserInstallations
