#pragma once
// The Trash: moving to it and putting back; on shared volumes, where another account may have made
// any folder first, which volumes may hold this user's Trash and which folder is it, what its
// records may name, and its removal through folders held open (never by re-resolved paths).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Platform/Mounts.h"
#include "Platform/Platform.h"

namespace Platform {

// ---- Moves ----
// Moves an item (a link as a link) to the user's Trash, or to its own volume's Trash when it lies
// on another file system; gives its absolute path in the Trash. The Trash's record is written in
// full before the move, and removed again when the move fails. `why`: the reason of a failure.
// The item is reached from the home (or, outside it, from the root) with no link on the way, and
// moved through the folder that holds it, opened once: only while it is `seen` (when given), and
// only what was checked goes.
std::optional<QString> moveToTrash(const QString& path);
std::optional<QString> moveToTrash(const QString& path, QString* why);
std::optional<QString> moveToTrash(const QString& path, const std::optional<FileIdentity>& seen, QString* why = nullptr);
// Moves an item from the Trash back to `original`, never replacing anything there, and removes
// the Trash's record of it once nothing of it is left in the Trash. Only out of one of this user's
// Trash folders, an item owned by the user the program runs as, towards a clean absolute path; out
// of a volume's Trash only onto that volume. The missing folders of the place are made, and no
// link on the way below the home (or the volume's top) is followed. False when nothing was moved.
bool putBack(const QString& inTrash, const QString& original);
// Whether a put-back read from a file (the journal) may happen: as putBack, and only towards a
// place inside the home for the home Trash, or on the volume whose Trash held it (links resolved).
bool putBackAllowed(const QString& inTrash, const QString& original);
// What this user's Trash folders hold that was moved there at `notBefore` or later, by original
// place (the newest item when several name one place), as their records say. Finds what an
// interrupted removal moved before it could note where; every record is read once.
QHash<QString, QString> trashedSince(const QDateTime& notBefore);
// This user's Trash folders: the home Trash first, then each mounted volume's that exists.
struct TrashFolder {
  QString files;
  QString info;
  QString top;  // the volume's top; empty for the home Trash
  bool operator==(const TrashFolder&) const = default;
};
QList<TrashFolder> trashFolders();
// Whether a Trash and its "files" and "info" folders are real folders (none of them a link).
bool trashFolderSafe(const TrashFolder& trash);
// Whether the path names an item directly inside the files folder of one of this user's Trash
// folders (see trashFolders), as an absolute, clean path.
bool isInTrash(const QString& path);
// The Trash's record (".trashinfo") of an item of a Trash's files folder; empty for anything else.
QString trashInfoRecord(const QString& inTrash);

// ---- Mounts that may hold a Trash ----
// Whether this user's Trash may live on the mount: never on the kernel's own file systems, nor
// under /proc, /sys, /dev (/dev/shm included) or /run (apart from the removable disks mounted
// under /run/media/<user>), nor on a tmpfs /tmp: places any account can write or that are no disk.
bool trashableMount(const MountEntry& mount);

// ---- This user's Trash on a volume ----
// The user's Trash folder on the volume whose top is `top`, made when missing if `create`:
// "$top/.Trash/$uid" when ".Trash" is a real folder (not a link) owned by root with the sticky bit
// and "$uid" in it is private to the user; otherwise "$top/.Trash-$uid" when private to the user.
// Nothing when neither qualifies.
std::optional<QString> volumeTrashFolder(const QString& top, bool create = false);
// Makes the folder (one level, mode 0700) when it is missing; whether it is then private to the
// user (privateFolder). Shared by the Trash folders of volumes and the program's socket folder.
bool makePrivateFolder(const QString& path);
// Tests only: the owner these checks (and privateFolder's) read for a path (nothing: the file's own).
void setOwnerForTesting(std::function<std::optional<uint>(const QString& path)> owner);

// ---- Records ----
// What a Trash's record (".trashinfo") says: the item's original place, absolute and clean, and
// when it was moved (invalid when the record does not say).
struct TrashRecord {
  QString path;
  QDateTime deleted;
  bool operator==(const TrashRecord&) const = default;
};
// Reads a record of the Trash of the volume whose top is `top` (empty: the home Trash). A volume's
// record names a place under that volume's top only: relative to it, or absolute and inside it;
// ".." never. A record of the home Trash names an absolute place. Nothing for anything else.
std::optional<TrashRecord> readTrashRecord(const QByteArray& text, const QString& top);

// ---- Removal ----
// One Trash opened once: the folder holding "files" and "info", then those two, each opened
// without following a link and checked to be the user's and writable by no one else. Listing and
// removal go through these handles only, so a name on the way swapped for a link afterwards
// leads nowhere.
class OpenTrash {
 public:
  explicit OpenTrash(const TrashFolder& trash);
  ~OpenTrash();
  OpenTrash(const OpenTrash&) = delete;
  OpenTrash& operator=(const OpenTrash&) = delete;

  bool isOpen() const { return files_ >= 0; }
  const TrashFolder& folder() const { return trash_; }
  // The names its files folder holds now.
  QStringList names() const;
  // Removes the item `name` of the files folder for good, a folder with all it holds (never
  // through a link nor onto another mount), then its record; only while it is still the item
  // whose identity the scan recorded. An item without a recorded identity is never removed.
  bool remove(const QString& name, const std::optional<FileIdentity>& seen);

 private:
  TrashFolder trash_;
  int files_ = -1;
  int info_ = -1;
};
// Tests only: runs when a move to the Trash has checked the item, just before it moves it (nothing:
// none).
void setTrashMoveHookForTesting(std::function<void(const QString& path)> hook);
// Tests only: runs once every Trash to empty is opened, before anything is removed (nothing: none).
void setTrashRemovalHookForTesting(std::function<void(const TrashFolder&)> hook);
// Tests only: runs when a copy (copyTreeNoReplace) has found its place free, just before it makes
// its first item there (nothing: none).
void setCopyHookForTesting(std::function<void(const QString& to)> hook);

}  // namespace Platform
