/*
 * Turns a browser's identity into the sandbox folders it really has on disk. A constant table
 * gives the names, of() looks a row up, and roots() builds paths from it and keeps those that pass
 * the plain folder check. all() puts the caller's own folders in front. No result is kept between
 * calls, so each one reads the disk anew.
 */
#include "Core/BrowserSandboxes.h"

#include <QDir>
#include <QFileInfo>

#include "Platform/Files.h"

namespace BrowserSandboxes {

namespace {
struct Row {
  const char* bundleID;
  const char* flatpak;
  const char* snap;
  const char* owner;
};
// An empty name means no such sandbox, and roots() then skips that branch. Identities must be
// unique, since of() stops at the first match.
const Row kRows[] = {
    {"com.google.Chrome", "com.google.Chrome", "", "google-chrome"},
    {"org.chromium.Chromium", "org.chromium.Chromium", "chromium", "chromium"},
    {"com.brave.Browser", "com.brave.Browser", "brave", "bravesoftware"},
    {"com.microsoft.edgemac", "com.microsoft.Edge", "", "microsoft-edge"},
    {"com.operasoftware.Opera", "com.opera.Opera", "opera", "opera"},
    {"org.mozilla.firefox", "org.mozilla.firefox", "firefox", "mozilla"},
};
}  // namespace

QStringList browsers() {
  QStringList out;
  for (const Row& r : kRows) out << QString::fromLatin1(r.bundleID);
  return out;
}

// An unknown identity gives three empty names, so roots() finds nothing for it.
Sandboxes of(const QString& bundleID) {
  for (const Row& r : kRows)
    if (bundleID == QLatin1String(r.bundleID))
      return {QString::fromLatin1(r.flatpak), QString::fromLatin1(r.snap), QString::fromLatin1(r.owner)};
  return {};
}

QList<BrowserRoot> roots(const QString& bundleID, const QString& home) {
  QList<BrowserRoot> out;
  // An empty home would make paths that start at the root, such as "/.var/app/…".
  if (home.isEmpty()) return out;
  const Sandboxes s = of(bundleID);
  // Everything inside a sandbox is written by the application it holds: its folders are taken
  // only as real folders of the user's, never a link the application could point at other files.
  const auto plainFolder = [](const QString& p) { return Platform::ownPlainFolder(p); };
  const auto plainFolders = [&plainFolder](QStringList paths) {
    paths.removeIf([&plainFolder](const QString& p) { return !plainFolder(p); });
    return paths;
  };
  const auto plainOrNone = [&plainFolder](const QString& p) { return plainFolder(p) ? p : QString(); };
  if (!s.flatpak.isEmpty()) {
    const QString base = home + QStringLiteral("/.var/app/") + s.flatpak;
    if (plainFolder(base))
      out << BrowserRoot{QStringLiteral("Flatpak"), base, plainFolders({base + QStringLiteral("/config")}),
                         plainOrNone(base + QStringLiteral("/cache"))};
  }
  if (!s.snap.isEmpty()) {
    const QString snap = home + QStringLiteral("/snap/") + s.snap;
    if (plainFolder(snap)) {
      QStringList revisions;
      if (plainFolder(snap + QStringLiteral("/common"))) revisions << snap + QStringLiteral("/common");
      // "current" links to the revision in use, a folder beside it; it is read there.
      const QFileInfo current(snap + QStringLiteral("/current"));
      // Empty when the link is missing or dangling, which leaves "common" alone.
      const QString target = current.canonicalFilePath();
      // The target must lie directly in the Snap's folder: "current" leading to "<snap>/42" adds
      // "<snap>/42", while one leading to "/tmp/42" is refused. "common" is refused because it
      // would be listed twice. The path is rebuilt from the given home, so it keeps that prefix
      // even when the home is reached through a link.
      if (!target.isEmpty() && QFileInfo(target).path() == QFileInfo(snap).canonicalFilePath() &&
          QFileInfo(target).fileName() != QLatin1String("common") && plainFolder(snap + u'/' + QFileInfo(target).fileName()))
        revisions << snap + u'/' + QFileInfo(target).fileName();
      // Chromium's Snap keeps its profiles right in the sandbox's home.
      for (const QString& r : revisions)
        out << BrowserRoot{QStringLiteral("Snap"), r, plainFolders({r + QStringLiteral("/.config"), r}),
                           plainOrNone(r + QStringLiteral("/.cache"))};
    }
  }
  return out;
}

QList<BrowserRoot> all(const QString& bundleID, const QString& home, const QString& config, const QString& cache) {
  // The first entry is added unchecked and even for an unknown browser, so the list is never
  // empty.
  return QList<BrowserRoot>{BrowserRoot{QString(), home, {config}, cache}} + roots(bundleID, home);
}

}  // namespace BrowserSandboxes
