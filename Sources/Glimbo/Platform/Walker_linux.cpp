#include "Platform/Walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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

}  // namespace

QList<QByteArray> mountPoints() {
  QList<QByteArray> out;
  for (const MountEntry& m : mounts()) out.append(m.point);
  return out;
}

QString decodePath(const QByteArray& bytes) {
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = strict.decode(bytes);
  if (!strict.hasError()) return s;
  // Decode by hand, keeping every byte that is not part of a valid sequence as U+DC80 + byte.
  s.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= n;
    for (int k = 1; valid && k < len; ++k) valid = (p[i + k] & 0xC0) == 0x80;
    if (valid && len > 1) {
      QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString piece = one.decode(QByteArrayView(bytes.constData() + i, len));
      // Overlong forms, surrogates and values past U+10FFFF are refused by the decoder.
      if (one.hasError()) valid = false;
      else s += piece;
    } else if (valid) {
      s += QChar(c);
    }
    if (!valid) {
      s += QChar(char16_t(0xDC00 + c));
      len = 1;
    }
    i += len;
  }
  return s;
}

QByteArray encodePath(const QString& path) {
  QByteArray out;
  out.reserve(path.size());
  qsizetype start = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t u = path.at(i).unicode();
    if (u < 0xDC80 || u > 0xDCFF) continue;
    // Only a lone low surrogate stands for a byte; one that ends a pair is a real character.
    if (i > 0 && path.at(i - 1).isHighSurrogate()) continue;
    out += path.mid(start, i - start).toUtf8();
    out += char(u - 0xDC00);
    start = i + 1;
  }
  if (start == 0) return path.toUtf8();
  out += path.mid(start).toUtf8();
  return out;
}

void setMountCheckForTesting(std::function<bool(const QByteArray&)> check) {
  QMutexLocker lock(&hookLock);
  mountHook() = std::move(check);
}

namespace {

// The mount id of an item, read without following a link; none where the kernel has no ids.
std::optional<quint64> mountId(int dirfd, const char* name) {
#ifdef STATX_MNT_ID
  struct statx sx;
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
  if (::statx(dirfd, name, flags, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID)) return quint64(sx.stx_mnt_id);
#else
  (void)dirfd;
  (void)name;
#endif
  return std::nullopt;
}

bool listedMountPoint(const QByteArray& path) {
  static const QList<QByteArray> table = mountPoints();
  return table.contains(path);
}

// Whether the folder `name` of the open folder `dirfd` (at `path`) begins another mount.
bool crossesMount(int dirfd, const char* name, const QByteArray& path, dev_t parentDevice, dev_t device,
                  const std::optional<quint64>& parent) {
  if (const auto hook = currentHook()) return hook(path);
  if (device != parentDevice) return true;
  const std::optional<quint64> own = mountId(dirfd, name);
  if (parent && own) return *parent != *own;
  return listedMountPoint(path);
}

struct Listed {
  QByteArray name;
  struct stat st;
};

struct Walking {
  const WalkOptions& o;
  WalkResult result;
  QSet<QPair<quint64, quint64>> linked;  // files with several links already counted

  bool stopped() {
    if (o.cancel && o.cancel->load(std::memory_order_relaxed)) result.cancelled = true;
    return result.cancelled;
  }

