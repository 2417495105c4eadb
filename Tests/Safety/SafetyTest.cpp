// Data safety on real Linux set-ups: the one walker's rules, mounts (simulated and real), full
// disks (a small tmpfs and an injected failure), the Trash's records, put-back confinement, names
// that are not UTF-8, folders taken from the environment, and the journal shared by processes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "Activity/History.h"
#include "Core/Disk.h"
#include "Core/Journal.h"
#include "App/MainWindow.h"
#include "App/SingleInstance.h"
#include "Platform/Platform.h"
#include "Platform/Walker.h"
#include "Support.h"

namespace {

QByteArray enc(const QString& p) { return Platform::encodePath(p); }

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
qint64 allocated(const QString& path) {
  struct stat st;
  return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}
bool there(const QString& p) { return Platform::existsNoFollow(p); }
qint64 length(const QString& path) {
  struct stat st;
  return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}
// Writes a file named by raw bytes (Qt's own file names cannot hold every byte).
void rawWrite(const QByteArray& path, qsizetype bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const QByteArray data(bytes, 'r');
  ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
  ::close(fd);
}

// A work folder inside the test home, so that it shares the home Trash's volume.
struct HomeDir {
  QTemporaryDir dir{Disk::home() + QStringLiteral("/safety-XXXXXX")};
  QString operator()(const QString& rel) const { return dir.path() + u'/' + rel; }
};

// A simulated mount point: every walk and removal takes the folders named so for mount tops.
struct FakeMounts {
  explicit FakeMounts(QStringList tops) {
    Platform::setMountCheckForTesting([tops](const QByteArray& p) { return tops.contains(Platform::decodePath(p)); });
  }
  ~FakeMounts() { Platform::setMountCheckForTesting({}); }
};

struct FailingWrites {
  explicit FailingWrites(std::function<bool(const QString&)> f) { Platform::setWriteFailureForTesting(std::move(f)); }
  ~FailingWrites() { Platform::setWriteFailureForTesting({}); }
};

// A small tmpfs mounted for one test (root in a mount namespace only; skipped elsewhere).
struct Tmpfs {
  QString at;
  bool ok = false;
  QString why;
  explicit Tmpfs(const QString& path, const char* options = "size=256k") : at(path) {
    QDir().mkpath(path);
    ok = ::mount("tmpfs", enc(path).constData(), "tmpfs", 0, options) == 0;
    if (!ok) why = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~Tmpfs() {
    if (ok) ::umount2(enc(at).constData(), MNT_DETACH);
  }
  // Writes until the file system has no room left.
  void fill() const {
    QFile f(at + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray chunk(4096, 'f');
    while (f.write(chunk) == chunk.size() && f.flush()) {}
    // A few inodes may remain; the blocks are what the writes need.
  }
};
#define NEED_MOUNT(m) \
  if (!(m).ok) GTEST_SKIP() << "mounting a tmpfs is refused here (" << (m).why.toStdString() << "); the injected-failure tests cover the rest"

struct DataHome {
  QByteArray saved = qgetenv("XDG_DATA_HOME");
  explicit DataHome(const QString& path) { qputenv("XDG_DATA_HOME", enc(path)); }
  ~DataHome() { qputenv("XDG_DATA_HOME", saved); }
};

QString recordOf(const QString& inTrash) {
  const QFileInfo fi(inTrash);
  return QDir::cleanPath(fi.path() + QStringLiteral("/../info/") + fi.fileName() + QStringLiteral(".trashinfo"));
}

}  // namespace

// ---- The walker ----

TEST(Walker, SharedRulesOnOneFixture) {
  HomeDir h;
  write(h("w/a.bin"), QByteArray(8192, 'a'));
  write(h("w/sub/c.bin"), QByteArray(4096, 'c'));
  write(h("w/hl1"), QByteArray(4096, 'h'));
  ASSERT_EQ(::link(enc(h("w/hl1")).constData(), enc(h("w/sub/hl2")).constData()), 0);
  write(h("outside/big.bin"), QByteArray(65536, 'o'));
  ASSERT_EQ(::symlink(enc(h("outside")).constData(), enc(h("w/to-outside")).constData()), 0);
  write(h("w/mnt/inside.bin"), QByteArray(65536, 'm'));
  FakeMounts mounts({h("w/mnt")});

  const qint64 expected = allocated(h("w/a.bin")) + allocated(h("w/sub/c.bin")) + allocated(h("w/hl1"));
  // Hard links once, never through the link, never into the mount.
  EXPECT_EQ(Disk::size(h("w")), expected);

  QStringList visited;
  int progress = 0;
  Platform::WalkOptions o;
  o.visit = [&](const Platform::WalkEntry& e) { visited << Platform::decodePath(e.path); };
  o.progress = [&](const QByteArray&) { ++progress; };
  const Platform::WalkResult r = Platform::walk(enc(h("w")), o);
  EXPECT_EQ(r.allocated, expected);
  EXPECT_EQ(r.skippedMounts, QList<QByteArray>{enc(h("w/mnt"))});
  EXPECT_TRUE(visited.contains(h("w/mnt")));  // listed (and flagged), never entered
  EXPECT_FALSE(visited.contains(h("w/mnt/inside.bin")));
  EXPECT_FALSE(visited.contains(h("w/to-outside/big.bin")));
  EXPECT_EQ(progress, visited.size());

  o.crossMounts = true;
  visited.clear();
  EXPECT_EQ(Platform::walk(enc(h("w")), o).allocated, expected + allocated(h("w/mnt/inside.bin")));

  std::atomic<bool> cancel{true};
  o.cancel = &cancel;
  const Platform::WalkResult stopped = Platform::walk(enc(h("w")), o);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.allocated, 0);
}

TEST(Walker, RemovalNeverEntersNorRemovesAMountPoint) {
  HomeDir h;
  write(h("cache/junk.bin"), QByteArray(4096, 'j'));
  write(h("cache/deep/mnt/precious.txt"), "keep");
  FakeMounts mounts({h("cache/deep/mnt"), h("alone")});
  QDir().mkpath(h("alone"));
  EXPECT_FALSE(Disk::remove(h("cache")));
  EXPECT_FALSE(there(h("cache/junk.bin")));
  EXPECT_EQ(read(h("cache/deep/mnt/precious.txt")), "keep");
  EXPECT_FALSE(Disk::remove(h("alone")));
  EXPECT_TRUE(there(h("alone")));
}

TEST(Walker, RealTmpfsAndBindMountAreNotCrossed) {
  HomeDir h;
  write(h("w/own.bin"), QByteArray(4096, 'w'));
  write(h("elsewhere/keep.txt"), "bound");
  Tmpfs fs(h("w/tmp"), "size=1m");
  NEED_MOUNT(fs);
  write(h("w/tmp/on-tmpfs.txt"), "tmpfs");
  QDir().mkpath(h("w/bind"));
  // A bind mount keeps the device number: only the mount id tells it apart.
  ASSERT_EQ(::mount(enc(h("elsewhere")).constData(), enc(h("w/bind")).constData(), nullptr, MS_BIND, nullptr), 0);
  EXPECT_TRUE(Platform::isMountPoint(enc(h("w/bind"))));
  EXPECT_TRUE(Platform::isMountPoint(enc(h("w/tmp"))));
  EXPECT_FALSE(Platform::isMountPoint(enc(h("elsewhere"))));
  EXPECT_EQ(Disk::size(h("w")), allocated(h("w/own.bin")));
  EXPECT_FALSE(Disk::remove(h("w")));
  EXPECT_FALSE(there(h("w/own.bin")));
  EXPECT_EQ(read(h("w/tmp/on-tmpfs.txt")), "tmpfs");
  EXPECT_EQ(read(h("elsewhere/keep.txt")), "bound");
  ::umount2(enc(h("w/bind")).constData(), MNT_DETACH);
}

TEST(Walker, NamesKeepTheirBytes) {
  const QList<QByteArray> names = {"plain.txt", "caf\xc3\xa9", "movie\xff.mkv", "\xc3(", "\xed\xa0\x80x", "\xf0\x9f\x98\x80 ok",
                                   "\xe2\x82", "\xc0\xaf"};
  for (const QByteArray& n : names) {
    const QString text = Platform::decodePath(n);
    EXPECT_EQ(Platform::encodePath(text), n) << n.toHex().toStdString();
  }
  EXPECT_NE(Platform::decodePath("movie\xff.mkv"), Platform::decodePath("movie\xef\xbf\xbd.mkv"));

  // The file listed is the file acted on, with a twin named by the replacement character beside it.
  HomeDir h;
  const QByteArray dir = enc(h("names"));
  QDir().mkpath(h("names"));
  rawWrite(dir + "/movie\xff.mkv", 25'000);
  rawWrite(dir + "/movie\xef\xbf\xbd.mkv", 14);
  QStringList listed;
  Platform::WalkOptions o;
  o.visit = [&](const Platform::WalkEntry& e) { listed << Platform::decodePath(e.path); };
  Platform::walk(dir, o);
  ASSERT_EQ(listed.size(), 2);
  const QString raw = Platform::decodePath(dir + "/movie\xff.mkv");
  ASSERT_TRUE(listed.contains(raw));
  const std::optional<Moved> m = Disk::trashKeepingTrace(raw);
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(there(raw));
  EXPECT_TRUE(there(Platform::decodePath(dir + "/movie\xef\xbf\xbd.mkv")));
  EXPECT_EQ(length(m->inTrash), 25'000);

  // The journal keeps the bytes through its file.
  Journal j(h("journal.json"));
  j.add(JournalEntry::Kind::file, QStringLiteral("t"), 25'000, {*m}, {}, {{raw, 25'000}});
  Journal again(h("journal.json"));
  ASSERT_EQ(again.entries().size(), 1);
  EXPECT_EQ(again.entries().first().items.first().original, raw);
  EXPECT_EQ(again.entries().first().items.first().inTrash, m->inTrash);
  EXPECT_EQ(again.restore(again.entries().first()), 1);
  EXPECT_TRUE(there(raw));
  Disk::remove(raw);  // the temporary folder's own clean-up cannot name it
}

// ---- Full disks ----

TEST(FullDisk, InjectedWriteFailureKeepsTheOldJournalAndHistory) {
  HomeDir h;
  const QString file = h("journal.json");
  Journal j(file);
  write(h("one"), "1");
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("first"), 1, {}, {{h("one"), 1}});
  ASSERT_FALSE(j.saveFailed());
  const QByteArray before = read(file);
  QList<bool> heard;
  QObject::connect(&j, &Journal::saveFailedChanged, [&heard](bool failed) { heard << failed; });
  {
    FailingWrites fail([](const QString&) { return true; });
    j.add(JournalEntry::Kind::cleanup, QStringLiteral("second"), 2, {}, {{h("two"), 2}});
  }
  EXPECT_EQ(read(file), before);
  EXPECT_TRUE(j.saveFailed());
  EXPECT_EQ(heard, QList<bool>{true});
  EXPECT_TRUE(QDir(h("")).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".new")).isEmpty());
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("third"), 3, {}, {{h("three"), 3}});
  EXPECT_FALSE(j.saveFailed());
  EXPECT_EQ(Journal::decode(read(file))->size(), 3);

  // The history file likewise.
  const QString hist = h("history.json");
  int n = 0;
  History history(
      hist, [&n] { return QDateTime::currentDateTimeUtc().addSecs(3600 * n++); },
      [](const QDateTime& t) {
        HistorySample s;
        s.t = t;
        return std::optional<HistorySample>(s);
      });
  history.sample();
  const QByteArray saved = read(hist);
  ASSERT_NE(saved, "<missing>");
  {
    FailingWrites fail([](const QString&) { return true; });
    history.sample();
  }
  EXPECT_EQ(read(hist), saved);
}

