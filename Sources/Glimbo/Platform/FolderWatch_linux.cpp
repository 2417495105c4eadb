#include "Platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "Platform/Walker.h"

namespace Platform {

namespace {
// What an entry's leaving looks like, and the folder's own going.
constexpr uint32_t leaving = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// Reads of the queue in one turn of the event loop: a folder emptied by another program while
// this one reads gives no endless turn; what is left waits for the next.
constexpr int readsPerTurn = 64;
}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::read);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::add(const QString& path) {
  if (fd_ < 0) return false;
  const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  const int wd = ::inotify_add_watch(fd_, encodePath(path).constData(), mask);
  if (wd < 0) return false;
  folders_.insert(wd, path);
  return true;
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
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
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
      const auto it = folders_.constFind(e->wd);
      if (it == folders_.constEnd()) continue;
      bool& left = touched[*it];
      left = left || (e->mask & leaving) != 0;
      // The folder went (removed, unmounted): the system watches it no more.
      if (e->mask & IN_IGNORED) folders_.remove(e->wd);
    }
  }
  if (overflow)
    for (const QString& f : std::as_const(folders_)) touched[f] = true;
  for (auto it = touched.constBegin(); it != touched.constEnd(); ++it) Q_EMIT changed(it.key(), it.value());
}

}  // namespace Platform
