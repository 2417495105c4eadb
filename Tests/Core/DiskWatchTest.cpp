// Changes other programs make in watched folders reach the screens as announcements.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "Core/Changes.h"
#include "Core/DiskWatch.h"
#include "Support.h"

namespace {
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

// The kinds announced within `ms`, all announcements together.
Changes::Kinds announcedWithin(int ms) {
  QSignalSpy spy(&Changes::shared(), &Changes::changed);
  Changes::Kinds all;
  QTest::qWait(ms);
  for (const QList<QVariant>& args : spy) all |= args.at(0).value<Changes::Kinds>();
  return all;
}

// The kinds announced once something was, waiting up to `ms` (a loaded machine hears late).
Changes::Kinds announcedBefore(int ms) {
  QSignalSpy spy(&Changes::shared(), &Changes::changed);
  spy.wait(ms);
  QTest::qWait(50);
  Changes::Kinds all;
  for (const QList<QVariant>& args : spy) all |= args.at(0).value<Changes::Kinds>();
  return all;
}
}  // namespace

TEST(DiskWatch, OthersChangesAreAnnouncedAndTheProgramsOwnAreNotRepeated) {
  QTemporaryDir dir;
  const QString trash = dir.path() + QStringLiteral("/Trash/files"), autostart = dir.path() + QStringLiteral("/autostart");
  ASSERT_TRUE(QDir().mkpath(trash) && QDir().mkpath(autostart));
  touch(trash + QStringLiteral("/old.odt"));
  // Announcements other tests of this process left queued would count as the program's own.
  QTest::qWait(50);
  DiskWatch watch(150, 3000);
  watch.watch({trash}, Changes::trash);
  watch.watch({autostart, dir.path() + QStringLiteral("/missing")}, Changes::startup);
  ASSERT_TRUE(testsupport::waitFor([&] { return watch.watching(trash) && watch.watching(autostart); }));

  // Something moved into the Trash is announced by whoever moved it; emptying it is news.
  touch(trash + QStringLiteral("/new.txt"));
  EXPECT_EQ(announcedWithin(600), Changes::Kinds());
  ASSERT_TRUE(QFile::remove(trash + QStringLiteral("/old.odt")));
  EXPECT_EQ(announcedBefore(5000), Changes::Kinds(Changes::trash));

  // A login entry written by another program; a burst is one announcement.
  touch(autostart + QStringLiteral("/discord.desktop"));
  touch(autostart + QStringLiteral("/slack.desktop"));
  QSignalSpy spy(&Changes::shared(), &Changes::changed);
  spy.wait(5000);
  QTest::qWait(400);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<Changes::Kinds>(), Changes::Kinds(Changes::startup));

  // The program's own change, announced by itself: its echo on disk is not announced again.
  Changes::announce(Changes::startup);
  QTest::qWait(20);
  ASSERT_TRUE(QFile::remove(autostart + QStringLiteral("/slack.desktop")));
  QSignalSpy echo(&Changes::shared(), &Changes::changed);
  QTest::qWait(600);
  EXPECT_EQ(echo.count(), 0);
  // Past that moment, the same change by another program is news again.
  QTest::qWait(2500);
  ASSERT_TRUE(QFile::remove(autostart + QStringLiteral("/discord.desktop")));
  EXPECT_EQ(announcedBefore(5000), Changes::Kinds(Changes::startup));
}

// What leaves a Trash is news however it leaves, even when an item of the same name takes its
// place within the burst; what enters it or changes there is not.
TEST(DiskWatch, ATrashTellsWhatLeftFromWhatCame) {
  struct Case {
    const char* what;
    std::function<void(const QString& files, const QString& outside)> act;
    bool left;
  };
  const Case cases[] = {
      {"an item removed", [](const QString& files, const QString&) { QFile::remove(files + QStringLiteral("/old.odt")); }, true},
      {"an item put back elsewhere",
       [](const QString& files, const QString& outside) { QFile::rename(files + QStringLiteral("/old.odt"), outside + QStringLiteral("/old.odt")); },
       true},
      {"a folder item emptied",
       [](const QString& files, const QString&) { QDir(files + QStringLiteral("/photos")).removeRecursively(); }, true},
      {"an item removed and another made under its name",
       [](const QString& files, const QString&) {
         QFile::remove(files + QStringLiteral("/old.odt"));
         touch(files + QStringLiteral("/old.odt"));
       },
       true},
      {"an item moved in",
       [](const QString& files, const QString& outside) {
         touch(outside + QStringLiteral("/new.txt"));
         QFile::rename(outside + QStringLiteral("/new.txt"), files + QStringLiteral("/new.txt"));
       },
       false},
      {"an item's attributes changed",
       [](const QString& files, const QString&) {
         QFile::setPermissions(files + QStringLiteral("/old.odt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
       },
       false},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString files = dir.path() + QStringLiteral("/Trash/files"), outside = dir.path() + QStringLiteral("/Desktop");
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/photos/2023")) && QDir().mkpath(outside));
    touch(files + QStringLiteral("/old.odt"));
    touch(files + QStringLiteral("/photos/2023/a.jpg"));
    QTest::qWait(50);
    DiskWatch watch(100, 3000);
    watch.watch({files}, Changes::trash);
    ASSERT_TRUE(testsupport::waitFor([&] { return watch.watching(files); })) << c.what;
    c.act(files, outside);
    if (c.left) EXPECT_EQ(announcedBefore(5000), Changes::Kinds(Changes::trash)) << c.what;
    else EXPECT_EQ(announcedWithin(400), Changes::Kinds()) << c.what;
  }
}
