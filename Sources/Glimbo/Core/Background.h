#pragma once
// Work off the main thread, its result handed back on the owner's thread.
//
// This is the way work leaves the main thread. The program's thread budget, all of it:
// - the shared pool (Qt's global pool, one thread per processor): every Background::run,
//   ::latest and Stream, and the few bare QtConcurrent::run calls (the folder watch's placing of
//   a watch, the self-test's waits), which say beside them why they are not Background;
// - the program runner's pool (Updates/Run.cpp, 6 threads): external programs may run for many
//   minutes and must not hold the shared pool;
// - the journal's writer (Core/JournalWriter.cpp, 1 thread): writes stay in order and never
//   queue behind a long walk;
// - the feed fetches (Updates/FeedFetcher.cpp, at most 8 per fetcher): transfers that the
//   fetcher stops when it goes;
// - the duplicates' content readers (Files/Duplicates.cpp, at most 4, idle ones leave after 2 s):
//   enough to keep a fast disk busy, few enough not to thrash a slow one;
// - the live process stream (Activity/TopStream.cpp, 1 thread while the stream lives): a serial
//   queue for one long-running producer;
// - a walk's readers (Platform/Walker_linux.cpp): a walk asked for several threads
//   (Platform::walkThreads(), at most 4) starts helpers beside its own thread, up to 32 while
//   they mostly wait on the disk, and joins them all before it returns.
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace Background {

// Runs `work` on `pool` and gives its result to `done` on `owner`'s thread; nothing is delivered
// once `owner` is gone (the watcher is its child and goes with it).
template <typename Work, typename Done>
void run(QThreadPool* pool, QObject* owner, Work work, Done done) {
  using T = std::invoke_result_t<Work>;
  auto* watcher = new QFutureWatcher<T>(owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
    watcher->deleteLater();
    if constexpr (std::is_void_v<T>) done();
    else done(watcher->result());
  });
  watcher->setFuture(QtConcurrent::run(pool, std::move(work)));
}

// The same on the shared thread pool.
template <typename Work, typename Done>
void run(QObject* owner, Work work, Done done) {
  run(QThreadPool::globalInstance(), owner, std::move(work), std::move(done));
}

// Numbers the requests of one kind, so that an older request finishing after a newer one is
// dropped instead of publishing over it.
class Generation {
 public:
  quint64 next() { return ++current_; }
  bool isCurrent(quint64 g) const { return g == current_; }
  // Makes every request in flight stale.
  void invalidate() { ++current_; }

 private:
  quint64 current_ = 0;
};

// As run(), but `done` is called only when no later request of `generation` was made meanwhile.
template <typename Work, typename Done>
void latest(QObject* owner, Generation& generation, Work work, Done done) {
  const quint64 g = generation.next();
  run(owner, std::move(work), [&generation, g, done = std::move(done)](const auto&... result) mutable {
    if (generation.isCurrent(g)) done(result...);
  });
}

namespace detail {
// One request of a Stream, shared by the stream and its work.
template <typename Part>
struct Request {
  std::atomic<bool> cancel{false};
  std::mutex lock;  // held while a delivery is posted, so the owner cannot go meanwhile
  QObject* owner = nullptr;  // null once the request is cancelled
  std::function<void(Part&)> take;
  std::function<void()> done;

  // Posts `deliver` to the owner's thread; it runs there only while the request is not cancelled.
  template <typename Deliver>
  void post(Deliver deliver) {
    const std::lock_guard<std::mutex> held(lock);
    if (!owner || cancel.load()) return;
    QMetaObject::invokeMethod(owner, [deliver = std::move(deliver)]() mutable { deliver(); }, Qt::QueuedConnection);
  }
};
}  // namespace detail

// What the work of a streaming request holds: whether to stop, and the way out for its parts.
template <typename Part>
class Sink {
 public:
  explicit Sink(std::shared_ptr<detail::Request<Part>> request) : request_(std::move(request)) {}
  // Set once a newer request was made, the request was cancelled or its owner went.
  bool cancelled() const { return request_->cancel.load(); }
  // The same as a flag, for walks that take one.
  const std::atomic<bool>* cancelFlag() const { return &request_->cancel; }
  // Hands `part` over to the owner's thread, after every part put before it; may be called from
  // several threads at once. Dropped, there too, once the request is cancelled.
  void put(Part part) const {
    request_->post([request = request_, part = std::move(part)]() mutable {
      if (!request->cancel.load()) request->take(part);
    });
  }

 private:
  std::shared_ptr<detail::Request<Part>> request_;
};

// Requests of one kind whose work hands its results over in parts as it goes (a reading that shows
// what it measured so far), each request superseding the one before it. The stream belongs to
// `owner` (a member of it), whose thread receives the parts.
template <typename Part>
class Stream {
 public:
  explicit Stream(QObject* owner) : owner_(owner) {}
  ~Stream() { cancel(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Runs `work(sink)` on the shared pool in place of the request in flight, which is cancelled.
  // Each part the work puts reaches `take` on the owner's thread, in the order put; `done` comes
  // after the last one when the work returns uncancelled. Nothing of a cancelled request reaches
  // them any more, not even a part it put before: its work is never waited for, it stops at its
  // next check of the sink and its late parts are dropped.
  template <typename Work>
  void start(Work work, std::function<void(Part&)> take, std::function<void()> done = {}) {
    cancel();
    auto request = std::make_shared<detail::Request<Part>>();
    request->owner = owner_;
    request->take = std::move(take);
    request->done = std::move(done);
    current_ = request;
    QThreadPool::globalInstance()->start([request, work = std::move(work)]() mutable {
      work(Sink<Part>(request));
      if (!request->cancel.load())
        request->post([request] {
          if (!request->cancel.load() && request->done) request->done();
        });
    });
  }

  // The request in flight stops and delivers nothing more.
  void cancel() {
    if (!current_) return;
    {
      const std::lock_guard<std::mutex> held(current_->lock);
      current_->cancel.store(true);
      current_->owner = nullptr;
    }
    current_.reset();
  }

 private:
  QObject* owner_;
  std::shared_ptr<detail::Request<Part>> current_;
};

}  // namespace Background
