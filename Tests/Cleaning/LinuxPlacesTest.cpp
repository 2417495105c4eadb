// Logs and installers where this desktop keeps them, and the caches of running applications whose
// folders are named after neither their executable nor their desktop entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "Cleaning/CleanupView.h"
#include "Cleaning/RunningApps.h"
#include "CleaningSupport.h"
#include "Core/Journal.h"
#include "Kit/Kit.h"

namespace {
using fixture::block;

struct PlaceCase {
  const char* rel;
  bool taken;
};

TEST(LinuxPlaces, LogsAreTakenOnlyFromLogFoldersAndLogFiles) {
  fixture::Home h;
  // A cache large enough to be listed whole: its own logs are not listed a second time.
  fixture::file(h / QStringLiteral(".cache/bigcache/data"), 300 * block);
  fixture::file(h / QStringLiteral(".cache/bigcache/logs/old.log"), 2 * block);
  fixture::dir(h / QStringLiteral("elsewhere"));
  fixture::file(h / QStringLiteral("elsewhere/keep.log"));
  fixture::link(h / QStringLiteral("elsewhere"), h / QStringLiteral(".config/linked/logs"));
  const PlaceCase cases[] = {
      {".xsession-errors", true},
      {".xsession-errors.old", true},
      {".local/state/editor/log/run-1.txt", true},  // the "log" folder goes whole
      {".config/tool/tool.log", true},
      {".config/tool/tool.conf", false},           // a tool's settings are never logs
      {".config/tool/settings/deep.log", false},   // only directly in the application's folder
      {".config/loose.log", false},                // not inside an application's folder
      {".cache/player/logs/p.txt", true},
      {".cache/player/player.LOG", true},
      {".local/state/glimbo/own.log", false},      // the program's own
  };
  for (const PlaceCase& c : cases) fixture::file(h / QString::fromUtf8(c.rel));
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const CleanCategory* logs = fixture::category(cats, QStringLiteral("logs"));
  ASSERT_TRUE(logs);
  QSet<QString> listed;
  for (const CleanItem& i : logs->items) listed.insert(i.url);
  for (const PlaceCase& c : cases) {
    // A log folder stands for what it holds.
    QString rel = QString::fromUtf8(c.rel);
    if (rel.contains(QLatin1String("/log/")) || rel.contains(QLatin1String("/logs/"))) rel = QFileInfo(rel).path();
    EXPECT_EQ(listed.contains(h / rel), c.taken) << c.rel;
  }
  EXPECT_FALSE(listed.contains(h / QStringLiteral(".cache/bigcache/logs")));
  EXPECT_FALSE(listed.contains(h / QStringLiteral(".config/linked/logs")));  // a link is never followed nor taken
  EXPECT_EQ(listed.size(), 6);
  // Each log is spared while its application runs.
  for (const CleanItem& i : logs->items)
    if (i.url.contains(QLatin1String("/tool/"))) { EXPECT_EQ(i.guard.ownerKey, QStringLiteral("tool")); }
}

TEST(LinuxPlaces, InstallersOfThisDesktopWithTheirDownloadMark) {
  fixture::Home h;
  struct Case {
    const char* name;
    bool marked;
    bool taken;
  };
  const Case cases[] = {
      {"editor_1.2_amd64.deb", true, true},  {"editor.deb", false, false},  // no download mark
      {"tool-x86_64.AppImage", true, true},  {"tool.rpm", true, true},      {"app.flatpakref", true, true},
      {"app.flatpak", true, true},           {"app.snap", true, true},      {"driver.run", true, true},
      {"debian.iso", true, true},            {"card.img", true, true},      {"Old.dmg", true, true},
      {"notes.txt", true, false},            {".hidden.deb", true, false},
  };
  for (const Case& c : cases) {
    const QString p = fixture::file(h.env.downloads + u'/' + QString::fromUtf8(c.name));
    if (c.marked) fixture::mark(p, "user.xdg.origin.url");
  }
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const QStringList names = fixture::names(fixture::category(cats, QStringLiteral("installers"))->items);
  for (const Case& c : cases) EXPECT_EQ(names.contains(QString::fromUtf8(c.name)), c.taken) << c.name;
}

// A process folder with a running browser whose cache folder is named after its maker.
TEST(LinuxPlaces, RunningBrowserSparesItsCacheFolder) {
  fixture::Home h;
  const QString proc = h / QStringLiteral("proc");
  fixture::dir(proc + QStringLiteral("/4242"));
  fixture::link(QStringLiteral("/usr/lib/firefox-esr/firefox-esr"), proc + QStringLiteral("/4242/exe"));
  const QSet<QString> keys = RunningApps::keys(proc, {}, ::getuid());
  EXPECT_TRUE(keys.contains(QStringLiteral("mozilla")));
  EXPECT_FALSE(keys.contains(QStringLiteral("google-chrome")));

  fixture::file(h / QStringLiteral(".cache/mozilla/firefox/abc.default/cache2/entry"), 300 * block);
  fixture::file(h / QStringLiteral(".cache/google-chrome/Default/Cache/data"), 300 * block);
  h.env.runningKeys = [keys] { return keys; };
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const QStringList caches = fixture::names(fixture::category(cats, QStringLiteral("caches"))->items);
  EXPECT_FALSE(caches.contains(QStringLiteral("mozilla")));
  EXPECT_TRUE(caches.contains(QStringLiteral("google-chrome")));
  // And a browser started between scan and clean keeps its cache too.
  const CleanItem chrome = fixture::category(cats, QStringLiteral("caches"))->items.first();
  EXPECT_FALSE(Cleaner::safeToRemove(chrome, {QStringLiteral("google-chrome")}, h.env));
}

TEST(LinuxPlaces, UndoOffersOnlyWhatIsStillInTheTrash) {
  QTemporaryDir tmp;
  Journal journal(tmp.filePath(QStringLiteral("journal.json")));
  Cleaner cleaner(CleanEnv::under(tmp.path()), &journal);
  // Two items in the Trash, then one put back from the journal and one emptied from the Trash.
  const QList<Moved> moved{{tmp.filePath(QStringLiteral("a")), fixture::file(tmp.filePath(QStringLiteral("t/a")))},
                           {tmp.filePath(QStringLiteral("b")), fixture::file(tmp.filePath(QStringLiteral("t/b")))}};
  cleaner.setUndo(moved);
  cleaner.setPhase({Cleaner::Phase::done, 0});
  CleanupView view(cleaner);
  ASSERT_TRUE(view.undoButton());
  EXPECT_EQ(view.undoButton()->title(), QStringLiteral("Annuler (2 éléments)"));
  QFile::rename(moved[0].inTrash, moved[0].original);
  cleaner.setLastTrashed(1);  // any change of the engine shows the page again
  ASSERT_TRUE(view.undoButton());
  EXPECT_EQ(view.undoButton()->title(), QStringLiteral("Annuler (1 élément)"));
  QFile::remove(moved[1].inTrash);
  cleaner.setLastTrashed(2);
  EXPECT_FALSE(view.undoButton());
  // The undo itself puts back nothing that is no longer there, and says so.
  cleaner.setUndo(moved);
  EXPECT_TRUE(cleaner.undoAvailable().isEmpty());
}
}  // namespace

