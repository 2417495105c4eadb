// Chart points and insight sentences on a fixed calendar.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <limits>

#include "Activity/History.h"
#include "Core/I18n.h"

namespace {
// Late in the day, so a sample of today at an earlier hour is already in the past. Seven days back
// from here is 2 March at 23:30.
const QDateTime now(QDate(2026, 3, 9), QTime(23, 30), Qt::UTC);
const QTimeZone utc(QTimeZone::utc());
// As shown on this platform.
const QString waiting = Lk(QString::fromUtf8(
    "Zibou note l'état de ton Mac toutes les 10 minutes, quand Glimbo est ouvert. Les tendances arrivent après quelques heures."));
// Several tests compare the whole list with this one sentence, which also shows that heat, disk
// and processor stay silent on plain samples.
const QString atEase = QString::fromUtf8("Ta mémoire reste à l'aise la plupart du temps.");

// A sample `daysBack` days before today at the given UTC hour; minutes spread the samples.
HistorySample s(int daysBack, int hour, int minute, double mem = 0.5) {
  // Temperature stays unset, the load is low and the free space constant, so that heat, disk and
  // processor give no sentence until a test changes them.
  HistorySample x;
  x.t = QDateTime(now.date().addDays(-daysBack), QTime(hour, minute), Qt::UTC);
  x.mem = mem;
  x.cpu = 0.1;
  x.diskFree = 100'000'000'000;
  return x;
}

// `n` samples in the part of the day starting at `hour`, the first `full` of them saturated.
QList<HistorySample> part(int hour, int n, int full) {
  // Six samples an hour over five hours make 30 a day, which stays inside a six-hour part; the
  // rest go one day further back. With hour 12 and n 35, the first 30 run from 12:00 to 16:50
  // yesterday and the last five from 12:00 to 12:40 the day before. The list is therefore not in
  // time order across days.
  QList<HistorySample> out;
  for (int i = 0; i < n; ++i) out.append(s(1 + i / 30, hour + (i % 30) / 6, (i % 6) * 10, i < full ? 0.9 : 0.5));
  return out;
}

// Takes the list by value, so the caller's samples keep their memory figures.
QList<HistorySample> atMem(QList<HistorySample> samples, double mem) {
  for (auto& x : samples) x.mem = mem;
  return samples;
}

QStringList summary(const QList<HistorySample>& samples, const QTimeZone& zone = QTimeZone::utc()) {
  // The language is a global switch and the expected sentences are French, so it is set at each
  // call. A test of the English text has to call History::summary directly.
  I18n::english = false;
  return History::summary(samples, 7, now, zone);
}

// Matches the sentence about saturation as well as the one about being at ease, since both contain
// this word.
bool mentionsMemory(const QStringList& sentences) {
  for (const QString& t : sentences)
    if (t.contains(QString::fromUtf8("mémoire"))) return true;
  return false;
}
}  // namespace

TEST(Insights, WaitsForThirtySixRecentSamples) {
  // With the sample from eight days ago there are 36 in the list but 35 within the seven-day span,
  // so the waiting sentence stays. The one appended next is the 36th recent sample and is enough.
  QList<HistorySample> samples = part(12, 35, 0);
  samples.prepend(s(8, 12, 0));  // older than the span: not counted
  EXPECT_EQ(summary(samples), QStringList{waiting});
  samples.append(s(1, 18, 0));
  EXPECT_EQ(summary(samples), QStringList{atEase});
  EXPECT_EQ(summary({}), QStringList{waiting});
}

