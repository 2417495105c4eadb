// The one walker shared out among threads: the same answers as the walk on one thread, no handle
// held per level, hard links once, a stop that stops every thread, and more readers only while
// they wait on the disk.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDirIterator>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <random>
#include <set>
#include <thread>

#include "FileFixtures.h"
#include "Platform/Walker.h"

namespace {
QByteArray enc(const QString& p) { return QFile::encodeName(p); }

struct Seen {
  QSet<QByteArray> paths;
  qint64 allocated = 0;
  QSet<QByteArray> mounts;
};

Seen walkWith(const QString& root, int threads) {
  Seen s;
  QMutex lock;
  Platform::WalkOptions o;
  o.threads = threads;
  o.visit = [&](const Platform::WalkEntry& e) {
    QMutexLocker l(&lock);
    s.paths.insert(e.path);
  };
  // The same rule in both: hidden folders are not entered.
  o.enter = [](const Platform::WalkEntry& e) { return !e.name.startsWith('.'); };
  const Platform::WalkResult r = Platform::walk(enc(root), o);
  s.allocated = r.allocated;
  for (const QByteArray& m : r.skippedMounts) s.mounts.insert(m);
  return s;
}

// A tree of folders several levels deep with files, hidden folders, links and hard links.
void grow(const fx::Folder& h) {
  std::mt19937 rng(7);
  QStringList dirs{h / "t"};
  QStringList files;
  for (int i = 0; i < 1500; ++i) {
    const QString parent = dirs.at(int(rng() % dirs.size()));
    const unsigned roll = rng() % 100;
    if (roll < 12) {
      const QString d = parent + QString::fromLatin1(roll < 2 ? "/.h%1" : "/d%1").arg(i);
      QDir().mkpath(d);
      dirs << d;
    } else if (roll < 16 && !files.isEmpty()) {
      ::link(enc(files.at(int(rng() % files.size()))).constData(), enc(parent + QStringLiteral("/hl%1").arg(i)).constData());
    } else if (roll < 19) {
      QFile::link(dirs.at(int(rng() % dirs.size())), parent + QStringLiteral("/ln%1").arg(i));
    } else {
      files << fx::file(parent + QStringLiteral("/f%1").arg(i), qint64(rng() % 5) * fx::block);
    }
  }
}
}  // namespace

