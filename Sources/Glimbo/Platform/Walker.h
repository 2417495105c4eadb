#pragma once
// The one directory walker. Every walk that measures or lists the user's files goes through it,
// so that they all share the same rules: never through a link, never onto another mount (unless
// asked), a file with several hard links counted once, stoppable, and reporting its progress.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <ctime>
#include <functional>
#include <optional>

namespace Platform {

// A path as the file system's bytes, shown as text without losing any byte: bytes that are not
// valid UTF-8 become lone surrogates (U+DC80 + byte), which encodePath turns back into the bytes.
QString decodePath(const QByteArray& bytes);
QByteArray encodePath(const QString& path);

struct WalkEntry {
  QByteArray path;  // the file system's bytes
  QByteArray name;  // the last component
  enum class Kind { file, folder, link, other } kind = Kind::other;
  quint64 device = 0;
  quint64 number = 0;
  quint64 links = 1;
  qint64 allocated = 0;  // st_blocks * 512
  qint64 size = 0;       // st_size
  timespec used{};       // last access
  int depth = 0;         // 1 for the entries of the walk's root
  bool mountPoint = false;  // a folder that is the top of another mount: never entered
};

struct WalkOptions {
  // Whether to enter a folder (a mount point is never entered unless crossMounts is set).
  std::function<bool(const WalkEntry&)> enter;
  // Called once for every entry, before a folder's own entries.
  std::function<void(const WalkEntry&)> visit;
  // Called with each entry's path, for the scan progress.
  std::function<void(const QByteArray&)> progress;
  const std::atomic<bool>* cancel = nullptr;
  bool crossMounts = false;
};

struct WalkResult {
  // Allocated bytes of the regular files seen, each file with several links counted once.
  qint64 allocated = 0;
  QList<QByteArray> skippedMounts;  // mount points met and left alone
  bool cancelled = false;
};

// Walks everything below `root` (a folder; the root itself is not visited). Each folder's entries
// are read in one go and the folder closed before any of them is entered, so no handle is held
// per level. A folder is entered only when it is still the one that was listed.
WalkResult walk(const QByteArray& root, const WalkOptions& options);

// Whether the folder `path` (whose lstat gave `device`) is the top of a mount other than its
// parent's. Compares mount ids (a bind mount keeps the device number), from statx or, where the
// kernel has no mount ids, /proc/self/mountinfo.
bool isMountPoint(const QByteArray& path);
// The tops of the mounted file systems, from /proc/self/mountinfo.
QList<QByteArray> mountPoints();
// Tests only: replaces the mount check of every walk and removal (nothing: the system's own).
void setMountCheckForTesting(std::function<bool(const QByteArray& path)> check);

}  // namespace Platform
