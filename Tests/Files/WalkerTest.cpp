// The one walker shared out among threads: the same answers as the walk on one thread, no handle
// held per level, hard links once, and a stop that stops every thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QMutex>
#include <QSet>
#include <random>

#include "FilesSupport.h"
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
void grow(const fx::Home& h) {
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
  fx::Home h;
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
  fx::Home h;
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
  fx::Home h;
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
  fx::Home h;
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
