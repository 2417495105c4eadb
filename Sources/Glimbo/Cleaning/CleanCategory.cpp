#include "Cleaning/CleanCategory.h"

#include <QDir>
#include <algorithm>

#include "Core/Disk.h"
#include "Platform/Platform.h"

qint64 CleanCategory::total() const {
  qint64 sum = 0;
  for (const CleanItem& i : items)
    if (i.selected) sum += i.size;
  return sum;
}

namespace CleanItems {
QStringList list(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QDir dir(folder);
  QStringList out;
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted))
    out << dir.filePath(name);
  return out;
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
