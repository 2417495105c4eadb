// The ten-minute history: gating of samples, the thirty-day purge, and its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Activity/History.h"
#include "Core/LaunchMode.h"

namespace {
// Fixed and in UTC, so ages and file times do not depend on the machine's clock or time zone. The
// offsets in the tests below are counted from here.
const QDateTime t0(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// Leaves temp and battery unset, which the round-trip test needs to see their keys left out. The
// diskFree value is above 4'294'967'296, so a cut to 32 bits would change the digits looked for in
// the file.
HistorySample at(const QDateTime& t, double mem = 0.5) {
  HistorySample s;
  s.t = t;
  s.mem = mem;
  s.cpu = 0.25;
  s.diskFree = 123'456'789'012;
  return s;
}

// A history on a temporary file with a clock the test moves.
struct Rig {
  // Declared before history, so it is destroyed after it and the folder still exists while the
  // history goes away.
  QTemporaryDir dir;
  QDateTime now = t0;
  bool measured = true;
  std::unique_ptr<History> history;
  QString file() const { return dir.path() + QStringLiteral("/history.json"); }
  // Both callbacks keep a pointer to this Rig and read now and measured at each call, so a test
  // can change them between two samples. For the same reason a Rig must stay where it was built.
  Rig() {
    history = std::make_unique<History>(
        file(), [this] { return now; },
        [this](const QDateTime& t) -> std::optional<HistorySample> {
          if (!measured) return std::nullopt;
          return at(t);
        });
  }
  // Returns void because ASSERT_TRUE needs that; a failed open leaves this helper but not the
  // calling test. The QFile closes at the end of the scope, so the bytes are on disk before the
  // history reads them.
  void writeFile(const QByteArray& bytes) {
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A missing file and an empty one both come back as an empty array.
  QByteArray readFile() const {
    QFile f(file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};
}  // namespace

TEST(History, PurgeKeepsThirtyDaysOneHourAheadAndTheLast5000) {
  struct Case {
    qint64 offset;  // seconds from now
    bool kept;
  };
  // 30 days are 30 * 86'400 = 2'592'000 seconds. Both limits belong to the kept range: a sample
  // exactly that old or exactly 3'600 seconds ahead stays, and one second more drops it.
  const Case cases[] = {{-2'592'000, true}, {-2'592'001, false}, {3'600, true}, {3'601, false}, {0, true}};
  for (const Case& c : cases) {
    const auto kept = History::purge({at(t0.addSecs(c.offset))}, t0);
    EXPECT_EQ(kept.size() == 1, c.kept) << c.offset;
  }
  QList<HistorySample> many;
  // One second apart, from 5'001 seconds to 1 second before t0. No sample is near the age limit,
  // so the count limit alone removes one.
  for (int i = 0; i < 5'001; ++i) many.append(at(t0.addSecs(-5'001 + i)));
  const auto kept = History::purge(many, t0);
  ASSERT_EQ(kept.size(), 5'000);
  EXPECT_EQ(kept.first().t, many.at(1).t);  // the oldest one went
  EXPECT_EQ(kept.last().t, many.last().t);
}

TEST(History, SamplesAtMostEvery540Seconds) {
  Rig r;
  r.history->sample();
  ASSERT_EQ(r.history->samples().size(), 1);
  // The gap is measured from the last recorded sample and 540 itself is enough: 539 seconds add
  // nothing, 540 seconds add the second sample.
  r.now = t0.addSecs(539);
  r.history->sample();
  EXPECT_EQ(r.history->samples().size(), 1);
  r.now = t0.addSecs(540);
  r.history->sample();
  EXPECT_EQ(r.history->samples().size(), 2);
}

TEST(History, ALastSampleAheadOfTheClockDoesNotStopRecording) {
  Rig r;
  r.now = t0.addSecs(1'800);  // recorded before the clock was set back half an hour
  r.history->sample();
  // The last sample now lies 1'800 seconds ahead, an elapsed time of -1'800. Compared plainly with
  // 540, that would block recording until t0 + 2'340 seconds. The new sample is appended, so the
  // list need not be in time order.
  r.now = t0;
  r.history->sample();
  ASSERT_EQ(r.history->samples().size(), 2);
  EXPECT_EQ(r.history->samples().last().t, t0);
}

TEST(History, NoSampleBeforeTheMonitorMeasuresNorWithoutSources) {
  Rig r;
  r.measured = false;
  r.history->sample();
  EXPECT_TRUE(r.history->samples().isEmpty());
  r.measured = true;
  // The demonstration's history: no file and no measure, so nothing is read, recorded or written.
  const QByteArray kept = History::encode({at(t0.addSecs(-3'600))});
  // This sample is one hour old and would survive the purge, so an empty list after load() shows
  // that the file was not read.
  r.writeFile(kept);
  r.history->setSources({}, {});
  r.history->load();
  r.history->sample();
  EXPECT_TRUE(r.history->samples().isEmpty());
  EXPECT_EQ(r.readFile(), kept);
}

TEST(History, FileRoundTripWithOptionalKeysLeftOut) {
  Rig r;
  // Recording goes through the real path and writes the file that readFile() returns below. The
  // sample with both optional values is encoded in memory and does not reach that file.
  r.history->sample();
  // One and a half seconds after t0, so an encoding that rounds times to whole seconds fails the
  // comparison.
  HistorySample full = at(t0.addMSecs(1'500));
  full.temp = 61.25;
  full.battery = 87;
  const QList<HistorySample> samples{r.history->samples().first(), full};
  const QByteArray bytes = History::encode(samples);
  EXPECT_EQ(History::decode(bytes), samples);
  // The written file holds the sample without "temp" and "battery" keys.
  const QByteArray onDisk = r.readFile();
  EXPECT_TRUE(onDisk.contains("\"diskFree\":123456789012"));
  EXPECT_FALSE(onDisk.contains("temp"));
  EXPECT_FALSE(onDisk.contains("battery"));
  // Times count from 2001-01-01 UTC.
  const auto one = History::decode(R"([{"t":0,"mem":0.5,"cpu":0.1,"diskFree":7}])");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->first().t, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_FALSE(one->first().battery);
}

TEST(History, MalformedFilesAreRejectedWhole) {
  // Each text breaks one rule. The fifth has a good sample before the bad one and must still give
  // nothing, not a list of one. A fraction is refused for diskFree and battery, and 1e300 is a
  // valid number but far beyond the dates a QDateTime can hold.
  const char* bad[] = {
      "",
      "{}",
      "not json",
      R"([{"t":1,"mem":0.5,"cpu":0.1}])",                                  // no diskFree
      R"([{"t":1,"mem":0.5,"cpu":0.1,"diskFree":7},{"t":2,"mem":0.5,"cpu":0.1}])",
      R"([{"t":"1","mem":0.5,"cpu":0.1,"diskFree":7}])",
      R"([{"t":1,"mem":0.5,"cpu":0.1,"diskFree":7.5}])",
      R"([{"t":1,"mem":0.5,"cpu":0.1,"diskFree":7,"battery":"full"}])",
      R"([{"t":1,"mem":0.5,"cpu":0.1,"diskFree":7,"battery":50.5}])",
      R"([{"t":1,"mem":0.5,"cpu":0.1,"diskFree":7,"temp":"hot"}])",
      R"([{"t":1e300,"mem":0.5,"cpu":0.1,"diskFree":7}])",
      R"([3])",
  };
  for (const char* text : bad) EXPECT_FALSE(History::decode(text)) << text;
  // An empty array is a valid file. The fallback holds one sample, so a rejection would give size
  // 1 and be told apart from an accepted empty list.
  EXPECT_EQ(History::decode("[]").value_or(QList<HistorySample>{at(t0)}).size(), 0);
}

TEST(History, LoadsOncePurgingWhatIsTooOld) {
  Rig r;
  // One sample is a day past the thirty-day limit and one well inside it, so load() must apply the
  // purge to what it reads.
  r.writeFile(History::encode({at(t0.addDays(-31)), at(t0.addDays(-1))}));
  r.history->load();
  ASSERT_EQ(r.history->samples().size(), 1);
  EXPECT_EQ(r.history->samples().first().t, t0.addDays(-1));
  // The file is now a valid empty list. A second read would bring the count to 0, so the 1 below
  // shows that load() kept what it had.
  r.writeFile(History::encode({}));
  r.history->load();  // read at most once
  EXPECT_EQ(r.history->samples().size(), 1);
  EXPECT_TRUE(r.history->loaded());
}

TEST(History, AnUnreadableFileIsMovedAsideBeforeItIsReplaced) {
  Rig r;
  // The sample lacks diskFree, so decoding rejects the file.
  r.writeFile(R"([{"t":1,"mem":0.5,"cpu":0.1}])");
  r.history->load();
  EXPECT_TRUE(r.history->samples().isEmpty());
  EXPECT_EQ(r.readFile(), QByteArray(R"([{"t":1,"mem":0.5,"cpu":0.1}])"));  // untouched until a write
  // This is the first write since the failed load: it moves the old file aside, then writes a new
  // one holding just this sample.
  r.history->sample();
  const auto decoded = History::decode(r.readFile());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 1);
  // The end of the name varies, so the file is found by pattern. Exactly one match is expected,
  // with the old bytes intact.
  const QStringList aside = QDir(r.dir.path()).entryList({QStringLiteral("history.json.unreadable-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile kept(r.dir.filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray(R"([{"t":1,"mem":0.5,"cpu":0.1}])"));
}

TEST(History, StartsOnlyInTheNormalLaunchModeAndOnce) {
  // The launch mode is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const LaunchMode saved = LaunchMode::current();
  for (auto kind : {LaunchMode::Selftest, LaunchMode::MissingTranslations, LaunchMode::Snapshot, LaunchMode::SnapshotDemo}) {
    LaunchMode mode;
    mode.kind = kind;
    LaunchMode::setCurrentForTesting(mode);
    Rig r;
    r.writeFile(History::encode({at(t0)}));
    r.history->start();
    EXPECT_FALSE(r.history->started()) << kind;
    EXPECT_FALSE(r.history->loaded()) << kind;  // the file is not even read
  }
  // A default LaunchMode is the normal one, in which start() loads the file and arms its timers.
  LaunchMode::setCurrentForTesting(LaunchMode{});
  Rig r;
  r.writeFile(History::encode({at(t0.addSecs(-300))}));
  r.history->start();
  EXPECT_TRUE(r.history->started());
  EXPECT_EQ(r.history->samples().size(), 1);
  r.history->start();  // a second start arms nothing more
  EXPECT_EQ(r.history->findChildren<QTimer*>().size(), 2);
  // Started 5 minutes after the last sample: the first sample is skipped, the next tick records.
  r.history->sample();
  EXPECT_EQ(r.history->samples().size(), 1);
  r.now = t0.addSecs(300);
  r.history->sample();
  EXPECT_EQ(r.history->samples().size(), 2);
  LaunchMode::setCurrentForTesting(saved);
}

TEST(History, DemonstrationSamplesCountAsLoaded) {
  Rig r;
  r.writeFile(History::encode({at(t0)}));
  // Giving samples by hand also marks the history as loaded, so load() leaves the file alone.
  // Reading it would replace these two samples with the single one written above.
  r.history->setSamples({at(t0.addDays(-2)), at(t0.addDays(-1))});
  r.history->load();
  EXPECT_EQ(r.history->samples().size(), 2);
}
