/*
 * Checks how the engine finds running browsers, closes them and deletes their caches, and how it
 * finds virtual machine images, on a temporary home. A cache goes from ouverts(), which keeps
 * running browsers whose cache is large enough, to fermerEtVider(), which asks the browser to
 * quit, waits, and deletes only once it is gone. deletable() is the gate for the folder, tested
 * here directly. Sandboxed installations and links get tests of their own, because a wrong path
 * there would delete or measure something else.
 */
#include "BoostSupport.h"

#include "Core/Stats.h"

using namespace healthtest;

class Browsers : public BoostFixture {
 protected:
  // Writes the file again at each call, which the looping test needs because its first round
  // deletes the folder.
  Navigateur chromeCache() {
    const QString folder = home + QStringLiteral("/.cache/google-chrome");
    write(folder + "/Default/Cache/data", 8192);
    return {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), folder, 8192};
  }
  // Connects the fixture's journal, so that a deletion leaves an entry the tests can read.
  NavigateurEnv browsers() {
    NavigateurEnv e = env().browsers;
    e.journal = journal.get();
    return e;
  }
  // The answer comes through a callback. The optional tells "no answer yet" from "answered no",
  // and it is read only after the wait has succeeded, so a timeout counts as a failure to close.
  bool close(const Navigateur& n, const NavigateurEnv& e) {
    std::optional<bool> result;
    QObject context;
    n.fermerEtVider(e, &context, [&result](bool deleted) { result = deleted; });
    return testsupport::waitFor([&result] { return result.has_value(); }) && *result;
  }
};

TEST_F(Browsers, OneThatWillNotQuitKeepsItsCache) {
  const Navigateur n = chromeCache();
  const QString exe = QStringLiteral("/opt/google/chrome/chrome");
  // 101 is a child of 100, so it goes when its parent does and must not be asked itself. 100 and
  // 102 have a parent outside the browser, which makes them the two tops.
  chrome = {{100, 1, exe}, {101, 100, exe}, {102, 1, exe}};  // two windows' process trees
  browserStaysOpen = true;
  EXPECT_FALSE(close(n, browsers()));
  EXPECT_EQ(quitPids, (QList<qint64>{100, 102}));  // the tops only
  // The full number of waits has to pass before giving up, and the cache of a browser that is
  // still open is then left untouched.
  EXPECT_EQ(*elapsed, Navigateur::attentes * Navigateur::attenteMs);
  EXPECT_TRUE(QFile::exists(n.dossier + "/Default/Cache/data"));
  EXPECT_TRUE(journal->entries().isEmpty());
}

TEST_F(Browsers, OneThatQuitsOrWasClosedHasItsCacheDeletedAndJournalled) {
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running);
    const Navigateur n = chromeCache();
    chrome = running ? QList<Platform::UserProcess>{{100, 1, QStringLiteral("/opt/google/chrome/chrome")}}
                     : QList<Platform::UserProcess>{};
    // The freed total carries over from one round to the next, so the difference is what counts.
    const qint64 before = Stats::freedTotal();
    EXPECT_TRUE(close(n, browsers()));
    EXPECT_FALSE(QFileInfo::exists(n.dossier));
    EXPECT_EQ(Stats::freedTotal() - before, 8192);
    ASSERT_FALSE(journal->entries().isEmpty());
    const JournalEntry& e = journal->entries().first();
    EXPECT_EQ(e.title, QStringLiteral("Cache de Google Chrome vidé"));
    EXPECT_EQ(e.kind, JournalEntry::Kind::cleanup);
    ASSERT_EQ(e.items.size(), 1);
    EXPECT_EQ(e.items[0].size, 8192);
    // No place in the Trash is recorded: the cache is deleted for good and the entry offers
    // nothing to put back.
    EXPECT_FALSE(e.items[0].inTrash.has_value());
  }
}

