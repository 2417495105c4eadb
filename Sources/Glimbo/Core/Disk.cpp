#include "Core/Disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <string>

#include "Core/ScanActivity.h"
#include "Core/Demo.h"

size_t qHash(const Moved& m, size_t seed) { return qHashMulti(seed, m.original, m.inTrash); }

namespace Disk {
namespace {

// Sums the allocated bytes of the regular files below `dirfd`, one pass, never through a link.
// Every entry is reported to the scan progress; its path is built only when that keeps it.
qint64 walk(int dirfd, std::string& path, ScanActivity& progress, const std::atomic<bool>* cancel = nullptr) {
  DIR* d = ::fdopendir(dirfd);
  if (!d) {
    ::close(dirfd);
    return 0;
  }
  const size_t base = path.size();
  qint64 sum = 0;
  while (dirent* e = ::readdir(d)) {
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    path.resize(base);
    path += '/';
    path += n;
    progress.recordWith([&path] { return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))); });
    unsigned char type = e->d_type;
    struct stat st;
    bool statted = false;
    if (type == DT_UNKNOWN) {
      if (::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = IFTODT(st.st_mode);
      statted = true;
    }
    if (type == DT_REG) {
      if (!statted && ::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(st.st_mode)) sum += qint64(st.st_blocks) * 512;
    } else if (type == DT_DIR) {
      // O_NOFOLLOW: an entry swapped for a link since it was listed is skipped.
      const int sub = ::openat(::dirfd(d), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) sum += walk(sub, path, progress, cancel);
    }
  }
  path.resize(base);
  ::closedir(d);
  return sum;
}

}  // namespace

QString home() {
  static const QString h = Platform::homeFolder();
  return h;
}

QString tildePath(const QString& path) {
  const QString h = home();
  if (h.isEmpty() || h == QLatin1String("/")) return path;
  if (path == h) return QStringLiteral("~");
  if (path.startsWith(h) && path.at(h.size()) == u'/') return QStringLiteral("~") + path.mid(h.size());
  return path;
}

std::optional<Moved> trashKeepingTrace(const QString& path) {
  const std::optional<QString> out = Platform::moveToTrash(path);
  if (!out) return std::nullopt;
  return Moved{path, *out};
}

std::optional<Moved> trashKeepingTrace(const QString& path, const Platform::FileIdentity& seen) {
  if (Platform::identity(path) != seen) return std::nullopt;
  return trashKeepingTrace(path);
}

int restore(const QList<Moved>& items) {
  int count = 0;
  for (const Moved& m : items) {
    // A dangling link at the former place counts as taken: nothing is ever replaced.
    if (m.original.isEmpty() || Platform::existsNoFollow(m.original)) continue;
    QDir().mkpath(QFileInfo(m.original).path());
    if (Platform::putBack(m.inTrash, m.original)) ++count;
  }
  return count;
}

bool remove(const QString& path) { return Platform::removeNoFollow(path); }

bool remove(const QString& path, const Platform::FileIdentity& seen) {
  if (Platform::identity(path) != seen) return false;
  return remove(path);
}

std::optional<Platform::FileIdentity> identity(const QString& path) { return Platform::identity(path); }

bool canRead(const QString& folder) {
  if (folder.isEmpty()) return false;
  DIR* d = ::opendir(QFile::encodeName(folder).constData());
  if (!d) return false;
  ::closedir(d);
  return true;
}

qint64 size(const QString& path) { return size(path, nullptr); }

qint64 size(const QString& path, const std::atomic<bool>* cancel) {
  struct stat st;
  const QByteArray p = QFile::encodeName(path);
  if (path.isEmpty() || ::lstat(p.constData(), &st) != 0) return 0;
  // The item itself when it is not a folder: a link is measured as the link, never its target.
  if (!S_ISDIR(st.st_mode)) return qint64(st.st_blocks) * 512;
  const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string buf(p.constData(), size_t(p.size()));
  while (buf.size() > 1 && buf.back() == '/') buf.pop_back();
  return walk(fd, buf, ScanActivity::shared(), cancel);
}

bool hasFullDiskAccess(const QString& homeFolder, const QString& systemFolder) {
  const QStringList probes = {homeFolder + QStringLiteral("/Library/Safari"), homeFolder + QStringLiteral("/Library/Mail"),
                              homeFolder + QStringLiteral("/Library/Messages"), systemFolder};
  bool answer = true;
  for (const QString& folder : probes) {
    if (!QFileInfo::exists(folder)) continue;
    if (canRead(folder)) return true;
    answer = false;
  }
  return answer;
}

bool hasFullDiskAccess() {
  if (Demo::active) return true;
  return hasFullDiskAccess(home(), QStringLiteral("/Library/Application Support/com.apple.TCC"));
}

void openFullDiskAccessSettings() {
  const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
  if (url.isValid()) QDesktopServices::openUrl(url);
}
bool setAside(const QString& file, const QDateTime& when) {
  if (!Platform::existsNoFollow(file)) return true;
  const QString stem = file + QStringLiteral(".unreadable-") + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 0; n < 100; ++n) {
    const QString aside = n == 0 ? stem : stem + QStringLiteral("-%1").arg(n);
    if (Platform::existsNoFollow(aside)) continue;
    if (QFile::rename(file, aside)) return true;
  }
  return false;
}

}  // namespace Disk
