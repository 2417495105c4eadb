/*
 * Builds the list of installed applications from two sources: ".app" bundles found under the given
 * root folders, and desktop entries reported by the platform layer. The walk hands bundle paths to
 * a callback, which reads the property list, drops what should not be listed and fills an
 * InstalledApp; desktop records are appended after that. Searching and sorting work on a copy of
 * the finished list, so neither needs a new scan. The scanning functions keep no state between
 * calls: what they need comes in through AppsEnv or their arguments.
 */
#include "Apps/AppInventory.h"

#include <plist/plist.h>

#include <cstdlib>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "Apps/AppsModel.h"
#include "Core/I18n.h"
#include "Core/Plist.h"
#include "Platform/Platform.h"

namespace AppInventory {
namespace {

// Whether the path names a folder (a link to a folder counts: a bundle may be linked).
bool isFolder(const QString& path) {
  const auto f = Platform::facts(path, true);
  return f && f->identity.kind == Platform::FileIdentity::Kind::folder;
}

// Whether the path names a folder itself, not a link to one: only those are walked into.
bool isRealFolder(const QString& path) {
  const auto id = Platform::identity(path);
  return id && id->kind == Platform::FileIdentity::Kind::folder;
}

// The length test leaves out an entry named just ".app", whose display name would be empty once
// scanApps chops the last four characters.
bool isCandidate(const QString& name) {
  // The extension is compared exactly: "Tool.APP" is not an application.
  return name.size() > 4 && name.endsWith(QLatin1String(".app"), Qt::CaseSensitive);
}

}  // namespace

std::optional<BundleInfo> read(const QString& bundle) {
  if (!isFolder(bundle)) return std::nullopt;
  BundleInfo info;
  // The first of the two paths that exists decides. A file that is there but cannot be read, or
  // whose root is not a dictionary, ends the search with the default fields; the second path is
  // not tried after it.
  for (const char* rel : {"/Contents/Info.plist", "/Info.plist"}) {
    const QString file = bundle + QLatin1String(rel);
    if (!Platform::facts(file, true)) continue;  // nothing there, a dangling link included
    // An information dictionary is small; a huge file (or a device, a pipe) is not one.
    const std::optional<QByteArray> read = Platform::readOutsideFile(file, Plist::kMaxBytes);
    if (!read) return info;
    const Plist::Owned owner = Plist::parse(*read);
    // Borrowed from `owner`, so it must not be used once this pass of the loop ends.
    plist_t root = owner.get();
    if (root && plist_get_node_type(root) == PLIST_DICT) {
      info.identifier = Plist::string(root, "CFBundleIdentifier");
      info.backgroundOnly = Plist::boolean(root, "LSBackgroundOnly").value_or(false);
      info.uiElement = Plist::boolean(root, "LSUIElement").value_or(false);
    }
    return info;
  }
  return info;
}

QStringList entries(const QString& folder) {
  const QDir dir(folder);
  // An empty path must be stopped here, because QDir takes it for the program's current directory
  // and would list that instead.
  if (folder.isEmpty() || !dir.exists()) return {};
  return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void forEachBundle(const QStringList& roots, const std::function<void(const QString&, bool)>& visit) {
  QStringList seenRoots;
  for (const QString& root : roots) {
    // Two roots that are the same folder (a home at "/", a linked folder) would list every
    // application twice.
    const QString key = AppsModel::resolved(root);
    if (seenRoots.contains(key)) continue;
    seenRoots << key;
    for (const QString& name : entries(root)) {
      const QString path = root + u'/' + name;
      // A bundle is recognised by its name alone and is not entered. With the root
      // "/Applications", "Utilities/Term.app" is visited as nested, while
      // "Utilities/More/Term.app" is not reached.
      if (isCandidate(name)) {
        visit(path, false);
      } else if (isRealFolder(path)) {
        for (const QString& child : entries(path))
          if (isCandidate(child)) visit(path + u'/' + child, true);
      }
    }
  }
}

QStringList bundlesIn(const QStringList& roots) {
  QStringList out;
  forEachBundle(roots, [&](const QString& path, bool) { out << path; });
  return out;
}

}  // namespace AppInventory

// Only the id is hashed, so two applications that compare equal must have the same id, or a hash
// container would miss one of them.
size_t qHash(const InstalledApp& app, size_t seed) { return qHash(app.id, seed); }

QString AppsModel::resolved(const QString& path) {
  // Qt returns an empty canonical path when nothing exists there. The cleaned text then stands in,
  // so that missing paths still compare by spelling instead of all being equal.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QList<InstalledApp> AppsModel::scanApps(const AppsEnv& env) {
  QList<InstalledApp> out;
  AppInventory::forEachBundle(env.roots, [&](const QString& candidate, bool nested) {
    const std::optional<AppInventory::BundleInfo> info = AppInventory::read(candidate);
    const std::optional<QString> bundleID = info ? info->identifier : std::nullopt;
    // The final dot matters: "com.apple.mail" is dropped, while "com.applet.mail" stays.
    if (bundleID && bundleID->startsWith(QLatin1String("com.apple."), Qt::CaseSensitive)) return;
    // Compared as plain text, so ownBundle has to be spelled the way the walk builds its paths:
    // root, slash, name.
    if (!env.ownBundle.isEmpty() && candidate == env.ownBundle) return;
    if (info && info->backgroundOnly) return;
    // A menu-bar utility is listed where the user put it, not as a helper in a subfolder.
    if (nested && info && info->uiElement) return;
    InstalledApp app;
    app.id = candidate;
    app.url = candidate;
    app.name = QFileInfo(candidate).fileName();
    // Cannot cut into the name itself: the walk passes only names that end in these four
    // characters and have something before them.
    app.name.chop(4);  // ".app"
    app.bundleID = bundleID;
    app.lastUsed = env.lastUsed ? env.lastUsed(candidate) : std::nullopt;
    app.size = Disk::size(candidate);
    app.seen = Platform::identity(candidate);
    out << app;
  });
  // These are added as they come; the bundle filters above do not apply to them.
  if (env.desktopApps) out << env.desktopApps();
  return out;
}

QList<InstalledApp> AppsModel::scanApps() { return scanApps(AppsEnv::system()); }

// Works in two passes: the first gathers every path whose owner is unknown, so that owners and
// package sizes are each asked for in one call; the second builds one record per entry from those
// answers. Asking inside the second loop would repeat the query for each application.
QList<InstalledApp> AppsModel::desktopInventory(const QList<Platform::DesktopApp>& found, const QString& home) {
  using Platform::AppOrigin;
  // Programs outside the home belong to a package when dpkg says so; asked once for all.
  QStringList programs;
  for (const Platform::DesktopApp& d : found) {
    if (d.origin != AppOrigin::other) continue;
    programs << d.location;
    // The program can lie elsewhere than the location, and either may be the path a package owns.
    if (d.program != d.location) programs << d.program;
  }
  programs.removeDuplicates();
  const QHash<QString, QString> owners = Platform::packagesOwning(programs);
  QStringList packages = owners.values();
  packages.removeDuplicates();
  const QHash<QString, qint64> sizes = Platform::packageSizes(packages);

  QList<InstalledApp> out;
  for (const Platform::DesktopApp& d : found) {
    InstalledApp app;
    app.id = d.entryFile;
    app.url = d.location;
    app.name = d.name;
    app.entry = d.entryFile;
    app.entryId = d.entryId;
    // The Flatpak identifier wins. An entry id is used only when it has the reverse-DNS form;
    // otherwise bundleID stays empty.
    if (!d.flatpakId.isEmpty()) app.bundleID = d.flatpakId;
    else if (Platform::isReverseDns(d.entryId)) app.bundleID = d.entryId;
    // The path whose access date stands for the last use. The program is the default, and the
    // cases below replace it where another path tells more.
    QString usedBy = d.program;
    switch (d.origin) {
      case AppOrigin::flatpakUser:
      case AppOrigin::flatpakSystem:
        app.kind = d.origin == AppOrigin::flatpakUser ? AppKind::flatpakUser : AppKind::flatpakSystem;
        app.size = Disk::size(d.location);
        // Its data folder is what it touches when it runs.
        usedBy = home + QStringLiteral("/.var/app/") + d.flatpakId;
        break;
      case AppOrigin::appImage:
        app.kind = AppKind::appImage;
        app.size = Disk::size(d.location);
        usedBy = d.location;
        break;
      case AppOrigin::home:
        app.kind = AppKind::home;
        app.size = Disk::size(d.location);
        break;
      case AppOrigin::launcher:
        app.kind = AppKind::launcher;
        app.size = Disk::size(d.entryFile);
        break;
      case AppOrigin::package:
      case AppOrigin::other: {
        // The owner of the location comes first, then that of the program. An empty result means
        // no package, and the kind and size follow from it: a packaged application takes its
        // package's size (0 if none was reported), any other is measured on disk.
        app.package = owners.value(d.location, owners.value(d.program));
        app.kind = app.package.isEmpty() ? AppKind::other : AppKind::package;
        app.size = app.package.isEmpty() ? Disk::size(d.location) : sizes.value(app.package);
        break;
      }
    }
    app.lastUsed = usedBy.isEmpty() ? std::nullopt : Platform::accessDate(usedBy);
    app.seen = Platform::identity(app.url);
    app.entrySeen = Platform::identity(app.entry);
    out << app;
  }
  return out;
}

QList<InstalledApp> AppsModel::visible(const QList<InstalledApp>& apps, const QString& search, bool sortBySize) {
  QList<InstalledApp> out;
  if (search.isEmpty()) {
    out = apps;
  } else {
    // The text is not trimmed: a single space keeps the names that hold one.
    for (const InstalledApp& a : apps)
      if (a.name.contains(search, Qt::CaseInsensitive)) out << a;
  }
  // Both sorts are stable: applications of equal size, or with names that collate equal, keep
  // their scan order and do not swap places between two calls.
  if (sortBySize) {
    std::stable_sort(out.begin(), out.end(), [](const InstalledApp& a, const InstalledApp& b) { return a.size > b.size; });
  } else {
    // The collator follows the language of the interface, not the system's, and places accented
    // letters by that language's rules instead of by character code.
    QCollator collator(I18n::english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::French, QLocale::France));
    std::stable_sort(out.begin(), out.end(),
                     [&](const InstalledApp& a, const InstalledApp& b) { return collator.compare(a.name, b.name) < 0; });
  }
  return out;
}

QList<InstalledApp> AppsModel::visible() const { return visible(apps_, search_, sortBySize_); }

bool AppsModel::needsLoad(const QList<InstalledApp>& apps, const std::optional<QDateTime>& lastScan, const QDateTime& now) {
  // An empty list asks for a scan even right after one that found nothing.
  if (apps.isEmpty() || !lastScan) return true;
  // A list exactly staleAfterSeconds old is still fresh. If the clock was set back, the difference
  // is negative and the list also counts as fresh.
  return lastScan->secsTo(now) > staleAfterSeconds;
}
