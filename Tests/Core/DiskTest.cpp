/*
 * Tries trashing, deleting, restoring, measuring and listing on real files, with symbolic links
 * placed wherever following one would touch something else. Trashing gives a Moved, which pairs
 * the former path with the place in the Trash, and restoring takes such pairs back. Work folders
 * are made inside the home folder, and DataHome redirects the Trash through the environment for
 * the length of a scope. Contents are told apart by their size alone, so most checks compare byte
 * counts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Core/Disk.h"
#include "Core/ScanActivity.h"
#include "Platform/Platform.h"
#include "Support.h"

namespace {
using testsupport::read;

// Makes the missing parent folders too. A failed ASSERT leaves only this helper, not the test that
// called it.
void write(const QString& path, qsizetype bytes = 10) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(QByteArray(bytes, 'x'));
}
// The target comes first and need not exist, which is how dangling links are made. The call fails
// if something already stands at the second path.
void link(const QString& target, const QString& at) { ASSERT_EQ(::symlink(QFile::encodeName(target), QFile::encodeName(at)), 0); }
// Uses lstat, which looks at the entry itself, so a dangling link counts as a link and a link to a
// folder does not pass for a folder.
bool isLink(const QString& p) {
  struct stat st;
  return ::lstat(QFile::encodeName(p), &st) == 0 && S_ISLNK(st.st_mode);
}

// A work folder inside the test home, so that it shares the home Trash's volume.
struct HomeDir {
  QTemporaryDir dir{Disk::home() + QStringLiteral("/work-XXXXXX")};
  QString operator()(const QString& rel) const { return dir.path() + u'/' + rel; }
};

// Points the data folder (and with it the Trash) somewhere else for one test.
struct DataHome {
  // The initialiser runs before the constructor's body, so this is the value from before the
  // change.
  QByteArray saved = qgetenv("XDG_DATA_HOME");
  explicit DataHome(const QString& path) { qputenv("XDG_DATA_HOME", QFile::encodeName(path)); }
  ~DataHome() { qputenv("XDG_DATA_HOME", saved); }
};

}  // namespace

TEST(DiskTrash, FreshHomeOtherWorkingDirectoryLandsInTheTrash) {
  HomeDir h;
  QTemporaryDir elsewhere;
  const QString data = h("fresh/.local/share");  // does not exist yet
  DataHome env(data);
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  write(h("item.txt"));
  const std::optional<Moved> m = Disk::trashKeepingTrace(h("item.txt"));
  // The working directory belongs to the whole process. It is put back before the first ASSERT,
  // which could otherwise leave the test with it still changed.
  QDir::setCurrent(cwd);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->original, h("item.txt"));
  EXPECT_EQ(m->inTrash, data + "/Trash/files/item.txt");
  EXPECT_TRUE(QFileInfo::exists(m->inTrash));
  EXPECT_TRUE(QFileInfo::exists(data + "/Trash/info/item.txt.trashinfo"));
  // A Trash path taken as relative would have been created in the current folder, and this is
  // where it would show.
  EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/files"));
  EXPECT_FALSE(QFileInfo::exists(h("item.txt")));
}

TEST(DiskTrash, LinksGoAsLinksAndTheirTargetsStay) {
  HomeDir h;
  QTemporaryDir outside;  // outside the home's tree; may be another volume
  write(h("target/inner.txt"));
  write(outside.path() + "/kept.txt");
  link(h("target"), h("to-folder"));
  link("/nonexistent/glimbo", h("dangling"));
  link(outside.path(), h("to-outside"));
  for (const char* name : {"to-folder", "dangling", "to-outside"}) {
    const std::optional<Moved> m = Disk::trashKeepingTrace(h(name));
    ASSERT_TRUE(m.has_value()) << name;
    EXPECT_TRUE(isLink(m->inTrash)) << name;
    // An ordinary existence check follows links and would call the dangling one absent even if it
    // were still there.
    EXPECT_FALSE(Platform::existsNoFollow(h(name))) << name;
    EXPECT_TRUE(Platform::isInTrash(m->inTrash)) << name;
    // The record is named after the item in the Trash, not after the original, since the two names
    // differ when the first was already taken.
    const QString info = Platform::trashInfoFolder() + u'/' + QFileInfo(m->inTrash).fileName() + ".trashinfo";
    EXPECT_TRUE(read(info).contains("Path=" + QFile::encodeName(h(name)))) << name;
  }
  EXPECT_EQ(read(h("target/inner.txt")).size(), 10);
  EXPECT_EQ(read(outside.path() + "/kept.txt").size(), 10);
}

TEST(DiskTrash, SameNameTwiceGetsTwoPlaces) {
  HomeDir h;
  // The sizes, 3 and 5 bytes, tell later which of the two a Trash copy is.
  write(h("twice"), 3);
  const auto a = Disk::trashKeepingTrace(h("twice"));
  write(h("twice"), 5);
  const auto b = Disk::trashKeepingTrace(h("twice"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->inTrash, b->inTrash);
  EXPECT_EQ(read(a->inTrash).size(), 3);
  EXPECT_EQ(read(b->inTrash).size(), 5);
}

TEST(DiskTrash, FailuresGiveNothingAndLeaveTheItem) {
  HomeDir h;
  EXPECT_FALSE(Disk::trashKeepingTrace(h("missing")).has_value());
  EXPECT_FALSE(Disk::trashKeepingTrace(QStringLiteral("relative/path")).has_value());

  // A Trash that cannot take anything: its files folder is a plain file.
  write(h("blocked/.local/share/Trash/files"));
  // Set only now, so the two refusals above are judged with the usual Trash and not because of
  // this blocked one.
  DataHome env(h("blocked/.local/share"));
  write(h("stays.txt"));
  EXPECT_FALSE(Disk::trashKeepingTrace(h("stays.txt")).has_value());
  EXPECT_EQ(read(h("stays.txt")).size(), 10);
  // The link's target exists, so a failed attempt could harm either of them. Both must remain, the
  // link still as a link.
  link(h("stays.txt"), h("link"));
  EXPECT_FALSE(Disk::trashKeepingTrace(h("link")).has_value());
  EXPECT_TRUE(isLink(h("link")));
}

TEST(DiskTrash, ItemReplacedOrGoneSinceTheScanIsLeftAlone) {
  HomeDir h;
  write(h("file"));
  write(h("folder/x"));
  write(h("same"));
  // Identities are taken before anything is swapped, as a scan would have done; later calls
  // compare them with what stands at the path by then.
  const auto seenFile = Platform::identity(h("file"));
  const auto seenFolder = Platform::identity(h("folder"));
  const auto seenSame = Platform::identity(h("same"));
  const auto seenGone = Platform::identity(h("folder/x"));
  ASSERT_TRUE(seenFile && seenFolder && seenSame && seenGone);
  // Replaced by a new file (written before the old one goes, so the number cannot be reused).
  write(h("file.new"), 99);
  ASSERT_TRUE(QFile::remove(h("file")));
  ASSERT_TRUE(QFile::rename(h("file.new"), h("file")));
  // A folder replaced by a link to it.
  ASSERT_TRUE(QDir().rename(h("folder"), h("real")));
  // The name still leads to the same folder, but the entry at that name is now a link and no
  // longer the item that was seen.
  link(h("real"), h("folder"));
  // A folder on the way replaced by a link to it: the same item, reached through a link that a
  // program writing there could point anywhere.
  write(h("way/inner/doc"));
  const auto seenBeyond = Platform::identity(h("way/inner/doc"));
  const auto seenBeyondFolder = Platform::identity(h("way/inner"));
  ASSERT_TRUE(seenBeyond && seenBeyondFolder);
  ASSERT_TRUE(QDir().rename(h("way"), h("way-real")));
  link(h("way-real"), h("way"));
  // The document itself is unchanged and its identity would match, so the refusal has to come from
  // the link in the middle of the path.
  EXPECT_FALSE(Disk::trashKeepingTrace(h("way/inner/doc"), *seenBeyond).has_value());
  EXPECT_FALSE(Platform::removeSeen(h("way/inner/doc"), *seenBeyond));
  EXPECT_FALSE(Platform::removeSeen(h("way/inner"), *seenBeyondFolder));
  // No identity is passed here, and the link on the way is refused all the same.
  EXPECT_FALSE(Disk::remove(h("way/inner")));
  EXPECT_EQ(read(h("way-real/inner/doc")).size(), 10);
  EXPECT_FALSE(Disk::trashKeepingTrace(h("file"), *seenFile).has_value());
  EXPECT_FALSE(Platform::removeSeen(h("folder"), *seenFolder));
  // Nothing stands at this path, so a known identity finds nothing to match and the answer is
  // false.
  EXPECT_FALSE(Platform::removeSeen(h("real/x-gone"), *seenGone));
  EXPECT_EQ(read(h("file")).size(), 99);
  EXPECT_EQ(read(h("real/x")).size(), 10);
  // The counterpart to the refusals: an item that is still the one seen does go to the Trash.
  EXPECT_TRUE(Disk::trashKeepingTrace(h("same"), *seenSame).has_value());
}

TEST(DiskRemove, NeverFollowsOrDescendsThroughLinks) {
  QTemporaryDir outside;
  write(outside.path() + "/precious/a.txt");
  struct Case {
    const char* name;
    // Builds the scene in a fresh work folder; the path to delete, relative to that folder,
    // follows in the next field.
    std::function<void(const HomeDir&)> make;
    const char* removed;
  };
  const QList<Case> cases = {
      {"link to a folder outside", [&](const HomeDir& h) { link(outside.path() + "/precious", h("l")); }, "l"},
      {"folder holding a link to a folder outside",
       [&](const HomeDir& h) {
         write(h("tree/sub/file"));
         link(outside.path() + "/precious", h("tree/sub/escape"));
         link(outside.path() + "/precious/a.txt", h("tree/file-link"));
       },
       "tree"},
      {"link loop",
       [](const HomeDir& h) {
         // Two links point at each other and a third points back at the folder holding them. A
         // walk that followed links would go round in circles or fail to resolve them; removing
         // each as a plain entry ends at once.
         QDir().mkpath(h("loop"));
         link(h("loop/b"), h("loop/a"));
         link(h("loop/a"), h("loop/b"));
         link(h("loop"), h("loop/self"));
       },
       "loop"},
      {"dangling link", [](const HomeDir& h) { link("/nonexistent", h("d")); }, "d"},
  };
  for (const Case& c : cases) {
    HomeDir h;
    c.make(h);
    EXPECT_TRUE(Disk::remove(h(c.removed))) << c.name;
    EXPECT_FALSE(Platform::existsNoFollow(h(c.removed))) << c.name;
    // The outside folder is shared by all cases, so it is checked after each one to show which
    // case reached through a link.
    EXPECT_EQ(read(outside.path() + "/precious/a.txt").size(), 10) << c.name;
  }
  EXPECT_FALSE(Disk::remove(outside.path() + "/not-there"));
}

TEST(DiskRestore, NeverReplacesAnything) {
  HomeDir h;
  // The result is dereferenced unchecked, so each item must really reach the Trash before its case
  // means anything.
  auto trashed = [&](const QString& rel, qsizetype bytes) {
    write(h(rel), bytes);
    return *Disk::trashKeepingTrace(h(rel));
  };
  // Place taken by a file.
  const Moved taken = trashed("taken.txt", 3);
  // Seven bytes against the three in the Trash: the size tells whether the newcomer was
  // overwritten.
  write(h("taken.txt"), 7);
  // Place taken by a dangling link.
  const Moved dangling = trashed("dangling.txt", 3);
  // A check that follows links would take this place for free, although an entry stands there.
  link("/nonexistent", h("dangling.txt"));
  // Trash copy gone; its former folder is gone too.
  const Moved gone = trashed("gone/deep/x.txt", 3);
  ASSERT_TRUE(QFile::remove(gone.inTrash));
  ASSERT_TRUE(QDir(h("gone")).removeRecursively());

  // The result counts the items put back. None can be, each for its own reason, and the two that
  // still have a Trash copy keep it.
  EXPECT_EQ(Disk::restore({taken, dangling, gone}), 0);
  EXPECT_EQ(read(h("taken.txt")).size(), 7);
  EXPECT_TRUE(isLink(h("dangling.txt")));
  EXPECT_TRUE(QFileInfo::exists(taken.inTrash));
  EXPECT_TRUE(QFileInfo::exists(dangling.inTrash));
  EXPECT_TRUE(QFileInfo(h("gone/deep")).isDir());  // the parent made for it stays
}

TEST(DiskRestore, PutsBackIntoARecreatedFolderChainAndDropsTheRecord) {
  HomeDir h;
  write(h("a/b/c/file.txt"), 5);
  link(h("a/b"), h("a/link"));
  // The file goes first and the link after it; the link goes as a link, so the folder it points to
  // stays where it is.
  const Moved file = *Disk::trashKeepingTrace(h("a/b/c/file.txt"));
  const Moved lnk = *Disk::trashKeepingTrace(h("a/link"));
  const QString info = Platform::trashInfoFolder() + u'/' + QFileInfo(file.inTrash).fileName() + ".trashinfo";
  ASSERT_TRUE(QFileInfo::exists(info));
  // Removes every folder on the way, so restoring has to make a, a/b and a/b/c again.
  ASSERT_TRUE(QDir(h("a")).removeRecursively());
  EXPECT_EQ(Disk::restore({file, lnk}), 2);
  EXPECT_EQ(read(h("a/b/c/file.txt")).size(), 5);
  EXPECT_TRUE(isLink(h("a/link")));
  EXPECT_FALSE(Platform::existsNoFollow(file.inTrash));
  EXPECT_FALSE(QFileInfo::exists(info));
}

TEST(DiskRestore, AcrossVolumesCopiesThenRemovesTheTrashCopy) {
  struct stat a, b;
  // Different device numbers mean different volumes, between which a plain rename fails. Without a
  // second one the copying path cannot be reached, so the test is skipped.
  if (::stat("/dev/shm", &b) != 0 || ::stat(QFile::encodeName(Disk::home()), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second volume";
  HomeDir h;
  write(h("tree/file.txt"), 4000);
  write(h("tree/sub/.hidden"), 5);
  // A relative target, so the link keeps working only beside its file; it has to be copied as a
  // link.
  link("file.txt", h("tree/rel-link"));
  const Moved m = *Disk::trashKeepingTrace(h("tree"));
  QTemporaryDir other(QStringLiteral("/dev/shm/glimbo-XXXXXX"));
  // A pair put together by hand: the true place in the Trash with a former path on the other
  // volume.
  const Moved across{other.path() + "/back/tree", m.inTrash};
  EXPECT_EQ(Disk::restore({across}), 1);
  EXPECT_EQ(read(other.path() + "/back/tree/file.txt").size(), 4000);
  EXPECT_EQ(read(other.path() + "/back/tree/sub/.hidden").size(), 5);
  EXPECT_TRUE(isLink(other.path() + "/back/tree/rel-link"));
  EXPECT_FALSE(Platform::existsNoFollow(m.inTrash));
}

TEST(DiskSize, CountsRegularFilesOnlyAndNeverFollowsLinks) {
  HomeDir h;
  QTemporaryDir big;
  // One mebibyte outside the tree, far more than the small files inside, so a followed link would
  // show in the sum.
  write(big.path() + "/large.bin", 1 << 20);
  write(h("tree/.hidden"), 5000);
  write(h("tree/App.app/Contents/MacOS/bin"), 9000);
  write(h("tree/plain.txt"), 1);
  QDir().mkpath(h("tree/empty/a/b"));
  link(big.path(), h("tree/to-large"));
  link(h("tree"), h("tree/loop"));
  // Sizes are counted as allocated on the disk, which depends on the file system, so the expected
  // sum is measured and not written as a number.
  qint64 expected = 0;
  for (const char* f : {"tree/.hidden", "tree/App.app/Contents/MacOS/bin", "tree/plain.txt"})
    expected += Platform::allocatedSize(h(f));
  ASSERT_GT(expected, 0);
  EXPECT_EQ(Disk::size(h("tree")), expected);

  // The link itself is measured, never its target.
  EXPECT_LT(Disk::size(h("tree/to-large")), 1 << 20);
  EXPECT_EQ(Disk::size(h("tree/to-large")), Platform::allocatedSize(h("tree/to-large")));
  EXPECT_EQ(Disk::size(h("tree/plain.txt")), Platform::allocatedSize(h("tree/plain.txt")));
  // A missing path weighs nothing and is not reported as an error.
  EXPECT_EQ(Disk::size(h("nothing")), 0);
}

TEST(DiskSize, EmptyFoldersWeighNothingButEveryEntryIsSeen) {
  HomeDir h;
  QDir().mkpath(h("e/a/b"));
  QDir().mkpath(h("e/c"));
  link("a", h("e/l"));
  // The counter is shared by the whole process and may already stand above zero, so only the
  // difference is compared.
  const qint64 before = ScanActivity::shared().snapshot().second;
  EXPECT_EQ(Disk::size(h("e")), 0);
  // The folder asked about is not counted itself, and the link counts once without a being visited
  // again through it.
  EXPECT_EQ(ScanActivity::shared().snapshot().second - before, 4);  // a, a/b, c, l
}

TEST(DiskRead, ListingAndAccessProbe) {
  HomeDir h;
  write(h("file"));
  QDir().mkpath(h("empty"));
  // The probe asks whether a folder can be listed, so even a readable plain file gives false.
  EXPECT_FALSE(Disk::canRead(h("file")));
  EXPECT_TRUE(Disk::canRead(h("empty")));
  EXPECT_FALSE(Disk::canRead(h("missing")));

  // An existing probe folder that cannot be listed is made a plain file (root lists anything).
  struct Case {
    const char* name;
    QStringList folders, files;
    bool granted;
  };
  // One listable folder among the user's is enough, as with Messages beside Safari. Access is
  // denied when some folder exists but none can be listed, and granted when none exists, since
  // there is then nothing to be kept out of.
  const QList<Case> cases = {
      {"none of the folders", {}, {}, true},
      {"Mail exists and cannot be listed", {}, {"Library/Mail"}, false},
      {"Safari unlistable, Messages listable", {"Library/Messages"}, {"Library/Safari"}, true},
      {"system folder unlistable", {}, {"tcc"}, false},
      {"all listable", {"Library/Safari", "Library/Mail", "Library/Messages", "tcc"}, {}, true},
  };
  for (const Case& c : cases) {
    HomeDir home;
    for (const QString& f : c.folders) QDir().mkpath(home(f));
    for (const QString& f : c.files) write(home(f));
    // The second argument stands for the system's own folder, placed in the work folder so that
    // the real one plays no part.
    EXPECT_EQ(Disk::hasFullDiskAccess(home.dir.path(), home("tcc")), c.granted) << c.name;
  }
  // On this platform none of the folders exists in a fresh home.
  EXPECT_TRUE(Disk::hasFullDiskAccess());
}