namespace {
// A browser installed as a Flatpak or a Snap: its sandbox's caches are application caches,
// spared while that browser runs.
TEST(LinuxPlaces, SandboxedBrowsersCachesAreApplicationCaches) {
  fixture::Home h;
  testsupport::writeSandboxedBrowsers(h.root);
  const QString chrome = h / QStringLiteral(".var/app/com.google.Chrome/cache/google-chrome");
  const QString firefox = h / QStringLiteral("snap/firefox/common/.cache/mozilla");
  struct Case {
    QSet<QString> running;
    QHash<QString, QString> listed;  // path, the key that spares it
  };
  const Case cases[] = {
      {{}, {{chrome, QStringLiteral("google-chrome:flatpak")}, {firefox, QStringLiteral("mozilla:snap")}}},
      {{QStringLiteral("mozilla:snap")}, {{chrome, QStringLiteral("google-chrome:flatpak")}}},
      {{QStringLiteral("google-chrome:flatpak"), QStringLiteral("mozilla:snap")}, {}},
      // The user's own browsers running spare only their own folders.
      {{QStringLiteral("google-chrome"), QStringLiteral("mozilla")},
       {{chrome, QStringLiteral("google-chrome:flatpak")}, {firefox, QStringLiteral("mozilla:snap")}}},
  };
  for (const Case& c : cases) {
    const QSet<QString> keys = c.running;
    h.env.runningKeys = [keys] { return keys; };
    const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
    const CleanCategory* caches = fixture::category(cats, QStringLiteral("caches"));
    ASSERT_TRUE(caches);
    QHash<QString, QString> listed;
    for (const CleanItem& i : caches->items) listed.insert(i.url, i.guard.ownerKey);
    EXPECT_EQ(listed, c.listed) << QStringList(c.running.begin(), c.running.end()).join(u',').toStdString();
  }
}
}  // namespace
