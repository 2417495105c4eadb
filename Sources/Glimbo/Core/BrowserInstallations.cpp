/*
 * Tells which installation of a browser a process or a cache folder belongs to: the system's own,
 * a Flatpak or a Snap. An installation is a string, empty for the system's own. The sandbox is
 * read from a process's control group and executable path, then weighed against what is known of
 * the browser; process filtering rests on that verdict, and the key and name functions turn
 * browser and installation into text.
 */
#include "Core/BrowserInstallations.h"

#include <QFileInfo>
#include <QSet>

#include "Core/BrowserSandboxes.h"
#include "Core/I18n.h"
#include "Platform/Processes.h"

namespace BrowserInstallations {

namespace {
struct Known {
  const char* bundleID;
  const char* name;
  QStringList executables;
};

// The table is static, so the pointers that known() hands out into it stay valid between calls.
const QList<Known>& table() {
  static const QList<Known> t{
      {"com.google.Chrome", "Google Chrome", {QStringLiteral("chrome")}},
      {"org.chromium.Chromium", "Chromium", {QStringLiteral("chromium"), QStringLiteral("chromium-browser")}},
      {"com.brave.Browser", "Brave", {QStringLiteral("brave")}},
      {"com.microsoft.edgemac", "Microsoft Edge", {QStringLiteral("msedge")}},
      {"com.operasoftware.Opera", "Opera", {QStringLiteral("opera")}},
      {"org.mozilla.firefox", "Firefox", {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
  };
  return t;
}

const Known* known(const QString& bundleID) {
  for (const Known& k : table())
    if (bundleID == QLatin1String(k.bundleID)) return &k;
  return nullptr;
}

// The Snap named by a control group's scope ("snap.<name>.<app>-<uuid>.scope"), or empty.
QString snapScope(const QString& cgroup) {
  // A group ending in "/snap.firefox.firefox-12ab.scope" gives "firefox", the part between the
  // first two dots.
  const QString scope = cgroup.section(u'/', -1);
  if (!scope.startsWith(QLatin1String("snap.")) || !scope.endsWith(QLatin1String(".scope"))) return {};
  return scope.section(u'.', 1, 1);
}
}  // namespace

QStringList executables(const QString& bundleID) {
  const Known* k = known(bundleID);
  return k ? k->executables : QStringList{};
}

QStringList allExecutables() {
  QStringList out;
  for (const Known& k : table()) out += k.executables;
  out.removeDuplicates();
  return out;
}

QString browserName(const QString& bundleID) {
  const Known* k = known(bundleID);
  return k ? QString::fromLatin1(k->name) : QString();
}

// The control group is asked first since it names the sandbox; the path is the fallback, where
// "/snap/firefox/42/x" gives "firefox". An empty kind means no sandbox.
Sandbox sandboxOf(const QString& exe, const QString& cgroup) {
  if (const auto id = Platform::flatpakOfControlGroup(cgroup)) return {flatpak, *id};
  if (const QString name = snapScope(cgroup); !name.isEmpty()) return {snap, name};
  if (exe.startsWith(QLatin1String("/snap/")) && !exe.section(u'/', 2, 2).isEmpty()) return {snap, exe.section(u'/', 2, 2)};
  // A Flatpak started without its own scope still runs from the sandbox's "/app".
  if (exe.startsWith(QLatin1String("/app/"))) return {flatpak, {}};
  return {};
}

// Has three outcomes: nullopt when the process is not this browser, an empty string for the
// system's own installation, otherwise the sandbox kind.
std::optional<QString> of(const Platform::UserProcess& p, const QString& bundleID) {
  const Known* k = known(bundleID);
  if (!k) return std::nullopt;
  const BrowserSandboxes::Sandboxes s = BrowserSandboxes::of(bundleID);
  const Sandbox box = sandboxOf(p.exe, p.cgroup);
  // A named sandbox decides alone, whatever the executable is called, so helper programs inside it
  // count as the browser too.
  if (!box.id.isEmpty()) {
    if (box.id == (box.kind == flatpak ? s.flatpak : s.snap)) return box.kind;
    return std::nullopt;
  }
  if (!k->executables.contains(QFileInfo(p.exe).fileName())) return std::nullopt;
  // Only a Flatpak without an identifier gets here as a sandbox; it was recognised by its
  // executable name, and counts only if the browser has a known Flatpak.
  if (box.kind == flatpak) {
    if (s.flatpak.isEmpty()) return std::nullopt;
    return flatpak;
  }
  return QString();
}

QList<Platform::UserProcess> processesOf(const QList<Platform::UserProcess>& processes, const QString& bundleID,
                                         const QString& installation) {
  QList<Platform::UserProcess> out;
  // A nullopt equals no string, so an empty installation selects the system's own processes and
  // not those of other programs.
  for (const Platform::UserProcess& p : processes)
    if (of(p, bundleID) == installation) out << p;
  return out;
}

QList<Platform::UserProcess> tops(const QList<Platform::UserProcess>& processes) {
  // All process numbers are gathered first because a child may be listed before its parent. With
  // 10 (parent 1) and 11 (parent 10), only 10 is kept.
  QSet<qint64> all;
  for (const Platform::UserProcess& p : processes) all.insert(p.pid);
  QList<Platform::UserProcess> out;
  for (const Platform::UserProcess& p : processes)
    if (!all.contains(p.parent)) out << p;
  return out;
}

std::optional<std::pair<QString, QString>> sandboxCacheOwner(const QString& path, const QString& home) {
  // The comparison is with the parent folder, so only direct children of a browser's cache folder
  // have an owner, not the folder itself or anything deeper.
  const QString folder = QFileInfo(path).path();
  for (const QString& bundleID : BrowserSandboxes::browsers())
    for (const BrowserRoot& root : BrowserSandboxes::roots(bundleID, home))
      if (folder == root.cache) return std::pair{bundleID, root.sandbox};
  return std::nullopt;
}

QString cacheKey(const QString& bundleID, const QString& installation) {
  const QString owner = BrowserSandboxes::of(bundleID).owner;
  // Without an owner the result stays empty instead of becoming a key that starts with a colon.
  if (owner.isEmpty() || installation.isEmpty()) return owner;
  return owner + u':' + installation.toLower();
}

QString key(const QString& bundleID, const QString& installation) {
  // Only the installation is lower-cased; the browser's identifier keeps its letter case.
  return installation.isEmpty() ? bundleID : bundleID + u':' + installation.toLower();
}

QString name(const QString& browserName, const QString& installation) {
  if (installation.isEmpty()) return browserName;
  return L("%@ (%@)", browserName, installation);
}

}  // namespace BrowserInstallations
