// Which folder names belong to running applications, and where the running keys come from.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Cleaning/RunningApps.h"
#include "CleaningSupport.h"

namespace {
struct RunningCase {
  const char* name;
  bool running;
};

TEST(CleanerIsRunning, MatchesKeysByTheThreeRules) {
  const QSet<QString> keys = {QStringLiteral("com.foo.app"), QStringLiteral("safari")};
  const RunningCase cases[] = {
      {"com.foo.app", true},        // equal
      {"com.foo.app.agent", true},  // key and a point
      {"group.com.foo.app", true},  // a key with a point inside a longer name
      {"safari", true},
      {"safari.cache", true},
      {"mysafari", false},  // a word without a point matches only at the start
      {"safaricache", false},
      {"com.foo", false},
      {"foo.app", false},
  };
  for (const RunningCase& c : cases)
    EXPECT_EQ(Cleaner::isRunning(QString::fromUtf8(c.name), keys), c.running) << c.name;
  EXPECT_FALSE(Cleaner::isRunning(QStringLiteral("anything"), {}));
  EXPECT_FALSE(Cleaner::isRunning(QStringLiteral("anything"), {QString()}));
}

// A process folder like /proc with two of our programs, one of another user and a kernel thread.
struct ProcFixture : fixture::Home {
  QString proc = *this / QStringLiteral("proc");
  QString apps = *this / QStringLiteral("applications");
  void process(const QString& pid, const QString& exe, const QString& comm = {}, const QString& cgroup = {}) {
    fixture::dir(proc + u'/' + pid);
    if (!exe.isEmpty()) fixture::link(exe, proc + u'/' + pid + QStringLiteral("/exe"));
    if (!cgroup.isEmpty()) {
      QFile f(proc + u'/' + pid + QStringLiteral("/cgroup"));
      // A whole file as given, else the unified hierarchy's one line.
      if (f.open(QIODevice::WriteOnly)) f.write(cgroup.contains(u'\n') ? cgroup.toUtf8() : "0::" + cgroup.toUtf8() + "\n");
    }
    if (!comm.isEmpty()) {
      QFile f(proc + u'/' + pid + QStringLiteral("/comm"));
      if (f.open(QIODevice::WriteOnly)) f.write(comm.toUtf8() + "\n");
    }
  }
  void entry(const QString& file, const QString& body) {
    fixture::dir(apps);
    QFile f(apps + u'/' + file);
    if (f.open(QIODevice::WriteOnly)) f.write(body.toUtf8());
  }
};

TEST(RunningApps, KeysAreExecutableNamesAndTheirDesktopEntries) {
  ProcFixture f;
  f.process(QStringLiteral("101"), QStringLiteral("/opt/Editor/BigEditor"));
  f.process(QStringLiteral("102"), QStringLiteral("/usr/bin/mail-client (deleted)"));
  f.process(QStringLiteral("103"), {}, QStringLiteral("Worker"));
  f.process(QStringLiteral("self"), QStringLiteral("/usr/bin/ignored"));  // not a process number
  f.entry(QStringLiteral("org.example.BigEditor.desktop"),
          QStringLiteral("[Desktop Entry]\nName=Big Editor\nName[fr]=Gros Éditeur\nExec=env A=1 /opt/Editor/BigEditor %F\n"
                         "[Desktop Action new]\nExec=other\n"));
  f.entry(QStringLiteral("mail.desktop"), QStringLiteral("[Desktop Entry]\nName=  Courrier   Pro\nExec=\"mail-client\" --x\n"));
  f.entry(QStringLiteral("unrelated.desktop"), QStringLiteral("[Desktop Entry]\nName=Other\nExec=something-else\n"));

  const QSet<QString> keys = RunningApps::keys(f.proc, {f.apps}, ::getuid());
  const QSet<QString> expected = {QStringLiteral("bigeditor"), QStringLiteral("org.example.bigeditor"), QStringLiteral("big"),
                                  QStringLiteral("mail-client"), QStringLiteral("mail"), QStringLiteral("courrier"),
                                  QStringLiteral("worker")};
  EXPECT_EQ(keys, expected);
  // Another user's processes are not this user's applications.
  EXPECT_TRUE(RunningApps::keys(f.proc, {f.apps}, ::getuid() + 1).isEmpty());
}

TEST(RunningApps, KnownAppsAreDesktopEntriesIgnoringCase) {
  ProcFixture f;
  f.entry(QStringLiteral("com.Acme.Viewer.desktop"), QStringLiteral("[Desktop Entry]\nName=Viewer\nExec=viewer\n"));
  EXPECT_TRUE(RunningApps::knownApp(QStringLiteral("com.acme.viewer"), {f.apps}));
  EXPECT_FALSE(RunningApps::knownApp(QStringLiteral("com.acme"), {f.apps}));
  EXPECT_FALSE(RunningApps::knownApp(QString(), {f.apps}));
}
}  // namespace

