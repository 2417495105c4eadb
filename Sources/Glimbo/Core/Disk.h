#pragma once
#include <QList>
#include <QString>
#include <optional>

// One item moved to the Trash: where it was, and where it went in the Trash.
struct Moved {
  QString original;
  QString inTrash;
  bool operator==(const Moved&) const = default;
};
size_t qHash(const Moved& m, size_t seed = 0);

// File helpers shared by every scanner; never throw, failures give empty results.
namespace Disk {
QString home();
// Replaces the home folder's path at its start by "~" (only at a path boundary).
QString tildePath(const QString& path);
std::optional<Moved> trashKeepingTrace(const QString& path);
// Puts items back without ever replacing anything; returns how many came back.
int restore(const QList<Moved>& items);
bool remove(const QString& path);
bool canRead(const QString& folder);
// Allocated size of a file or tree; a symbolic link is measured as the link.
qint64 size(const QString& path);
bool hasFullDiskAccess();
void openFullDiskAccessSettings();
}  // namespace Disk
