#pragma once
// The live process stream: one long-running producer of `top`-style samples, cut into frames and
// parsed off the main thread, on a serial queue of its own.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "Activity/ProcessGroups.h"
#include "Platform/Platform.h"

class QThread;

class TopStream {
 public:
  // Receives the rows of one frame (never empty), on the stream's queue.
  using Frame = std::function<void(const QList<ProcSample>&)>;

  // What writes the sample text of one run. It lives and works on the stream's queue; `out`
  // must be called there too.
  class Source {
   public:
    virtual ~Source() = default;
    // Starts producing a sample every `every` seconds; false when it could not start.
    virtual bool start(int every, std::function<void(const QByteArray&)> out) = 0;
    // Ends production; nothing reaches `out` afterwards.
    virtual void stop() = 0;
  };
  using SourceFactory = std::function<std::unique_ptr<Source>()>;

  TopStream();  // this platform's source
  explicit TopStream(SourceFactory factory);
  ~TopStream();
  TopStream(const TopStream&) = delete;
  TopStream& operator=(const TopStream&) = delete;

  // Stops any previous run, then starts a new one. A start failure leaves the stream stopped.
  void start(int every, Frame callback);
  // Ends the run; once it returns, no frame of that run reaches the callback.
  void stop();
  bool running() const;

  // Appends one decoded chunk and hands on the complete frames it holds (queue only; tests
  // reach it through onQueue).
  void feed(const QString& text, const Frame& callback);
  // Runs `work` on the queue and waits for it.
  void onQueue(const std::function<void()>& work) const;
  // Queues `work` after everything already queued, without waiting.
  void post(std::function<void()> work) const;

  int samples() const;
  qsizetype bufferSize() const;
  quint64 generation() const;

  static constexpr qsizetype bufferCap = 2'000'000;
  static inline const QString marker = QStringLiteral("Processes:");

  // The system's `top` in logging mode, five columns, as a child process.
  static std::unique_ptr<Source> topProcess(const QString& executable = QStringLiteral("/usr/bin/top"));
  // Samples written from this platform's process list (the same frames `top` would write, with
  // a power figure of 0).
  static std::unique_ptr<Source> processList(std::function<QList<Platform::ProcessFacts>()> list);
  // The source this platform uses.
  static std::unique_ptr<Source> platformSource();

 private:
  QThread* thread_;
  QObject* queue_;  // lives on thread_; every queued block runs in its context
  std::unique_ptr<Source> source_;
  SourceFactory factory_;
  QString buffer_;
  int samples_ = 0;
  quint64 generation_ = 0;
};

// One sample of a process list written as `top`'s text: the marker line, the column header, then
// a row per process.
namespace TopText {
struct Previous {
  QHash<qint64, double> cpuSeconds;  // per process, at the previous sample
  qint64 atMs = 0;                   // when it was taken (monotonic)
};
// `prev` is read and updated; processor shares are measured against it.
QByteArray write(const QList<Platform::ProcessFacts>& list, Previous& prev, qint64 nowMs);
// A process name made safe for one row: no line breaks or control characters, no marker.
QString safeCommand(const QString& name);
}  // namespace TopText
