// Changes other programs make in watched folders reach the screens as announcements.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Core/Changes.h"
#include "Core/DiskWatch.h"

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