TEST(FullDisk, SmallTmpfsKeepsTheOldJournalAndNoEmptyTrashRecord) {
  HomeDir h;
  Tmpfs fs(h("small"));
  NEED_MOUNT(fs);
  // The journal on the full volume.
  const QString file = h("small/journal.json");
  Journal j(file);
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("first"), 1, {}, {{h("one"), 1}});
  const QByteArray before = read(file);
  ASSERT_FALSE(before.isEmpty());
  // The data folder (so the Trash) on it too, with an item to throw away.
  DataHome data(h("small/share"));
  QDir().mkpath(h("small/share/Trash/files"));
  QDir().mkpath(h("small/share/Trash/info"));
  write(h("small/item.txt"), "item");
  fs.fill();
  QList<std::pair<QString, qint64>> many;
  for (int i = 0; i < 2000; ++i) many.append({h("small/x%1").arg(i), i});
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("second"), 2, {}, many);
  EXPECT_TRUE(j.saveFailed());
  EXPECT_EQ(read(file), before);

  EXPECT_FALSE(Platform::moveToTrash(h("small/item.txt")).has_value());
  EXPECT_EQ(read(h("small/item.txt")), "item");
  EXPECT_TRUE(QDir(h("small/share/Trash/info")).isEmpty());
  EXPECT_TRUE(QDir(h("small/share/Trash/files")).isEmpty());
}

