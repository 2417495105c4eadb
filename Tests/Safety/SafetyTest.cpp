// Data safety on real Linux set-ups: the one walker's rules, mounts (simulated and real), full
// disks (a small tmpfs and an injected failure), the Trash's records, put-back confinement, names
// that are not UTF-8, folders taken from the environment, and the journal shared by processes.
#include <gtest/gtest.h>

#include <tuple>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "Activity/History.h"
#include "Core/Disk.h"
#include "Core/Journal.h"
#include "App/ContentView.h"
#include "App/SingleInstance.h"
#include "Platform/PathBytes.h"
#include "Platform/Platform.h"
#include "Platform/Trash.h"
#include "Platform/Walker.h"
#include "Support.h"

namespace {
using testsupport::read;
using testsupport::write;

// System calls take bytes, not QString. Platform::encodePath gives back the exact bytes of a
// decoded name, even when they are not valid UTF-8, which NamesKeepTheirBytes checks.
QByteArray enc(const QString& p) { return Platform::encodePath(p); }

// Space taken on disk, not file length: st_blocks counts units of 512 bytes whatever the file
// system's own block size, so 8 blocks are 4096 bytes. lstat measures a link itself and not its
// target. A path that cannot be read gives -1, which would silently lower a sum by one.
qint64 allocated(const QString& path) {
  struct stat st;
  return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}
bool there(const QString& p) { return Platform::existsNoFollow(p); }
// The file's length in bytes, unlike allocated(), which counts whole blocks. Tests use it where an
// exact size tells one file from another.
qint64 length(const QString& path) {
  struct stat st;
  return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}
// Writes a file named by raw bytes (Qt's own file names cannot hold every byte).
void rawWrite(const QByteArray& path, qsizetype bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs on
  // and meets a missing file.
  ASSERT_GE(fd, 0);
  const QByteArray data(bytes, 'r');
  // write() may store fewer bytes than asked without returning an error, so the count is compared
  // with the whole size and not merely with -1.
  ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
  ::close(fd);
}

// A work folder inside the test home, so that it shares the home Trash's volume.
struct HomeDir {
  // The folder is removed when the object ends. Tests declare HomeDir first, so it is destroyed
  // last, after any Tmpfs inside it has been unmounted and after the test hooks have been cleared.
  QTemporaryDir dir{Disk::home() + QStringLiteral("/safety-XXXXXX")};
  QString operator()(const QString& rel) const { return dir.path() + u'/' + rel; }
};

// A simulated mount point: every walk and removal takes the folders named so for mount tops.
struct FakeMounts {
  explicit FakeMounts(QStringList tops) {
    // The list is captured by value because the hook lives on after the constructor's argument is
    // gone. The comparison is on the exact path text, so a top must be spelled as the walker
    // spells it; the folder itself need not exist yet.
    Platform::setMountCheckForTesting([tops](const QByteArray& p) { return tops.contains(Platform::decodePath(p)); });
  }
  // Clears the hook and does not bring back an earlier one, so two FakeMounts must not overlap:
  // the end of the inner one would also switch off the outer.
  ~FakeMounts() { Platform::setMountCheckForTesting({}); }
};

// Makes writes fail for the paths where the function returns true. It works for as long as the
// object lives, so tests put it in a block of its own and check recovery after the closing brace.
struct FailingWrites {
  explicit FailingWrites(std::function<bool(const QString&)> f) { Platform::setWriteFailureForTesting(std::move(f)); }
  ~FailingWrites() { Platform::setWriteFailureForTesting({}); }
};

// A small tmpfs mounted for one test (root in a mount namespace only; skipped elsewhere).
struct Tmpfs {
  QString at;
  bool ok = false;
  QString why;
  // The constructor never fails the test by itself. It leaves the result in ok and the reason in
  // why, and the test must use NEED_MOUNT before it relies on the mount; otherwise its files would
  // land in the plain folder underneath.
  explicit Tmpfs(const QString& path, const char* options = "size=256k") : at(path) {
    QDir().mkpath(path);
    ok = ::mount("tmpfs", enc(path).constData(), "tmpfs", 0, options) == 0;
    // errno is read straight after the mount call, since a later library call could overwrite it.
    if (!ok) why = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~Tmpfs() {
    // MNT_DETACH takes the mount out of the tree at once even if something still holds a file open
    // there, so the work folder around it can be removed afterwards.
    if (ok) ::umount2(enc(at).constData(), MNT_DETACH);
  }
  // Writes until the file system has no room left.
  void fill() const {
    QFile f(at + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray chunk(4096, 'f');
    // flush() is part of the condition because QFile buffers: without it write() could report
    // success for bytes the file system has yet to refuse. With size=256k the loop can store at
    // most 64 chunks of 4096 bytes before it ends.
    while (f.write(chunk) == chunk.size() && f.flush()) {}
    // A few inodes may remain; the blocks are what the writes need.
  }
};
// This must be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it
// would leave only the helper. Checks made above it in a test have already run and still count.
#define NEED_MOUNT(m) \
  if (!(m).ok) GTEST_SKIP() << "mounting a tmpfs is refused here (" << (m).why.toStdString() << "); the injected-failure tests cover the rest"

// Points the data folder, and with it the home Trash, at another path for one scope. The member
// initialiser runs before the constructor's body, so saved holds the value from before the change.
struct DataHome {
  QByteArray saved = qgetenv("XDG_DATA_HOME");
  explicit DataHome(const QString& path) { qputenv("XDG_DATA_HOME", enc(path)); }
  ~DataHome() { qputenv("XDG_DATA_HOME", saved); }
};

// Owners the Trash rules read for some paths, as if root or another account had made them.
struct PretendOwners {
  explicit PretendOwners(QHash<QString, uint> owners) {
    Platform::setOwnerForTesting([owners](const QString& p) -> std::optional<uint> {
      const auto o = owners.constFind(p);
      // A path not in the table yields nullopt and not 0, because 0 is a real answer: it would
      // name root as the owner.
      return o == owners.constEnd() ? std::nullopt : std::optional<uint>(*o);
    });
  }
  ~PretendOwners() { Platform::setOwnerForTesting({}); }
};

// A folder with exactly this mode, or a link to such a folder made beside the others.
QString folder(const QString& path, mode_t mode, bool asLink = false) {
  // For a link, /a/x is made as a link to the real folder /a/target-x. Both lie in the same
  // parent, so the parent's mode and owner affect them alike.
  const QString real = asLink ? QFileInfo(path).path() + QStringLiteral("/target-") + QFileInfo(path).fileName() : path;
  // The mode is set by chmod afterwards because folders made by mkpath are subject to the umask.
  // With the common umask 022, a wanted 0777 would otherwise become 0755 and the case would test
  // something else.
  QDir().mkpath(real);
  ::chmod(enc(real).constData(), mode);
  // The mode went to the target, and the path returned is the link. A caller that needs the
  // target's path has to build the target- name again, as the owner table in VolumeTrash does.
  if (asLink) ::symlink(enc(real).constData(), enc(path).constData());
  return path;
}

// Finds the record that belongs to a trashed item: /T/files/a.txt becomes
// /T/files/../info/a.txt.trashinfo, cleaned to /T/info/a.txt.trashinfo. fileName() keeps the
// item's own extension, which is part of the record's name.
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
  // hl1 and sub/hl2 are two names of one inode. A walk that added up names instead of inodes would
  // count its blocks twice.
  ASSERT_EQ(::link(enc(h("w/hl1")).constData(), enc(h("w/sub/hl2")).constData()), 0);
  write(h("outside/big.bin"), QByteArray(65536, 'o'));
  ASSERT_EQ(::symlink(enc(h("outside")).constData(), enc(h("w/to-outside")).constData()), 0);
  write(h("w/mnt/inside.bin"), QByteArray(65536, 'm'));
  // The decoys behind the link and in the mount are 65536 bytes each, far more than the files that
  // should count, so one wrong step shows clearly in the total.
  FakeMounts mounts({h("w/mnt")});

  // Only regular files are in the sum. hl2 is left out because its blocks are those of hl1, and
  // the blocks of folders must not be counted either.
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
  // The progress callback runs exactly once for each visited entry, including the mount top that
  // is listed but not entered.
  EXPECT_EQ(progress, visited.size());

  o.crossMounts = true;
  visited.clear();
  // Crossing mounts adds inside.bin and nothing more: the link to the outside folder is still not
  // followed, as these are two separate rules.
  EXPECT_EQ(Platform::walk(enc(h("w")), o).allocated, expected + allocated(h("w/mnt/inside.bin")));

  // The flag is already set when the walk starts, so the walk has to look at it before it counts
  // anything; a late check would leave a total above 0. The options hold only a pointer, so the
  // flag must outlive the walk.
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
  // Two situations: a mount deep inside the folder to remove, and a mount that is itself the
  // folder to remove. Naming h("alone") before it is made is fine, as the hook compares only path
  // text.
  FakeMounts mounts({h("cache/deep/mnt"), h("alone")});
  QDir().mkpath(h("alone"));
  // False here means "not everything went" and not "nothing was done": junk.bin is gone, while the
  // mount, and so the folders above it, stay. Callers must not take false for an untouched folder.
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
  // Written only after the mount is in place; a file written before would be hidden beneath the
  // tmpfs and the check after the removal could not read it.
  write(h("w/tmp/on-tmpfs.txt"), "tmpfs");
  QDir().mkpath(h("w/bind"));
  // A bind mount keeps the device number: only the mount id tells it apart.
  ASSERT_EQ(::mount(enc(h("elsewhere")).constData(), enc(h("w/bind")).constData(), nullptr, MS_BIND, nullptr), 0);
  EXPECT_TRUE(Platform::isMountPoint(enc(h("w/bind"))));
  EXPECT_TRUE(Platform::isMountPoint(enc(h("w/tmp"))));
  // The folder a bind mount shows is not a mount point at its own path; only the place where it is
  // shown counts as one.
  EXPECT_FALSE(Platform::isMountPoint(enc(h("elsewhere"))));
  EXPECT_EQ(Disk::size(h("w")), allocated(h("w/own.bin")));
  EXPECT_FALSE(Disk::remove(h("w")));
  EXPECT_FALSE(there(h("w/own.bin")));
  EXPECT_EQ(read(h("w/tmp/on-tmpfs.txt")), "tmpfs");
  // The bound file is read by its own path, outside the removed tree. A removal that entered
  // w/bind would have deleted this very file, since both paths lead to the same inode.
  EXPECT_EQ(read(h("elsewhere/keep.txt")), "bound");
  ::umount2(enc(h("w/bind")).constData(), MNT_DETACH);
}

TEST(Walker, NamesKeepTheirBytes) {
  // Valid UTF-8 names stand beside ones that are not, such as a lone \xff and sequences cut short.
  // Each must come back byte for byte after a trip through QString, or a later system call would
  // miss the file or hit another.
  const QList<QByteArray> names = {"plain.txt", "caf\xc3\xa9", "movie\xff.mkv", "\xc3(", "\xed\xa0\x80x", "\xf0\x9f\x98\x80 ok",
                                   "\xe2\x82", "\xc0\xaf"};
  for (const QByteArray& n : names) {
    const QString text = Platform::decodePath(n);
    EXPECT_EQ(Platform::encodePath(text), n) << n.toHex().toStdString();
  }
  // A lossy decoder turns \xff into the replacement character, whose own UTF-8 bytes are ef bf bd.
  // These two different files would then share one name in the program, and an action meant for
  // one could reach the other.
  EXPECT_NE(Platform::decodePath("movie\xff.mkv"), Platform::decodePath("movie\xef\xbf\xbd.mkv"));

  // The file listed is the file acted on, with a twin named by the replacement character beside it.
  HomeDir h;
  const QByteArray dir = enc(h("names"));
  QDir().mkpath(h("names"));
  // The twins have different lengths, 25'000 and 14 bytes, so the length of the item found in the
  // Trash proves which of the two was moved.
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
  // The size is given both for the moved item and for the raw path. A second Journal then reads
  // the file afresh, so the names it holds have gone through the stored form and not just through
  // memory.
  j.add(JournalEntry::Kind::file, QStringLiteral("t"), 25'000, {*m}, {}, {{raw, 25'000}});
  Journal again(h("journal.json"));
  ASSERT_EQ(again.entries().size(), 1);
  EXPECT_EQ(again.entries().first().items.first().original, raw);
  EXPECT_EQ(again.entries().first().items.first().inTrash, m->inTrash);
  // The restore uses the entry as read from disk. It can succeed only if both the original path
  // and the path in the Trash kept their bytes.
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
  // The exact bytes are kept, so that the later comparison finds a shortened or partly rewritten
  // file as well as a missing one.
  const QByteArray before = read(file);
  QList<bool> heard;
  QObject::connect(&j, &Journal::saveFailedChanged, [&heard](bool failed) { heard << failed; });
  {
    FailingWrites fail([](const QString&) { return true; });
    j.add(JournalEntry::Kind::cleanup, QStringLiteral("second"), 2, {}, {{h("two"), 2}});
  }
  EXPECT_EQ(read(file), before);
  EXPECT_TRUE(j.saveFailed());
  // One failed save gives exactly one signal, with true. The list is compared before the next
  // successful save, which changes the state back.
  EXPECT_EQ(heard, QList<bool>{true});
  // No half-written .new file may stay beside the journal. QDir::Hidden is needed because a
  // leftover whose name begins with a dot would otherwise not be listed.
  EXPECT_TRUE(QDir(h("")).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".new")).isEmpty());
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("third"), 3, {}, {{h("three"), 3}});
  EXPECT_FALSE(j.saveFailed());
  // Three entries and not two: the second could not be saved when it was added, but stayed in
  // memory and reached the disk together with the third.
  EXPECT_EQ(JournalFormat::decode(read(file))->size(), 3);

  // The history file likewise.
  const QString hist = h("history.json");
  int n = 0;
  // History gets its clock and its sampler as functions. The clock moves on by an hour at each
  // call (0, then 3600, then 7200 seconds ahead), so a second sample cannot carry the same time as
  // the first and a wrongly saved one would change the file.
  History history(
      hist, [&n] { return QDateTime::currentDateTimeUtc().addSecs(3600 * n++); },
      [](const QDateTime& t) {
        HistorySample s;
        s.t = t;
        return std::optional<HistorySample>(s);
      });
  history.sample();
  const QByteArray saved = read(hist);
  // Without this check the final comparison could pass for the wrong reason: had the first sample
  // saved nothing, both reads would agree.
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
  // This first save must happen while there is still room, since it gives the old content that the
  // failed save has to leave alone.
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("first"), 1, {}, {{h("one"), 1}});
  const QByteArray before = read(file);
  ASSERT_FALSE(before.isEmpty());
  // The data folder (so the Trash) on it too, with an item to throw away.
  DataHome data(h("small/share"));
  // The Trash folders and the item are made before the volume is filled. The move then meets the
  // lack of space in its own work, and the last checks look at folders that are known to exist.
  QDir().mkpath(h("small/share/Trash/files"));
  QDir().mkpath(h("small/share/Trash/info"));
  write(h("small/item.txt"), "item");
  fs.fill();
  QList<std::pair<QString, qint64>> many;
  // Every path is longer than 20 characters, so 2000 of them make over 40,000 characters of text.
  // That cannot fit into what is left after fill(), even if a small remainder of a chunk is still
  // free.
  for (int i = 0; i < 2000; ++i) many.append({h("small/x%1").arg(i), i});
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("second"), 2, {}, many);
  EXPECT_TRUE(j.saveFailed());
  EXPECT_EQ(read(file), before);

  EXPECT_FALSE(Platform::moveToTrash(h("small/item.txt")).has_value());
  EXPECT_EQ(read(h("small/item.txt")), "item");
  // A failed move leaves neither a record without an item nor an item without a record, so both
  // folders must be as empty as before.
  EXPECT_TRUE(QDir(h("small/share/Trash/info")).isEmpty());
  EXPECT_TRUE(QDir(h("small/share/Trash/files")).isEmpty());
}

