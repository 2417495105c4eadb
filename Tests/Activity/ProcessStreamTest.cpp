// Cutting the sampler's output into frames, across chunks and runs, and the samplers themselves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include "Activity/TopStream.h"

namespace {
// A sample of `top` with one row per process identifier.
QString sample(std::initializer_list<int> pids) {
  // Starts with the ten characters "Processes:" that mark a new sample. The test of a split marker
  // relies on that length when it cuts with mid(10).
  QString s = QStringLiteral("Processes: 9 total, 1 running\nLoad Avg: 1.0, 1.0, 1.0\n\nPID    COMMAND  %CPU MEM  POWER\n");
  for (int pid : pids) s += QString::number(pid) + QStringLiteral("  proc x  1.0  1M   0.0\n");
  return s;
}

// Frames received on the stream's queue, read from the test's thread.
struct Frames {
  QMutex lock;
  QList<QList<qint32>> got;
  // The callback keeps a pointer to this object. Frames is often declared after the stream and so
  // destroyed before it, which is why a running stream is stopped before the test ends.
  TopStream::Frame callback() {
    return [this](const QList<ProcSample>& rows) {
      QList<qint32> pids;
      for (const ProcSample& r : rows) pids << r.pid;
      // Taken after the identifiers are gathered, so the lock covers just the append.
      QMutexLocker g(&lock);
      got << pids;
    };
  }
  // Returns a copy made under the lock, which the test can read while new frames arrive.
  QList<QList<qint32>> take() {
    QMutexLocker g(&lock);
    return got;
  }
  // Polls until n frames are there and gives up after ms milliseconds. Events are processed
  // between looks, so work posted to this thread is not held up.
  bool waitFor(qsizetype n, int ms = 10'000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (take().size() >= n) return true;
      QCoreApplication::processEvents();
      QThread::msleep(20);
    }
    return false;
  }
};

// A source whose output the test writes by hand.
struct HandSource : TopStream::Source {
  // Points to a variable of the test. start() puts the stream's output callback there, and calling
  // it plays the part of a sampler that writes.
  std::function<void(const QByteArray&)>* slot;
  explicit HandSource(std::function<void(const QByteArray&)>* s) : slot(s) {}
  bool start(int, std::function<void(const QByteArray&)> out) override {
    *slot = std::move(out);
    return true;
  }
  // Leaves the slot filled, so a test can still send output after the run has ended, as a late
  // chunk would.
  void stop() override {}
};
}  // namespace

TEST(ProcessStreamFeed, ChunksBecomeFramesInOrder) {
  struct Case {
    const char* what;
    QStringList chunks;
    QList<QList<qint32>> frames;
  };
  const QString s1 = sample({1}), s2 = sample({2, 22}), s3 = sample({3}), s4 = sample({4});
  // A sample is complete when the next marker arrives, and the first one of a run is dropped. In
  // the first case 1 is dropped, {2, 22} and {3} are delivered and 4 waits in the buffer. In the
  // split case "Proc", "esses:" and s3 without its first ten characters join up to s3 again.
  const QList<Case> cases{
      {"several samples in one chunk", {s1 + s2 + s3 + s4}, {{2, 22}, {3}}},
      {"a sample ending mid-chunk waits for the next marker", {s1 + s2.left(40), s2.mid(40) + s3}, {{2, 22}}},
      {"the marker split across two chunks", {s1 + s2 + QStringLiteral("Proc"), QStringLiteral("esses:") + s3.mid(10) + s4},
       {{2, 22}, {3}}},
      {"the marker opening the buffer is no split point", {s1, s2}, {}},
      {"the first frame is dropped even when it parses", {s1 + s2}, {}},
      {"a frame without rows gives no callback",
       {s1 + QStringLiteral("Processes: 0 total\nnothing here\n") + s3 + s4}, {{3}}},
      {"an empty chunk changes nothing", {s1 + s2, QString(), s3}, {{2, 22}}},
  };
  for (const Case& c : cases) {
    // No source is needed, since the chunks are fed by hand and the stream is not started.
    TopStream stream(TopStream::SourceFactory{});
    Frames frames;
    const TopStream::Frame cb = frames.callback();
    // feed() runs on the stream's own queue. The captures by reference, and the frames read right
    // after the loop, rely on onQueue returning once the work is done.
    for (const QString& chunk : c.chunks) stream.onQueue([&] { stream.feed(chunk, cb); });
    EXPECT_EQ(frames.take(), c.frames) << c.what;
  }
}

