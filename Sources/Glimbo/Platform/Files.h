#pragma once
// The file gate: writing a file whole, deleting, copying and the facts of an item, never through
// a symbolic link where it acts on the item itself.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Platform {

// Writes the file whole or not at all: the data is flushed and checked before it replaces the old
// file, which stays as it was when anything fails (a full disk). The file is for the user alone
// (it lists removed paths). `error`: the reason of a failure.
bool writeFileAtomically(const QString& file, const QByteArray& data, QString* error = nullptr);
// Tests only: every write of the platform (files, Trash records) to a path for which `fails`
// answers true fails as on a full disk (nothing: no failure).
void setWriteFailureForTesting(std::function<bool(const QString& path)> fails);
// Deletes an item for good, never following symbolic links (a link is removed as a link).
bool removeNoFollow(const QString& path);
// Removes a folder only when it is empty (a folder with anything inside stays, as does a link).
bool removeEmptyFolder(const QString& path);
// File number (inode) of the item itself (a final link is not followed).
std::optional<quint64> fileNumber(const QString& path);
// Allocated bytes of the item itself (lstat st_blocks * 512); 0 when unreadable.
qint64 allocatedSize(const QString& path);
// Whether the folder's entries can be listed by this process.
bool canListFolder(const QString& folder);
// Whether anything exists at the path (a dangling link counts as something).
bool existsNoFollow(const QString& path);
std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name);
// Copies a tree to `to` without replacing anything and without following links (a link is
// copied as a link). On failure nothing of the copy is left behind.
bool copyTreeNoReplace(const QString& from, const QString& to);
// The item's identity (device and file number) and its kind, read without following a final link.
struct FileIdentity {
  quint64 device = 0;
  quint64 number = 0;
  enum class Kind { file, folder, link, other } kind = Kind::other;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity(const QString& path);
// Deletes for good the item at `path`, only while it is still `seen`: reached from the home (or,
// outside it, from the root) through open folders, never passing a link on the way, its identity
// checked on the handle. A folder another program can write may be swapped for a link that leads
// elsewhere; the path is never resolved again through it.
bool removeSeen(const QString& path, const FileIdentity& seen);
// Whether `path` is reached the same way with no link on it, itself included.
bool reachedWithoutLinks(const QString& path);
// Whether `path` is a folder itself (never a link) that this user owns.
bool ownPlainFolder(const QString& path);

// Where a folder to list and clean really lies. The folder itself when it is reached from the home
// (or, outside it, from the root) with no link on the way. Otherwise, with `oneLink`, the first link
// on the way is followed once, when it is the user's own and lies outside the sandboxes' folders
// (~/.var/app, ~/snap), and only when the way to where it leads passes real folders of root's or
// the user's that no one else may write (a folder others may write only when it is sticky and the
// next one is the user's, who alone may then rename it), ends in one of the user's own, and leads
// neither to the home, above it, nor to one of the user's folders (Documents…) or above one. Any
// other link refuses the folder: someone else could choose what a cleaning there removes.
struct FolderPlace {
  enum class Kind { there, missing, refused } kind = Kind::missing;
  QString path;  // where the folder lies, reached with no link (there only)
};
FolderPlace folderPlace(const QString& folder, bool oneLink);
// Whether the way from the root to `path` passes only real folders of root's or the user's that no
// one else may write (a sticky one only where the next is the user's), the last the user's.
// Missing folders at the end are accepted below a folder only the user or root may write.
FolderPlace::Kind safeWay(const QString& path);

}  // namespace Platform
