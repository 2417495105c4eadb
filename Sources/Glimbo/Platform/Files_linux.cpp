// The file gate: every move to the Trash, put-back and permanent removal passes here. Nothing in
// this file follows a symbolic link when it acts on an item.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "Platform/Platform.h"

namespace Platform {
namespace {

QByteArray enc(const QString& p) { return QFile::encodeName(p); }

bool lstatPath(const QString& path, struct stat* st) {
  return !path.isEmpty() && ::lstat(enc(path).constData(), st) == 0;
}

// Private folder creation, one level, success when it exists as a real folder afterwards.
bool ensureFolder(const QString& path) {
  const QByteArray p = enc(path);
  if (::mkdir(p.constData(), 0700) == 0) return true;
  struct stat st;
  return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's Trash; Qt (6.4) quietly uses the working directory when the data folder is missing,
// so the folders are made here first.
bool ensureHomeTrash() {
  const QString data = appDataFolder();
  if (!QDir().mkpath(data)) return false;
  const QString trash = data + QStringLiteral("/Trash");
  return ensureFolder(trash) && ensureFolder(trashFilesFolder()) && ensureFolder(trashInfoFolder());
}

bool renameNoReplace(const QString& from, const QString& to, int* err) {
  if (::renameat2(AT_FDCWD, enc(from).constData(), AT_FDCWD, enc(to).constData(), RENAME_NOREPLACE) == 0) return true;
  *err = errno;
  if (*err != EINVAL && *err != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: claim the place first so that nothing is replaced.
  struct stat st;
  if (!lstatPath(from, &st)) return *err = errno, false;
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(enc(to).constData(), 0700) != 0) return *err = errno, false;
    // rename(2) may replace only the empty folder just made.
    if (::rename(enc(from).constData(), enc(to).constData()) == 0) return true;
    *err = errno;
    ::rmdir(enc(to).constData());
    return false;
  }
  if (::link(enc(from).constData(), enc(to).constData()) != 0) return *err = errno, false;
  ::unlink(enc(from).constData());
  return true;
}

// Removes what `dirfd` holds, never descending through a link.
bool emptyFolderAt(int dirfd) {
  DIR* d = ::fdopendir(dirfd);
  if (!d) {
    ::close(dirfd);
    return false;
  }
  bool ok = true;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = ::openat(::dirfd(d), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0 || !emptyFolderAt(sub)) ok = false;
      if (::unlinkat(::dirfd(d), n, AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(::dirfd(d), n, 0) != 0) {
      ok = false;
    }
  }
  ::closedir(d);
  return ok;
}

bool copyFileAt(int fromDir, const char* fromName, int toDir, const char* toName, const struct stat& st) {
  const int in = ::openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  if (::close(out) != 0) ok = false;
  ::close(in);
  return ok;
}

// Copies the entry `fromName` of `fromDir` to the new name `toName` of `toDir`; never replaces.
bool copyAt(int fromDir, const char* fromName, int toDir, const char* toName) {
  struct stat st;
  if (::fstatat(fromDir, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(st.st_mode)) return copyFileAt(fromDir, fromName, toDir, toName, st);
  if (S_ISLNK(st.st_mode)) {
    QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlinkat(fromDir, fromName, target.data(), size_t(target.size()));
    if (n < 0 || n >= target.size()) return false;
    target.truncate(n);
    return ::symlinkat(target.constData(), toDir, toName) == 0;
  }
  if (!S_ISDIR(st.st_mode)) return false;  // devices, sockets and pipes are not copied
  if (::mkdirat(toDir, toName, 0700) != 0) return false;
  const int src = ::openat(fromDir, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int dst = ::openat(toDir, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  bool ok = src >= 0 && dst >= 0;
  DIR* d = ok ? ::fdopendir(src) : nullptr;
  if (ok && !d) ok = false;
  if (d) {
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      if (!copyAt(::dirfd(d), n, dst, n)) {
        ok = false;
        break;
      }
    }
    ::closedir(d);
  } else if (src >= 0) {
    ::close(src);
  }
  if (dst >= 0) {
    ::fchmod(dst, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(dst, times);
    ::close(dst);
  }
  return ok;
}

QString infoRecordFor(const QString& inTrash) {
  const QFileInfo fi(inTrash);
  const QDir filesDir = fi.dir();
  if (filesDir.dirName() != QLatin1String("files")) return {};
  return QDir::cleanPath(filesDir.absolutePath() + QStringLiteral("/../info/") + fi.fileName() +
                         QStringLiteral(".trashinfo"));
}

// The freedesktop move for a symbolic link, which Qt follows to test existence and choose a
// volume: reserve a name with its info record, then rename the link itself into the Trash.
std::optional<QString> trashLink(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (name.isEmpty()) return std::nullopt;
  const QString files = trashFilesFolder();
  const QString info = trashInfoFolder();
  const QByteArray record = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
  for (int n = 0; n < 10000; ++n) {
    const QString candidate = n == 0 ? name : name + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString infoPath = info + u'/' + candidate + QStringLiteral(".trashinfo");
    const int fd = ::open(enc(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
    ::close(fd);
    int err = 0;
    if (written && renameNoReplace(path, files + u'/' + candidate, &err)) return files + u'/' + candidate;
    ::unlink(enc(infoPath).constData());
    if (!written || err != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

QString trashInfoRecord(const QString& inTrash) { return isInTrash(inTrash) ? infoRecordFor(inTrash) : QString(); }

bool isInTrash(const QString& path) {
  if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return false;
  const QFileInfo fi(path);
  const QString parent = fi.path();
  if (fi.fileName().isEmpty() || fi.fileName() == QLatin1String("..")) return false;
  if (parent == trashFilesFolder()) return true;
  // A volume's Trash: "<top>/.Trash-UID/files" or "<top>/.Trash/UID/files".
  if (!parent.endsWith(QLatin1String("/files"))) return false;
  const QString trash = parent.chopped(6);
  const QString uid = QString::number(::getuid());
  return trash.endsWith(QStringLiteral("/.Trash-") + uid) || trash.endsWith(QStringLiteral("/.Trash/") + uid);
}

std::optional<QString> moveToTrash(const QString& path) {
  struct stat st;
  if (!QDir::isAbsolutePath(path) || !lstatPath(path, &st)) return std::nullopt;
  if (!ensureHomeTrash()) return std::nullopt;
  if (S_ISLNK(st.st_mode)) return trashLink(path);
  QString out;
  if (!QFile::moveToTrash(path, &out)) return std::nullopt;
  if (isInTrash(out) && existsNoFollow(out) && !existsNoFollow(path)) return out;
  // Reported as a success but not in a Trash: put the item back where it was.
  const QString stray = QFileInfo(out).absoluteFilePath();
  int err = 0;
  if (!out.isEmpty() && renameNoReplace(stray, path, &err)) {
    const QString info = infoRecordFor(stray);
    if (!info.isEmpty()) ::unlink(enc(info).constData());
  }
  return std::nullopt;
}

bool putBack(const QString& inTrash, const QString& original) {
  if (!QDir::isAbsolutePath(inTrash) || !QDir::isAbsolutePath(original)) return false;
  int err = 0;
  bool moved = renameNoReplace(inTrash, original, &err);
  if (!moved && err == EXDEV) {
    // Across volumes: copy (never replacing), then remove the Trash copy.
    moved = copyTreeNoReplace(inTrash, original);
    if (moved) removeNoFollow(inTrash);
  }
  if (!moved) return false;
  const QString info = infoRecordFor(inTrash);
  if (!info.isEmpty()) ::unlink(enc(info).constData());
  return true;
}

bool removeNoFollow(const QString& path) {
  struct stat st;
  if (!lstatPath(path, &st)) return false;
  const QByteArray p = enc(path);
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.constData()) == 0;
  const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  emptyFolderAt(fd);
  return ::rmdir(p.constData()) == 0;
}

bool copyTreeNoReplace(const QString& from, const QString& to) {
  if (existsNoFollow(to)) return false;
  const QByteArray f = enc(from), t = enc(to);
  if (copyAt(AT_FDCWD, f.constData(), AT_FDCWD, t.constData())) return true;
  // Only what this copy created is there: the place was free when it began.
  removeNoFollow(to);
  return false;
}

std::optional<quint64> fileNumber(const QString& path) {
  struct stat st;
  if (!lstatPath(path, &st)) return std::nullopt;
  return quint64(st.st_ino);
}

qint64 allocatedSize(const QString& path) {
  struct stat st;
  if (!lstatPath(path, &st)) return 0;
  return qint64(st.st_blocks) * 512;
}

bool existsNoFollow(const QString& path) {
  struct stat st;
  return lstatPath(path, &st);
}

std::optional<FileIdentity> identity(const QString& path) {
  struct stat st;
  if (!lstatPath(path, &st)) return std::nullopt;
  FileIdentity id;
  id.device = quint64(st.st_dev);
  id.number = quint64(st.st_ino);
  id.kind = S_ISREG(st.st_mode)   ? FileIdentity::Kind::file
            : S_ISDIR(st.st_mode) ? FileIdentity::Kind::folder
            : S_ISLNK(st.st_mode) ? FileIdentity::Kind::link
                                  : FileIdentity::Kind::other;
  return id;
}

std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name) {
  // Attributes the system names without a namespace live in the user namespace here.
  QByteArray key = name.toUtf8();
  static const char* const spaces[] = {"user.", "trusted.", "security.", "system."};
  bool spaced = false;
  for (const char* s : spaces) spaced = spaced || key.startsWith(s);
  if (!spaced) key.prepend("user.");
  const QByteArray p = enc(path);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t n = ::lgetxattr(p.constData(), key.constData(), nullptr, 0);
    if (n < 0) return std::nullopt;
    QByteArray value(qsizetype(n), '\0');
    const ssize_t got = ::lgetxattr(p.constData(), key.constData(), value.data(), size_t(n));
    if (got >= 0) return value.left(got);
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace Platform