TEST(ProcessStreamFeed, BufferCapDropsOutputWithoutMarker) {
  TopStream stream(TopStream::SourceFactory{});
  Frames frames;
  const TopStream::Frame cb = frames.callback();
  // A buffer of exactly the cap is kept. One more character empties it completely instead of
  // trimming the excess.
  const QString exact(TopStream::bufferCap, u'x');
  stream.onQueue([&] { stream.feed(exact, cb); });
  EXPECT_EQ(stream.bufferSize(), TopStream::bufferCap);
  stream.onQueue([&] { stream.feed(QStringLiteral("x"), cb); });
  EXPECT_EQ(stream.bufferSize(), 0);
  // Cutting resumes at the next markers.
  stream.onQueue([&] { stream.feed(sample({1}) + sample({2}) + sample({3}), cb); });
  // Sample 1 is dropped as the first frame and 3 still waits for a marker, so the discarded text
  // did not count as a frame.
  EXPECT_EQ(frames.take(), (QList<QList<qint32>>{{2}}));
}

TEST(ProcessStreamRuns, OutputOfAStoppedRunIsDropped) {
  std::function<void(const QByteArray&)> first, second;
  int made = 0;
  TopStream stream([&]() -> std::unique_ptr<TopStream::Source> {
    // The factory is called once for each run, so the first run writes through first and the next
    // through second.
    return std::make_unique<HandSource>(made++ == 0 ? &first : &second);
  });
  Frames frames;
  stream.start(3, frames.callback());
  ASSERT_TRUE(stream.running());
  const QByteArray two = (sample({1}) + sample({2})).toUtf8();
  stream.onQueue([&] { first(two); });
  // The second marker completes sample 1, which is counted although it is not delivered. Sample 2
  // stays in the buffer, and the restart below must clear both.
  EXPECT_EQ(stream.samples(), 1);
  const quint64 before = stream.generation();
  stream.start(3, frames.callback());  // stops the first run
  EXPECT_GT(stream.generation(), before);
  EXPECT_EQ(stream.samples(), 0);
  EXPECT_EQ(stream.bufferSize(), 0);
  // A chunk of the old run, handled after the restart, finds a newer generation.
  stream.onQueue([&] { first((sample({7}) + sample({8}) + sample({9})).toUtf8()); });
  EXPECT_EQ(stream.samples(), 0);
  // The new run drops its own first sample again: 5 goes, 6 is delivered and 7 waits.
  stream.onQueue([&] { second((sample({5}) + sample({6}) + sample({7})).toUtf8()); });
  EXPECT_EQ(frames.take(), (QList<QList<qint32>>{{6}}));
  stream.stop();
  EXPECT_FALSE(stream.running());
  // No newer run exists here, so stopping alone must be enough to refuse the output.
  stream.onQueue([&] { second((sample({10}) + sample({11}) + sample({12})).toUtf8()); });
  EXPECT_EQ(frames.take(), (QList<QList<qint32>>{{6}}));
}

