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
#include <vector>

namespace Platform {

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
  // Called with each entry's path, for the scan progress: every entry listed, also one whose
  // attributes cannot be read.
  std::function<void(const QByteArray&)> progress;
  // Called by a walking thread when it has visited every entry of one folder (before it takes
  // the next one; on one thread, once the folders below it are walked too): where batched
  // progress is flushed.
  std::function<void()> folderDone;
  const std::atomic<bool>* cancel = nullptr;
  bool crossMounts = false;
  // Threads that may walk at once while the processor is the limit. With one, entries are
  // visited in walk order (a folder's entries, each folder's own entries right after it), on
  // the calling thread alone. With more, folders are shared out among them: `enter`, `visit`,
  // `progress` and `folderDone` are called from several threads at once and must allow it, and
  // the order of folders is not fixed. While those threads mostly wait on the disk (a tree not
  // in the caches), the walk lets more in, a few dozen at most, and lets them go again once
  // they no longer wait; the answers are the same whatever the number.
  int threads = 1;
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

// A few threads for a walk on this machine: what a parallel walk asks for (the readers it may
// add while it waits on the disk come on top).
int walkThreads();

// The totals of one walk, kept compactly: every folder met, with the allocated bytes of its whole
// tree, and every regular file of at least `keepFiles` bytes. Node 0 is the walk's root; every
// other node names its parent, which comes before it. Folders left alone (mount points, folders
// not entered) are kept with 0 bytes.
struct SizeTree {
  struct Node {
    qint32 parent = -1;
    QByteArray name;
    qint64 bytes = 0;
    bool folder = false;
    bool entered = false;  // a folder whose tree was walked (its bytes are its total)
  };
  std::vector<Node> nodes;
  qint64 total() const { return nodes.empty() ? 0 : nodes.front().bytes; }
  // The node of `path` below the root (a relative path, "" for the root); -1 when not kept.
  qint32 find(const QByteArray& relative) const;
  // The nodes whose parent is `node`, in the order they were kept.
  std::vector<qint32> children(qint32 node) const;
};
// Walks like `walk` (options.visit and options.enter are honoured) and keeps the totals.
SizeTree measure(const QByteArray& root, const WalkOptions& options, qint64 keepFiles, WalkResult* result = nullptr);

// Whether the folder `path` (whose lstat gave `device`) is the top of a mount other than its
// parent's. Compares mount ids (a bind mount keeps the device number), from statx or, where the
// kernel has no mount ids, /proc/self/mountinfo.
bool isMountPoint(const QByteArray& path);
// The same for the entry `name` of the open folder `dirfd` (at `path`), judged on the handle: a
// name on the way swapped for a link since cannot mislead it. An entry that cannot be read counts
// as a mount (it is left alone).
bool crossesMountAt(int dirfd, const char* name, const QByteArray& path);
// Tests only: replaces the mount check of every walk and removal (nothing: the system's own).
void setMountCheckForTesting(std::function<bool(const QByteArray& path)> check);
// Tests only: replaces what a walk on several threads measures of each folder it reads, whether
// its reader waited on the disk (nothing: the walk's own measure).
void setReadWaitForTesting(std::function<bool()> waited);

}  // namespace Platform
