// The cleaning on real Linux set-ups: Trash folders inside scanned folders, Trash folders that are
// links, the volumes' Trash folders, every Trash entry counted, mounts and partial removals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "CleaningSupport.h"
#include "Core/Journal.h"
#include "Platform/PathBytes.h"
#include "Platform/Trash.h"
#include "Platform/Walker.h"
#include <QTemporaryDir>

using namespace fixture;

namespace {
struct SafeBench : Home {
  Journal journal{*this / QStringLiteral("journal.json")};
  std::unique_ptr<Cleaner> cleaner;
  Cleaner& scanned() {
    cleaner = std::make_unique<Cleaner>(env, &journal);
    EXPECT_TRUE(cleaner->scan());
    EXPECT_TRUE(settle(*cleaner));
    return *cleaner;
  }
  void run(bool (Cleaner::*op)()) {
    EXPECT_TRUE(((*cleaner).*op)());
    EXPECT_TRUE(settle(*cleaner));
  }
  void only(const QString& id) {
    for (const CleanCategory& c : cleaner->categories()) cleaner->setSelected(c.id, c.id == id);
  }
};

// No item of any category lies among the user's own files (Documents, Pictures).
void expectNoneOfTheUsersFiles(const Cleaner& c, const char* what) {
  for (const CleanCategory& cat : c.categories())
    for (const CleanItem& i : cat.items)
      EXPECT_FALSE(i.url.contains(QLatin1String("thesis")) || i.url.contains(QLatin1String("Pictures")) ||
                   i.url.contains(QLatin1String("Documents")))
          << what << ": " << qPrintable(i.url);
}

struct FakeMounts {
  explicit FakeMounts(QStringList tops) {
    Platform::setMountCheckForTesting([tops](const QByteArray& p) { return tops.contains(Platform::decodePath(p)); });
  }
  ~FakeMounts() { Platform::setMountCheckForTesting({}); }
};
}  // namespace