TEST(ProcessStreamRuns, ChildProcessIsReadAsItWrites) {
  // The path is joined at compile time, so GLIMBO_FIXTURES has to be defined as a string literal.
  const QString fake = QStringLiteral(GLIMBO_FIXTURES "/Activity/top/fake-top");
  ASSERT_TRUE(QFile::exists(fake));
  TopStream stream([fake] { return TopStream::topProcess(fake); });
  Frames frames;
  stream.start(3, frames.callback());
  EXPECT_TRUE(stream.running());
  ASSERT_TRUE(frames.waitFor(1));
  EXPECT_EQ(frames.take(), (QList<QList<qint32>>{{123, 88, 0}}));
  stream.stop();
  EXPECT_FALSE(stream.running());

  // A program that cannot be launched leaves the stream not running after start().
  TopStream missing([] { return TopStream::topProcess(QStringLiteral("/nonexistent/top")); });
  missing.start(3, frames.callback());
  EXPECT_FALSE(missing.running());
}

TEST(ProcessStreamText, ProcessListWritesParseableSamples) {
  TopText::Previous prev;
  // The fields are identifier, name, bytes of memory and processor seconds used so far. Two names
  // are hostile to the text format: one holds a line break followed by a fake header, the other
  // the marker itself.
  const QList<Platform::ProcessFacts> first{{10, QStringLiteral("Web Content"), 4096 * 10, 1.0},
                                           {11, QStringLiteral("evil\nPID 1 x 1 1 1"), 8192, 5.0},
                                           {12, QStringLiteral("Processes: 1"), 4096, 0}};
  // write() also stores this list and its time in prev for the next call. There is nothing to
  // compare with yet, so the processor shares are 0.
  const QByteArray a = TopText::write(first, prev, 1000);
  EXPECT_TRUE(a.startsWith("Processes: 3 total\n"));
  const QList<ProcSample> rowsA = ProcessGroups::parseTop(QString::fromUtf8(a));
  ASSERT_EQ(rowsA.size(), 3);
  EXPECT_EQ(rowsA[0], (ProcSample{10, QStringLiteral("Web Content"), 0, 40960, 0}));
  // A name never breaks a row nor holds the marker.
  EXPECT_EQ(rowsA[1].command, QStringLiteral("evil?PID 1 x 1 1 1"));
  // The search starts at 1 because the marker at position 0 is the real one.
  EXPECT_EQ(QString::fromUtf8(a).indexOf(TopStream::marker, 1), -1);

  // Three seconds later: shares of one core since the previous sample; a new process starts at 0.
  const QList<Platform::ProcessFacts> second{{10, QStringLiteral("Web Content"), 4096 * 20, 2.5},
                                            {13, QStringLiteral("new"), 4096, 9.0}};
  const QList<ProcSample> rowsB = ProcessGroups::parseTop(QString::fromUtf8(TopText::write(second, prev, 4000)));
  ASSERT_EQ(rowsB.size(), 2);
  // Process 10 went from 1.0 to 2.5 seconds between 1000 and 4000 ms: 1.5 / 3 is 50 percent.
  // Process 13 has already used 9 seconds but has no earlier figure, so it shows 0.
  EXPECT_DOUBLE_EQ(rowsB[0].cpu, 50.0);
  EXPECT_EQ(rowsB[0].mem, 81920);
  EXPECT_DOUBLE_EQ(rowsB[1].cpu, 0.0);
}

TEST(ProcessStreamRuns, ProcessListSamplerFeedsTheStream) {
  // Declared before the stream because the sampler keeps a reference to it. Each call adds one
  // second of processor time to the same process.
  int calls = 0;
  TopStream stream([&calls] {
    return TopStream::processList([&calls] {
      ++calls;
      return QList<Platform::ProcessFacts>{{42, QStringLiteral("worker"), 4096, double(calls)}};
    });
  });
  Frames frames;
  stream.start(1, frames.callback());
  // The first sample is dropped and the second is complete when the third begins, so the wait
  // spans several intervals.
  ASSERT_TRUE(frames.waitFor(1));
  EXPECT_EQ(frames.take().first(), QList<qint32>{42});
  // Ends the sampler while frames still exists, since its callback writes there.
  stream.stop();
}