TEST(FullDisk, TrashRecordIsWrittenFirst) {
  HomeDir h;
  write(h("keep.txt"), "k");
  {
    FailingWrites fail([](const QString& p) { return p.endsWith(QLatin1String(".trashinfo")); });
    EXPECT_FALSE(Platform::moveToTrash(h("keep.txt")).has_value());
  }
  EXPECT_EQ(read(h("keep.txt")), "k");
  EXPECT_FALSE(there(Platform::trashInfoFolder() + QStringLiteral("/keep.txt.trashinfo")));
  EXPECT_FALSE(there(Platform::trashFilesFolder() + QStringLiteral("/keep.txt")));
}

// ---- The Trash's records ----

TEST(TrashRecord, PathIsPercentEncoded) {
  HomeDir h;
  const QString odd = h("two\nlines %25.txt");
  write(odd, "x");
  const std::optional<QString> in = Platform::moveToTrash(odd);
  ASSERT_TRUE(in.has_value());
  const QList<QByteArray> lines = read(recordOf(*in)).split('\n');
  ASSERT_EQ(lines.size(), 4);  // three lines and the final newline
  EXPECT_EQ(lines[0], "[Trash Info]");
  EXPECT_TRUE(lines[1].endsWith("/two%0Alines%20%2525.txt")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
}

TEST(TrashRecord, ItemOnAnotherVolumeGoesToThatVolumesTrashAndComesBack) {
  QTemporaryDir outside;  // outside the home: another volume once mounted
  Tmpfs fs(outside.path() + QStringLiteral("/vol"), "size=1m");
  NEED_MOUNT(fs);
  const QString item = fs.at + QStringLiteral("/dir/film.mkv");
  write(item, "film");
  const std::optional<Moved> m = Disk::trashKeepingTrace(item);
  ASSERT_TRUE(m.has_value());
  const QString trash = fs.at + QStringLiteral("/.Trash-%1").arg(::geteuid());
  EXPECT_EQ(m->inTrash, trash + QStringLiteral("/files/film.mkv"));
  EXPECT_TRUE(read(trash + QStringLiteral("/info/film.mkv.trashinfo")).contains("\nPath=dir/film.mkv\n"));
  bool listed = false;
  for (const Platform::TrashFolder& t : Platform::trashFolders()) listed = listed || t.files == trash + QStringLiteral("/files");
  EXPECT_TRUE(listed);
  EXPECT_EQ(Disk::restore({*m}), 1);
  EXPECT_EQ(read(item), "film");
  EXPECT_FALSE(there(trash + QStringLiteral("/info/film.mkv.trashinfo")));
}

// ---- Put-back ----

TEST(PutBack, OnlyOutOfOwnTrashTowardsTheHomeOrItsVolume) {
  HomeDir h;
  write(h("mine.txt"), "m");
  const Moved m = *Disk::trashKeepingTrace(h("mine.txt"));
  write(h("fake/.Trash-%1/files/x").arg(::geteuid()), "x");
  write(h("theirs.txt"), "t");
  const Moved other = *Disk::trashKeepingTrace(h("theirs.txt"));
  ASSERT_EQ(::lchown(enc(other.inTrash).constData(), 4242, 4242), 0);
  struct Case {
    const char* what;
    QString inTrash, original;
    bool allowed;
  };
  const QList<Case> cases = {
      {"own Trash into the home", m.inTrash, h("mine.txt"), true},
      {"own Trash out of the home", m.inTrash, QStringLiteral("/etc/glimbo-test-never"), false},
      {"a Trash-like folder that is no volume's", h("fake/.Trash-%1/files/x").arg(::geteuid()), h("x"), false},
      {"an item of another user", other.inTrash, h("theirs.txt"), false},
      {"a path that is not clean", m.inTrash, h("a/../mine.txt"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::putBackAllowed(c.inTrash, c.original), c.allowed) << c.what;

  JournalEntry e;
  e.items = {{QStringLiteral("/etc/glimbo-test-never"), m.inTrash, 1, std::nullopt, std::nullopt}};
  EXPECT_TRUE(e.restorable().isEmpty());
  Journal j(h("journal.json"));
  EXPECT_EQ(j.restore(e), 0);
  EXPECT_FALSE(there(QStringLiteral("/etc/glimbo-test-never")));
  EXPECT_FALSE(Platform::putBack(other.inTrash, h("theirs.txt")));
  EXPECT_TRUE(there(other.inTrash));
}

TEST(PutBack, FailureKeepsTheRecord) {
  HomeDir h;
  write(h("doc.txt"), "d");
  const Moved m = *Disk::trashKeepingTrace(h("doc.txt"));
  write(h("blocker"), "a file where a folder is needed");
  EXPECT_FALSE(Platform::putBack(m.inTrash, h("blocker/doc.txt")));
  EXPECT_TRUE(there(recordOf(m.inTrash)));

  // Across volumes: copied back, but the Trash copy could not all go: its record stays.
  Tmpfs fs(h("vol"), "size=1m");
  NEED_MOUNT(fs);
  write(h("tree/keep/inner.txt"), "i");
  const Moved t = *Disk::trashKeepingTrace(h("tree"));
  FakeMounts mounts({t.inTrash + QStringLiteral("/keep")});
  EXPECT_TRUE(Platform::putBack(t.inTrash, h("vol/tree")));
  EXPECT_EQ(read(h("vol/tree/keep/inner.txt")), "i");
  EXPECT_TRUE(there(t.inTrash));
  EXPECT_TRUE(there(recordOf(t.inTrash)));
}

// ---- Folders from the environment ----

TEST(Folders, EnvironmentFolderThatWouldTakeTheHomeIsRefused) {
  const QString home = Platform::homeFolder();
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  QTemporaryDir other;
  ASSERT_EQ(::chown(enc(other.path()).constData(), 4242, 4242), 0);
  QTemporaryDir fine(home + QStringLiteral("/cache-XXXXXX"));
  QTemporaryDir linked(home + QStringLiteral("/link-XXXXXX"));
  ASSERT_EQ(::symlink(enc(home).constData(), enc(linked.path() + QStringLiteral("/home")).constData()), 0);
  struct Case {
    QString value;
    bool accepted;
  };
  const QList<Case> cases = {{QStringLiteral("/"), false},
                             {home, false},
                             {home + u'/', false},
                             {QFileInfo(home).path(), false},
                             {linked.path() + QStringLiteral("/home"), false},
                             {other.path(), false},
                             {QStringLiteral("relative/cache"), false},
                             {fine.path(), true}};
  for (const Case& c : cases) {
    qputenv("XDG_CACHE_HOME", enc(c.value));
    EXPECT_EQ(Platform::cacheFolder(), c.accepted ? QDir::cleanPath(c.value) : home + QStringLiteral("/.cache"))
        << c.value.toStdString();
  }
  qputenv("XDG_CACHE_HOME", saved);
}

// ---- Two processes, one journal ----

TEST(SharedJournal, TwoWritersKeepEachOthersEntries) {
  HomeDir h;
  const QString file = h("journal.json");
  Journal a(file), b(file);
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a"), 1, {}, {{h("a"), 1}});
  b.add(JournalEntry::Kind::cleanup, QStringLiteral("from b"), 2, {}, {{h("b"), 2}});
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a again"), 3, {}, {{h("c"), 3}});
  const std::optional<QList<JournalEntry>> onDisk = Journal::decode(read(file));
  ASSERT_TRUE(onDisk.has_value());
  QStringList titles;
  for (const JournalEntry& e : *onDisk) titles << e.title;
  titles.sort();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("from a"), QStringLiteral("from a again"), QStringLiteral("from b")}));
  EXPECT_EQ(a.entries().size(), 3);
}