TEST_F(Browsers, DeletionNeverFollowsALinkNorLeavesTheCacheFolder) {
  // The cache folder is a link to a folder outside: only the link goes.
  const QString outside = write(dir.path() + "/precious/keep.txt");
  QDir().mkpath(home + "/.cache");
  ASSERT_TRUE(QFile::link(dir.path() + "/precious", home + "/.cache/google-chrome"));
  const Navigateur n{QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), home + "/.cache/google-chrome", 1};
  EXPECT_TRUE(close(n, browsers()));
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_FALSE(testsupport::exists(home + "/.cache/google-chrome"));

  struct Case {
    const char* name;
    QString home, caches, folder;
    bool ok;
  };
  const QString h = home;
  // In the accepted row the cache folder lies strictly below the caches folder, itself strictly
  // below the home. Each other row breaks one part of that. "climbs out" begins with the right
  // text, yet "/.cache/../Documents" resolves outside, so comparing prefixes alone would let it
  // through.
  const QList<Case> cases = {
      {"inside", h, h + "/.cache", h + "/.cache/chromium", true},
      {"home is /", "/", "/.cache", "/.cache/chromium", false},
      {"caches is /", h, "/", "/chromium", false},
      {"caches is the home", h, h, h + "/chromium", false},
      {"caches above the home", h, dir.path(), dir.path() + "/x", false},
      {"folder is the caches", h, h + "/.cache", h + "/.cache", false},
      {"climbs out", h, h + "/.cache", h + "/.cache/../Documents", false},
      {"relative", h, h + "/.cache", ".cache/chromium", false},
  };
  for (const Case& c : cases) {
    NavigateurEnv e;
    e.home = c.home;
    e.caches = c.caches;
    EXPECT_EQ(Navigateur::deletable(c.folder, e), c.ok) << c.name;
  }
}

TEST_F(Browsers, RunningOnesWithALargeCacheInTableOrder) {
  write(home + "/.cache/google-chrome/data", 8192);
  write(home + "/.cache/mozilla/firefox/p/cache2/data", 8192);
  write(home + "/.cache/chromium/data", 8192);  // not running
  NavigateurEnv e = browsers();
  // Firefox is reported first, yet Chrome is expected first in the result: the order comes from
  // the engine's own table and not from the process list.
  e.processes = [](const QStringList& names) {
    EXPECT_TRUE(names.contains("firefox") && names.contains("chrome"));
    return QList<Platform::UserProcess>{{7, 1, QStringLiteral("/usr/lib/firefox/firefox")}, {8, 1, QStringLiteral("/opt/google/chrome/chrome")}};
  };
  const qint64 chromeSize = Disk::size(home + "/.cache/google-chrome");
  QList<Navigateur> found = Navigateur::ouverts(e, chromeSize);
  QStringList ids;
  for (const Navigateur& n : found) ids << n.id;
  EXPECT_EQ(ids, (QStringList{"google-chrome", "firefox"}));
  EXPECT_EQ(found.value(0).octets, chromeSize);
  // Both caches must measure the same, otherwise one floor could not show that an exact match is
  // kept and that one byte more drops both.
  ASSERT_EQ(Disk::size(home + "/.cache/mozilla/firefox"), chromeSize);
  EXPECT_TRUE(Navigateur::ouverts(e, chromeSize + 1).isEmpty());  // one byte short of the floor
}

// The line reads the cache of the installation that runs, wherever its sandbox keeps it, and
// quitting it stops only that installation (which installation runs: Tests/Core).
TEST_F(Browsers, TheRunningInstallationsCacheWhereverItsSandboxKeepsIt) {
  const QString snapCache = home + "/snap/firefox/common/.cache/mozilla/firefox";
  const QString flatpakCache = home + "/.var/app/com.google.Chrome/cache/google-chrome";
  write(home + "/.cache/mozilla/firefox/p/cache2/unused", 4096);  // the native Firefox: not running
  write(snapCache + "/p/cache2/data", 8192);
  write(flatpakCache + "/Default/Cache/data", 8192);
  // The last value is the process's control group. Its final part names the snap or the Flatpak
  // app, which tells a sandboxed browser from a native one.
  const Platform::UserProcess snapFirefox{20, 1, QStringLiteral("/snap/firefox/4336/usr/lib/firefox/firefox"),
                                          QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/snap.firefox.firefox-1a2b.scope")};
  const Platform::UserProcess flatpakChrome{30, 1, QStringLiteral("/app/extra/chrome"),
                                            QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-com.google.Chrome-4711.scope")};
  const Platform::UserProcess nativeFirefox{40, 1, QStringLiteral("/usr/lib/firefox/firefox"), QStringLiteral("/user.slice/session-2.scope")};

  QList<Platform::UserProcess> running{snapFirefox, flatpakChrome};
  NavigateurEnv e = browsers();
  // The three functions share one list by reference: quitting removes the process from it, and the
  // next check of whether it runs sees that. The list is declared first so that it outlives them.
  e.processes = [&running](const QStringList&) { return running; };
  e.running = [&running](qint64 pid) {
    return std::any_of(running.begin(), running.end(), [pid](const Platform::UserProcess& p) { return p.pid == pid; });
  };
  e.quit = [this, &running](qint64 pid) {
    quitPids << pid;
    running.removeIf([pid](const Platform::UserProcess& p) { return p.pid == pid; });
    return true;
  };
  const QList<Navigateur> found = Navigateur::ouverts(e, 8192);
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0].dossier, flatpakCache);
  EXPECT_EQ(found[0].bac, QStringLiteral("Flatpak"));
  EXPECT_EQ(found[1].dossier, snapCache);
  EXPECT_EQ(found[1].bac, QStringLiteral("Snap"));
  EXPECT_EQ(found[0].nom, QStringLiteral("Google Chrome (Flatpak)"));
  EXPECT_EQ(found[1].nom, QStringLiteral("Firefox (Snap)"));
  // A sandboxed installation needs an id of its own, or its line could be confused with that of
  // the native browser.
  EXPECT_NE(found[0].id, QStringLiteral("google-chrome"));

  // Quitting the Snap Firefox stops it alone, and empties its own cache, not the native one.
  running << nativeFirefox;
  // The native Firefox started after found was filled. Process 40 must be spared even though it is
  // the same browser, because its control group is not the snap's.
  EXPECT_TRUE(close(found[1], e));
  EXPECT_EQ(quitPids, QList<qint64>{20});
  EXPECT_FALSE(QFileInfo::exists(snapCache));
  EXPECT_TRUE(QFile::exists(home + "/.cache/mozilla/firefox/p/cache2/unused"));
  EXPECT_TRUE(QFile::exists(flatpakCache + "/Default/Cache/data"));
  EXPECT_FALSE(Navigateur::deletable(home + "/.var/app/com.google.Chrome/cache", e)) << "the sandbox's cache folder itself";
  EXPECT_FALSE(Navigateur::deletable(home + "/.var/app/com.google.Chrome/config/x", e));
}