  void folder(const QByteArray& path, const struct stat& expected, int depth) {
    if (stopped()) return;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat self;
    // Still the folder that was listed: a folder swapped for another since is not walked.
    if (::fstat(fd, &self) != 0 || self.st_dev != expected.st_dev || self.st_ino != expected.st_ino) {
      ::close(fd);
      return;
    }
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      return;
    }
    std::vector<Listed> entries;
    std::vector<char> mounts;
    const std::optional<quint64> ownMount = mountId(fd, "");
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      Listed l;
      if (::fstatat(::dirfd(d), n, &l.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      l.name = QByteArray(n);
      char mount = 0;
      if (S_ISDIR(l.st.st_mode)) {
        QByteArray child = path;
        if (!child.endsWith('/')) child += '/';
        child += l.name;
        mount = crossesMount(::dirfd(d), n, child, self.st_dev, l.st.st_dev, ownMount) ? 1 : 0;
      }
      entries.push_back(std::move(l));
      mounts.push_back(mount);
    }
    ::closedir(d);

    QByteArray child = path;
    if (!child.endsWith('/')) child += '/';
    const qsizetype stem = child.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (stopped()) return;
      const Listed& l = entries[i];
      child.truncate(stem);
      child += l.name;
      if (o.progress) o.progress(child);
      WalkEntry w;
      w.path = child;
      w.name = l.name;
      w.kind = S_ISREG(l.st.st_mode)   ? WalkEntry::Kind::file
               : S_ISDIR(l.st.st_mode) ? WalkEntry::Kind::folder
               : S_ISLNK(l.st.st_mode) ? WalkEntry::Kind::link
                                       : WalkEntry::Kind::other;
      w.device = quint64(l.st.st_dev);
      w.number = quint64(l.st.st_ino);
      w.links = quint64(l.st.st_nlink);
      w.allocated = qint64(l.st.st_blocks) * 512;
      w.size = qint64(l.st.st_size);
      w.used = l.st.st_atim;
      w.depth = depth;
      w.mountPoint = mounts[i] != 0;
      if (w.kind == WalkEntry::Kind::file) {
        bool counted = true;
        if (w.links > 1) {
          const QPair<quint64, quint64> key{w.device, w.number};
          counted = !linked.contains(key);
          linked.insert(key);
        }
        if (counted) result.allocated += w.allocated;
      }
      if (o.visit) o.visit(w);
      if (w.kind != WalkEntry::Kind::folder) continue;
      if (w.mountPoint && !o.crossMounts) {
        result.skippedMounts.append(child);
        continue;
      }
      if (o.enter && !o.enter(w)) continue;
      folder(child, l.st, depth + 1);
    }
  }
};


// The walk shared out among a few threads: a stack of folders still to read, each folder read in
// one go (its entries into a buffer the thread keeps) and closed before another is taken.
struct Engine {
  struct Job {
    QByteArray path;
    dev_t device = 0;
    ino_t number = 0;
    int depth = 1;
    qint32 node = 0;
  };
  struct Sub {
    QByteArray name;
    struct stat st;
    bool mount = false;
    bool enter = false;
  };

  const WalkOptions& o;
  int maxThreads = 1;
  SizeTree* tree = nullptr;
  qint64 keepFiles = 0;

  std::mutex m;
  std::condition_variable cv;
  std::vector<Job> stack;
  int busy = 0;
  std::vector<std::thread> helpers;
  qint64 allocated = 0;
  QList<QByteArray> skippedMounts;
  std::atomic<bool> cancelled{false};
  std::mutex linkLock;
  QSet<QPair<quint64, quint64>> linked;

