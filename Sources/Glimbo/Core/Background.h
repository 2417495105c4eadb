#pragma once
// Work off the main thread, its result handed back on the owner's thread.
//
// This is the way work leaves the main thread. The program's thread budget, all of it:
// - the shared pool (Qt's global pool, one thread per processor): every Background::run and
//   ::latest, and the few bare QtConcurrent::run calls (the disk map's reading, the folder
//   watch's placing of a watch, the self-test's waits), which say beside them why they are not
//   Background;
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

}  // namespace Background
