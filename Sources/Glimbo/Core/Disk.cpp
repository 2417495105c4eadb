#include "Core/Disk.h"


#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <string>

#include "Core/ScanActivity.h"
#include "Platform/Access.h"
#include "Platform/PathBytes.h"
#include "Platform/Walker.h"

size_t qHash(const Moved& m, size_t seed) { return qHashMulti(seed, m.original, m.inTrash); }

namespace Disk {

QString home() {
  static const QString h = Platform::homeFolder();
  return h;
}

QString tildePath(const QString& path) {
  const QString h = home();
  if (h.isEmpty() || h == QLatin1String("/")) return path;
  if (path == h) return QStringLiteral("~");
  if (path.startsWith(h) && path.at(h.size()) == u'/') return QStringLiteral("~") + path.mid(h.size());
  return path;
}

namespace {
std::optional<Moved> trashed(const QString& path, const std::optional<Platform::FileIdentity>& seen) {
  // Checked and moved through one handle of the folder that holds it, reached without a link: a
  // folder another program writes may become one at any moment.
  const std::optional<QString> out = Platform::moveToTrash(path, seen);
  if (!out) return std::nullopt;
  return Moved{path, *out};
}
}  // namespace

std::optional<Moved> trashKeepingTrace(const QString& path) { return trashed(path, std::nullopt); }

std::optional<Moved> trashKeepingTrace(const QString& path, const Platform::FileIdentity& seen) { return trashed(path, seen); }

int restore(const QList<Moved>& items) {
  int count = 0;
  for (const Moved& m : items) {
    // A dangling link at the former place counts as taken: nothing is ever replaced.
    if (m.original.isEmpty() || Platform::existsNoFollow(m.original)) continue;
    // The put-back makes the missing folders itself, never through a link.
    if (Platform::putBack(m.inTrash, m.original)) ++count;
  }
  return count;
}

bool remove(const QString& path) {
  const std::optional<Platform::FileIdentity> now = Platform::identity(path);
  return now && Platform::removeSeen(path, *now);
}

bool canRead(const QString& folder) {
  if (folder.isEmpty()) return false;
  return Platform::canListFolder(folder);
}

qint64 size(const QString& path) { return size(path, nullptr); }

qint64 size(const QString& path, const std::atomic<bool>* cancel) {
  const std::optional<Platform::FileIdentity> id = Platform::identity(path);
  if (path.isEmpty() || !id) return 0;
  // The item itself when it is not a folder: a link is measured as the link, never its target.
  if (id->kind != Platform::FileIdentity::Kind::folder) return Platform::allocatedSize(path);
  return Platform::walk(Platform::encodePath(path), measuring(cancel)).allocated;
}

Platform::WalkOptions measuring(const std::atomic<bool>* cancel) {
  // Each thread counts its entries and reports them once per folder, so that the shared
  // progress lock is not taken for every entry.
  struct Pending {
    qint64 count = 0;
    QByteArray path;
  };
  static thread_local Pending pending;
  Platform::WalkOptions o;
  o.cancel = cancel;
  o.threads = Platform::walkThreads();
  o.progress = [](const QByteArray& p) {
    if ((pending.count++ & 7) == 0) pending.path = p;
  };
  o.folderDone = [] {
    ScanActivity::shared().recordMany(pending.count, [] { return Platform::decodePath(pending.path); });
    pending = {};
  };
  return o;
}

bool hasFullDiskAccess(const QString& homeFolder, const QString& systemFolder) {
  const QStringList probes = {homeFolder + QStringLiteral("/Library/Safari"), homeFolder + QStringLiteral("/Library/Mail"),
                              homeFolder + QStringLiteral("/Library/Messages"), systemFolder};
  bool answer = true;
  for (const QString& folder : probes) {
    if (!QFileInfo::exists(folder)) continue;
    if (canRead(folder)) return true;
    answer = false;
  }
  return answer;
}

namespace {
std::atomic<bool> accessAssumed{false};
}  // namespace

void assumeFullDiskAccess(bool assumed) { accessAssumed = assumed; }

bool hasFullDiskAccess() {
  if (accessAssumed) return true;
  return hasFullDiskAccess(home(), QStringLiteral("/Library/Application Support/com.apple.TCC"));
}

bool hasFullDiskAccessPermission() { return Platform::fullDiskAccessPermission(); }

bool hasFullDiskAccessSettings() { return Platform::fullDiskAccessPane(); }

void openFullDiskAccessSettings() {
  // Through the platform's opener, which refuses the other system's addresses: where there is no
  // such page nothing leaves the program.
  if (!hasFullDiskAccessSettings()) return;
  Platform::openUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
}
bool setAside(const QString& file, const QDateTime& when) {
  if (!Platform::existsNoFollow(file)) return true;
  const QString stem = file + QStringLiteral(".unreadable-") + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 0; n < 100; ++n) {
    const QString aside = n == 0 ? stem : stem + QStringLiteral("-%1").arg(n);
    if (Platform::existsNoFollow(aside)) continue;
    if (QFile::rename(file, aside)) return true;
  }
  return false;
}

}  // namespace Disk
