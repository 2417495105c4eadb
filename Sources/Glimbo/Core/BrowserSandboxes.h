#pragma once
// Where a browser installed as a Flatpak or a Snap keeps its things: the sandbox gives it folders
// of its own under the home that stand for the home, the configuration and the cache folders.
// One table for every reader of browser data (activity, privacy, cleaning).
#include <QList>
#include <QString>
#include <QStringList>

struct BrowserRoot {
  QString sandbox;      // "Flatpak" or "Snap"; empty for the user's own folders
  QString home;         // stands for the home ("<home>/.mozilla/firefox")
  QStringList configs;  // stand for the configuration folder ("<config>/google-chrome")
  QString cache;        // stands for the cache folder
  bool operator==(const BrowserRoot&) const = default;
};

namespace BrowserSandboxes {
struct Sandboxes {
  QString flatpak;  // its Flatpak application identifier; empty where it has none
  QString snap;     // its Snap name; empty where it has none
  QString owner;    // the name its running programs are known by to the cache cleaning
};
// The browsers (by their identity) that may be installed in a sandbox.
QStringList browsers();
// The sandboxes a browser may be installed as.
Sandboxes of(const QString& bundleID);
// The sandbox folders of that browser that exist under the home: Flatpak's "~/.var/app/<id>",
// then Snap's "~/snap/<name>/common" and the revision "current" names. Links are not taken,
// except Snap's "current", which names a revision beside it; a cache or configuration folder that
// is not a real folder of the user's is left out (empty cache, missing from configs).
QList<BrowserRoot> roots(const QString& bundleID, const QString& home);
// The user's own folders first, then the sandboxes'.
QList<BrowserRoot> all(const QString& bundleID, const QString& home, const QString& config, const QString& cache);
}  // namespace BrowserSandboxes
