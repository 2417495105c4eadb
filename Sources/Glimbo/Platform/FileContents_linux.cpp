// Reading what files hold and when they were made: the duplicate finder's reads, which must not
// make a file look used, and the birth dates the cleaning rules compare.
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>
#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/FileContents.h"
#include "Platform/PathBytes.h"

namespace Platform {
namespace {

// Opens for reading without touching the access date where the process may (its own files).
int openBytes(const QByteArray& p, int extra = 0) {
  int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME | extra);
  if (fd < 0 && errno == EPERM) fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | extra);
  return fd;
}
int openForReading(const QString& path) { return openBytes(encodePath(path)); }

// Reads until `want` bytes or the end of the file; -1 on an error.
qint64 readFull(int fd, char* buf, qint64 want) {
  qint64 got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buf + got, size_t(want - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

// Read buffers of one thread, kept between calls: allocating and clearing megabytes for every
// comparison cost more than the comparison of files already in memory.
char* buffer(int which, qint64 size) {
  thread_local std::unique_ptr<char[]> buffers[3];
  thread_local qint64 sizes[3] = {0, 0, 0};
  if (sizes[which] < size) {
    buffers[which].reset(new char[size_t(size)]);
    sizes[which] = size;
  }
  return buffers[which].get();
}

FileIdentity::Kind kindOf(mode_t mode) {
  return S_ISREG(mode)   ? FileIdentity::Kind::file
         : S_ISDIR(mode) ? FileIdentity::Kind::folder
         : S_ISLNK(mode) ? FileIdentity::Kind::link
                         : FileIdentity::Kind::other;
}

}  // namespace

std::optional<FileFacts> facts(const QString& path, bool followLinks) {
  if (path.isEmpty()) return std::nullopt;
  struct stat st;
  const QByteArray p = encodePath(path);
  if ((followLinks ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) return std::nullopt;
  FileFacts f;
  f.identity.device = quint64(st.st_dev);
  f.identity.number = quint64(st.st_ino);
  f.identity.kind = kindOf(st.st_mode);
  f.size = qint64(st.st_size);
  f.modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return f;
}

std::optional<qint64> birthTime(const QString& path) {
  struct statx st {};
  if (::statx(AT_FDCWD, encodePath(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &st) != 0)
    return std::nullopt;
  if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
  return qint64(st.stx_btime.tv_sec) * 1'000'000'000 + st.stx_btime.tv_nsec;
}

bool keepingAccessDates(const QStringList& paths, const std::function<bool()>& body) {
  QList<std::optional<timespec>> dates;
  for (const QString& p : paths) {
    struct stat st;
    if (::stat(encodePath(p).constData(), &st) == 0) dates.append(st.st_atim);
    else dates.append(std::nullopt);
  }
  const bool result = body();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (!dates.at(i)) continue;
    // Only a date the reads moved is put back: writing it also sets the change time, which
    // backup tools take for a modified file. Reads of the user's own files never move it.
    const QByteArray p = encodePath(paths.at(i));
    struct stat now;
    if (::stat(p.constData(), &now) == 0 && now.st_atim.tv_sec == dates.at(i)->tv_sec &&
        now.st_atim.tv_nsec == dates.at(i)->tv_nsec)
      continue;
    const timespec times[2] = {*dates.at(i), {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, p.constData(), times, 0);
  }
  return result;
}

bool readEnds(const QString& path, qint64 window, const std::function<void(const char*, qint64)>& take) {
  if (window <= 0) return false;
  const int fd = openForReading(path);
  if (fd < 0) return false;
  char* buf = buffer(2, window);
  bool ok = true;
  qint64 n = readFull(fd, buf, window);
  if (n < 0) ok = false;
  else take(buf, n);
  if (ok) {
    const off_t length = ::lseek(fd, 0, SEEK_END);
    if (length < 0) ok = false;
    else if (length > window) {
      if (::lseek(fd, length - window, SEEK_SET) < 0) ok = false;
      else if ((n = readFull(fd, buf, window)) < 0) ok = false;
      else take(buf, n);
    }
  }
  ::close(fd);
  return ok;
}

bool sameBytes(const QString& a, const QString& b, qint64 chunk) {
  if (chunk <= 0) return false;
  const int fa = openForReading(a);
  if (fa < 0) return false;
  const int fb = openForReading(b);
  if (fb < 0) {
    ::close(fa);
    return false;
  }
  ::posix_fadvise(fa, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(fb, 0, 0, POSIX_FADV_SEQUENTIAL);
  char* ba = buffer(0, chunk);
  char* bb = buffer(1, chunk);
  bool same = false;
  for (;;) {
    const qint64 na = readFull(fa, ba, chunk);
    const qint64 nb = readFull(fb, bb, chunk);
    if (na < 0 || nb < 0 || na != nb) break;
    if (na == 0) {
      same = true;
      break;
    }
    if (std::memcmp(ba, bb, size_t(na)) != 0) break;
  }
  ::close(fa);
  ::close(fb);
  return same;
}

std::optional<SeenFile> seeFile(const QByteArray& path) {
  const int fd = openBytes(path, O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return std::nullopt;
  return SeenFile{path, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size)};
}

OpenFile::OpenFile(const SeenFile& file) {
  const int fd = openBytes(file.path, O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || quint64(st.st_dev) != file.device ||
      quint64(st.st_ino) != file.number || qint64(st.st_size) != file.size) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  size_ = file.size;
}

OpenFile::OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

OpenFile::~OpenFile() { close(); }

void OpenFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OpenFile::read(qint64 offset, char* into, qint64 length) const {
  if (fd_ < 0 || offset < 0 || length < 0 || offset + length > size_) return false;
  struct stat st;
  // The same file (the descriptor holds it) still of the length seen: a file written to since
  // is no longer the one whose first stretches were compared.
  if (::fstat(fd_, &st) != 0 || qint64(st.st_size) != size_) return false;
  qint64 at = offset;
  const qint64 end = offset + length;
  while (at < end) {
    // A hole up to the next data (or the end) reads as zeros: no need to read it.
    const off_t data = ::lseek(fd_, off_t(at), SEEK_DATA);
    const qint64 holeEnd = data < 0 ? (errno == ENXIO ? end : at) : std::min<qint64>(end, qint64(data));
    if (holeEnd > at) {
      std::memset(into + (at - offset), 0, size_t(holeEnd - at));
      at = holeEnd;
      continue;
    }
    const ssize_t n = ::pread(fd_, into + (at - offset), size_t(end - at), off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
  }
  return true;
}

bool readStretch(const SeenFile& file, qint64 offset, char* into, qint64 length) {
  if (offset < 0 || length < 0 || offset + length > file.size) return false;
  return OpenFile(file).read(offset, into, length);
}

std::optional<QList<Extent>> extents(const QByteArray& path) {
  const int fd = openBytes(path, O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  constexpr unsigned batch = 256;
  std::vector<char> buf(sizeof(fiemap) + batch * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buf.data());
  QList<Extent> out;
  quint64 start = 0;
  bool ok = true;
  for (bool last = false; !last;) {
    std::memset(buf.data(), 0, buf.size());
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_flags = 0;  // no sync: reading the map must not write anything out
    map->fm_extent_count = batch;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0) {
      ok = false;
      break;
    }
    if (map->fm_mapped_extents == 0) break;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& e = map->fm_extents[i];
      out.append(Extent{qint64(e.fe_length), (e.fe_flags & FIEMAP_EXTENT_SHARED) != 0});
      start = e.fe_logical + e.fe_length;
      if (e.fe_flags & FIEMAP_EXTENT_LAST) last = true;
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

qint64 privateBytes(const QList<Extent>& extents, qint64 allocated) {
  qint64 shared = 0;
  for (const Extent& e : extents)
    if (e.shared) shared += e.length;
  return std::clamp<qint64>(allocated - shared, 0, std::max<qint64>(allocated, 0));
}

std::optional<qint64> accessTime(const QByteArray& path) {
  struct stat st;
  if (::stat(path.constData(), &st) != 0) return std::nullopt;
  return qint64(st.st_atim.tv_sec) * 1'000'000'000 + st.st_atim.tv_nsec;
}

std::optional<qint64> creationTime(const QByteArray& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
  if (!(sx.stx_mask & STATX_BTIME)) return std::nullopt;
  return qint64(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec;
}

bool isFolder(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace Platform