TEST(SharedJournal, APutBackRecordedByTheOtherWriterReachesThisOne) {
  HomeDir h;
  const QString file = h("journal.json");
  Journal a(file), b(file);
  write(h("kept.txt"), "k");
  a.add(JournalEntry::Kind::file, QStringLiteral("moved"), 2,
        {Moved{h("put-back.txt"), h("Trash/put-back.txt")}, Moved{h("still.txt"), h("Trash/still.txt")}});
  a.add(JournalEntry::Kind::file, QStringLiteral("other"), 1, {Moved{h("kept.txt"), h("Trash/kept.txt")}});
  // The other writer reads the file, sees the first item back in its place and records it.
  b.add(JournalEntry::Kind::cleanup, QStringLiteral("from b"), 1, {}, {{h("b"), 1}});
  write(h("put-back.txt"), "p");
  b.markRestored({h("put-back.txt")});
  b.flush();
  // This one learns it at its next write; its own other entries are untouched.
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a"), 1, {}, {{h("a"), 1}});
  a.flush();
  QCoreApplication::processEvents();
  const auto entry = [&a](const char* title) {
    for (const JournalEntry& e : a.entries())
      if (e.title == QLatin1String(title)) return e;
    return JournalEntry{};
  };
  ASSERT_EQ(entry("moved").items.size(), 2);
  EXPECT_TRUE(entry("moved").items.at(0).restoredAt.has_value());
  EXPECT_FALSE(entry("moved").items.at(1).restoredAt.has_value());
  EXPECT_FALSE(entry("other").items.at(0).restoredAt.has_value());
  EXPECT_EQ(a.entries().size(), 4);
}

