#include "Activity/TopStream.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {
// `top` itself, in logging mode, as a child process whose output is read as it arrives.
class TopProcess : public TopStream::Source {
 public:
  explicit TopProcess(QString executable) : executable_(std::move(executable)) {}
  ~TopProcess() override { stop(); }

  bool start(int every, std::function<void(const QByteArray&)> out) override {
    auto* p = new QProcess;
    p->setProgram(executable_);
    p->setArguments({QStringLiteral("-l"), QStringLiteral("0"), QStringLiteral("-s"), QString::number(every),
                     QStringLiteral("-stats"), QStringLiteral("pid,command,cpu,mem,power")});
    p->setStandardErrorFile(QProcess::nullDevice());
    p->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [p, out = std::move(out)] {
      const QByteArray bytes = p->readAllStandardOutput();
      if (!bytes.isEmpty()) out(bytes);
    });
    p->start(QIODevice::ReadOnly);
    if (!p->waitForStarted(5000)) {
      delete p;
      return false;
    }
    process_ = p;
    return true;
  }

  void stop() override {
    if (!process_) return;
    QProcess* p = process_;
    process_ = nullptr;
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      // `top` ends at once on the polite request; one that does not is ours to end.
      if (!p->waitForFinished(1000)) {
        p->kill();
        p->waitForFinished(1000);
      }
    }
    delete p;
  }

 private:
  QString executable_;
  QProcess* process_ = nullptr;
};

// This platform's process list, written as `top` would write it, every interval.
class ListSampler : public TopStream::Source {
 public:
  explicit ListSampler(std::function<QList<Platform::ProcessFacts>()> list) : list_(std::move(list)) {}
  ~ListSampler() override { stop(); }

  bool start(int every, std::function<void(const QByteArray&)> out) override {
    if (!list_) return false;
    out_ = std::move(out);
    clock_.start();
    timer_ = new QTimer;
    timer_->setInterval(std::max(1, every) * 1000);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { sample(); });
    timer_->start();
    // The first sample right away, as `top` writes one at its start.
    QTimer::singleShot(0, timer_, [this] { sample(); });
    return true;
  }

  void stop() override {
    delete timer_;
    timer_ = nullptr;
    out_ = {};
  }

 private:
  void sample() {
    if (!out_) return;
    const QByteArray text = TopText::write(list_(), prev_, clock_.elapsed());
    if (out_) out_(text);
  }

  std::function<QList<Platform::ProcessFacts>()> list_;
  std::function<void(const QByteArray&)> out_;
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  TopText::Previous prev_;
};
}  // namespace

TopStream::TopStream() : TopStream([] { return platformSource(); }) {}

TopStream::TopStream(SourceFactory factory)
    : thread_(new QThread), queue_(new QObject), factory_(std::move(factory)) {
  // A thread rather than Background: the source lives as long as the stream and every block of
  // work on it must run in order, on the same thread.
  thread_->setObjectName(QStringLiteral("glimbo.top"));
  queue_->moveToThread(thread_);
  thread_->start();
}

TopStream::~TopStream() {
  stop();
  thread_->quit();
  thread_->wait();
  delete queue_;
  delete thread_;
}

