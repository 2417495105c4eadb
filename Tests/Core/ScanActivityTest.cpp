/*
 * Checks a recorder of scanned paths, which counts every path but shows only some, and a watcher
 * that repeats an access probe until it succeeds. The watcher gets lambdas as probes, which lets
 * the tests count calls and grant access midway. Its timer needs a running event loop, so the test
 * processes events by hand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Core/Disk.h"
#include "Core/FDAWatcher.h"
#include "Core/ScanActivity.h"
#include "Core/Demo.h"

TEST(ScanActivity, EveryEighthPathAndReset) {
  ScanActivity s;
  for (int i = 1; i <= 9; ++i) s.record(QStringLiteral("/x/%1").arg(i));
  EXPECT_EQ(s.snapshot(), std::make_pair(QStringLiteral("/x/8"), qint64(9)));
  s.reset();
  EXPECT_EQ(s.snapshot(), std::make_pair(QString(), qint64(0)));
  // The first path after a reset shows at once instead of waiting for the eighth; the second only
  // raises the count.
  s.record(QStringLiteral("/y/first"));
  s.record(QStringLiteral("/y/second"));
  EXPECT_EQ(s.snapshot(), std::make_pair(QStringLiteral("/y/first"), qint64(2)));
}

TEST(ScanActivity, HomeShortenedOnlyAtABoundary) {
  const QString home = Disk::home();
  // The third row has a folder whose name merely begins like the home folder, which a plain prefix
  // test would turn into "~by/x".
  const QList<std::pair<QString, QString>> cases = {
      {home + "/Library/Caches/x", "~/Library/Caches/x"},
      {home, "~"},
      {home + "by/x", home + "by/x"},
      {"/usr/lib", "/usr/lib"},
  };
  for (const auto& [path, shown] : cases) {
    ScanActivity s;
    s.record(path);
    EXPECT_EQ(s.snapshot().first, shown) << path.toStdString();
  }
}

TEST(ScanActivity, DemonstrationGivesTheFixedPair) {
  ScanActivity s;
  s.record(QStringLiteral("/real"));
  s.showFixed(std::make_pair(QStringLiteral("~/.cache/spotify"), qint64(214380)));
  const auto shown = s.snapshot();
  s.record(QStringLiteral("/later"));
  EXPECT_EQ(s.snapshot(), shown) << "the scans never replace the fixed pair";
  s.showFixed(std::nullopt);
  EXPECT_EQ(shown, std::make_pair(QStringLiteral("~/.cache/spotify"), qint64(214380)));
  // Paths recorded under the fixed pair still count: "/real" and "/later" make 2 once it is
  // lifted.
  EXPECT_EQ(s.snapshot().second, 2);
}

TEST(FDAWatcher, PollsOnlyWhileMissingWithOneTimer) {
  bool access = false;
  int probes = 0;
  FDAWatcher w([&] {
    ++probes;
    return access;
  });
  int notified = 0;
  QObject::connect(&w, &FDAWatcher::changed, [&] { ++notified; });
  w.start();
  w.start();
  EXPECT_TRUE(w.polling());
  EXPECT_FALSE(w.granted());
  EXPECT_EQ(notified, 2);  // every start tells its observers, changed or not

  access = true;
  // Bounds the wait to about five seconds, so a watcher that misses the access fails the test
  // instead of hanging it.
  QElapsedTimer t;
  t.start();
  while (!w.granted() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(w.granted());
  EXPECT_FALSE(w.polling());
  const int after = probes;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 2500);
  EXPECT_EQ(probes, after);
}

TEST(FDAWatcher, NoTimerWhenGrantedOrDuringScreenshots) {
  FDAWatcher granted([] { return true; });
  granted.start();
  EXPECT_TRUE(granted.granted());
  EXPECT_FALSE(granted.polling());

  int probes = 0;
  // The comma expression counts the call and then answers false, the answer that would otherwise
  // start polling.
  FDAWatcher shots([&] { return ++probes, false; });
  // The flag is global, so it is raised only around start and lowered before the checks, whose
  // failure could otherwise not affect later tests.
  Snapshot::active = true;
  shots.start();
  Snapshot::active = false;
  EXPECT_EQ(probes, 2);  // created, then probed by start
  EXPECT_FALSE(shots.polling());
}