TEST(CleaningSafety, TrashFoldersAndMountPointsInsideScannedFoldersAreNeverCleanable) {
  SafeBench b;
  const QString uid = QString::number(::geteuid());
  file(b.env.caches + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/photo.jpg"), 2 * block);
  file(b.env.caches + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/doc.txt"), 2 * block);
  file(b.env.caches + QStringLiteral("/Trash/files/song.mp3"), 2 * block);
  file(b.env.caches + QStringLiteral("/com.some.app/data"), 300 * block);
  file(b.env.caches + QStringLiteral("/mounted/disk.img"), 300 * block);
  file(b.env.logs + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/a.log"), 2 * block);
  FakeMounts mounts({b.env.caches + QStringLiteral("/mounted")});
  Cleaner& c = b.scanned();
  const CleanCategory* caches = category(c.categories(), QStringLiteral("caches"));
  ASSERT_TRUE(caches);
  EXPECT_EQ(names(caches->items), QStringList{QStringLiteral("com.some.app")});
  EXPECT_TRUE(category(c.categories(), QStringLiteral("logs"))->items.isEmpty());
}

TEST(CleaningSafety, PartlyRemovedFolderIsJournalledForWhatWent) {
  SafeBench b;
  const QString gone = file(b.env.caches + QStringLiteral("/com.some.app/gone.bin"), 300 * block);
  const QString kept = file(b.env.caches + QStringLiteral("/com.some.app/mnt/kept.bin"), 10 * block);
  // A volume mounted inside the cache folder: neither measured nor removed, and so its folder
  // stays; what went is journalled all the same.
  FakeMounts mounts({QFileInfo(kept).path()});
  Cleaner& c = b.scanned();
  ASSERT_EQ(category(c.categories(), QStringLiteral("caches"))->items.size(), 1);
  const qint64 listed = category(c.categories(), QStringLiteral("caches"))->items.first().size;
  EXPECT_LT(listed, 310 * block);
  b.only(QStringLiteral("caches"));
  b.run(&Cleaner::clean);
  EXPECT_FALSE(exists(gone));
  EXPECT_TRUE(exists(kept));
  ASSERT_EQ(b.journal.entries().size(), 1);
  const JournalEntry& e = b.journal.entries().first();
  ASSERT_EQ(e.items.size(), 1);
  EXPECT_EQ(e.items.first().original, b.env.caches + QStringLiteral("/com.some.app"));
  EXPECT_EQ(e.items.first().size, listed);
  EXPECT_EQ(e.freed, listed);
}

TEST(CleaningSafety, EveryTrashEntryIsListedAndATrashThatIsALinkIsNot) {
  SafeBench b;
  const QString trash = b.env.trash;
  file(trash + QStringLiteral("/full.txt"), block);
  file(trash + QStringLiteral("/empty.txt"), 0);
  link(QStringLiteral("/nonexistent-target"), trash + QStringLiteral("/dangling"));
  Cleaner& c = b.scanned();
  EXPECT_EQ(c.trashCategory()->items.size(), 3);
  b.run(&Cleaner::emptyTrash);
  EXPECT_TRUE(QDir(trash).isEmpty());

  // The Trash folder replaced by a link to somewhere else: neither listed nor emptied.
  SafeBench l;
  const QString target = file(l / QStringLiteral("elsewhere/files/precious.txt"), block);
  dir(l / QStringLiteral("elsewhere/info"));
  QDir(QFileInfo(l.env.trash).path()).removeRecursively();
  dir(QFileInfo(QFileInfo(l.env.trash).path()).path());
  link(l / QStringLiteral("elsewhere"), QFileInfo(l.env.trash).path());
  Cleaner& lc = l.scanned();
  EXPECT_TRUE(lc.trashCategory()->items.isEmpty());
  EXPECT_FALSE(lc.emptyTrash());
  EXPECT_TRUE(exists(target));
}

TEST(CleaningSafety, VolumeTrashFoldersAreListedAndEmptiedWithTheirRecords) {
  SafeBench b;
  const QString top = b / QStringLiteral("volume");
  const QString vt = top + QStringLiteral("/.Trash-") + QString::number(::geteuid());
  const QString item = file(vt + QStringLiteral("/files/old.iso"), 3 * block);
  const QString record = file(vt + QStringLiteral("/info/old.iso.trashinfo"), 1);
  const QString home = file(b.env.trash + QStringLiteral("/mine.txt"), block);
  b.env.volumeTrashes = {Platform::TrashFolder{vt + QStringLiteral("/files"), vt + QStringLiteral("/info"), top}};
  Cleaner& c = b.scanned();
  EXPECT_EQ(names(c.trashCategory()->items), (QStringList{QStringLiteral("old.iso"), QStringLiteral("mine.txt")}));
  b.run(&Cleaner::emptyTrash);
  EXPECT_FALSE(exists(item));
  EXPECT_FALSE(exists(record));
  EXPECT_FALSE(exists(home));
}

// Emptying acts inside the Trash folders it opened, on the items the scan identified, and only in
// Trash folders of this user's alone.
TEST(CleaningSafety, EmptyingRemovesOnlyFromTheUsersOwnTrashWhatTheScanIdentified) {
  struct Case {
    const char* what;
    bool onVolume;        // the volume's Trash rather than the home's
    bool othersTrash;     // that Trash belongs to another account
    bool swapForLink;     // its files folder swapped for a link to the user's folder once opened
    bool identityUnread;  // the scan could not read the items' identity
    bool removed;
  };
  const Case cases[] = {
      {"the files folder swapped for a link once opened", false, false, true, false, true},
      {"items whose identity the scan could not read", false, false, false, true, false},
      {"a volume's Trash of another account", true, true, false, false, false},
      {"a volume's Trash of the user's", true, false, false, false, true},
  };
  for (const Case& k : cases) {
    SafeBench b;
    const QString precious = file(b / QStringLiteral("documents/a.txt"), block);
    const QString preciousInner = file(b / QStringLiteral("documents/dir/inner.txt"), block);
    const QString root = k.onVolume ? b / (QStringLiteral("volume/.Trash-") + QString::number(::geteuid()))
                                    : QFileInfo(b.env.trash).path();
    const QString files = root + QStringLiteral("/files");
    file(files + QStringLiteral("/a.txt"), block);
    file(files + QStringLiteral("/dir/inner.txt"), block);
    file(root + QStringLiteral("/info/a.txt.trashinfo"), 1);
    if (k.onVolume) b.env.volumeTrashes = {Platform::TrashFolder{files, root + QStringLiteral("/info"), b / QStringLiteral("volume")}};
    if (k.othersTrash) {
      ASSERT_EQ(::lchown(Platform::encodePath(root).constData(), 4242, 4242), 0);
    }
    Cleaner& c = b.scanned();
    ASSERT_EQ(c.trashCategory()->items.size(), 2) << k.what;
    if (k.identityUnread) {
      QList<CleanCategory> cats = c.categories();
      for (CleanCategory& cat : cats)
        for (CleanItem& i : cat.items) i.guard.identity.reset();
      c.setCategories(cats);
    }
    QString opened = files;
    if (k.swapForLink) {
      opened = files + QStringLiteral(".opened");
      Platform::setTrashRemovalHookForTesting([&](const Platform::TrashFolder& t) {
        QFile::rename(t.files, opened);
        link(b / QStringLiteral("documents"), t.files);
      });
    }
    b.run(&Cleaner::emptyTrash);
    Platform::setTrashRemovalHookForTesting({});
    EXPECT_TRUE(exists(precious)) << k.what;
    EXPECT_TRUE(exists(preciousInner)) << k.what;
    EXPECT_EQ(!exists(opened + QStringLiteral("/a.txt")), k.removed) << k.what;
    EXPECT_EQ(!exists(opened + QStringLiteral("/dir")), k.removed) << k.what;
    EXPECT_EQ(!exists(root + QStringLiteral("/info/a.txt.trashinfo")), k.removed) << k.what;
  }
}

// A browser in a sandbox writes its own cache folder: made a link to the user's files, or swapped
// for one between the scan and the clean, it must never lead the clean outside the sandbox.
TEST(CleaningSafety, ASandboxsCacheLinkNeverReachesTheUsersFiles) {
  struct Case {
    const char* name;
    const char* sandbox;  // the application's own folder
    const char* cache;    // its cache folder, inside it
    bool toHome;          // the link names the whole home rather than Documents
  };
  const Case cases[] = {
      {"Flatpak cache to Documents", ".var/app/org.mozilla.firefox", "cache", false},
      {"Flatpak cache to the home", ".var/app/org.mozilla.firefox", "cache", true},
      {"Snap cache to Documents", "snap/firefox/common", ".cache", false},
  };
  for (const Case& k : cases) {
    SafeBench b;
    const QString thesis = file(b / QStringLiteral("Documents/thesis/chapter1.tex"), 300 * block);
    const QString photo = file(b / QStringLiteral("Pictures/holiday.jpg"), 300 * block);
    dir(b / QString::fromUtf8(k.sandbox));
    link(k.toHome ? b.root : b / QStringLiteral("Documents"), b / QString::fromUtf8(k.sandbox) + u'/' + QString::fromUtf8(k.cache));
    Cleaner& c = b.scanned();
    expectNoneOfTheUsersFiles(c, k.name);
    b.run(&Cleaner::clean);
    EXPECT_TRUE(exists(thesis)) << k.name;
    EXPECT_TRUE(exists(photo)) << k.name;
  }
}

TEST(CleaningSafety, ASandboxsCacheSwappedForALinkAfterTheScanIsNotCleaned) {
  for (const char* sandboxCache : {".var/app/org.mozilla.firefox/cache", "snap/firefox/common/.cache"}) {
    SafeBench b;
    const QString cache = b / QString::fromUtf8(sandboxCache);
    file(cache + QStringLiteral("/mozilla/firefox/cache2/entries/a"), 300 * block);
    Cleaner& c = b.scanned();
    const CleanCategory* caches = category(c.categories(), QStringLiteral("caches"));
    ASSERT_TRUE(caches) << sandboxCache;
    ASSERT_EQ(names(caches->items), QStringList{QStringLiteral("mozilla")}) << sandboxCache;
    // The application moves its cache aside and leaves a link in its place: the items the scan saw
    // are reached through that link now, which could as well lead to the user's files.
    ASSERT_TRUE(QDir().rename(cache, cache + QStringLiteral(".moved")));
    link(cache + QStringLiteral(".moved"), cache);
    b.only(QStringLiteral("caches"));
    b.run(&Cleaner::clean);
    EXPECT_TRUE(exists(cache + QStringLiteral(".moved/mozilla/firefox/cache2/entries/a"))) << sandboxCache;
  }
}

// A cache folder the user keeps on another disk through a link of their own is cleaned where it
// lies: its entries are named there, so the removal, which never passes a link, reaches them.
TEST(CleaningSafety, ACacheFolderTheUserLinkedElsewhereIsStillCleaned) {
  SafeBench b;
  QTemporaryDir elsewhere;
  const QString data = file(elsewhere.path() + QStringLiteral("/cache/com.some.app/data"), 300 * block);
  QDir(b.env.caches).removeRecursively();
  link(elsewhere.path() + QStringLiteral("/cache"), b.env.caches);
  Cleaner& c = b.scanned();
  const CleanCategory* caches = category(c.categories(), QStringLiteral("caches"));
  ASSERT_TRUE(caches);
  ASSERT_EQ(names(caches->items), QStringList{QStringLiteral("com.some.app")});
  b.only(QStringLiteral("caches"));
  b.run(&Cleaner::clean);
  EXPECT_FALSE(exists(QFileInfo(data).path()));
  EXPECT_TRUE(QFileInfo(b.env.caches).isSymLink());
}

// Another account on the way to a cache kept elsewhere could lead the cleaning to the user's files:
// nothing there is read, nothing outside the cache is removed, and the category says what it left.
TEST(CleaningSafety, ACacheReachedThroughAnotherAccountsFolderIsNotRead) {
  struct Case {
    const char* name;
    mode_t shared;  // the folder shared with other accounts
    // Makes the cache folder of `b`, as another account could leave the way to it; gives that folder.
    std::function<QString(SafeBench& b, const QString& shared)> make;
  };
  auto theirs = [](const QString& target, const QString& at) {
    link(target, at);
    EXPECT_EQ(::lchown(Platform::encodePath(at).constData(), 4242, 4242), 0);
  };
  const Case cases[] = {
      {"a cache in a sticky folder, missing after a reboot, squatted by a link to the home", 01777,
       [&](SafeBench& b, const QString& shared) {
         QDir(b.env.caches).removeRecursively();
         link(shared + QStringLiteral("/trap-cache"), b.env.caches);
         theirs(b.root, shared + QStringLiteral("/trap-cache"));
         return b.env.caches;
       }},
      {"a cache in a shared folder without the sticky bit, renamed away and replaced by a link", 0777,
       [&](SafeBench& b, const QString& shared) {
         QDir(b.env.caches).removeRecursively();
         link(shared + QStringLiteral("/cache"), b.env.caches);
         theirs(b / QStringLiteral("Documents"), shared + QStringLiteral("/cache"));
         return b.env.caches;
       }},
      {"the cache folder named in a sticky folder where another account linked that name to Documents", 01777,
       [&](SafeBench& b, const QString& shared) {
         theirs(b / QStringLiteral("Documents"), shared + QStringLiteral("/xdg-cache"));
         b.env.caches = shared + QStringLiteral("/xdg-cache");
         b.env.logRoots = {};
         return b.env.caches;
       }},
  };
  for (const Case& k : cases) {
    SafeBench b;
    QTemporaryDir outside;
    const QString shared = outside.path() + QStringLiteral("/shared");
    dir(shared);
    ::chmod(Platform::encodePath(shared).constData(), k.shared);
    const QString thesis = file(b / QStringLiteral("Documents/thesis/chapter1.tex"), 300 * block);
    const QString photo = file(b / QStringLiteral("Pictures/holiday.jpg"), 300 * block);
    const QString root = k.make(b, shared);
    Cleaner& c = b.scanned();
    expectNoneOfTheUsersFiles(c, k.name);
    const CleanCategory* caches = category(c.categories(), QStringLiteral("caches"));
    ASSERT_TRUE(caches) << k.name;
    EXPECT_EQ(caches->unread, QStringList{root}) << k.name;
    b.run(&Cleaner::clean);
    EXPECT_TRUE(exists(thesis)) << k.name;
    EXPECT_TRUE(exists(photo)) << k.name;
  }
}

// The developer caches inside a cache folder kept elsewhere are named where they lie, as the
// application caches are: each listed once, and removed where it was listed.
TEST(CleaningSafety, DeveloperCachesInALinkedCacheFolderAreListedOnceAndRemovedWhereListed) {
  SafeBench b;
  QTemporaryDir elsewhere;
  const QString cache = elsewhere.path() + QStringLiteral("/cache");
  file(cache + QStringLiteral("/pip/http/small"), 10 * block);
  file(cache + QStringLiteral("/Homebrew/downloads/large"), 300 * block);
  QDir(b.env.caches).removeRecursively();
  link(cache, b.env.caches);
  Cleaner& c = b.scanned();
  QStringList listed;
  for (const CleanCategory& cat : c.categories())
    for (const CleanItem& i : cat.items) listed << i.url;
  EXPECT_EQ(listed.count(cache + QStringLiteral("/pip")), 1) << qPrintable(listed.join(u' '));
  EXPECT_EQ(listed.count(cache + QStringLiteral("/Homebrew")), 1) << qPrintable(listed.join(u' '));
  EXPECT_FALSE(listed.join(u' ').contains(b.env.caches + u'/')) << qPrintable(listed.join(u' '));
  const CleanCategory* dev = category(c.categories(), QStringLiteral("dev"));
  ASSERT_TRUE(dev);
  EXPECT_EQ(names(dev->items), QStringList{QStringLiteral("pip")});
  b.only(QStringLiteral("dev"));
  b.run(&Cleaner::clean);
  EXPECT_FALSE(exists(cache + QStringLiteral("/pip")));
  EXPECT_TRUE(exists(cache + QStringLiteral("/Homebrew")));
}