// Work handed to the stream's own thread (waited for where the caller needs it done), the other
// way from Background's pool work handed back.
void TopStream::onQueue(const std::function<void()>& work) const {
  if (QThread::currentThread() == thread_) {
    work();
    return;
  }
  QMetaObject::invokeMethod(queue_, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void TopStream::post(std::function<void()> work) const {
  QMetaObject::invokeMethod(queue_, std::move(work), Qt::QueuedConnection);
}

void TopStream::start(int every, Frame callback) {
  stop();
  onQueue([&] {
    const quint64 g = generation_;
    std::unique_ptr<Source> source = factory_ ? factory_() : nullptr;
    if (!source) return;
    // Each run decodes its own output; a character split across two chunks is put back together.
    auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    const bool ok = source->start(every, [this, g, decoder, callback](const QByteArray& bytes) {
      if (bytes.isEmpty() || generation_ != g) return;
      feed(decoder->decode(bytes), callback);
    });
    if (ok) source_ = std::move(source);
  });
}

void TopStream::stop() {
  onQueue([&] {
    if (source_) {
      source_->stop();
      source_.reset();
    }
    generation_ += 1;
    buffer_.clear();
    samples_ = 0;
  });
}

bool TopStream::running() const {
  bool r = false;
  onQueue([&] { r = source_ != nullptr; });
  return r;
}

void TopStream::feed(const QString& text, const Frame& callback) {
  buffer_ += text;
  while (!buffer_.isEmpty()) {
    // From the second character: the marker that opens the buffer is never a split point.
    const qsizetype at = buffer_.indexOf(marker, 1);
    if (at < 0) break;
    const QString frame = buffer_.left(at);
    buffer_.remove(0, at);
    samples_ += 1;
    // The first sample after a start measures nothing yet (no interval behind it).
    if (samples_ < 2) continue;
    const QList<ProcSample> rows = ProcessGroups::parseTop(frame);
    if (!rows.isEmpty() && callback) callback(rows);
  }
  // Output that never holds a marker is not kept without bound.
  if (buffer_.size() > bufferCap) buffer_.clear();
}

int TopStream::samples() const {
  int s = 0;
  onQueue([&] { s = samples_; });
  return s;
}

qsizetype TopStream::bufferSize() const {
  qsizetype s = 0;
  onQueue([&] { s = buffer_.size(); });
  return s;
}

quint64 TopStream::generation() const {
  quint64 g = 0;
  onQueue([&] { g = generation_; });
  return g;
}

std::unique_ptr<TopStream::Source> TopStream::topProcess(const QString& executable) {
  return std::make_unique<TopProcess>(executable);
}

std::unique_ptr<TopStream::Source> TopStream::processList(std::function<QList<Platform::ProcessFacts>()> list) {
  return std::make_unique<ListSampler>(std::move(list));
}

namespace TopText {
QString safeCommand(const QString& name) {
  QString s;
  s.reserve(name.size());
  for (const QChar c : name) s += (c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029') ? u'?' : c;
  s = s.trimmed();
  // A process may name itself anything, the marker included: it must not cut a frame in two.
  s.replace(TopStream::marker, QStringLiteral("Processes;"));
  return s.isEmpty() ? QStringLiteral("?") : s;
}

QByteArray write(const QList<Platform::ProcessFacts>& list, Previous& prev, qint64 nowMs) {
  const double seconds = prev.atMs > 0 || !prev.cpuSeconds.isEmpty() ? double(nowMs - prev.atMs) / 1000.0 : 0;
  QHash<qint64, double> now;
  now.reserve(list.size());
  QByteArray out;
  out.reserve(64 * (list.size() + 2));
  out += "Processes: " + QByteArray::number(list.size()) + " total\n";
  out += "PID    COMMAND          %CPU MEM     POWER\n";
  for (const Platform::ProcessFacts& p : list) {
    now.insert(p.pid, p.cpuSeconds);
    double cpu = 0;
    if (seconds > 0)
      if (auto it = prev.cpuSeconds.constFind(p.pid); it != prev.cpuSeconds.constEnd())
        cpu = std::max(0.0, (p.cpuSeconds - it.value()) / seconds * 100.0);
    out += QByteArray::number(p.pid);
    out += ' ';
    out += safeCommand(p.name).toUtf8();
    out += ' ';
    out += QByteArray::number(cpu, 'f', 1);
    out += ' ';
    out += QByteArray::number(std::max<qint64>(0, p.resident) / 1024);
    out += "K 0.0\n";
  }
  prev.cpuSeconds = std::move(now);
  prev.atMs = nowMs;
  return out;
}
}  // namespace TopText
