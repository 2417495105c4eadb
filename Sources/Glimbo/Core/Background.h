#pragma once
// Work off the main thread, its result handed back on the owner's thread.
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
