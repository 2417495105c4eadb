// The one reader of files that come from outside the program (property lists, manifests, desktop
// entries, the program's own data files): whatever sits at the path, it never blocks, never reads
// a device or a pipe, and never holds more than the caller's limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "Platform/Log.h"
#include "Platform/OutsideFiles.h"
#include "Platform/PathBytes.h"

namespace Platform {

std::optional<QByteArray> readOutsideFile(const QString& path, qint64 limit, Links links) {
  if (path.isEmpty() || limit < 0) return std::nullopt;
  // Non-blocking: opening a FIFO without a writer, or a device that waits, returns at once.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  const int fd = ::open(encodePath(path).constData(), flags);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // Only a regular file: a link to /dev/zero or a pipe reports a size of 0 and never ends. An
  // absent, unreadable or refused file is the caller's ordinary case (callers probe programs and
  // /proc): a line only when asked for.
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode) || st.st_size > limit) {
    if (stated && !S_ISREG(st.st_mode)) qCDebug(lcFiles) << "not read, not a regular file:" << path;
    else if (stated) qCDebug(lcFiles) << "not read, larger than" << limit << "bytes:" << path;
    ::close(fd);
    return std::nullopt;
  }
  QByteArray out;
  out.reserve(qsizetype(std::min<qint64>(st.st_size, limit)) + 1);
  char buf[65536];
  // At most one byte past the limit: a file that grew meanwhile is refused, not truncated.
  while (out.size() <= limit) {
    const qint64 want = std::min<qint64>(qint64(sizeof buf), limit + 1 - out.size());
    const ssize_t n = ::read(fd, buf, size_t(want));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      qCWarning(lcFiles) << "not read:" << path << std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, qsizetype(n));
  }
  ::close(fd);
  if (out.size() > limit) {
    qCInfo(lcFiles) << "not read, grew past" << limit << "bytes:" << path;
    return std::nullopt;
  }
  return out;
}

}  // namespace Platform