TEST(Insights, MemorySentenceByPartOfTheDay) {
  struct Case {
    const char* what;
    QList<HistorySample> samples;
    std::optional<QString> expected;  // none: no memory sentence
  };
  const QString night = QString::fromUtf8("Ta mémoire sature surtout la nuit.");
  const QString evening = QString::fromUtf8("Ta mémoire sature surtout le soir.");
  // A part of the day needs six samples to be named, and the part with the highest saturated share
  // wins: 4 of 6 in the evening beats 3 of 6 at night. In the tie the evening samples come first
  // in the list, yet night is named. With 2 of 8 in the best part and 2 of 40 overall, memory is
  // at ease. With 4 of 20 and 4 of 40, neither sentence applies.
  const Case cases[] = {
      {"five saturated night samples are too few", part(0, 5, 5) + part(6, 31, 0), std::nullopt},
      {"six night samples, two saturated", part(0, 6, 2) + part(6, 30, 0), night},
      {"night and evening tie: the earlier part", part(18, 6, 3) + part(0, 6, 3) + part(12, 24, 0), night},
      {"evening strictly worse", part(0, 6, 3) + part(18, 6, 4) + part(12, 24, 0), evening},
      {"best share 0.25, overall 0.05", part(6, 8, 2) + part(12, 32, 0), atEase},
      {"best share 0.2, overall exactly 0.1", part(6, 20, 4) + part(12, 20, 0), std::nullopt},
      {"exactly 0.85 is not saturated", atMem(part(6, 36, 0), 0.85), atEase},
  };
  for (const Case& c : cases) {
    const QStringList out = summary(c.samples);
    if (c.expected) EXPECT_TRUE(out.contains(*c.expected)) << c.what << ": " << out.join(u'|').toStdString();
    else EXPECT_FALSE(mentionsMemory(out)) << c.what << ": " << out.join(u'|').toStdString();
  }
}

TEST(Insights, HoursOfTheDayComeFromTheGivenCalendar) {
  // Saturated at 23:xx UTC: the evening in UTC, the night in Paris (UTC+1 in March).
  QList<HistorySample> samples = part(12, 30, 0);
  // Six evenings, the smallest number that lets a part be named. 23:10 UTC is 00:10 the next day
  // in Paris, while the noon samples remain in the afternoon in both zones.
  for (int i = 0; i < 6; ++i) samples.append(s(1 + i, 23, 10, 0.9));
  EXPECT_TRUE(summary(samples).contains(QString::fromUtf8("Ta mémoire sature surtout le soir.")));
  EXPECT_TRUE(summary(samples, QTimeZone("Europe/Paris")).contains(QString::fromUtf8("Ta mémoire sature surtout la nuit.")));
}

