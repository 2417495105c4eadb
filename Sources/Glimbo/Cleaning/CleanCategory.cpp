#include "Cleaning/CleanCategory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "Core/Disk.h"
#include "Platform/PathBytes.h"
#include "Platform/Platform.h"
#include "Platform/Walker.h"

qint64 CleanCategory::total() const {
  qint64 sum = 0;
  for (const CleanItem& i : items)
    if (i.selected) sum += i.size;
  return sum;
}

namespace CleanItems {
QStringList list(const QString& folder, Root root) {
  if (folder.isEmpty()) return {};
  // One level through the walker: names kept as their bytes, and a mount point (another volume
  // mounted inside) never listed, so never emptied with the folder.
  QStringList out;
  Platform::WalkOptions o;
  o.enter = [](const Platform::WalkEntry&) { return false; };
  // A folder the user keeps elsewhere through a link of their own (a cache on another disk) is
  // listed where it lies and its entries named there, so a removal never passes a link to reach
  // them; a folder another program writes (a sandbox's cache) is never reached through one.
  const Platform::FolderPlace place = Platform::folderPlace(folder, root == Root::mayBeLink);
  if (place.kind != Platform::FolderPlace::Kind::there) return {};
  const QString& real = place.path;
  o.visit = [&](const Platform::WalkEntry& e) {
    if (!e.mountPoint) out << Platform::decodePath(e.path);
  };
  Platform::walk(Platform::encodePath(real), o);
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
  item.guard.identity = Platform::identity(item.url);
  item.guard.born = birth(item.url);
}

bool unchanged(const CleanItem& item) {
  if (item.guard.identity && Platform::identity(item.url) != item.guard.identity) return false;
  return !item.guard.born || birth(item.url) == item.guard.born;
}

std::optional<qint64> birth(const QString& path) { return Platform::birthTime(path); }
}  // namespace CleanItems
