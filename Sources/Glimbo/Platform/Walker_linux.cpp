#include "Platform/Walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>
#include <QSet>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Mounts.h"
#include "Platform/Platform.h"
#include "Platform/Trash.h"

namespace Platform {
namespace {

QMutex hookLock;
std::function<bool(const QByteArray&)>& mountHook() {
  static std::function<bool(const QByteArray&)> hook;
  return hook;
}
std::function<bool(const QByteArray&)> currentHook() {
  QMutexLocker lock(&hookLock);
  return mountHook();
}
std::function<bool()>& waitHook() {
  static std::function<bool()> hook;
  return hook;
}

}  // namespace

void setMountCheckForTesting(std::function<bool(const QByteArray&)> check) {
  QMutexLocker lock(&hookLock);
  mountHook() = std::move(check);
}

void setReadWaitForTesting(std::function<bool()> waited) {
  QMutexLocker lock(&hookLock);
  waitHook() = std::move(waited);
}

namespace {

// The mount id of an item, read without following a link; none where the kernel has no ids.
std::optional<quint64> mountId(int dirfd, const char* name) {
  struct statx sx;
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
  if (::statx(dirfd, name, flags, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) return quint64(sx.stx_mnt_id);
  return std::nullopt;
}

bool listedMountPoint(const QByteArray& path) {
  static const QList<QByteArray> table = mountPoints();
  return table.contains(path);
}

// Whether the folder at `path` (on `device`, in mount `own`) begins another mount than its
// parent's (on `parentDevice`, in mount `parent`). `hook` is the tests' check, taken once per walk:
// no lock is taken per folder.
bool crossesMount(const std::function<bool(const QByteArray&)>& hook, const QByteArray& path, dev_t parentDevice, dev_t device,
                  const std::optional<quint64>& parent, const std::optional<quint64>& own) {
  if (hook) return hook(path);
  if (device != parentDevice) return true;
  if (parent && own) return *parent != *own;
  return listedMountPoint(path);
}

// What a walk asks of each entry. The kernel is asked only for what the walk uses: a size walk
// needs a file's blocks and links, a folder's identity and mount; the callers that look at every
// entry get the rest.
constexpr unsigned folderMask = STATX_TYPE | STATX_INO | STATX_MNT_ID | STATX_SIZE;
constexpr unsigned sizeMask = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BLOCKS;
constexpr unsigned allMask = sizeMask | STATX_SIZE | STATX_ATIME | STATX_MNT_ID;

struct Meta {
  mode_t mode = 0;
  dev_t device = 0;
  quint64 number = 0;
  quint64 links = 1;
  qint64 allocated = 0;
  qint64 size = 0;
  timespec used{};
  std::optional<quint64> mount;
  bool folder() const { return S_ISDIR(mode); }
  bool file() const { return S_ISREG(mode); }
};

// The entry `name` of the open folder `dirfd` ("" for the folder itself), never through a link.
// Attributes a network file system keeps may come from its cache: a size walk does not need the
// server's latest word.
bool metaAt(int dirfd, const char* name, unsigned mask, Meta& out) {
  struct statx sx;
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC | (name[0] == 0 ? AT_EMPTY_PATH : 0);
  if (::statx(dirfd, name, flags, mask, &sx) != 0) return false;
  out.mode = sx.stx_mode;
  out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.number = sx.stx_ino;
  out.links = sx.stx_nlink;
  out.allocated = qint64(sx.stx_blocks) * 512;
  out.size = qint64(sx.stx_size);
  out.used = timespec{time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
  if (sx.stx_mask & STATX_MNT_ID) out.mount = quint64(sx.stx_mnt_id);
  return true;
}

// The mask for an entry of the type the listing gave: what a size walk needs of it, or
// everything when each entry is shown to the caller.
unsigned maskFor(unsigned char type, bool everything) {
  if (everything) return type == DT_DIR || type == DT_UNKNOWN ? allMask : allMask & ~unsigned(STATX_MNT_ID);
  return type == DT_DIR ? folderMask : type == DT_REG ? sizeMask : sizeMask | folderMask;
}

WalkEntry entryOf(const QByteArray& path, const char* name, const Meta& m, int depth) {
  WalkEntry w;
  w.path = path;
  w.name = QByteArray(name);
  w.kind = S_ISREG(m.mode)   ? WalkEntry::Kind::file
           : S_ISDIR(m.mode) ? WalkEntry::Kind::folder
           : S_ISLNK(m.mode) ? WalkEntry::Kind::link
                             : WalkEntry::Kind::other;
  w.device = quint64(m.device);
  w.number = m.number;
  w.links = m.links;
  w.allocated = m.allocated;
  w.size = m.size;
  w.used = m.used;
  w.depth = depth;
  return w;
}

// The rules of an entry whose attributes were read, written once for the walk on one thread and
// the walk shared out among threads, so that both give the same answers.
//
// A file with several links counts once, at the first of its names that the walk meets: false
// when `linked` (the files with several links met so far) already holds it.
bool firstLink(QSet<QPair<quint64, quint64>>& linked, quint64 device, quint64 number) {
  const QPair<quint64, quint64> key{device, number};
  if (linked.contains(key)) return false;
  linked.insert(key);
  return true;
}

// What the walk does with an entry once it is visited: a folder is entered unless it is the top
// of another mount (left alone and noted, unless mounts are crossed) or the caller declines it.
enum class Next { pass, enter, skipMount };
Next afterVisit(const WalkOptions& o, const WalkEntry& w) {
  if (w.kind != WalkEntry::Kind::folder) return Next::pass;
  if (w.mountPoint && !o.crossMounts) return Next::skipMount;
  return !o.enter || o.enter(w) ? Next::enter : Next::pass;
}

struct Dirent64 {
  quint64 ino;
  qint64 off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

bool dots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Reads the open folder `fd` in large batches and calls `each(name, type)` for every entry but
// "." and "..", in the order the file system gives them, while `more()` holds. `batch` sees each
// batch first (the records `getdents64` gave).
template <class Batch, class Each, class More>
void listFolder(int fd, Batch&& batch, Each&& each, More&& more) {
  thread_local std::vector<char> buffer(1 << 15);
  while (more()) {
    const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
    if (n <= 0) return;
    batch(buffer.data(), n);
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const Dirent64*>(buffer.data() + at);
      at += d->reclen;
      if (!dots(d->name)) each(d->name, d->type);
    }
  }
}

// Opens the folder at `path` when it is still the one that was listed (`device`, `number`): a
// folder swapped for another since is not walked. Gives its mount id too.
int openListed(const QByteArray& path, dev_t device, quint64 number, std::optional<quint64>& mount) {
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  Meta self;
  if (!metaAt(fd, "", folderMask, self) || self.device != device || self.number != number) {
    ::close(fd);
    return -1;
  }
  mount = self.mount;
  return fd;
}

// The walk on one thread, in walk order: a folder's entries, each folder's own entries right
// after it.
struct Walking {
  const WalkOptions& o;
  WalkResult result;
  QSet<QPair<quint64, quint64>> linked;  // files with several links already counted
  const std::function<bool(const QByteArray&)> mountCheck = currentHook();

  struct Listed {
    QByteArray name;
    Meta meta;
    bool known = false;  // its attributes could be read
    bool mount = false;
  };

  bool stopped() {
    if (o.cancel && o.cancel->load(std::memory_order_relaxed)) result.cancelled = true;
    return result.cancelled;
  }

  void folder(const QByteArray& path, dev_t device, quint64 number, int depth) {
    if (stopped()) return;
    std::optional<quint64> ownMount;
    const int fd = openListed(path, device, number, ownMount);
    if (fd < 0) return;
    const bool everything = o.visit || o.enter;
    QByteArray child = path;
    if (!child.endsWith('/')) child += '/';
    const qsizetype stem = child.size();
    std::vector<Listed> entries;
    listFolder(
        fd, [](const char*, long) {},
        [&](const char* name, unsigned char type) {
          Listed l;
          l.name = QByteArray(name);
          l.known = metaAt(fd, name, maskFor(type, everything), l.meta);
          if (l.known && l.meta.folder()) {
            child.truncate(stem);
            child += l.name;
            l.mount = crossesMount(mountCheck, child, device, l.meta.device, ownMount, l.meta.mount);
          }
          entries.push_back(std::move(l));
        },
        [] { return true; });
    ::close(fd);

    for (const Listed& l : entries) {
      if (stopped()) break;
      child.truncate(stem);
      child += l.name;
      // Every entry listed counts in the progress, also one whose attributes cannot be read.
      if (o.progress) o.progress(child);
      if (!l.known) continue;
      WalkEntry w = entryOf(child, l.name.constData(), l.meta, depth);
      w.mountPoint = l.mount;
      if (w.kind == WalkEntry::Kind::file && (w.links <= 1 || firstLink(linked, w.device, w.number)))
        result.allocated += w.allocated;
      if (o.visit) o.visit(w);
      const Next next = afterVisit(o, w);
      if (next == Next::skipMount) result.skippedMounts.append(child);
      if (next == Next::enter) folder(child, l.meta.device, l.meta.number, depth + 1);
    }
    if (o.folderDone) o.folderDone();
  }
};

// Readers that may wait on the disk at once, when the walk finds its readers mostly waiting
// (a tree not in the caches): enough reads in flight for the disk to serve several at a time.
constexpr int mostReaders = 32;
// The size of a folder's own listing from which it holds a few thousand entries.
constexpr qint64 largeFolder = 64 << 10;

qint64 nanoseconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long voluntarySwitches() {
  rusage use{};
  ::getrusage(RUSAGE_THREAD, &use);
  return use.ru_nvcsw;
}

// How one folder's read went: its time, and the part of it its reader spent off the processor
// after giving it up (waiting on the disk). Time lost to other programs taking the processor
// is not waiting: a reader that never gave the processor up did not wait.
struct ReadClock {
  qint64 wall = 0, cpu = 0;
  long switches = 0;
  void start() {
    wall = nanoseconds(CLOCK_MONOTONIC);
    cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    switches = voluntarySwitches();
  }
  std::pair<qint64, qint64> stop() const {
    const qint64 spent = nanoseconds(CLOCK_MONOTONIC) - wall;
    const qint64 used = nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
    const bool gaveUp = voluntarySwitches() != switches;
    return {spent, gaveUp ? std::max<qint64>(0, spent - used) : 0};
  }
};

// The walk shared out among threads: a stack of folders still to read, each folder read in one
// go (its entries into a buffer the thread keeps) and closed before another is taken. As many
// readers as the caller asked read at once while they keep the processor busy; while they
// mostly wait on the disk, more are let in (up to `mostReaders`), and fewer again once they no
// longer wait.
struct Engine {
  struct Job {
    QByteArray path;
    dev_t device = 0;
    quint64 number = 0;
    int depth = 1;
    qint32 node = 0;
  };
  struct Sub {
    QByteArray name;
    dev_t device = 0;
    quint64 number = 0;
    bool large = false;
    bool enter = false;
  };
  // A large folder's open handle, shared with the readers that look its entries up ahead of it.
  struct Handle {
    int fd = -1;
    std::atomic<bool> done{false};
    ~Handle() { ::close(fd); }
  };
  // Entries of a large folder to look up ahead of the reader that lists it, so that their
  // attributes are in the caches when it comes to them: while readers wait on the disk, one
  // folder of many thousand entries would otherwise be read alone at the end of a walk.
  struct Ahead {
    std::shared_ptr<Handle> folder;
    std::string names;  // each ended by a zero byte
  };

  const WalkOptions& o;
  SizeTree* tree = nullptr;
  qint64 keepFiles = 0;
  int base = 1;  // readers at once while the processor is the limit
  int most = 1;  // readers at once while the disk is
  const std::function<bool(const QByteArray&)> mountCheck = currentHook();
  const std::function<bool()> waitedForTesting = [] {
    QMutexLocker lock(&hookLock);
    return waitHook();
  }();

  std::mutex m;
  std::condition_variable cv;
  std::vector<Job> stack;
  std::vector<Job> large;  // folders of many entries: taken first, so that none is left for the end
  std::deque<Ahead> ahead;  // taken before any folder
  int want = 1;  // readers that may read at once now
  std::atomic<bool> waiting{false};  // more readers than asked were let in
  int busy = 0;
  int idle = 0;  // threads waiting for a folder
  std::vector<std::thread> helpers;
  // What the readers measured since the last look.
  qint64 spentNs = 0, waitedNs = 0;
  int measured = 0, waitedOn = 0;
  qint64 allocated = 0;
  QList<QByteArray> skippedMounts;
  std::atomic<bool> cancelled{false};
  std::mutex linkLock;
  QSet<QPair<quint64, quint64>> linked;

  Engine(const WalkOptions& options, int threads) : o(options), base(std::max(1, threads)) {
    // One reader keeps the walk's order: it never gets company.
    most = base > 1 ? std::max(base, mostReaders) : 1;
    want = base;
  }

  bool stopped() {
    if (o.cancel && o.cancel->load(std::memory_order_relaxed)) cancelled.store(true, std::memory_order_relaxed);
    return cancelled.load(std::memory_order_relaxed);
  }

  size_t waitingWork() const { return stack.size() + large.size() + ahead.size(); }

  // `counted`: a new helper, already counted among the idle by the thread that started it.
  void run(bool counted = false) {
    for (;;) {
      Job job;
      std::optional<Ahead> look;
      {
        std::unique_lock lock(m);
        if (!counted) ++idle;
        counted = false;
        cv.wait(lock, [this] {
          return cancelled.load() || (waitingWork() == 0 && busy == 0) || (waitingWork() > 0 && busy < want);
        });
        --idle;
        if (waitingWork() == 0 || cancelled.load()) {
          cv.notify_all();
          return;
        }
        if (!ahead.empty()) {
          look = std::move(ahead.front());
          ahead.pop_front();
        } else {
          std::vector<Job>& from = large.empty() ? stack : large;
          job = std::move(from.back());
          from.pop_back();
        }
        ++busy;
      }
      if (look) lookAhead(*look);
      else folder(job);
      {
        std::lock_guard lock(m);
        --busy;
        if (cancelled.load() || (waitingWork() == 0 && busy == 0)) cv.notify_all();
      }
    }
  }

  void lookAhead(const Ahead& a) {
    struct statx sx;
    for (size_t at = 0; at < a.names.size() && !a.folder->done.load(std::memory_order_relaxed) && !stopped();) {
      const char* name = a.names.data() + at;
      at += std::strlen(name) + 1;
      ::statx(a.folder->fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE, &sx);
    }
  }

  // A batch of a folder's entries, before its reader looks them up: when it is large and the
  // readers wait on the disk, its later parts go to other readers to look up first.
  void shareOut(std::shared_ptr<Handle>& handle, int fd, const char* records, long n) {
    constexpr int part = 32;  // entries in one part
    if (!waiting.load(std::memory_order_relaxed) || n < long(sizeof(Dirent64)) * 4 * part) return;
    std::vector<std::string> parts(1);
    int count = 0;
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const Dirent64*>(records + at);
      at += d->reclen;
      if (dots(d->name)) continue;
      if (count++ == part) {
        parts.emplace_back();
        count = 1;
      }
      parts.back().append(d->name, std::strlen(d->name) + 1);
    }
    // The first part is this reader's own next work.
    if (parts.size() < 3) return;
    if (!handle) {
      handle = std::make_shared<Handle>();
      handle->fd = fd;
    }
    std::lock_guard lock(m);
    for (size_t k = 1; k < parts.size(); ++k) ahead.push_back(Ahead{handle, std::move(parts[k])});
    for (int k = 0; k < std::min(int(parts.size()) - 1, idle); ++k) cv.notify_one();
    spawn();
  }

  // Under `m`: another thread joins while there is work waiting that no idle one can take
  // (never once the walk is stopped).
  void spawn() {
    while (!cancelled.load() && int(helpers.size()) + 1 < want && waitingWork() > size_t(idle) + 1) {
      // Threads of the walk's own, not a pool's: the platform layer reaches nothing of the core,
      // and the walk joins them all before it returns.
      ++idle;  // counted as waiting from now on, so that no second one is started for the same work
      helpers.emplace_back([this] { run(true); });
    }
  }

  // Under `m`: takes in one folder's read and, every few folders, lets more readers in while
  // most of the time went to waiting (and not on one folder alone), or fewer once little did.
  void learn(qint64 spent, qint64 waited) {
    spentNs += spent;
    waitedNs += waited;
    waitedOn += waited > 0 ? 1 : 0;
    if (++measured < std::max(8, want)) return;
    if (waitedNs * 2 > spentNs && waitedOn * 4 >= measured && want < most) {
      want = std::min(most, want * 2);
      cv.notify_all();
    } else if (waitedNs * 5 < spentNs && want > base) {
      want = std::max(base, want / 2);
    }
    waiting.store(want > base, std::memory_order_relaxed);
    spentNs = waitedNs = 0;
    measured = waitedOn = 0;
  }

  void folder(const Job& job) {
    if (stopped()) return;
    const bool measuring = most > base;
    ReadClock clock;
    if (measuring && !waitedForTesting) clock.start();
    std::optional<quint64> ownMount;
    const int fd = openListed(job.path, job.device, job.number, ownMount);
    if (fd < 0) return;
    qint64 own = 0;
    std::vector<Sub> subs;
    std::vector<std::pair<QByteArray, qint64>> kept;
    QByteArray child = job.path;
    if (!child.endsWith('/')) child += '/';
    const qsizetype stem = child.size();
    const bool needAll = bool(o.visit);
    const bool everything = needAll || o.enter;
    std::shared_ptr<Handle> shared;
    listFolder(
        fd, [&](const char* records, long n) { shareOut(shared, fd, records, n); },
        [&](const char* name, unsigned char type) {
          child.truncate(stem);
          child += name;
          if (o.progress) o.progress(child);
          // A size walk needs nothing of links and special files: they weigh nothing here.
          if (!needAll && type != DT_UNKNOWN && type != DT_REG && type != DT_DIR) return;
          Meta meta;
          if (!metaAt(fd, name, maskFor(type, everything), meta)) return;
          if (meta.file()) {
            bool counted = true;
            if (meta.links > 1) {
              std::lock_guard lock(linkLock);
              counted = firstLink(linked, quint64(meta.device), meta.number);
            }
            if (counted) {
              own += meta.allocated;
              if (tree && meta.allocated >= keepFiles) kept.emplace_back(QByteArray(name), meta.allocated);
            }
            if (o.visit) o.visit(entryOf(child, name, meta, job.depth));
            return;
          }
          if (!meta.folder()) {
            if (o.visit) o.visit(entryOf(child, name, meta, job.depth));
            return;
          }
          WalkEntry w = entryOf(child, name, meta, job.depth);
          w.mountPoint = crossesMount(mountCheck, child, job.device, meta.device, ownMount, meta.mount);
          if (o.visit) o.visit(w);
          const Next next = afterVisit(o, w);
          Sub sub{w.name, meta.device, meta.number, meta.size >= largeFolder, next == Next::enter};
          if (next == Next::skipMount) {
            std::lock_guard lock(m);
            skippedMounts.append(child);
          }
          if (sub.enter || tree) subs.push_back(std::move(sub));
        },
        [this] { return !stopped(); });
    if (shared) shared->done = true;  // closed by the last reader that holds it
    else ::close(fd);
    std::pair<qint64, qint64> read{0, 0};
    if (measuring) read = waitedForTesting ? std::pair<qint64, qint64>{1, waitedForTesting() ? 1 : 0} : clock.stop();
    if (o.folderDone) o.folderDone();
    std::lock_guard lock(m);
    allocated += own;
    if (tree) {
      tree->nodes[size_t(job.node)].bytes += own;
      for (auto& [name, bytes] : kept) tree->nodes.push_back(SizeTree::Node{job.node, name, bytes, false, false});
    }
    int pushed = 0;
    for (Sub& sub : subs) {
      qint32 node = 0;
      if (tree) {
        node = qint32(tree->nodes.size());
        tree->nodes.push_back(SizeTree::Node{job.node, sub.name, 0, true, sub.enter});
      }
      if (!sub.enter) continue;
      child.truncate(stem);
      child += sub.name;
      (sub.large ? large : stack).push_back(Job{child, sub.device, sub.number, job.depth + 1, node});
      ++pushed;
    }
    if (measuring) learn(read.first, read.second);
    for (int k = 0; k < std::min(pushed, idle); ++k) cv.notify_one();
    spawn();
  }

  void start(const QByteArray& root, dev_t device, quint64 number) {
    stack.push_back(Job{root, device, number, 1, 0});
    run();
    // A helper still reading when this thread stops (a cancelled walk) may start another one:
    // join until none is left, so no thread outlives the walk.
    for (;;) {
      std::vector<std::thread> all;
      {
        std::lock_guard lock(m);
        all.swap(helpers);
      }
      if (all.empty()) break;
      for (std::thread& t : all) t.join();
    }
  }
};
}  // namespace

bool isMountPoint(const QByteArray& path) {
  if (const auto hook = currentHook()) return hook(path);
  struct stat st, up;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  QByteArray parent = path;
  while (parent.size() > 1 && parent.endsWith('/')) parent.chop(1);
  const qsizetype slash = parent.lastIndexOf('/');
  if (slash < 0) return false;
  parent = slash == 0 ? QByteArray("/") : parent.left(slash);
  if (parent == path) return false;
  if (::stat(parent.constData(), &up) != 0) return false;
  if (st.st_dev != up.st_dev) return true;
  const std::optional<quint64> own = mountId(AT_FDCWD, path.constData());
  const std::optional<quint64> above = mountId(AT_FDCWD, parent.constData());
  if (own && above) return *own != *above;
  return listedMountPoint(path);
}

bool crossesMountAt(int dirfd, const char* name, const QByteArray& path) {
  if (const auto hook = currentHook()) return hook(path);
  struct stat st, up;
  // Unreadable: taken for a mount, so left alone.
  if (::fstat(dirfd, &up) != 0 || ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  if (st.st_dev != up.st_dev) return true;
  const std::optional<quint64> own = mountId(dirfd, name);
  const std::optional<quint64> above = mountId(dirfd, "");
  if (own && above) return *own != *above;
  return listedMountPoint(path);
}

namespace {
std::optional<QByteArray> walkRoot(const QByteArray& root, Meta& meta) {
  QByteArray start = root;
  while (start.size() > 1 && start.endsWith('/')) start.chop(1);
  if (start.isEmpty() || !metaAt(AT_FDCWD, start.constData(), folderMask, meta) || !meta.folder()) return std::nullopt;
  return start;
}
}  // namespace

int walkThreads() {
  // Measured on a tree in the caches: four threads walk it about four times faster than one;
  // more gain little on a disk that other programs use too. A walk that waits on the disk lets
  // more readers in by itself.
  return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
}

WalkResult walk(const QByteArray& root, const WalkOptions& options) {
  Meta meta;
  const std::optional<QByteArray> start = walkRoot(root, meta);
  if (options.threads <= 1) {
    Walking w{options, {}, {}};
    if (start) w.folder(*start, meta.device, meta.number, 1);
    return w.result;
  }
  WalkResult out;
  if (!start) return out;
  Engine e(options, options.threads);
  e.start(*start, meta.device, meta.number);
  out.allocated = e.allocated;
  out.skippedMounts = e.skippedMounts;
  out.cancelled = e.cancelled.load();
  return out;
}

SizeTree measure(const QByteArray& root, const WalkOptions& options, qint64 keepFiles, WalkResult* result) {
  SizeTree tree;
  Meta meta;
  const std::optional<QByteArray> start = walkRoot(root, meta);
  if (!start) return tree;
  tree.nodes.push_back(SizeTree::Node{-1, *start, 0, true, true});
  Engine e(options, options.threads);
  e.tree = &tree;
  e.keepFiles = keepFiles;
  e.start(*start, meta.device, meta.number);
  // Parents come before their children: one pass from the end adds every folder to its parent.
  for (size_t i = tree.nodes.size(); i-- > 1;) {
    const SizeTree::Node& n = tree.nodes[i];
    if (n.folder) tree.nodes[size_t(n.parent)].bytes += n.bytes;
  }
  if (result) {
    result->allocated = e.allocated;
    result->skippedMounts = e.skippedMounts;
    result->cancelled = e.cancelled.load();
  }
  return tree;
}

qint32 SizeTree::find(const QByteArray& relative) const {
  if (nodes.empty()) return -1;
  qint32 at = 0;
  for (const QByteArray& part : relative.split('/')) {
    if (part.isEmpty()) continue;
    qint32 next = -1;
    for (size_t i = size_t(at) + 1; i < nodes.size(); ++i)
      if (nodes[i].parent == at && nodes[i].folder && nodes[i].name == part) {
        next = qint32(i);
        break;
      }
    if (next < 0) return -1;
    at = next;
  }
  return at;
}

std::vector<qint32> SizeTree::children(qint32 node) const {
  std::vector<qint32> out;
  for (size_t i = size_t(node) + 1; i < nodes.size(); ++i)
    if (nodes[i].parent == node) out.push_back(qint32(i));
  return out;
}

}  // namespace Platform