TEST(SingleInstanceTest, SecondLaunchWakesTheFirst) {
  QTemporaryDir d;
  const QString name = d.path() + QStringLiteral("/glimbo.socket");
  SingleInstance first(name);
  ASSERT_TRUE(first.claim());
  int woken = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, [&woken] { ++woken; });
  SingleInstance second(name);
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(testsupport::waitFor([&woken] { return woken > 0; }, 5'000));
  // A socket left behind by a program that ended does not stop the next one.
  QFile::remove(name + QStringLiteral(".lock"));
  SingleInstance third(d.path() + QStringLiteral("/stale.socket"));
  write(d.path() + QStringLiteral("/stale.socket"), "");
  EXPECT_TRUE(third.claim());
}

TEST(JournalWarning, MainWindowShowsItWhileTheJournalCannotBeWritten) {
  auto* window = static_cast<ContentView*>(showMainWindow());
  ASSERT_TRUE(window->journalWarning());
  EXPECT_TRUE(window->journalWarning()->isHidden());
  write(Disk::home() + QStringLiteral("/gone.txt"), "g");
  {
    FailingWrites fail([](const QString& p) { return p.endsWith(QLatin1String("journal.json")); });
    Journal::shared().add(JournalEntry::Kind::cleanup, QStringLiteral("t"), 1, {}, {{Disk::home() + QStringLiteral("/gone.txt"), 1}});
  }
  EXPECT_FALSE(window->journalWarning()->isHidden());
  EXPECT_TRUE(window->journalWarning()->text().contains(QStringLiteral("journal")));
  EXPECT_EQ(window->journalWarning()->textFormat(), Qt::PlainText);
  Journal::shared().add(JournalEntry::Kind::cleanup, QStringLiteral("t2"), 1, {}, {{Disk::home() + QStringLiteral("/gone2.txt"), 1}});
  EXPECT_TRUE(window->journalWarning()->isHidden());
  // With no tray item, closing the last window ends the program.
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
  window->hide();
}