TEST_F(Browsers, VirtualMachinesOnAFixtureHome) {
  const QString data = home + "/.local/share";
  write(home + "/VirtualBox VMs/Win10/Win10.vdi", 16384);
  write(home + "/VirtualBox VMs/Tiny/Tiny.vdi", 4096);
  write(data + "/gnome-boxes/images/fedora.qcow2", 16384);
  write(home + "/.var/app/org.gnome.Boxes/data/gnome-boxes/images/debian.qcow2", 16384);
  write(home + "/.var/app/org.gnome.Boxes/data/gnome-boxes/images/small.qcow2", 4096);
  write(data + "/libvirt/images/win11.qcow2", 16384);
  write(home + "/.android/avd/Pixel_6.avd/userdata.img", 16384);
  write(home + "/.android/avd/Pixel_6.ini", 16384);  // the device's description, not the device
  write(dir.path() + "/big/disk.vdi", 65536);
  QFile::link(dir.path() + "/big", home + "/VirtualBox VMs/Linked");  // never followed
  // One byte under the size of Win10, so the images of 16384 bytes pass and those of 4096 do not.
  // Measuring the folder avoids assuming how much space the file system gives it.
  const qint64 floor = Disk::size(home + "/VirtualBox VMs/Win10") - 1;
  const QList<Boost::MachineTrouvee> found = Boost::machines(home, data, floor);
  QStringList names;
  for (const auto& [path, bytes] : found) names << Boost::nomMachine(path);
  // The order goes by place: VirtualBox, Boxes, Boxes in its sandbox, libvirt, then Android. Tiny
  // and small are missing for their size, and Linked because it is a link, although its 65536
  // bytes are well over the floor.
  EXPECT_EQ(names, (QStringList{"Machine virtuelle Win10", "Machine virtuelle fedora", "Machine virtuelle debian",
                                "Machine virtuelle win11", "Machine virtuelle Pixel_6"}));
  // Strictly larger than the floor.
  EXPECT_TRUE(Boost::machines(home, data, floor + 1).isEmpty());
  EXPECT_TRUE(Boost::machines(home + "/nowhere", data + "/nowhere").isEmpty());

  // The sandbox's data folder made a link to elsewhere: nothing through it is measured.
  const QString sandbox = home + "/.var/app/org.gnome.Boxes/data";
  // The real folder has to go before a link can take its name.
  ASSERT_TRUE(QDir(sandbox).removeRecursively());
  ASSERT_TRUE(QFile::link(dir.path() + "/big", sandbox));
  write(dir.path() + "/big/gnome-boxes/images/outside.qcow2", 16384);
  names.clear();
  for (const auto& [path, bytes] : Boost::machines(home, data, floor)) names << Boost::nomMachine(path);
  EXPECT_FALSE(names.contains("Machine virtuelle outside"));
  // Makes sure the search still works: an empty result would also satisfy the check above.
  EXPECT_TRUE(names.contains("Machine virtuelle win11"));
}
