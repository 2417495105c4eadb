/*
 * Reads a path's creation time in nanoseconds since the epoch, taking a link itself rather than
 * its target.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

#include "Platform/Walker.h"
#include "Cleaning/CleanCategory.h"

namespace CleanItems {
std::optional<qint64> birth(const QString& path) {
  struct statx st {};
  if (::statx(AT_FDCWD, Platform::encodePath(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &st) != 0) return std::nullopt;
  // The call can succeed without the file system supplying this field.
  if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
  return qint64(st.stx_btime.tv_sec) * 1'000'000'000 + st.stx_btime.tv_nsec;
}
}  // namespace CleanItems