TEST(ParallelWalker, AgreesWithTheWalkOnOneThread) {
  fx::Folder h;
  grow(h);
  fx::file(h / "t/mnt/inside", 50 * fx::block);
  const QByteArray mount = enc(h / "t/mnt");
  Platform::setMountCheckForTesting([mount](const QByteArray& p) { return p == mount; });
  struct Reset {
    ~Reset() { Platform::setMountCheckForTesting({}); }
  } reset;
  const Seen one = walkWith(h / "t", 1);
  ASSERT_GT(one.paths.size(), 500);
  for (int threads : {2, 4, 8}) {
    const Seen many = walkWith(h / "t", threads);
    EXPECT_EQ(many.paths, one.paths) << threads;
    EXPECT_EQ(many.allocated, one.allocated) << threads;
    EXPECT_EQ(many.mounts, one.mounts) << threads;
  }
  EXPECT_EQ(one.mounts, QSet<QByteArray>{enc(h / "t/mnt")});

  // The kept totals: every folder's node holds what a walk of that folder alone counts.
  Platform::WalkOptions o;
  o.threads = 4;
  o.enter = [](const Platform::WalkEntry& e) { return !e.name.startsWith('.'); };
  const Platform::SizeTree tree = Platform::measure(enc(h / "t"), o, 3 * fx::block);
  EXPECT_EQ(tree.total(), one.allocated);
  int folders = 0;
  for (size_t i = 1; i < tree.nodes.size(); ++i) {
    const auto& n = tree.nodes[i];
    QByteArray rel = n.name;
    for (qint32 p = n.parent; p > 0; p = tree.nodes[size_t(p)].parent) rel = tree.nodes[size_t(p)].name + '/' + rel;
    if (!n.folder) {
      EXPECT_GE(n.bytes, 3 * fx::block);
      continue;
    }
    EXPECT_EQ(tree.find(rel), qint32(i));
    // Hard links shared between folders count where first met, so only folders without any
    // compare alone.
    bool linked = false;
    QDirIterator it(h / "t/" + QFile::decodeName(rel), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext() && !linked) {
      struct stat st {};
      linked = ::lstat(enc(it.next()).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
    }
    if (!n.entered || linked || rel.contains("/.") || rel.startsWith('.')) continue;
    EXPECT_EQ(n.bytes, walkWith(h / "t/" + QFile::decodeName(rel), 1).allocated) << rel.constData();
    ++folders;
  }
  EXPECT_GT(folders, 10);
  EXPECT_EQ(tree.find("no/such"), -1);
}

TEST(ParallelWalker, NoHandleHeldPerLevel) {
  fx::Folder h;
  // A chain deeper than the open-file limit set below.
  QString deep = h / "chain";
  for (int i = 0; i < 1100; ++i) deep += QStringLiteral("/d");
  ASSERT_TRUE(QDir().mkpath(deep));
  fx::file(deep + "/bottom", 8 * fx::block);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  qint64 counted[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    Platform::WalkOptions o;
    o.threads = k == 0 ? 1 : 4;
    counted[k] = Platform::walk(enc(h / "chain"), o).allocated;
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(counted[0], 8 * fx::block);
  EXPECT_EQ(counted[1], 8 * fx::block);
}

TEST(ParallelWalker, HardLinksOnceAndAStopStopsAll) {
  fx::Folder h;
  fx::file(h / "w/a", 10 * fx::block);
  QDir().mkpath(h / "w/x");
  QDir().mkpath(h / "w/y/z");
  for (const char* name : {"w/x/b", "w/y/c", "w/y/z/d"})
    ASSERT_EQ(::link(enc(h / "w/a").constData(), enc(h / name).constData()), 0);
  for (int i = 0; i < 50; ++i) fx::file(h / QStringLiteral("w/m%1/f").arg(i), fx::block);
  Platform::WalkOptions o;
  o.threads = 4;
  EXPECT_EQ(Platform::walk(enc(h / "w"), o).allocated, 60 * fx::block);
  EXPECT_EQ(Disk::size(h / "w"), 60 * fx::block);

  // Stopped from inside the walk: no thread takes another folder.
  std::atomic<bool> stop{false};
  std::atomic<int> folders{0};
  o.cancel = &stop;
  o.folderDone = [&] {
    if (++folders == 3) stop = true;
  };
  const Platform::WalkResult r = Platform::walk(enc(h / "w"), o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_LE(folders.load(), 3 + o.threads);
  EXPECT_LT(r.allocated, 60 * fx::block);
}

TEST(ParallelWalker, AStopWhileHelpersReadLeavesNoThreadBehind) {
  // Leaving the disk map stops its walk while other threads are still reading folders; one of
  // them used to start a thread nobody waited for, which ended the program.
  fx::Folder h;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 6; ++j) QDir().mkpath(h / QStringLiteral("w/a%1/b%2/c").arg(i).arg(j));
  for (int round = 0; round < 40; ++round) {
    std::atomic<bool> stop{false};
    std::atomic<int> folders{0};
    Platform::WalkOptions o;
    o.threads = 4;
    o.cancel = &stop;
    o.folderDone = [&, at = 1 + round % 8] {
      if (++folders == at) stop = true;
    };
    Platform::WalkResult r;
    Platform::measure(enc(h / "w"), o, 0, &r);
    EXPECT_TRUE(r.cancelled) << round;
  }
}

// ---- One reader and many ----

namespace {

// Everything the three kinds of walk tell their callers, in a form that does not depend on the
// order in which folders were read: the walk that shows every entry (the large files), the size
// walk (a tree's size) and the kept totals (the disk map).
struct Told {
  QMap<QByteArray, QByteArray> seen;  // every entry shown: kind, bytes, length, links, depth, mount
  qint64 allocated = 0, sized = 0, measured = 0;
  qint64 progress = 0, sizeProgress = 0;
  int folders = 0;  // folders read, as told when each is done (where batched progress is flushed)
  QList<QByteArray> skipped;
  bool cancelled = false;
  QMap<QByteArray, QByteArray> nodes;  // every kept node: its bytes and its children, in order
  bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* os) {
  *os << "allocated " << t.allocated << ", sized " << t.sized << ", measured " << t.measured << ", progress " << t.progress << "/"
      << t.sizeProgress << ", " << t.folders << " folders, " << t.seen.size() << " seen, " << t.nodes.size() << " nodes, " << t.skipped.size() << " mounts"
      << (t.cancelled ? ", cancelled" : "");
}

Told tell(const QString& root, int threads, const std::atomic<bool>* cancel = nullptr) {
  Told t;
  QMutex lock;
  Platform::WalkOptions o;
  o.threads = threads;
  o.cancel = cancel;
  o.visit = [&](const Platform::WalkEntry& e) {
    const QByteArray what = QByteArray::number(int(e.kind)) + ' ' + QByteArray::number(e.kind == Platform::WalkEntry::Kind::file ? e.allocated : 0) +
                            ' ' + QByteArray::number(e.size) + ' ' + QByteArray::number(e.links) + ' ' + QByteArray::number(e.depth) +
                            (e.mountPoint ? " mount" : "");
    QMutexLocker l(&lock);
    t.seen.insert(e.path, what);
  };
  o.progress = [&](const QByteArray&) {
    QMutexLocker l(&lock);
    ++t.progress;
  };
  const Platform::WalkResult shown = Platform::walk(enc(root), o);
  t.allocated = shown.allocated;
  t.skipped = shown.skippedMounts;
  std::sort(t.skipped.begin(), t.skipped.end());

  Platform::WalkOptions size;
  size.threads = threads;
  size.cancel = cancel;
  size.progress = [&](const QByteArray&) {
    QMutexLocker l(&lock);
    ++t.sizeProgress;
  };
  size.folderDone = [&] {
    QMutexLocker l(&lock);
    ++t.folders;
  };
  const Platform::WalkResult sized = Platform::walk(enc(root), size);
  t.sized = sized.allocated;

  size.progress = nullptr;
  size.folderDone = nullptr;
  Platform::WalkResult measured;
  const Platform::SizeTree tree = Platform::measure(enc(root), size, 0, &measured);
  t.measured = measured.allocated;
  t.cancelled = shown.cancelled && sized.cancelled && measured.cancelled;
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    QByteArray rel;
    for (qint32 p = qint32(i); p > 0; p = tree.nodes[size_t(p)].parent) rel = '/' + tree.nodes[size_t(p)].name + rel;
    QByteArray what = QByteArray::number(tree.nodes[i].bytes) + (tree.nodes[i].entered ? " entered:" : ":");
    for (qint32 c : tree.children(qint32(i))) what += ' ' + tree.nodes[size_t(c)].name;
    t.nodes.insert(rel, what);
  }
  return t;
}

// Root reads what the modes forbid: the power to do so is set aside while the walks run (for
// the threads they start too), and the modes are opened again afterwards so the tree can go.
struct Unreadable {
  QStringList folders;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2]{};
  bool dropped = false;
  explicit Unreadable(QList<std::pair<QString, mode_t>> modes) {
    for (const auto& [path, mode] : modes) {
      ::chmod(enc(path).constData(), mode);
      folders << path;
    }
    if (::syscall(SYS_capget, &header, saved) != 0) return;
    __user_cap_data_struct less[2] = {saved[0], saved[1]};
    less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped = ::syscall(SYS_capset, &header, less) == 0;
  }
  ~Unreadable() {
    if (dropped) ::syscall(SYS_capset, &header, saved);
    for (const QString& f : folders) ::chmod(enc(f).constData(), 0755);
  }
};

struct Mounted {
  QList<QByteArray> at;
  ~Mounted() {
    for (const QByteArray& p : at) ::umount2(p.constData(), MNT_DETACH);
  }
};

struct Tree {
  qint64 bytes = 0;            // what the walks must count
  int unread = 0;              // entries listed whose attributes cannot be read
  std::shared_ptr<void> keep;  // undoes what the tree needs while it is walked
  QString skip;
};

// A folder with `n` subfolders two levels deep, a file in each: enough folders for many readers.
qint64 wide(const QString& root, int n) {
  qint64 sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) sum += fx::allocated(fx::file(root + QStringLiteral("/w%1/x%2/f").arg(i).arg(j), fx::block * (1 + (i + j) % 3)));
  return sum;
}

}  // namespace

