#include "Platform/FolderWatch.h"
#include "Platform/PathBytes.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QFutureWatcher>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>


namespace Platform {

namespace {
// What an entry's leaving looks like, and the folder's own going.
constexpr uint32_t leaving = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// Reads of the queue in one turn of the event loop: a folder emptied by another program while
// this one reads gives no endless turn; what is left waits for the next.
constexpr int readsPerTurn = 64;
}  // namespace

// The system's queue of events; it stays open while a watch is being put in place on it.
struct FolderWatch::Queue {
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ~Queue() {
    if (fd >= 0) ::close(fd);
  }
};

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), queue_(std::make_shared<Queue>()) {
  if (queue_->fd < 0) return;
  notifier_ = new QSocketNotifier(qintptr(queue_->fd), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::read);
}

FolderWatch::~FolderWatch() {
  // The notifier leaves the event loop before its queue may close.
  delete notifier_;
}

void FolderWatch::add(const QString& path) {
  if (queue_->fd < 0 || adding_.contains(path) || watching(path)) return;
  adding_.insert(path);
  auto* done = new QFutureWatcher<int>(this);
  connect(done, &QFutureWatcherBase::finished, this, [this, done, path] {
    done->deleteLater();
    placed(path, done->result());
  });
  // Background's shape by hand: the platform layer reaches nothing of the core.
  done->setFuture(QtConcurrent::run([queue = queue_, bytes = encodePath(path)] {
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    return ::inotify_add_watch(queue->fd, bytes.constData(), mask);
  }));
}

void FolderWatch::placed(const QString& path, int wd) {
  adding_.remove(path);
  if (wd < 0) {
    if (adding_.isEmpty()) early_.clear();
    return;
  }
  folders_.insert(wd, path);
  // What happened there while the watch was being put in place and was read meanwhile.
  if (const auto it = early_.constFind(wd); it != early_.constEnd()) {
    const bool left = *it;
    early_.erase(it);
    Q_EMIT changed(path, left);
  }
  if (adding_.isEmpty()) early_.clear();
}

bool FolderWatch::watching(const QString& path) const {
  for (const QString& f : folders_)
    if (f == path) return true;
  return false;
}

void FolderWatch::read() {
  // Each folder reported once for all the events read.
  QHash<QString, bool> touched;
  bool overflow = false;
  alignas(inotify_event) char buffer[16384];
  for (int reads = 0; reads < readsPerTurn;) {
    const ssize_t n = ::read(queue_->fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ++reads;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        overflow = true;
        continue;
      }
      const bool left = (e->mask & leaving) != 0;
      const auto it = folders_.constFind(e->wd);
      if (it == folders_.constEnd()) {
        if (!adding_.isEmpty()) early_[e->wd] |= left;
        continue;
      }
      touched[*it] |= left;
      // The folder went (removed, unmounted): the system watches it no more.
      if (e->mask & IN_IGNORED) folders_.remove(e->wd);
    }
  }
  if (overflow) {
    for (const QString& f : std::as_const(folders_)) touched[f] = true;
    for (const QString& f : std::as_const(adding_)) touched[f] = true;
  }
  for (auto it = touched.constBegin(); it != touched.constEnd(); ++it) Q_EMIT changed(it.key(), it.value());
}

}  // namespace Platform