  bool stopped() {
    if (o.cancel && o.cancel->load(std::memory_order_relaxed)) cancelled.store(true, std::memory_order_relaxed);
    return cancelled.load(std::memory_order_relaxed);
  }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return !stack.empty() || busy == 0 || cancelled.load(); });
        if (stack.empty() || cancelled.load()) {
          cv.notify_all();
          return;
        }
        job = std::move(stack.back());
        stack.pop_back();
        ++busy;
      }
      folder(job);
      {
        std::lock_guard lock(m);
        --busy;
      }
      cv.notify_all();
    }
  }

  void folder(const Job& job) {
    if (stopped()) return;
    const int fd = ::open(job.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat self;
    // Still the folder that was listed: a folder swapped for another since is not walked.
    if (::fstat(fd, &self) != 0 || self.st_dev != job.device || self.st_ino != job.number) {
      ::close(fd);
      return;
    }
    const std::optional<quint64> ownMount = mountId(fd, "");
    thread_local std::vector<char> buffer(1 << 16);
    qint64 own = 0;
    std::vector<Sub> subs;
    std::vector<std::pair<QByteArray, qint64>> kept;
    QByteArray child = job.path;
    if (!child.endsWith('/')) child += '/';
    const qsizetype stem = child.size();
    const bool needAll = bool(o.visit);
    for (bool more = true; more && !stopped();) {
      const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        struct Dirent64 {
          quint64 ino;
          qint64 off;
          unsigned short reclen;
          unsigned char type;
          char name[1];
        };
        const auto* d = reinterpret_cast<const Dirent64*>(buffer.data() + at);
        at += d->reclen;
        const char* name = d->name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        child.truncate(stem);
        child += name;
        if (o.progress) o.progress(child);
        // A size walk needs nothing of links and special files: they weigh nothing here.
        if (!needAll && d->type != DT_UNKNOWN && d->type != DT_REG && d->type != DT_DIR) continue;
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        WalkEntry w;
        if (needAll || S_ISDIR(st.st_mode)) {
          w.path = child;
          w.name = QByteArray(name);
          w.kind = S_ISREG(st.st_mode)   ? WalkEntry::Kind::file
                   : S_ISDIR(st.st_mode) ? WalkEntry::Kind::folder
                   : S_ISLNK(st.st_mode) ? WalkEntry::Kind::link
                                         : WalkEntry::Kind::other;
          w.device = quint64(st.st_dev);
          w.number = quint64(st.st_ino);
          w.links = quint64(st.st_nlink);
          w.allocated = qint64(st.st_blocks) * 512;
          w.size = qint64(st.st_size);
          w.used = st.st_atim;
          w.depth = job.depth;
        }
        if (S_ISREG(st.st_mode)) {
          bool counted = true;
          if (st.st_nlink > 1) {
            std::lock_guard lock(linkLock);
            const QPair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
            counted = !linked.contains(key);
            linked.insert(key);
          }
          const qint64 bytes = qint64(st.st_blocks) * 512;
          if (counted) {
            own += bytes;
            if (tree && bytes >= keepFiles) kept.emplace_back(QByteArray(name), bytes);
          }
          if (o.visit) o.visit(w);
          continue;
        }
        if (!S_ISDIR(st.st_mode)) {
          if (o.visit) o.visit(w);
          continue;
        }
        w.mountPoint = crossesMount(fd, name, child, self.st_dev, st.st_dev, ownMount);
        if (o.visit) o.visit(w);
        Sub sub{w.name, st, w.mountPoint, false};
        if (w.mountPoint && !o.crossMounts) {
          std::lock_guard lock(m);
          skippedMounts.append(child);
        } else {
          sub.enter = !o.enter || o.enter(w);
        }
        if (sub.enter || tree) subs.push_back(std::move(sub));
      }
      more = n > 0;
    }
    ::close(fd);
    if (o.folderDone) o.folderDone();
    std::lock_guard lock(m);
    allocated += own;
    if (tree) {
      tree->nodes[size_t(job.node)].bytes += own;
      for (auto& [name, bytes] : kept) tree->nodes.push_back(SizeTree::Node{job.node, name, bytes, false, false});
    }
    for (Sub& sub : subs) {
      qint32 node = 0;
      if (tree) {
        node = qint32(tree->nodes.size());
        tree->nodes.push_back(SizeTree::Node{job.node, sub.name, 0, true, sub.enter});
      }
      if (!sub.enter) continue;
      child.truncate(stem);
      child += sub.name;
      stack.push_back(Job{child, sub.st.st_dev, sub.st.st_ino, job.depth + 1, node});
    }
    // Another thread joins while there is work waiting for it (never once the walk is stopped).
    if (stack.size() > 1 && int(helpers.size()) + 1 < maxThreads && !cancelled.load())
      helpers.emplace_back([this] { run(); });
  }

  void start(const QByteArray& root, const struct stat& st) {
    stack.push_back(Job{root, st.st_dev, st.st_ino, 1, 0});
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
std::optional<QByteArray> walkRoot(const QByteArray& root, struct stat& st) {
  QByteArray start = root;
  while (start.size() > 1 && start.endsWith('/')) start.chop(1);
  if (start.isEmpty() || ::lstat(start.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return start;
}
}  // namespace

int walkThreads() {
  // Measured: four threads walk a tree about four times faster than one; more gain little on a
  // disk that other programs use too.
  return std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
}

WalkResult walk(const QByteArray& root, const WalkOptions& options) {
  struct stat st;
  const std::optional<QByteArray> start = walkRoot(root, st);
  if (options.threads <= 1) {
    Walking w{options, {}, {}};
    if (start) w.folder(*start, st, 1);
    return w.result;
  }
  WalkResult out;
  if (!start) return out;
  Engine e{options};
  e.maxThreads = options.threads;
  e.start(*start, st);
  out.allocated = e.allocated;
  out.skippedMounts = e.skippedMounts;
  out.cancelled = e.cancelled.load();
  return out;
}

SizeTree measure(const QByteArray& root, const WalkOptions& options, qint64 keepFiles, WalkResult* result) {
  SizeTree tree;
  struct stat st;
  const std::optional<QByteArray> start = walkRoot(root, st);
  if (!start) return tree;
  tree.nodes.push_back(SizeTree::Node{-1, *start, 0, true, true});
  Engine e{options};
  e.maxThreads = std::max(1, options.threads);
  e.tree = &tree;
  e.keepFiles = keepFiles;
  e.start(*start, st);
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