TEST(ParallelWalker, OneReaderAndManyTellTheSame) {
  const std::function<Tree(const QString&)> trees[] = {
      // Hard links once, never through a link (to a folder outside, a file, nothing, an ancestor).
      [](const QString& r) {
        Tree t;
        t.bytes = fx::allocated(fx::file(r + "/a", 7 * fx::block)) + wide(r, 12);
        for (const char* name : {"/w1/b", "/w2/x0/c"}) ::link(enc(r + "/a").constData(), enc(r + name).constData());
        fx::file(r + "/../outside/big", 50 * fx::block);
        QFile::link(r + "/../outside", r + "/w3/to-outside");
        QFile::link(r + "/a", r + "/w4/to-file");
        QFile::link(r + "/nothing", r + "/w5/dangling");
        QFile::link(r, r + "/w6/x1/loop");
        return t;
      },
      // A folder taken for a mount point is listed, never entered.
      [](const QString& r) {
        Tree t;
        t.bytes = wide(r, 10);
        fx::file(r + "/w2/mnt/inside", 9 * fx::block);
        const QByteArray mount = enc(r + "/w2/mnt");
        Platform::setMountCheckForTesting([mount](const QByteArray& p) { return p == mount; });
        t.keep = std::shared_ptr<void>(nullptr, [](void*) { Platform::setMountCheckForTesting({}); });
        return t;
      },
      // Real mounts: a tmpfs, and a bind mount (the same device number, another mount id).
      [](const QString& r) {
        Tree t;
        t.bytes = wide(r, 10);
        QDir().mkpath(r + "/w1/tmp");
        QDir().mkpath(r + "/w2/bind");
        fx::file(r + "/../bound/inside", 9 * fx::block);
        auto m = std::make_shared<Mounted>();
        if (::mount("tmpfs", enc(r + "/w1/tmp").constData(), "tmpfs", 0, "size=64k") != 0) {
          t.skip = QStringLiteral("mounting is refused here");
          return t;
        }
        m->at << enc(r + "/w1/tmp");
        fx::file(r + "/w1/tmp/on-tmpfs", 3 * fx::block);
        if (::mount(enc(r + "/../bound").constData(), enc(r + "/w2/bind").constData(), nullptr, MS_BIND, nullptr) == 0) m->at << enc(r + "/w2/bind");
        t.keep = m;
        return t;
      },
      // Folders that cannot be listed, or listed but not looked into: skipped, the rest counted.
      [](const QString& r) {
        Tree t;
        t.bytes = wide(r, 10);
        for (const char* f : {"/w1/shut/f", "/w2/names-only/f", "/w3/search-only/f"}) fx::file(r + f, 5 * fx::block);
        t.keep = std::make_shared<Unreadable>(QList<std::pair<QString, mode_t>>{
            {r + "/w1/shut", 0000}, {r + "/w2/names-only", 0444}, {r + "/w3/search-only", 0111}});
        t.unread = 1;  // the names-only folder's file
        return t;
      },
      // Names that are not UTF-8, folders and files alike.
      [](const QString& r) {
        Tree t;
        t.bytes = wide(r, 8);
        const QByteArray root = enc(r);
        const QList<QByteArray> folders = {"/d\xff", "/w1/\xc3(", "/w2/\xed\xa0\x80x"};
        // Removed by their bytes: the temporary folder's own removal goes by text.
        t.keep = std::shared_ptr<void>(nullptr, [root, folders](void*) {
          for (const QByteArray& d : folders) {
            ::unlink((root + d + "/f\xfe").constData());
            ::rmdir((root + d).constData());
          }
        });
        for (const QByteArray& d : folders) {
          ::mkdir((root + d).constData(), 0755);
          const QByteArray f = root + d + "/f\xfe";
          const int fd = ::open(f.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
          ::posix_fallocate(fd, 0, 2 * fx::block);
          ::close(fd);
          struct stat st {};
          ::lstat(f.constData(), &st);
          t.bytes += qint64(st.st_blocks) * 512;
        }
        return t;
      },
  };
  int row = 0;
  for (const auto& make : trees) {
    SCOPED_TRACE(row++);
    fx::Folder h;
    const QString root = h / "t";
    QDir().mkpath(root);
    const Tree tree = make(root);
    if (!tree.skip.isEmpty()) {
      std::printf("row %d skipped: %s\n", row - 1, qPrintable(tree.skip));
      continue;
    }
    const Told one = tell(root, 1);
    EXPECT_EQ(one.allocated, tree.bytes);
    EXPECT_EQ(one.sized, tree.bytes);
    EXPECT_EQ(one.measured, tree.bytes);
    EXPECT_EQ(one.progress, one.sizeProgress);
    // Every entry listed counts in the progress, also one whose attributes cannot be read.
    EXPECT_EQ(one.progress, one.seen.size() + tree.unread);
    EXPECT_GT(one.folders, 20);
    {
      // Many readers: as many as asked, and as many as a walk that waits on the disk lets in.
      EXPECT_EQ(tell(root, 16), one);
      Platform::setReadWaitForTesting([] { return true; });
      EXPECT_EQ(tell(root, 2), one);
      Platform::setReadWaitForTesting({});
    }
    // Stopped before it starts: nothing counted, whatever the number of readers.
    std::atomic<bool> stop{true};
    for (int threads : {1, 16}) {
      const Told stopped = tell(root, threads, &stop);
      EXPECT_TRUE(stopped.cancelled) << threads;
      EXPECT_EQ(stopped.allocated + stopped.sized + stopped.measured + stopped.progress + stopped.folders, 0) << threads;
    }
  }
}

static int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

TEST(ParallelWalker, MoreReadersOnlyWhileTheyWait) {
  fx::Folder h;
  qint64 bytes = wide(h / "t", 80);
  // A folder of a few thousand entries, met once readers wait: others look its entries up ahead.
  for (int i = 0; i < 3000; ++i) bytes += fx::allocated(fx::file(h / QStringLiteral("t/w70/x1/many/f%1").arg(i), i % 7 == 0 ? fx::block : 0));
  const int open = openFiles();
  struct Reset {
    ~Reset() { Platform::setReadWaitForTesting({}); }
  } reset;
  // The threads that read, as the entries they show tell.
  auto readers = [&](const std::atomic<bool>* stop = nullptr, const std::function<void()>& done = {}) {
    QMutex lock;
    std::set<std::thread::id> ids;
    Platform::WalkOptions o;
    o.threads = 2;
    o.cancel = stop;
    o.folderDone = done;
    o.visit = [&](const Platform::WalkEntry&) {
      QMutexLocker l(&lock);
      ids.insert(std::this_thread::get_id());
    };
    const Platform::WalkResult r = Platform::walk(enc(h / "t"), o);
    return std::pair<size_t, Platform::WalkResult>{ids.size(), r};
  };
  // Readers that keep the processor busy: no more than asked.
  Platform::setReadWaitForTesting([] { return false; });
  auto [busy, all] = readers();
  EXPECT_LE(busy, 2u);
  EXPECT_EQ(all.allocated, bytes);
  // Readers that wait: more join.
  Platform::setReadWaitForTesting([] { return true; });
  auto [waiting, same] = readers();
  EXPECT_GT(waiting, 4u);
  EXPECT_EQ(same.allocated, bytes);
  // Waiting at first, then no longer: some go again, and the answer stays.
  std::atomic<int> reads{0};
  Platform::setReadWaitForTesting([&reads] { return ++reads < 60; });
  EXPECT_EQ(readers().second.allocated, bytes);
  // Stopped once many read: every one of them stops, and the walk returns.
  Platform::setReadWaitForTesting([] { return true; });
  for (int at : {20, 60, 150}) {
    std::atomic<bool> stop{false};
    std::atomic<int> folders{0};
    const Platform::WalkResult r = readers(&stop, [&] {
      if (++folders == at) stop = true;
    }).second;
    EXPECT_TRUE(r.cancelled) << at;
    EXPECT_LT(r.allocated, bytes) << at;
  }
  EXPECT_EQ(openFiles(), open);
}
