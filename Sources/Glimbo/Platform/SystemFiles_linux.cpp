/*
 * Checks the type on the opened descriptor, not the path, then gathers bytes until end of file or
 * the limit.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/SystemFiles.h"

namespace Platform {

bool readSystemFile(const QByteArray& path, std::string& out, size_t limit) {
  out.clear();
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before fstat can reject
  // it.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  while (ok && out.size() < limit) {
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the file; an error discards even the bytes already gathered.
      ok = n == 0;
      break;
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

}  // namespace Platform
