#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <optional>

#include "Platform/Platform.h"
#include "Platform/Walker.h"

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
// Same, only while the item is still what the scan saw (same file number and kind), reached from
// the home without passing a link.
std::optional<Moved> trashKeepingTrace(const QString& path, const Platform::FileIdentity& seen);
// Puts items back without ever replacing anything; returns how many came back.
int restore(const QList<Moved>& items);
// Deletes for good whatever is at the path now, as Platform::removeSeen does what a scan saw
// (Platform::identity): a symbolic link is removed as a link and a walk never descends through
// one; the item is reached from the home (or the root) through folders only, so a link on the
// way, which a program writing in a folder on that way may have made, stops the removal.
bool remove(const QString& path);
bool canRead(const QString& folder);
// Moves a file that could not be read aside ("<file>.unreadable-<UTC time>", then "-1", "-2", …) so
// that the next write does not destroy it; true when nothing is left at `file`.
bool setAside(const QString& file, const QDateTime& when);
// Allocated size of a file or tree; a symbolic link is measured as the link.
qint64 size(const QString& path);
// Same, giving up early (with a partial sum) once `cancel` is set, so a superseded measurement stops.
qint64 size(const QString& path, const std::atomic<bool>* cancel);
// Walk options of a measurement as `size` makes them: a few threads, stopped by `cancel`, each
// thread adding its entries to the scan progress once per folder.
Platform::WalkOptions measuring(const std::atomic<bool>* cancel);
bool hasFullDiskAccess();
// While assumed, full disk access is taken as granted without probing (the demonstration's
// made-up machine has it).
void assumeFullDiskAccess(bool assumed);
// Whether this system has such a permission at all; where it has none, nothing asks for it or
// shows it as granted.
bool hasFullDiskAccessPermission();
// The probe itself, over a given home and system folder.
bool hasFullDiskAccess(const QString& home, const QString& systemFolder);
// Whether this system has a page that grants full disk access; the opener does nothing where not.
bool hasFullDiskAccessSettings();
void openFullDiskAccessSettings();
}  // namespace Disk