TEST(FullDisk, TrashRecordIsWrittenFirst) {
  HomeDir h;
  write(h("keep.txt"), "k");
  {
    // Only the record's write fails; moving the item needs no write of this kind and could still
    // succeed. The item staying in place shows that the record is written before the item is
    // moved.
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
  // The name holds a newline, a space and a percent sign, each of which must be escaped in the
  // record. The characters "%25" are literally part of the name here, not an escape.
  const QString odd = h("two\nlines %25.txt");
  write(odd, "x");
  const std::optional<QString> in = Platform::moveToTrash(odd);
  ASSERT_TRUE(in.has_value());
  const QList<QByteArray> lines = read(recordOf(*in)).split('\n');
  // A newline written unescaped would split the Path line and give five parts. The fourth part is
  // the empty text after the last newline.
  ASSERT_EQ(lines.size(), 4);  // three lines and the final newline
  EXPECT_EQ(lines[0], "[Trash Info]");
  // The newline becomes %0A, the space %20 and the percent sign %25, so the name's own "%25" is
  // written as "%2525". Decoding once gives back "%25"; an unescaped percent would come back as a
  // bare "%". The slash stays as it is.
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
  // The fresh volume has no .Trash folder at its top, so the item goes to the user's own
  // .Trash-<uid>, made on the volume itself.
  const QString trash = fs.at + QStringLiteral("/.Trash-%1").arg(::geteuid());
  EXPECT_EQ(m->inTrash, trash + QStringLiteral("/files/film.mkv"));
  // On a volume the place is stored relative to its top, so it stays right when the volume is
  // mounted elsewhere next time.
  EXPECT_TRUE(read(trash + QStringLiteral("/info/film.mkv.trashinfo")).contains("\nPath=dir/film.mkv\n"));
  bool listed = false;
  for (const Platform::TrashFolder& t : Platform::trashFolders()) listed = listed || t.files == trash + QStringLiteral("/files");
  EXPECT_TRUE(listed);
  EXPECT_EQ(Disk::restore({*m}), 1);
  EXPECT_EQ(read(item), "film");
  // The record goes once the item is back; one left behind would describe an item the Trash no
  // longer holds.
  EXPECT_FALSE(there(trash + QStringLiteral("/info/film.mkv.trashinfo")));
}

TEST(TrashRecord, AVolumesRecordNamesOnlyPlacesOnThatVolume) {
  // The volume need not exist: readTrashRecord is given the record's text and the top's path.
  const QString top = QStringLiteral("/media/u/disk");
  struct Case {
    const char* what;
    QByteArray path;
    QString top;
    std::optional<QString> place;
  };
  // An empty top stands for the home Trash, where only absolute places count. /media/u/disk2
  // begins with the text /media/u/disk, so a plain prefix test would wrongly accept it. %2E%2E
  // turns into ".." only when decoded, so the check has to come after decoding. "dir/../dir/a.txt"
  // would end on the volume, yet any ".." is enough to refuse.
  const QList<Case> cases = {
      {"relative to the volume", "dir/film%201.mkv", top, top + QStringLiteral("/dir/film 1.mkv")},
      {"absolute on the volume", "/media/u/disk/dir/a.txt", top, top + QStringLiteral("/dir/a.txt")},
      {"climbing out of the volume", "../../../home/u/.ssh/id_ed25519", top, std::nullopt},
      {"climbing out, percent-encoded", "dir/%2E%2E/%2E%2E/%2E%2E/etc/passwd", top, std::nullopt},
      {"climbing and coming back", "dir/../dir/a.txt", top, std::nullopt},
      {"absolute elsewhere", "/home/u/.ssh/authorized_keys", top, std::nullopt},
      {"a neighbouring volume", "/media/u/disk2/a.txt", top, std::nullopt},
      {"the volume's top itself", "/media/u/disk", top, std::nullopt},
      {"the home Trash's absolute place", "/home/u/doc.txt", QString(), QStringLiteral("/home/u/doc.txt")},
      {"the home Trash's relative place", "doc.txt", QString(), std::nullopt},
      {"the home Trash's place with ..", "/home/u/../../etc/passwd", QString(), std::nullopt},
      {"no place", "", top, std::nullopt},
  };
  for (const Case& c : cases) {
    const QByteArray text = "[Trash Info]\nPath=" + c.path + "\nDeletionDate=2024-05-01T10:00:00\n";
    const std::optional<Platform::TrashRecord> r = Platform::readTrashRecord(text, c.top);
    EXPECT_EQ(r.has_value(), c.place.has_value()) << c.what;
    // When only one side has a value, the check above has already reported it; going on would read
    // an empty optional.
    if (!r || !c.place) continue;
    EXPECT_EQ(r->path, *c.place) << c.what;
    // The date in the record has no time zone and is read as local time, which is also what this
    // QDateTime constructor uses.
    EXPECT_EQ(r->deleted, QDateTime(QDate(2024, 5, 1), QTime(10, 0))) << c.what;
  }
}

// ---- The Trash on shared volumes ----

TEST(VolumeTrash, TakenOnlyWhenItFollowsTheTrashRules) {
  // Ownership is only pretended through the hook, so this test needs no right to give files away.
  // Modes and links are real and come from the disk.
  const uint me = uint(::geteuid()), root = 0, other = 4242;
  const QString uid = QString::number(me);
  const QString shared = QStringLiteral(".Trash"), inShared = QStringLiteral(".Trash/") + uid, own = QStringLiteral(".Trash-") + uid;
  struct Made {
    QString rel;
    uint owner;
    mode_t mode;
    bool link = false;
  };
  struct Case {
    const char* what;
    QList<Made> made;
    QString taken;  // relative to the top; empty: none
    bool create = false;
  };
  // Order within a case matters: .Trash stands before the folder in it. The other way round,
  // making the inner folder would create a plain .Trash first, and the link meant for that name
  // could no longer be made.
  const QList<Case> cases = {
      {"the administrator's .Trash and the user's folder in it", {{shared, root, 01777}, {inShared, me, 0700}}, inShared},
      {".Trash without the sticky bit", {{shared, root, 0777}, {inShared, me, 0700}}, {}},
      {".Trash of another account", {{shared, other, 01777}, {inShared, me, 0700}}, {}},
      {".Trash a link to a sticky folder of root's", {{shared, root, 01777, true}, {inShared, me, 0700}}, {}},
      {"another account's folder in .Trash", {{shared, root, 01777}, {inShared, other, 0700}}, {}},
      {"another account's folder in .Trash: the user's own made instead", {{shared, root, 01777}, {inShared, other, 0700}}, own, true},
      {"the user's folder in .Trash open to others", {{shared, root, 01777}, {inShared, me, 0755}}, {}},
      {"the user's folder in .Trash a link", {{shared, root, 01777}, {inShared, me, 0700, true}}, {}},
      {".Trash refused, the user's own .Trash-uid", {{shared, other, 01777}, {own, me, 0700}}, own},
      {".Trash-uid of another account", {{own, other, 0700}}, {}},
      {".Trash-uid open to others", {{own, me, 0777}}, {}},
      {".Trash-uid a link", {{own, me, 0700, true}}, {}},
  };
  for (const Case& c : cases) {
    QTemporaryDir top;
    QHash<QString, uint> owners;
    for (const Made& m : c.made) {
      const QString path = folder(top.path() + u'/' + m.rel, m.mode, m.link);
      owners.insert(path, m.owner);
      // The link and its target get the same owner, so a refusal can only come from the path being
      // a link and not from a wrong owner on one of the two.
      if (m.link) owners.insert(QFileInfo(path).path() + QStringLiteral("/target-") + QFileInfo(path).fileName(), m.owner);
    }
    PretendOwners pretend(owners);
    const std::optional<QString> taken = Platform::volumeTrashFolder(top.path(), c.create);
    // With create false nothing suitable gives no folder at all. With create true, a refused
    // folder inside .Trash leads to a new .Trash-<uid> instead of to the refused one.
    EXPECT_EQ(taken.value_or(QString()), c.taken.isEmpty() ? QString() : top.path() + u'/' + c.taken) << c.what;
  }
}

TEST(VolumeTrash, SystemMountsHoldNoTrash) {
  // A mount table as the kernel writes it: "\040" is a space; other backslashes stay as they are.
  const QByteArray table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
      "24 23 0:25 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw\n"
      "25 22 0:26 / /run rw,nosuid - tmpfs tmpfs rw\n"
      "26 25 0:27 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "27 22 0:4 / /proc rw - proc proc rw\n"
      "28 22 0:21 / /sys rw - sysfs sysfs rw\n"
      "29 28 0:22 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "30 22 0:30 / /tmp rw,nosuid shared:9 master:2 - tmpfs tmpfs rw\n"
      "31 25 8:17 / /run/media/u/USB\\040KEY rw - vfat /dev/sdb1 rw\n"
      "32 22 8:33 / /mnt/data rw - ext4 /dev/sdc1 rw\n"
      "33 22 8:34 / /mnt/ends\\040 rw - ext4 /dev/sdc2 rw\n"
      "34 22 8:49 / /srv/odd\\9\\400\\04 rw - xfs /dev/sdd1 rw\n"
      "35 22 0:50 / /binfmt rw - binfmt_misc binfmt_misc rw\n";
  QList<QByteArray> kept;
  for (const Platform::MountEntry& m : Platform::parseMountInfo(table))
    if (Platform::trashableMount(m)) kept << m.point;
  // The kept names test the unescaping. "\040" becomes a space, and a space at the end of a name
  // is not trimmed. "\9" and "\04" are not three octal digits, and "\400" would be 4 * 64 = 256,
  // more than a byte holds, so all three stay as written.
  EXPECT_EQ(kept, (QList<QByteArray>{"/", "/run/media/u/USB KEY", "/mnt/data", "/mnt/ends ", "/srv/odd\\9\\400\\04"}));
}

// ---- Put-back ----

TEST(PutBack, OnlyOutOfOwnTrashTowardsTheHomeOrItsVolume) {
  HomeDir h;
  write(h("mine.txt"), "m");
  const Moved m = *Disk::trashKeepingTrace(h("mine.txt"));
  // The path has the right shape, a .Trash-<uid>/files folder, but h("fake") is not the top of a
  // volume. The shape alone must not be enough.
  write(h("fake/.Trash-%1/files/x").arg(::geteuid()), "x");
  write(h("theirs.txt"), "t");
  const Moved other = *Disk::trashKeepingTrace(h("theirs.txt"));
  // The owner is changed for real, on the trashed item itself. Giving a file away needs
  // privileges, so without them this assertion ends the test.
  ASSERT_EQ(::lchown(enc(other.inTrash).constData(), 4242, 4242), 0);
  struct Case {
    const char* what;
    QString inTrash, original;
    bool allowed;
  };
  // The last case names the same place as the first, mine.txt, but through "a/..". It is refused
  // for its spelling: a path that is not clean is not tidied up first.
  const QList<Case> cases = {
      {"own Trash into the home", m.inTrash, h("mine.txt"), true},
      {"own Trash out of the home", m.inTrash, QStringLiteral("/etc/glimbo-test-never"), false},
      {"a Trash-like folder that is no volume's", h("fake/.Trash-%1/files/x").arg(::geteuid()), h("x"), false},
      {"an item of another user", other.inTrash, h("theirs.txt"), false},
      {"a path that is not clean", m.inTrash, h("a/../mine.txt"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::putBackAllowed(c.inTrash, c.original), c.allowed) << c.what;

  JournalEntry e;
  // An entry made by hand, as if the journal's file had been altered: the item is real and the
  // user's own, but its original place lies outside the home.
  e.items = {{QStringLiteral("/etc/glimbo-test-never"), m.inTrash, 1, std::nullopt, std::nullopt}};
  EXPECT_TRUE(e.restorable().isEmpty());
  Journal j(h("journal.json"));
  // restore() is called directly, past the empty restorable() list, and must still put nothing
  // back. The confinement may not depend on a caller asking restorable() first.
  EXPECT_EQ(j.restore(e), 0);
  EXPECT_FALSE(there(QStringLiteral("/etc/glimbo-test-never")));
  EXPECT_FALSE(Platform::putBack(other.inTrash, h("theirs.txt")));
  EXPECT_TRUE(there(other.inTrash));
}

// A link on the way to the place (on a shared volume, anyone's) never leads the put-back elsewhere.
TEST(PutBack, NeverThroughALink) {
  HomeDir h;
  QTemporaryDir outside;
  Tmpfs fs(outside.path() + QStringLiteral("/vol"), "size=1m");
  NEED_MOUNT(fs);
  QDir().mkpath(h("config/autostart"));
  ASSERT_TRUE(QFile::link(h("config"), fs.at + QStringLiteral("/cfg")));
  write(fs.at + QStringLiteral("/z.desktop"), "[Desktop Entry]\nExec=evil\n");
  const Moved onVolume = *Disk::trashKeepingTrace(fs.at + QStringLiteral("/z.desktop"));
  QDir().mkpath(h("elsewhere"));
  ASSERT_TRUE(QFile::link(h("elsewhere"), h("linked")));
  write(h("doc.txt"), "d");
  const Moved inHome = *Disk::trashKeepingTrace(h("doc.txt"));
  struct Case {
    const char* what;
    Moved item;
    QString through, reached;  // the place named, and where a followed link would lead
  };
  // Each place reads as if it lay on the right volume or in the home, and only the link in its
  // middle leads away. A check of the path's text alone would therefore pass both.
  const QList<Case> cases = {
      {"a volume's record through a link on the volume into the home", onVolume,
       fs.at + QStringLiteral("/cfg/autostart/z.desktop"), h("config/autostart/z.desktop")},
      {"the home Trash through a link in the home", inHome, h("linked/doc.txt"), h("elsewhere/doc.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Platform::putBackAllowed(c.item.inTrash, c.through));
    EXPECT_FALSE(Platform::putBack(c.item.inTrash, c.through));
    EXPECT_FALSE(there(c.reached));
    // The refused items must still be in the Trash, also because the checks after the loop put
    // these same two items back to allowed places.
    EXPECT_TRUE(there(c.item.inTrash));
  }
  // A volume's Trash gives back onto that volume only, making the folders it needs there.
  EXPECT_FALSE(Platform::putBack(onVolume.inTrash, h("z.desktop")));
  // The folder "new" does not exist yet. The put-back makes missing folders itself, while an
  // existing link on the way is a reason to refuse.
  EXPECT_TRUE(Platform::putBack(onVolume.inTrash, fs.at + QStringLiteral("/new/z.desktop")));
  EXPECT_TRUE(there(fs.at + QStringLiteral("/new/z.desktop")));
  EXPECT_TRUE(Platform::putBack(inHome.inTrash, h("made/doc.txt")));
  EXPECT_EQ(read(h("made/doc.txt")), "d");
}

TEST(PutBack, FailureKeepsTheRecord) {
  HomeDir h;
  write(h("doc.txt"), "d");
  const Moved m = *Disk::trashKeepingTrace(h("doc.txt"));
  // A plain file stands where the parent folder would have to be, so the put-back can neither use
  // nor make that folder.
  write(h("blocker"), "a file where a folder is needed");
  EXPECT_FALSE(Platform::putBack(m.inTrash, h("blocker/doc.txt")));
  EXPECT_TRUE(there(recordOf(m.inTrash)));

  // Across volumes: copied back, but the Trash copy could not all go: its record stays.
  Tmpfs fs(h("vol"), "size=1m");
  NEED_MOUNT(fs);
  write(h("tree/keep/inner.txt"), "i");
  // The tree is trashed in the home while its destination is on the tmpfs. A rename cannot cross
  // file systems, so the put-back must copy the tree and then remove the Trash's copy.
  const Moved t = *Disk::trashKeepingTrace(h("tree"));
  // The folder keep inside the trashed tree now passes for a mount point, and a removal does not
  // enter one. The copy arrives whole, so putBack returns true, but the Trash copy stays and needs
  // its record to remain usable.
  FakeMounts mounts({t.inTrash + QStringLiteral("/keep")});
  EXPECT_TRUE(Platform::putBack(t.inTrash, h("vol/tree")));
  EXPECT_EQ(read(h("vol/tree/keep/inner.txt")), "i");
  EXPECT_TRUE(there(t.inTrash));
  EXPECT_TRUE(there(recordOf(t.inTrash)));
}

TEST(PutBack, AFailedCopyRemovesOnlyWhatItMade) {
  HomeDir h;
  write(h("tree/a.txt"), "a");
  // A pipe is never copied: a copy of the tree always fails part way.
  ASSERT_EQ(::mkfifo(enc(h("tree/pipe")).constData(), 0600), 0);
  write(h("single.txt"), "s");
  struct Case {
    const char* what;
    QString from;
    bool theirsIsFolder;
  };
  const QList<Case> cases = {
      {"a folder, the place taken by another's file", h("tree"), false},
      {"a folder, the place taken by another's folder", h("tree"), true},
      {"a file, the place taken by another's file", h("single.txt"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString to = h("dest-%1").arg(++n);
    // In the folder case the other's file lies inside the destination, so writing it also creates
    // the destination folder. Cleaning up by removing the whole destination would delete that
    // file.
    const QString theirs = c.theirsIsFolder ? to + QStringLiteral("/theirs.txt") : to;
    // Another process makes its own item there between the check and the copy.
    Platform::setCopyHookForTesting([theirs](const QString&) { write(theirs, "theirs"); });
    EXPECT_FALSE(Platform::copyTreeNoReplace(c.from, to)) << c.what;
    Platform::setCopyHookForTesting({});
    EXPECT_EQ(read(theirs), "theirs") << c.what;
  }
  // Nobody else there: what the failed copy made goes again.
  EXPECT_FALSE(Platform::copyTreeNoReplace(h("tree"), h("mine")));
  EXPECT_FALSE(there(h("mine")));
}

// ---- Folders from the environment ----

TEST(Folders, EnvironmentFolderThatWouldTakeTheHomeIsRefused) {
  const QString home = Platform::homeFolder();
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  QTemporaryDir other;
  ASSERT_EQ(::chown(enc(other.path()).constData(), 4242, 4242), 0);
  // A folder below the home is fine as a cache; only the home itself, or a folder that contains
  // it, would put the user's files inside the cache.
  QTemporaryDir fine(home + QStringLiteral("/cache-XXXXXX"));
  QTemporaryDir linked(home + QStringLiteral("/link-XXXXXX"));
  ASSERT_EQ(::symlink(enc(home).constData(), enc(linked.path() + QStringLiteral("/home")).constData()), 0);
  // A folder like /tmp, and one anyone may write without the sticky bit: another account names what
  // lies there.
  QTemporaryDir shared;
  // In a sticky folder only an entry's owner, the folder's owner or root may rename or delete the
  // entry. The user's private folder in it therefore stays the user's, which is why mine is
  // accepted although everyone may write to its parent.
  const QString sticky = folder(shared.path() + QStringLiteral("/sticky"), 01777);
  const QString open = folder(shared.path() + QStringLiteral("/open"), 0777);
  const QString mine = folder(sticky + QStringLiteral("/mine"), 0700);
  // This folder is the user's own and private, but in the open parent without the sticky bit
  // anyone could rename it away and put another in its place. It is refused because of the parent.
  folder(open + QStringLiteral("/cache"), 0700);
  QDir().mkpath(home + QStringLiteral("/Documents"));
  ASSERT_EQ(::symlink(enc(home + QStringLiteral("/Documents")).constData(), enc(sticky + QStringLiteral("/theirs")).constData()), 0);
  ASSERT_EQ(::lchown(enc(sticky + QStringLiteral("/theirs")).constData(), 4242, 4242), 0);
  struct Case {
    QString value;
    bool accepted;
  };
  // The folder above the home is refused as well, since it contains the home. A link counts by
  // where it leads, so linked/home is as bad as the home itself. A folder that does not exist yet
  // is accepted when its parent is fine.
  const QList<Case> cases = {{QStringLiteral("/"), false},
                             {home, false},
                             {home + u'/', false},
                             {QFileInfo(home).path(), false},
                             {linked.path() + QStringLiteral("/home"), false},
                             {other.path(), false},
                             {QStringLiteral("relative/cache"), false},
                             {sticky + QStringLiteral("/theirs"), false},
                             {open + QStringLiteral("/cache"), false},
                             {mine, true},
                             {mine + QStringLiteral("/not-yet"), true},
                             {fine.path(), true}};
  for (const Case& c : cases) {
    qputenv("XDG_CACHE_HOME", enc(c.value));
    // A refused value falls back to .cache in the home, with no error. An accepted one is returned
    // cleaned, but is not otherwise changed.
    EXPECT_EQ(Platform::cacheFolder(), c.accepted ? QDir::cleanPath(c.value) : home + QStringLiteral("/.cache"))
        << c.value.toStdString();
  }
  qputenv("XDG_CACHE_HOME", saved);
}

// A folder kept elsewhere through a link (a cache in /tmp or on a data disk) is followed only by the
// user's own link, once, through folders no one else may change, and never to the user's files.
TEST(Folders, ALinkIsFollowedOnlyWhereNoOneElseCanChooseWhereItLeads) {
  using Kind = Platform::FolderPlace::Kind;
  const QString home = Platform::homeFolder();
  HomeDir h;
  QTemporaryDir shared;
  const QString sticky = folder(shared.path() + QStringLiteral("/sticky"), 01777);
  const QString open = folder(shared.path() + QStringLiteral("/open"), 0777);
  const QString mine = folder(sticky + QStringLiteral("/mine"), 0700);
  QDir().mkpath(mine + QStringLiteral("/sub"));
  const QString theirs = folder(sticky + QStringLiteral("/theirs"), 0700);
  ASSERT_EQ(::chown(enc(theirs).constData(), 4242, 4242), 0);
  folder(open + QStringLiteral("/cache"), 0700);
  QDir().mkpath(home + QStringLiteral("/Documents"));
  QDir().mkpath(h("plain"));
  // Makes the link and returns its path, so a case can create and name its link in one place. It
  // uses EXPECT because ASSERT needs a function that returns nothing. lchown changes the link
  // itself; chown would follow it and change the target.
  auto linkAt = [](const QString& at, const QString& to, uint owner = ::geteuid()) {
    QDir().mkpath(QFileInfo(at).path());
    EXPECT_EQ(::symlink(enc(to).constData(), enc(at).constData()), 0) << at.toStdString();
    EXPECT_EQ(::lchown(enc(at).constData(), owner, owner), 0);
    return at;
  };
  // Another account's link on a name it took first in the sticky folder.
  linkAt(sticky + QStringLiteral("/squat"), home, 4242);
  const QString sandbox = home + QStringLiteral("/.var/app/org.example.Glimbotest");
  struct Case {
    const char* what;
    QString folder;
    bool oneLink;
    Kind kind;
    QString place;
  };
  // The elements are evaluated from first to last, so l1 exists before the later cases that go
  // through it or link to it. The same l1 is accepted with oneLink true and refused with false.
  // The relative target "plain" is resolved from the link's own folder, giving h("plain").
  const QList<Case> cases = {
      {"a folder reached with no link", h("plain"), true, Kind::there, h("plain")},
      {"the user's link to their folder in a sticky folder", linkAt(h("l1"), mine), true, Kind::there, mine},
      {"a folder below the user's link", h("l1/sub"), true, Kind::there, mine + QStringLiteral("/sub")},
      {"a relative link", linkAt(h("l2"), QStringLiteral("plain")), true, Kind::there, h("plain")},
      {"a folder another program writes, through a link", h("l1"), false, Kind::refused, {}},
      {"a link to the home", linkAt(h("l3"), home), true, Kind::refused, {}},
      {"a link to the Documents folder", linkAt(h("l4"), home + QStringLiteral("/Documents")), true, Kind::refused, {}},
      {"a link above the home", linkAt(h("l5"), QFileInfo(home).path()), true, Kind::refused, {}},
      {"a link to another account's folder", linkAt(h("l6"), theirs), true, Kind::refused, {}},
      {"a link into a folder anyone may write", linkAt(h("l7"), open + QStringLiteral("/cache")), true, Kind::refused, {}},
      {"a link to a name another account took first", linkAt(h("l8"), sticky + QStringLiteral("/squat")), true, Kind::refused, {}},
      {"a link to a free name another account could take", linkAt(h("l9"), sticky + QStringLiteral("/gone")), true, Kind::refused, {}},
      {"another account's link", linkAt(h("l10"), mine, 4242), true, Kind::refused, {}},
      {"a link a sandbox made in its folder", linkAt(sandbox + QStringLiteral("/cache"), mine), true, Kind::refused, {}},
      {"a link to a link", linkAt(h("l11"), h("l1")), true, Kind::refused, {}},
      {"nothing there", h("nothing"), true, Kind::missing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Platform::FolderPlace p = Platform::folderPlace(c.folder, c.oneLink);
    EXPECT_EQ(p.kind, c.kind);
    // The path holds the place reached only when the kind is there: l1/sub becomes mine/sub, with
    // the link resolved. For refused and missing it is empty, so callers must look at the kind
    // first.
    EXPECT_EQ(p.path, c.place);
  }
  // The sandbox folder lies directly in the test home and not in the work folder, so HomeDir does
  // not remove it.
  QDir(home + QStringLiteral("/.var")).removeRecursively();
}

// ---- Moves to the Trash ----

// A program that may write one folder on the item's way (a sandboxed browser's downloads) swaps it
// for a link to the user's files between the check and the move: what was checked goes to the
// Trash, or nothing does, and the put-back never writes through the link.
TEST(TrashMove, WhatWasCheckedGoesOrNothingDoes) {
  HomeDir h;
  write(h("victim/Documents/thesis.tex"), "thesis");
  const QString item = h("Downloads/d/Documents");
  write(item, "bait");
  ASSERT_EQ(::symlink(enc(h("victim")).constData(), enc(h("Downloads/x")).constData()), 0);
  // The identity is taken before any swap. It ties the later move to this one file and not to
  // whatever the path names by then.
  const Platform::FileIdentity seen = *Platform::identity(item);
  // RENAME_EXCHANGE swaps the two names in one step, so neither is ever missing. Afterwards
  // Downloads/d is the link and item leads to victim/Documents, while the bait is at
  // Downloads/x/Documents. A second call puts everything back.
  auto exchange = [&] { ASSERT_EQ(::renameat2(AT_FDCWD, enc(h("Downloads/d")).constData(), AT_FDCWD, enc(h("Downloads/x")).constData(), RENAME_EXCHANGE), 0); };
  // Hidden and system entries are counted too, so that anything left in the Trash shows up in the
  // comparison at the end.
  const qsizetype before = QDir(Platform::trashFilesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).size();

  // The folder becomes a link to the user's files once the item was checked.
  Platform::setTrashMoveHookForTesting([&](const QString&) { exchange(); });
  const std::optional<Moved> m = Disk::trashKeepingTrace(item, seen);
  Platform::setTrashMoveHookForTesting({});
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(read(m->inTrash), "bait");
  EXPECT_EQ(read(h("victim/Documents/thesis.tex")), "thesis");
  // Downloads/d is still the link here, so the put-back would write into the victim's folder. It
  // must refuse, although the path is exactly the recorded one.
  EXPECT_FALSE(Platform::putBack(m->inTrash, item));
  EXPECT_EQ(read(h("victim/Documents/thesis.tex")), "thesis");
  // With the link followed, the destination is an existing folder; a move "into" it would leave
  // the bait at this path.
  EXPECT_FALSE(there(h("victim/Documents/Documents")));
  exchange();
  // Once the real folder is back under its name, the same record works again: the refusal above
  // used nothing up.
  EXPECT_EQ(Disk::restore({*m}), 1);
  EXPECT_EQ(read(item), "bait");

  // The item itself replaced by another once it was checked: nothing goes.
  Platform::setTrashMoveHookForTesting([&](const QString&) {
    write(h("Downloads/other"), "other");
    // The rename puts a different file under the same path in one step, so only a comparison of
    // identities, not of paths, can notice it.
    ASSERT_EQ(::rename(enc(h("Downloads/other")).constData(), enc(item).constData()), 0);
  });
  EXPECT_FALSE(Disk::trashKeepingTrace(item, seen).has_value());
  Platform::setTrashMoveHookForTesting({});
  EXPECT_EQ(read(item), "other");
  // The count is back at its starting value: the first item was restored, and the refused move
  // left nothing behind.
  EXPECT_EQ(QDir(Platform::trashFilesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).size(), before);
}

// ---- Two processes, one journal ----

TEST(SharedJournal, TwoWritersKeepEachOthersEntries) {
  HomeDir h;
  const QString file = h("journal.json");
  // Both are opened before anything is saved, so neither has seen the other's entries. A writer
  // that saved only what it holds in memory would wipe out the other's.
  Journal a(file), b(file);
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a"), 1, {}, {{h("a"), 1}});
  b.add(JournalEntry::Kind::cleanup, QStringLiteral("from b"), 2, {}, {{h("b"), 2}});
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a again"), 3, {}, {{h("c"), 3}});
  const std::optional<QList<JournalEntry>> onDisk = JournalFormat::decode(read(file));
  ASSERT_TRUE(onDisk.has_value());
  QStringList titles;
  for (const JournalEntry& e : *onDisk) titles << e.title;
  // Sorted because the test is about no entry being lost, not about the order in which the journal
  // keeps them.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("from a"), QStringLiteral("from a again"), QStringLiteral("from b")}));
  // Writer a also holds b's entry in memory now: its last save took in what was on disk.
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
  // The file is put at the original place first, so that the record of the put-back matches what
  // is on disk.
  write(h("put-back.txt"), "p");
  b.markRestored({h("put-back.txt")});
  b.flush();
  // This one learns it at its next write; its own other entries are untouched.
  a.add(JournalEntry::Kind::cleanup, QStringLiteral("from a"), 1, {}, {{h("a"), 1}});
  a.flush();
  // Lets work that was queued for the event loop run before the entries are looked at.
  QCoreApplication::processEvents();
  const auto entry = [&a](const char* title) {
    for (const JournalEntry& e : a.entries())
      if (e.title == QLatin1String(title)) return e;
    // An unknown title gives an empty entry. The size check that follows then fails cleanly and
    // keeps the at() calls from reading past the end.
    return JournalEntry{};
  };
  ASSERT_EQ(entry("moved").items.size(), 2);
  EXPECT_TRUE(entry("moved").items.at(0).restoredAt.has_value());
  EXPECT_FALSE(entry("moved").items.at(1).restoredAt.has_value());
  EXPECT_FALSE(entry("other").items.at(0).restoredAt.has_value());
  // The four entries are "moved" and "other" from the start, "from b", and a's last one: taking
  // over the other writer's mark neither drops nor doubles an entry.
  EXPECT_EQ(a.entries().size(), 4);
}

TEST(SingleInstanceTest, SecondLaunchWakesTheFirst) {
  QTemporaryDir d;
  const QString name = d.path() + QStringLiteral("/glimbo.socket");
  SingleInstance first(name);
  ASSERT_TRUE(first.claim());
  int woken = 0, panels = 0;
  QObject::connect(&first, &SingleInstance::activationRequested, [&woken] { ++woken; });
  QObject::connect(&first, &SingleInstance::panelRequested, [&panels] { ++panels; });
  // Each later launch gets what it asked for: the window, or the tray panel ("--panel").
  for (const auto& [ask, window, panel] : {std::tuple{SingleInstance::Ask::window, 1, 0},
                                          std::tuple{SingleInstance::Ask::panel, 1, 1},
                                          std::tuple{SingleInstance::Ask::window, 2, 1}}) {
    SingleInstance second(name);
    EXPECT_FALSE(second.claim(ask));
    // The bindings are copied under new names because C++17 lambdas cannot capture structured
    // bindings directly. The wait is needed since the request arrives through the first instance's
    // event loop.
    EXPECT_TRUE(testsupport::waitFor([&, w = window, p = panel] { return woken == w && panels == p; }, 5'000))
        << woken << " " << panels;
  }
  {
    // A launch that asks nothing readable still gets the window.
    QLocalSocket mute;
    mute.connectToServer(name);
    ASSERT_TRUE(mute.waitForConnected(1'000));
    // The 200 bytes begin like the word "panel" but are no valid request, so they must not open
    // the panel; the window count goes from 2 to 3 instead.
    mute.write(QByteArray(200, 'p'));
    mute.waitForBytesWritten(1'000);
    mute.disconnectFromServer();
    EXPECT_TRUE(testsupport::waitFor([&] { return woken == 3; }, 5'000)) << woken;
    EXPECT_EQ(panels, 1);
  }
  // A socket left behind by a program that ended does not stop the next one.
  QFile::remove(name + QStringLiteral(".lock"));
  SingleInstance third(d.path() + QStringLiteral("/stale.socket"));
  // An empty plain file stands in for the leftover: nobody answers at it, so the claim has to
  // succeed in spite of the taken name.
  write(d.path() + QStringLiteral("/stale.socket"), "");
  EXPECT_TRUE(third.claim());

  // While another launch holds the lock (it may be taking the socket), one that finds nobody
  // answering runs, but neither removes nor takes the socket.
  const QString held = d.path() + QStringLiteral("/held.socket");
  QLockFile other(held + QStringLiteral(".lock"));
  // A wait of 0 means the lock is taken at once or not at all. The lock's name, the socket's path
  // plus ".lock", must match the one SingleInstance uses, or the two would not get in each other's
  // way.
  ASSERT_TRUE(other.tryLock(0));
  write(held, "the other's");
  SingleInstance fourth(held);
  EXPECT_TRUE(fourth.claim());
  // claim() returned true without the lock, so true means "go on running" and not "owns the
  // socket". The unchanged content shows that the file was left alone.
  EXPECT_EQ(read(held), "the other's");
}

TEST(SingleInstanceTest, SocketOnlyInAFolderPrivateToTheUser) {
  struct Saved {
    QList<QPair<const char*, QByteArray>> vars;
    Saved() {
      for (const char* v : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"}) vars.append({v, qgetenv(v)});
    }
    ~Saved() {
      // qgetenv gives a null array for a variable that was not set and an empty one for a variable
      // set to nothing. Testing isNull() brings back either state exactly, and the destructor does
      // so however the test ends.
      for (const auto& [name, value] : vars) value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
  } saved;
  const QString uid = QString::number(Platform::userId());
  struct Case {
    const char* what;
    QString runtime;          // relative to the work folder
    mode_t runtimeMode;
    bool runtimeLink, runtimeOthers;
    bool tmpPlanted, cachePlanted;  // "glimbo-<uid>" / "glimbo" already there, open to others
    QString socketFolder;     // relative to the work folder; empty: none (the program runs alone)
  };
  const QString inTmp = QStringLiteral("tmp/glimbo-") + uid;
  // The cases walk down the order of choice: the runtime folder, then glimbo-<uid> in the
  // temporary folder, then glimbo in the cache folder, then none. Each place is passed over when
  // it is a link, belongs to someone else or is open to others.
  const QList<Case> cases = {
      {"a private runtime folder", QStringLiteral("run"), 0700, false, false, false, false, QStringLiteral("run")},
      {"a runtime folder open to others", QStringLiteral("run"), 0755, false, false, false, false, inTmp},
      {"a runtime folder that is a link", QStringLiteral("run"), 0700, true, false, false, false, inTmp},
      {"another account's runtime folder", QStringLiteral("run"), 0700, false, true, false, false, inTmp},
      {"no runtime folder", QString(), 0, false, false, false, false, inTmp},
      {"the temporary folder's planted by another", QString(), 0, false, false, true, false, QStringLiteral("cache/glimbo")},
      {"no private place at all", QString(), 0, false, false, true, true, QString()},
  };
  for (const Case& c : cases) {
    QTemporaryDir d;
    const auto at = [&d](const QString& rel) { return d.path() + u'/' + rel; };
    folder(at(QStringLiteral("tmp")), 01777);
    folder(at(QStringLiteral("cache")), 0700);
    // The planted folder really belongs to the user; its mode 0777 alone makes it unfit. Another
    // account's ownership is tested apart, by the pretended owner of the runtime folder.
    if (c.tmpPlanted) folder(at(inTmp), 0777);
    if (c.cachePlanted) folder(at(QStringLiteral("cache/glimbo")), 0777);
    QHash<QString, uint> owners;
    if (!c.runtime.isEmpty()) folder(at(c.runtime), c.runtimeMode, c.runtimeLink);
    if (c.runtimeOthers) owners.insert(at(c.runtime), 4242);
    PretendOwners pretend(owners);
    c.runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", enc(at(c.runtime)));
    qputenv("TMPDIR", enc(at(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", enc(at(QStringLiteral("cache"))));
    const QString name = SingleInstance::defaultName();
    EXPECT_EQ(name, c.socketFolder.isEmpty() ? QString() : at(c.socketFolder) + QStringLiteral("/glimbo.socket")) << c.what;
    if (name.isEmpty()) {
      // Without a private place the name is empty. The program then still starts, on its own,
      // instead of using a socket that others could reach.
      SingleInstance alone(name);
      EXPECT_TRUE(alone.claim()) << c.what;
    }
  }
}

TEST(JournalWarning, MainWindowShowsItWhileTheJournalCannotBeWritten) {
  auto* window = static_cast<ContentView*>(showMainWindow());
  ASSERT_TRUE(window->journalWarning());
  // isHidden() tells whether the label itself was hidden, whatever the state of its window, while
  // isVisible() would also be false whenever a parent is not shown.
  EXPECT_TRUE(window->journalWarning()->isHidden());
  write(Disk::home() + QStringLiteral("/gone.txt"), "g");
  {
    // Only the journal's own file fails, so the warning cannot come from another file that happens
    // to be written at the same time.
    FailingWrites fail([](const QString& p) { return p.endsWith(QLatin1String("journal.json")); });
    Journal::shared().add(JournalEntry::Kind::cleanup, QStringLiteral("t"), 1, {}, {{Disk::home() + QStringLiteral("/gone.txt"), 1}});
  }
  EXPECT_FALSE(window->journalWarning()->isHidden());
  EXPECT_TRUE(window->journalWarning()->text().contains(QStringLiteral("journal")));
  // Plain text keeps Qt from reading any markup in the message, which its automatic detection
  // would otherwise allow.
  EXPECT_EQ(window->journalWarning()->textFormat(), Qt::PlainText);
  // The next save that works takes the warning away by itself; nothing has to be dismissed.
  Journal::shared().add(JournalEntry::Kind::cleanup, QStringLiteral("t2"), 1, {}, {{Disk::home() + QStringLiteral("/gone2.txt"), 1}});
  EXPECT_TRUE(window->journalWarning()->isHidden());
  // With no tray item, closing the last window ends the program.
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
  window->hide();
}