namespace {
TEST(RunningApps, ProcessRunningAsksTheProcessList) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/pgrep"))) {
    // Without the tool nothing can be told, and that counts as running.
    EXPECT_TRUE(RunningApps::processRunning(QStringLiteral("anything")));
    return;
  }
  EXPECT_TRUE(RunningApps::processRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
  EXPECT_FALSE(RunningApps::processRunning(QStringLiteral("glimbo-no-such-process-7f3a9")));
}
}  // namespace

namespace {
// One browser installed three ways, each running alone: the running one's caches are spared and
// the two others' offered, whatever its program is called inside its sandbox.
TEST(RunningApps, ARunningInstallationGuardsItsOwnCachesOnly) {
  ProcFixture f;
  const QString native = f / QStringLiteral(".cache/chromium");
  const QString flatpak = f / QStringLiteral(".var/app/org.chromium.Chromium/cache/chromium");
  const QString snap = f / QStringLiteral("snap/chromium/common/.cache/chromium");
  for (const QString& cache : {native, flatpak, snap}) fixture::file(cache + QStringLiteral("/Default/Cache/data"), 2'000'000);
  const QString scopes = QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/");
  struct Case {
    const char* name;
    QString exe;
    QString cgroup;
    QString spared;
  };
  const Case cases[] = {
      {"native", QStringLiteral("/usr/lib/chromium/chromium"), QStringLiteral("/user.slice/session-2.scope"), native},
      {"flatpak by its scope, its program named chrome", QStringLiteral("/app/chromium/chrome"),
       scopes + QStringLiteral("app-flatpak-org.chromium.Chromium-4711.scope"), flatpak},
      {"flatpak by its scope in the older control groups, the unified line empty", QStringLiteral("/app/chromium/chrome"),
       QStringLiteral("9:name=systemd:") + scopes + QStringLiteral("app-flatpak-org.chromium.Chromium-4711.scope\n4:memory:/\n0::/\n"),
       flatpak},
      {"snap by its scope", QStringLiteral("/snap/chromium/2900/usr/lib/chromium-browser/chrome"),
       scopes + QStringLiteral("snap.chromium.chromium-1a2b3c.scope"), snap},
      {"snap by its program alone", QStringLiteral("/snap/chromium/2900/usr/lib/chromium-browser/chrome"), {}, snap},
  };
  // What a scan with nothing running offers, and the key that spares each at the cleaning.
  f.env.runningKeys = [] { return QSet<QString>(); };
  const QList<CleanCategory> all = Cleaner::buildCategories(f.env);
  ASSERT_TRUE(fixture::category(all, QStringLiteral("caches")));
  const QList<CleanItem> found = fixture::category(all, QStringLiteral("caches"))->items;
  ASSERT_EQ(found.size(), 3);
  for (const Case& c : cases) {
    QDir(f.proc).removeRecursively();
    f.process(QStringLiteral("200"), c.exe, {}, c.cgroup);
    const QSet<QString> keys = RunningApps::keys(f.proc, {}, ::getuid());
    f.env.runningKeys = [keys] { return keys; };
    const QList<CleanCategory> cats = Cleaner::buildCategories(f.env);
    const CleanCategory* caches = fixture::category(cats, QStringLiteral("caches"));
    ASSERT_TRUE(caches) << c.name;
    QSet<QString> offered;
    for (const CleanItem& i : caches->items) offered.insert(i.url);
    QSet<QString> expected{native, flatpak, snap};
    expected.remove(c.spared);
    EXPECT_EQ(offered, expected) << c.name;
    // Started after the scan, it is spared by the cleaning too, and only it.
    for (const CleanItem& i : found)
      EXPECT_EQ(Cleaner::isRunning(i.guard.ownerKey, keys), i.url == c.spared) << c.name << " " << i.url.toStdString();
  }
}
}  // namespace