TEST(Insights, ChipHeatSentences) {
  struct Case {
    QList<std::optional<double>> temps;
    std::optional<const char*> expected;
  };
  // 90.0 itself counts as a passage, 89.9 does not. 95 and 91 are ten minutes apart and still
  // count as two, so samples are counted, not hot periods. Below 90 the maximum is rounded up:
  // 71.2 gives 72, while 71.0 stays 71. Without a temperature there is no sentence.
  const Case cases[] = {
      {{90.0, 50.0}, "Ton processeur a dépassé 90 °C une fois."},
      {{95.0, 91.0, 89.9}, "Ton processeur a dépassé 90 °C à 2 reprises."},
      {{71.2, 40.0, std::nullopt}, "Ton processeur est resté sous 72 °C."},
      {{71.0, 40.0}, "Ton processeur est resté sous 71 °C."},
      {{std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) {
    QList<HistorySample> samples = part(12, 36, 0);
    // Only the first samples get a temperature; the others stay unset and must not disturb the
    // maximum or the count.
    for (qsizetype i = 0; i < c.temps.size(); ++i) samples[i].temp = c.temps[i];
    const QStringList out = summary(samples);
    bool any = false;
    for (const QString& t : out) any = any || t.contains(QString::fromUtf8("°C"));
    if (c.expected) EXPECT_TRUE(out.contains(QString::fromUtf8(*c.expected))) << out.join(u'|').toStdString();
    else EXPECT_FALSE(any) << out.join(u'|').toStdString();
  }
}

TEST(Insights, FreeSpaceTrend) {
  struct Case {
    qint64 hours;   // span between the first and the last recent sample
    qint64 change;  // bytes of free space gained (negative: lost)
    std::optional<const char*> expected;
  };
  // A span of 47 hours is too short even for a loss of 60 GB. A change of exactly 5 GB is silent
  // in both directions. Sizes are decimal, so 6'000'000'000 bytes read as 6 Go, and 60 hours are
  // 2.5 days, shown as 3.
  const Case cases[] = {
      {47, -60'000'000'000, std::nullopt},
      {60, -6'000'000'000, "Ton disque a perdu 6 Go d'espace libre en 3 jours."},  // 2.5 days round up
      {60, -5'000'000'000, std::nullopt},
      {60, 5'000'000'000, std::nullopt},
      {96, 7'500'000'000, "Tu as regagné 7,5 Go d'espace libre en 4 jours."},
  };
  for (const Case& c : cases) {
    QList<HistorySample> samples;
    const QDateTime first = now.addSecs(-c.hours * 3600);
    for (int i = 0; i < 40; ++i) {
      HistorySample x = s(0, 0, 0);
      // Spreads 40 samples evenly, enough to pass the minimum of 36. Multiplying before dividing
      // by 39 keeps the ends exact: i = 0 is the start of the span and i = 39 falls on now.
      x.t = first.addSecs(c.hours * 3600 * i / 39);
      // The change sits in the last sample alone, so the full figure in the sentence comes from
      // comparing the two ends, not from an average.
      x.diskFree = i == 39 ? 100'000'000'000 + c.change : 100'000'000'000;
      samples.append(x);
    }
    const QStringList out = summary(samples);
    bool any = false;
    for (const QString& t : out) any = any || t.contains(QStringLiteral("espace libre"));
    if (c.expected) EXPECT_TRUE(out.contains(QString::fromUtf8(*c.expected))) << c.hours << ": " << out.join(u'|').toStdString();
    else EXPECT_FALSE(any) << c.hours << " " << c.change;
  }
}

TEST(Insights, ProcessorSentenceWithThePercentSignOfTheLanguage) {
  auto withLoad = [](double cpu) {
    QList<HistorySample> samples = part(12, 36, 0);
    for (auto& x : samples) x.cpu = cpu;
    return samples;
  };
  // Finds the sentence by its figure, whatever the language. If there is none it returns an empty
  // string, and the check on it fails.
  auto processor = [](const QStringList& out) -> QString {
    for (const QString& t : out)
      if (t.contains(QStringLiteral("63"))) return t;
    return {};
  };
  EXPECT_EQ(summary(withLoad(0.5)), QStringList{atEase});
  EXPECT_TRUE(summary(withLoad(0.634)).contains(QString::fromUtf8("Ton processeur travaille beaucoup : 63 % en moyenne.")));
  // The summary helper would switch back to French, so the English text is asked for directly. The
  // switch is restored before the check so that later tests start in French.
  I18n::english = true;
  const QString english = processor(History::summary(withLoad(0.634), 7, now, utc));
  I18n::english = false;
  EXPECT_TRUE(english.contains(QStringLiteral("63%"))) << english.toStdString();
}

TEST(Insights, SentencesComeInOrder) {
  // Night is saturated 6 times out of 6, which gives the memory sentence.
  QList<HistorySample> samples = part(0, 6, 6) + part(12, 30, 0);
  for (auto& x : samples) x.cpu = 0.9;
  HistorySample early = s(5, 12, 0);
  early.cpu = 0.9;
  early.temp = 92;
  // Placed first because it is the oldest. It starts a span of about four days, long enough for
  // the loss of 10 GB in the last sample to be told.
  samples.prepend(early);
  samples.last().diskFree -= 10'000'000'000;
  const QStringList out = summary(samples);
  // An assertion, since the indexes below need four sentences.
  ASSERT_EQ(out.size(), 4);
  EXPECT_TRUE(out[0].contains(QString::fromUtf8("mémoire")));
  EXPECT_TRUE(out[1].contains(QString::fromUtf8("90 °C")));
  EXPECT_TRUE(out[2].contains(QStringLiteral("disque")));
  EXPECT_TRUE(out[3].contains(QStringLiteral("processeur")));
}

TEST(Insights, BucketsAreHourlyUpToAWeekAndSixHourlyBeyond) {
  // The old sample is outside spans of 7 and 7.5 days and inside one of 30. The samples a and b
  // share the hour of 10:00, c is alone in the next one, and the three share one six-hour slot.
  HistorySample a = s(0, 10, 5), b = s(0, 10, 25), c = s(0, 11, 10), old = s(8, 10, 0);
  a.mem = 0.2, b.mem = 0.4;
  a.diskFree = 3, b.diskFree = 4;
  a.temp = 50, b.temp = 70;
  a.battery = 50, b.battery = 51;
  const QList<HistorySample> samples{old, a, b, c};

  const auto hourly = History::buckets(samples, 7, now);
  ASSERT_EQ(hourly.size(), 2);
  EXPECT_EQ(hourly[0].t, QDateTime(now.date(), QTime(10, 30), Qt::UTC));  // middle of the hour
  EXPECT_DOUBLE_EQ(hourly[0].mem, 0.3);
  EXPECT_EQ(hourly[0].diskFree, 3);  // integer mean, truncated
  EXPECT_EQ(hourly[0].temp, 70.0);   // the hottest
  // The mean of 50 and 51 is 50.5, cut to 50.
  EXPECT_EQ(hourly[0].battery, 50);
  EXPECT_EQ(hourly[1].t, QDateTime(now.date(), QTime(11, 30), Qt::UTC));
  EXPECT_FALSE(hourly[1].temp);  // no temperature in that hour
  EXPECT_FALSE(hourly[1].battery);

  // 7.5 is just past a week and already uses six-hour slots. The old sample adds a second point
  // only for 30 days.
  for (double days : {7.5, 30.0}) {
    const auto wide = History::buckets(samples, days, now);
    ASSERT_EQ(wide.size(), days == 30.0 ? 2 : 1) << days;
    const HistorySample& last = wide.last();
    EXPECT_EQ(last.t, QDateTime(now.date(), QTime(9, 0), Qt::UTC)) << days;  // 06:00 to 12:00
    // Each sample weighs the same: 1.1 / 3 is about 0.367, while averaging the hourly points 0.3
    // and 0.5 would give 0.4.
    EXPECT_NEAR(last.mem, (0.2 + 0.4 + 0.5) / 3, 1e-12);
  }
  EXPECT_TRUE(History::buckets({}, 7, now).isEmpty());
}

TEST(Insights, AbsurdFiguresFromADamagedFileNeitherOverflowNorInventATrend) {
  constexpr qint64 most = std::numeric_limits<qint64>::max();
  QList<HistorySample> samples = part(12, 40, 0);
  samples.prepend(s(5, 12, 0));
  samples.append(s(0, 12, 0));
  // As a percentage this is far beyond any integer type, yet the processor sentence must still
  // appear.
  for (auto& x : samples) x.cpu = 1e70;
  samples.first().diskFree = most;
  // The first and last samples are five days apart, so a trend is looked for. The lowest figure
  // minus the highest does not fit in 64 bits, and no free-space sentence may come out of it.
  samples.last().diskFree = std::numeric_limits<qint64>::min();
  samples[1].temp = -1e300;
  const QStringList sentences = summary(samples);
  EXPECT_FALSE(sentences.join(u'\n').contains(QStringLiteral("espace libre")));
  EXPECT_TRUE(sentences.join(u'\n').contains(QStringLiteral("processeur")));

  // The mean of two full-scale figures is that figure, not a wrapped sum.
  HistorySample a = s(0, 10, 0), b = s(0, 10, 10);
  // Added in 64 bits, these two would wrap to -2 and give a mean of -1.
  a.diskFree = b.diskFree = most;
  const QList<HistorySample> points = History::buckets({a, b}, 1, now);
  ASSERT_EQ(points.size(), 1);
  EXPECT_EQ(points[0].diskFree, most);
}
