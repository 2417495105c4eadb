#include "Cleaning/CleanCategory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "Core/Disk.h"
#include "Platform/Platform.h"
#include "Platform/Walker.h"

qint64 CleanCategory::total() const {
  qint64 sum = 0;
  for (const CleanItem& i : items)
    if (i.selected) sum += i.size;
  return sum;
}

namespace CleanItems {
QStringList list(const QString& folder) {
  if (folder.isEmpty()) return {};
  // One level through the walker: names kept as their bytes, and a mount point (another volume
  // mounted inside) never listed, so never emptied with the folder.
  QStringList out;
  Platform::WalkOptions o;
  o.enter = [](const Platform::WalkEntry&) { return false; };
  // The folder itself may be a link the user made (a cache folder kept on another disk): its
  // entries are still named under the folder as given.
  const QByteArray root = Platform::encodePath(QDir::cleanPath(folder));
  const QFileInfo fi(QDir::cleanPath(folder));
  const QByteArray real = fi.isSymLink() ? Platform::encodePath(fi.canonicalFilePath()) : root;
  if (real.isEmpty()) return {};
  o.visit = [&](const Platform::WalkEntry& e) {
    if (!e.mountPoint) out << Platform::decodePath(root + e.path.mid(real.size()));
  };
  Platform::walk(real, o);
  return out;
}

bool isTrashName(const QString& name) {
  static const QRegularExpression volumeTrash(QStringLiteral("^\\.Trash(-\\d+)?$"));
  return name == QLatin1String("Trash") || volumeTrash.match(name).hasMatch();
}

QStringList withoutTrashes(QStringList paths) {
  paths.removeIf([](const QString& p) { return isTrashName(QFileInfo(p).fileName()); });
  return paths;
}

QList<CleanItem> sized(const QStringList& paths, qint64 minimum) {
  QList<CleanItem> items;
  for (const QString& p : paths) {
    CleanItem item(p, Disk::size(p));
    if (item.size < minimum) continue;
    remember(item);
    items.append(item);
  }
  std::stable_sort(items.begin(), items.end(), [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
  return items;
}

void remember(CleanItem& item) {
  item.guard.identity = Disk::identity(item.url);
  item.guard.born = birth(item.url);
}

bool unchanged(const CleanItem& item) {
  if (item.guard.identity && Disk::identity(item.url) != item.guard.identity) return false;
  return !item.guard.born || birth(item.url) == item.guard.born;
}

std::optional<qint64> birth(const QString& path) { return Platform::birthTime(path); }
}  // namespace CleanItems
