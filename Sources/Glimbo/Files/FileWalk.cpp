// The walk of the home folder that lists large files, old downloads and unpacked archives and
// collects the candidates of the duplicate pass.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <string>

#include "Core/ScanActivity.h"
#include "Files/FilesModel.h"

namespace {

QDateTime fromTimespec(const timespec& t) {
  return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}

struct Walk {
  const FilesPlaces& places;
  qint64 threshold;
  QDateTime cutoff;
  QString downloadsPrefix;
  ScanActivity& progress;
  QHash<QString, BigFile> results;
  QStringList order;
  QList<DupCandidate> candidates;
  QSet<std::pair<quint64, quint64>> seen;

  static QString decode(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
  }

  void examine(const std::string& bytes, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return;
    const qint64 allocated = qint64(st.st_blocks) * 512;
    if (allocated < FilesModel::smallest) return;
    const QString path = decode(bytes);
    // Hard-linked files are one file under several names: removing one name frees nothing.
    if (st.st_nlink < 2) {
      const bool fresh = !seen.contains({quint64(st.st_dev), quint64(st.st_ino)});
      seen.insert({quint64(st.st_dev), quint64(st.st_ino)});
      const qint64 reclaimable = FilesModel::reclaimableSize(path, allocated);
      if (fresh && reclaimable >= FilesModel::smallest)
        candidates.append(DupCandidate{path, reclaimable, qint64(st.st_size)});
    }
    const bool inDownloads = path.startsWith(downloadsPrefix);
    const QDateTime used = fromTimespec(st.st_atim);
    const bool old = inDownloads && used < cutoff;
    bool extracted = false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("rar") || suffix == QLatin1String("7z")) {
      const QString folder = path.left(path.size() - suffix.size() - 1);
      struct stat fs;
      extracted = ::stat(QFile::encodeName(folder).constData(), &fs) == 0 && S_ISDIR(fs.st_mode);
    }
    if (allocated < threshold && !old && !extracted) return;
    if (!results.contains(path)) order.append(path);
    results.insert(path, BigFile{path, path, allocated, used, std::nullopt, std::nullopt, extracted, old});
  }

  // Every entry below the folder, hidden entries and package contents left out, never through a link.
  void enumerate(int dirfd, std::string& path) {
    DIR* d = ::fdopendir(dirfd);
    if (!d) {
      ::close(dirfd);
      return;
    }
    const size_t base = path.size();
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.') continue;  // hidden, and "." and ".."
      path.resize(base);
      path += '/';
      path += n;
      progress.recordWith([&path] { return decode(path); });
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
        examine(path, st);
      } else if (type == DT_DIR) {
        if (std::strcmp(n, "node_modules") == 0) continue;
        if (FilesModel::isPackage(QFile::decodeName(n))) continue;
        const int sub = ::openat(::dirfd(d), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) enumerate(sub, path);
      }
    }
    path.resize(base);
    ::closedir(d);
  }
};

}  // namespace

bool FilesModel::isPackage(const QString& name) {
  static const QSet<QString> extensions = {
      QStringLiteral("app"),          QStringLiteral("bundle"),       QStringLiteral("framework"),
      QStringLiteral("plugin"),       QStringLiteral("kext"),         QStringLiteral("photoslibrary"),
      QStringLiteral("musiclibrary"), QStringLiteral("fcpbundle"),    QStringLiteral("logicx"),
      QStringLiteral("imovielibrary"), QStringLiteral("rtfd"),        QStringLiteral("xcodeproj"),
      QStringLiteral("xcworkspace"),  QStringLiteral("pages"),        QStringLiteral("numbers"),
      QStringLiteral("key")};
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return false;
  return extensions.contains(name.mid(dot + 1).toLower());
}

qint64 FilesModel::reclaimableSize(const QString&, qint64 allocated) { return allocated; }

std::optional<QDateTime> FilesModel::lastUsed(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return fromTimespec(st.st_atim);
}

std::optional<QDateTime> FilesModel::creationDate(const QString& path) {
  struct statx sx;
  if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
  if (!(sx.stx_mask & STATX_BTIME)) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1'000'000);
}

QList<BigFile> FilesModel::find(qint64 threshold) { return find(threshold, FilesPlaces::system()); }

WalkResult FilesModel::walk(qint64 threshold, const FilesPlaces& places, const QDateTime& now) {
  const QString home = QDir::cleanPath(places.home);
  Walk w{places, threshold, now.addSecs(-oldAfterSeconds), QDir::cleanPath(places.downloads) + u'/',
         ScanActivity::shared(), {}, {}, {}, {}};
  const QByteArray homeBytes = QFile::encodeName(home);
  if (DIR* d = ::opendir(homeBytes.constData())) {
    std::string path;
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.' || std::strcmp(n, "Library") == 0) continue;
      path.assign(homeBytes.constData(), size_t(homeBytes.size()));
      if (path != "/") path += '/';
      path += n;
      struct stat st;
      if (::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(st.st_mode)) {
        w.examine(path, st);
      } else if (S_ISDIR(st.st_mode)) {
        const int fd = ::openat(::dirfd(d), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) w.enumerate(fd, path);
      }
      // A link at the top is never walked through.
    }
    ::closedir(d);
  }
  return WalkResult{std::move(w.results), std::move(w.order), std::move(w.candidates)};
}

QList<BigFile> FilesModel::find(qint64 threshold, const FilesPlaces& places, const QDateTime& now) {
  WalkResult w = walk(threshold, places, now);
  duplicatePass(w.candidates, places, w.results, w.order);
  QList<BigFile> out;
  out.reserve(w.order.size());
  for (const QString& p : std::as_const(w.order)) out.append(w.results.value(p));
  std::stable_sort(out.begin(), out.end(), [](const BigFile& a, const BigFile& b) { return a.size > b.size; });
  if (out.size() > maxRecords) out.resize(maxRecords);
  return out;
}
