#include <gtest/gtest.h>

#include <QTimeZone>
#include <ctime>

#include "Core/Clock.h"

// A fixed clock gives its moment, and every local time (the system zone's included) follows its
// zone, whatever zone the process had; released, the machine's clock and zone come back.
TEST(Clock, FixedMomentAndZone) {
  const QByteArray before = qgetenv("TZ");
  const bool wasSet = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "Asia/Tokyo");
  const QDateTime moment(QDate(2025, 10, 14), QTime(15, 20), QTimeZone(QByteArrayLiteral("Europe/Paris")));
  Clock::fix({moment, QByteArrayLiteral("Europe/Paris")});
  EXPECT_TRUE(Clock::fixed());
  EXPECT_EQ(Clock::now(), moment);
  EXPECT_EQ(Clock::nowUtc().time(), QTime(13, 20));
  EXPECT_EQ(Clock::now().time(), QTime(15, 20));
  EXPECT_EQ(Clock::nowUtc().toLocalTime().time(), QTime(15, 20));
  EXPECT_EQ(QTimeZone::systemTimeZone().offsetFromUtc(moment), 7200);
  Clock::release();
  EXPECT_FALSE(Clock::fixed());
  EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
  EXPECT_EQ(Clock::nowUtc().toLocalTime().offsetFromUtc(), 9 * 3600);
  EXPECT_LE(qAbs(Clock::nowUtc().secsTo(QDateTime::currentDateTimeUtc())), 2);
  if (wasSet) qputenv("TZ", before);
  else qunsetenv("TZ");
  tzset();
}
