/*
 * Exercises the persistent total of freed bytes, kept in QSettings under "freedTotal", and the
 * celebrations that additions raise on the shared ZibouState. Amounts passed to addFreed raise the
 * total, while addTrashed celebrates without touching it, and neither celebrates 0 bytes. The
 * tests share that one stored key, so each sets or removes it before reading.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include "Core/Stats.h"
#include "Core/Demo.h"
#include "Kit/ZibouView.h"

namespace {
// Celebrations are queued to the main thread: count them once the queue has run.
int celebrationsAfter(const std::function<void()>& act) {
  // Flushes celebrations still queued by earlier calls, such as a bare addFreed(1'500), so they
  // land in the starting count and not in the difference.
  QCoreApplication::processEvents();
  const int before = ZibouState::shared().celebrations();
  act();
  QCoreApplication::processEvents();
  return ZibouState::shared().celebrations() - before;
}
}  // namespace

TEST(Stats, FreedTotalAndCelebrations) {
  QSettings().remove(QStringLiteral("freedTotal"));
  EXPECT_EQ(Stats::freedTotal(), 0);
  EXPECT_EQ(celebrationsAfter([] { Stats::addFreed(0); }), 0);
  EXPECT_TRUE(QSettings().contains(QStringLiteral("freedTotal")));  // written even for 0 bytes
  EXPECT_EQ(celebrationsAfter([] { Stats::addFreed(1'500); }), 1);
  Stats::addFreed(1'500);
  EXPECT_EQ(Stats::freedTotal(), 3'000);
  EXPECT_EQ(celebrationsAfter([] { Stats::addTrashed(5'000'000); }), 1);
  EXPECT_EQ(celebrationsAfter([] { Stats::addTrashed(0); }), 0);
  EXPECT_EQ(Stats::freedTotal(), 3'000);
  EXPECT_EQ(celebrationsAfter([] {
              Stats::addFreed(10);
              Stats::addTrashed(10);
            }),
            2);
}

TEST(Stats, StoredFormsAreReadTolerantly) {
  struct Case {
    QVariant stored;
    qint64 total;
  };
  // Fractions are cut, not rounded (2500.9 gives 2500), unreadable text counts as 0, and 1e30 is
  // held at the largest qint64.
  const QList<Case> cases = {
      {QVariant(QStringLiteral("2500")), 2500},
      {QVariant(QStringLiteral(" 1e3 ")), 1000},
      {QVariant(2500.9), 2500},
      {QVariant(QStringLiteral("abc")), 0},
      {QVariant(QStringLiteral("nan")), 0},
      {QVariant(1e30), std::numeric_limits<qint64>::max()},
  };
  for (const Case& c : cases) {
    QSettings().setValue(QStringLiteral("freedTotal"), c.stored);
    EXPECT_EQ(Stats::freedTotal(), c.total) << c.stored.toString().toStdString();
  }
  QSettings().setValue(QStringLiteral("freedTotal"), QStringLiteral("100"));
  Stats::addFreed(5);
  EXPECT_EQ(Stats::freedTotal(), 105);
}

TEST(Stats, DemonstrationShowsItsOwnTotal) {
  QSettings().setValue(QStringLiteral("freedTotal"), 42.0);
  Stats::showTotalFrom([] { return Demo::freedTotal.load(); });
  const qint64 shown = Stats::freedTotal();
  // Removes the replacement source before any expectation, so the stored 42 shows again.
  Stats::showTotalFrom({});
  EXPECT_EQ(shown, Demo::freedTotal.load());
  EXPECT_EQ(Stats::freedTotal(), 42);
}
