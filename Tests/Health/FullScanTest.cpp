/*
 * Puts one Cleaner in four phases in turn and checks that a full scan starts it from done and idle
 * only.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Cleaning/Cleaner.h"
#include "Core/Journal.h"
#include "Core/ScanActivity.h"
#include "Health/FullScan.h"
#include "Support.h"

TEST(FullScan, StartsOnlyIdleScannersAndResetsProgress) {
  QTemporaryDir dir;
  Journal journal(dir.path() + QStringLiteral("/journal.json"));
  Cleaner cleaner(CleanEnv::under(dir.path()), &journal);
  FullScan scan({&cleaner});
  EXPECT_FALSE(scan.startedAt.has_value());
  struct Case {
    Cleaner::Phase::Kind phase;
    bool scans;
  };
  for (const Case c : {Case{Cleaner::Phase::scanning, false}, Case{Cleaner::Phase::cleaning, false},
                       Case{Cleaner::Phase::done, true}, Case{Cleaner::Phase::idle, true}}) {
    SCOPED_TRACE(int(c.phase));
    cleaner.setPhase({c.phase, 0});
    ScanActivity::shared().record(QStringLiteral("/x"));
    scan.start();
    // Setting the phase does not itself make the cleaner busy, so true here means that start()
    // launched work.
    EXPECT_EQ(cleaner.busy(), c.scans);
    if (!c.scans) {
      // Checked only when nothing started, since a running scan may already have recorded paths of
      // its own.
      EXPECT_EQ(ScanActivity::shared().snapshot().second, 0);
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return !cleaner.busy(); }));
  }
  ASSERT_TRUE(scan.startedAt.has_value());
  EXPECT_LE(*scan.startedAt, QDateTime::currentDateTime());
}
