// The file gate: every move to the Trash, put-back and permanent removal passes here. Nothing in
// this file follows a symbolic link when it acts on an item.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QUrl>
#include <cerrno>
#include <algorithm>
#include <cstring>

#include "Core/Log.h"
#include "Platform/Platform.h"
#include "Platform/Trash.h"
#include "Platform/Walker.h"

namespace Platform {
namespace {

QByteArray enc(const QString& p) { return encodePath(p); }

QMutex writeHookLock;
std::function<bool(const QString&)>& writeHook() {
  static std::function<bool(const QString&)> hook;
  return hook;
}
// Whether a test asked the write to this path to fail as on a full disk.
bool injectedWriteFailure(const QString& path) {
  QMutexLocker lock(&writeHookLock);
  return writeHook() && writeHook()(path);
}

// Writes all of `data` to `fd`, then makes it durable; false (errno set) when any of it failed.
bool writeAll(int fd, const QByteArray& data, const QString& path) {
  if (injectedWriteFailure(path)) {
    errno = ENOSPC;
    return false;
  }
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t w = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    done += w;
  }
  // A full disk may show only here, when the data reaches it.
  return ::fsync(fd) == 0;
}

QMutex testHookLock;
std::function<void(const QString&)>& copyHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
std::function<void(const QString&)> currentCopyHook() {
  QMutexLocker lock(&testHookLock);
  return copyHook();
}
std::function<void(const TrashFolder&)>& trashRemovalHook() {
  static std::function<void(const TrashFolder&)> hook;
  return hook;
}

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

// Renames `from` to the name `toName` of the folder `toDir`, never replacing what is there.
bool renameNoReplaceAt(const QString& from, int toDir, const char* toName, int* err) {
  const QByteArray f = enc(from);
  if (::renameat2(AT_FDCWD, f.constData(), toDir, toName, RENAME_NOREPLACE) == 0) return true;
  *err = errno;
  if (*err != EINVAL && *err != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: claim the place first so that nothing is replaced.
  struct stat st;
  if (!lstatPath(from, &st)) return *err = errno, false;
  if (S_ISDIR(st.st_mode)) {
    if (::mkdirat(toDir, toName, 0700) != 0) return *err = errno, false;
    // rename(2) may replace only the empty folder just made.
    if (::renameat(AT_FDCWD, f.constData(), toDir, toName) == 0) return true;
    *err = errno;
    ::unlinkat(toDir, toName, AT_REMOVEDIR);
    return false;
  }
  if (::linkat(AT_FDCWD, f.constData(), toDir, toName, 0) != 0) return *err = errno, false;
  ::unlink(f.constData());
  return true;
}

bool renameNoReplace(const QString& from, const QString& to, int* err) {
  return renameNoReplaceAt(from, AT_FDCWD, enc(to).constData(), err);
}

// The identity of what an open handle names.
FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.device = quint64(st.st_dev);
  id.number = quint64(st.st_ino);
  id.kind = S_ISREG(st.st_mode)   ? FileIdentity::Kind::file
            : S_ISDIR(st.st_mode) ? FileIdentity::Kind::folder
            : S_ISLNK(st.st_mode) ? FileIdentity::Kind::link
                                  : FileIdentity::Kind::other;
  return id;
}

// The first thing a removal could not take away, and the system's reason; an item that vanished
// meanwhile is gone as asked and is no failure. A mount point left alone is reported where met.
struct RemovalFailure {
  QByteArray path;
  int err = 0;
  bool reported = false;
  void note(const QByteArray& at, int e) {
    if (err == 0 && e != ENOENT) {
      path = at;
      err = e;
    }
  }
};

// Logs, once, that `path` was not (or only partly) removed, and why.
void logNotRemoved(const QString& path, int err, const RemovalFailure& inside) {
  if (inside.err != 0)
    qCWarning(lcFiles) << "not removed:" << path << "- kept:" << decodePath(inside.path) << std::strerror(inside.err);
  else if (!inside.reported && err != ENOENT)
    qCWarning(lcFiles) << "not removed:" << path << std::strerror(err);
}

// Removes what `dirfd` (at `path`) holds, never descending through a link nor onto another mount:
// a mount point inside is left alone, and so the folder holding it stays.
bool emptyFolderAt(int dirfd, const QByteArray& path, RemovalFailure* why) {
  DIR* d = ::fdopendir(dirfd);
  if (!d) {
    why->note(path, errno);
    ::close(dirfd);
    return false;
  }
  bool ok = true;
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    struct stat st;
    const QByteArray child = path + '/' + n;
    if (::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      why->note(child, errno);
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (crossesMountAt(::dirfd(d), n, child)) {
        qCWarning(lcFiles) << "mount point skipped, not removed:" << decodePath(child);
        why->reported = true;
        ok = false;
        continue;
      }
      const int sub = ::openat(::dirfd(d), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) why->note(child, errno);
      if (sub < 0 || !emptyFolderAt(sub, child, why)) ok = false;
      if (::unlinkat(::dirfd(d), n, AT_REMOVEDIR) != 0) {
        why->note(child, errno);
        ok = false;
      }
    } else if (::unlinkat(::dirfd(d), n, 0) != 0) {
      why->note(child, errno);
      ok = false;
    }
  }
  ::closedir(d);
  return ok;
}

// Notes in `made` (when given) the identity of what the handle names: the item a copy made.
void noteMade(int fd, std::optional<FileIdentity>* made) {
  struct stat st;
  if (made && ::fstat(fd, &st) == 0) *made = identityOf(st);
}

// Removes the entry `name` of the open folder `dirfd` (at `path`) for good, only while it is still
// `seen`: a folder is opened without following a link, checked again on its handle, and emptied
// through it. A mount point is left alone.
bool removeAt(int dirfd, const char* name, const QByteArray& path, const FileIdentity& seen) {
  struct stat st;
  // Gone or replaced since it was seen: nothing of it to remove, and nothing else is.
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || identityOf(st) != seen) return false;
  RemovalFailure why;
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dirfd, name, 0) == 0) return true;
    logNotRemoved(decodePath(path), errno, why);
    return false;
  }
  if (crossesMountAt(dirfd, name, path)) {
    qCWarning(lcFiles) << "mount point skipped, not removed:" << decodePath(path);
    return false;
  }
  const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    logNotRemoved(decodePath(path), errno, why);
    return false;
  }
  if (::fstat(fd, &st) != 0 || identityOf(st) != seen) {
    ::close(fd);
    return false;
  }
  emptyFolderAt(fd, path, &why);
  if (::unlinkat(dirfd, name, AT_REMOVEDIR) == 0) return true;
  logNotRemoved(decodePath(path), errno, why);
  return false;
}

bool copyFileAt(int fromDir, const char* fromName, int toDir, const char* toName, const struct stat& st,
                std::optional<FileIdentity>* made) {
  const int in = ::openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  noteMade(out, made);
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
// `made` (when given) gets the identity of the item made at `toName`, as soon as it is made.
bool copyAt(int fromDir, const char* fromName, int toDir, const char* toName, std::optional<FileIdentity>* made = nullptr) {
  struct stat st;
  if (::fstatat(fromDir, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(st.st_mode)) return copyFileAt(fromDir, fromName, toDir, toName, st, made);
  if (S_ISLNK(st.st_mode)) {
    QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlinkat(fromDir, fromName, target.data(), size_t(target.size()));
    if (n < 0 || n >= target.size()) return false;
    target.truncate(n);
    return ::symlinkat(target.constData(), toDir, toName) == 0;  // whole at once: nothing to take back
  }
  if (!S_ISDIR(st.st_mode)) return false;  // devices, sockets and pipes are not copied
  if (::mkdirat(toDir, toName, 0700) != 0) return false;
  const int src = ::openat(fromDir, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int dst = ::openat(toDir, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dst >= 0) noteMade(dst, made);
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

// One Trash: its files and info folders, and the top of the volume it serves (empty for the home
// Trash, whose records hold absolute paths).
struct TrashPlace {
  QString files, info, top;
};

// The freedesktop move: reserve a name by writing its record in full first, then rename the item
// itself (a link as a link) into the Trash; the record goes again when the move fails, so a full
// disk never leaves an item in the Trash without its record. Gives the new path, or the errno.
std::optional<QString> trashInto(const QString& path, const TrashPlace& t, int* error) {
  const QString name = QFileInfo(path).fileName();
  *error = EINVAL;
  if (name.isEmpty()) return std::nullopt;
  // Records of a volume's Trash name the item relative to the volume's top.
  QString recorded = path;
  if (!t.top.isEmpty() && t.top != QLatin1String("/") && path.startsWith(t.top + u'/')) recorded = path.mid(t.top.size() + 1);
  // Every byte of the path percent-encoded except "/": a newline must not split the record.
  const QByteArray record = "[Trash Info]\nPath=" + QByteArray(encodePath(recorded)).toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
  for (int n = 0; n < 10000; ++n) {
    const QString candidate = n == 0 ? name : name + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString infoPath = t.info + u'/' + candidate + QStringLiteral(".trashinfo");
    const int fd = ::open(enc(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = errno;
      return std::nullopt;
    }
    bool written = writeAll(fd, record, infoPath);
    int err = written ? 0 : errno;
    if (::close(fd) != 0 && written) written = false, err = errno;
    if (written && renameNoReplace(path, t.files + u'/' + candidate, &err)) return t.files + u'/' + candidate;
    ::unlink(enc(infoPath).constData());
    *error = err;
    if (!written || err != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// A folder that must be a real folder of its own (never a link), made private when missing.
bool ownFolder(const QString& path, bool create) {
  const QByteArray p = enc(path);
  if (create) ::mkdir(p.constData(), 0700);
  struct stat st;
  return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount that holds `path` (the longest mount point it lies under).
MountEntry volumeOf(const QString& path) {
  const QByteArray p = enc(path);
  MountEntry best{"/", {}};
  for (const MountEntry& m : mounts())
    if ((m.point.size() > best.point.size() && (p == m.point || p.startsWith(m.point + '/'))) || m.point == best.point) best = m;
  return best;
}

QString volumeTop(const QString& path) { return decodePath(volumeOf(path).point); }

// The volume's Trash for this user, as the freedesktop.org Trash rules allow it (see
// volumeTrashFolder): never on a mount any account may write, never a folder another made.
std::optional<TrashPlace> volumeTrash(const MountEntry& volume, bool create) {
  if (!trashableMount(volume)) return std::nullopt;
  const QString top = decodePath(volume.point);
  const std::optional<QString> trash = volumeTrashFolder(top, create);
  if (!trash) return std::nullopt;
  TrashPlace t{*trash + QStringLiteral("/files"), *trash + QStringLiteral("/info"), top};
  if (!ownFolder(t.files, create) || !ownFolder(t.info, create)) return std::nullopt;
  return t;
}

}  // namespace

bool writeFileAtomically(const QString& file, const QByteArray& data, QString* error) {
  auto fail = [error](int err) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(err));
    return false;
  };
  const QFileInfo fi(file);
  const QString temp = fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".") +
                       QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".new");
  const QByteArray t = enc(temp);
  const int fd = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  bool ok = writeAll(fd, data, file);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  // Only a complete copy replaces the file; otherwise the old one stays as it was.
  if (ok && ::rename(t.constData(), enc(file).constData()) == 0) return true;
  if (ok) err = errno;
  ::unlink(t.constData());
  qCWarning(lcFiles) << "could not write" << file << std::strerror(err);
  return fail(err);
}

void setWriteFailureForTesting(std::function<bool(const QString& path)> fails) {
  QMutexLocker lock(&writeHookLock);
  writeHook() = std::move(fails);
}

void setCopyHookForTesting(std::function<void(const QString& to)> hook) {
  QMutexLocker lock(&testHookLock);
  copyHook() = std::move(hook);
}

void setTrashRemovalHookForTesting(std::function<void(const TrashFolder&)> hook) {
  QMutexLocker lock(&testHookLock);
  trashRemovalHook() = std::move(hook);
}

namespace {
// A folder of the Trash, opened at `name` of `dirfd` without following a link: the user's, and
// writable by no one else. -1 otherwise.
int openTrashPart(int dirfd, const QByteArray& name) {
  const int fd = ::openat(dirfd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}
}  // namespace

OpenTrash::OpenTrash(const TrashFolder& trash) : trash_(trash) {
  const QFileInfo files(trash.files);
  if (!files.isAbsolute() || files.fileName().isEmpty()) return;
  const int root = openTrashPart(AT_FDCWD, enc(files.path()));
  if (root < 0) {
    qCWarning(lcFiles) << "Trash not emptied: not a folder of this user's alone:" << files.path();
    return;
  }
  files_ = openTrashPart(root, enc(files.fileName()));
  // Records are removed only from the info folder beside the files folder.
  const QFileInfo info(trash.info);
  if (files_ >= 0 && !trash.info.isEmpty() && info.path() == files.path()) info_ = openTrashPart(root, enc(info.fileName()));
  ::close(root);
  std::function<void(const TrashFolder&)> hook;
  {
    QMutexLocker lock(&testHookLock);
    hook = trashRemovalHook();
  }
  if (hook && files_ >= 0) hook(trash_);
}

OpenTrash::~OpenTrash() {
  if (files_ >= 0) ::close(files_);
  if (info_ >= 0) ::close(info_);
}

QStringList OpenTrash::names() const {
  QStringList out;
  if (files_ < 0) return out;
  // A handle of its own for the listing: the files folder's stays for the removals.
  const int fd = ::openat(files_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return out;
  }
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    out << decodePath(QByteArray(n));
  }
  ::closedir(d);
  return out;
}

bool OpenTrash::remove(const QString& name, const std::optional<FileIdentity>& seen) {
  const QByteArray n = enc(name);
  if (files_ < 0 || !seen || n.isEmpty() || n.contains('/') || n == "." || n == "..") return false;
  if (!removeAt(files_, n.constData(), enc(trash_.files) + '/' + n, *seen)) return false;
  // The record goes with the item, and only a record (a regular file).
  const QByteArray record = n + ".trashinfo";
  struct stat st;
  if (info_ >= 0 && ::fstatat(info_, record.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    ::unlinkat(info_, record.constData(), 0);
  return true;
}

QList<TrashFolder> trashFolders() {
  QList<TrashFolder> out{TrashFolder{trashFilesFolder(), trashInfoFolder(), {}}};
  for (const MountEntry& m : mounts()) {
    const std::optional<TrashPlace> t = volumeTrash(m, false);
    if (!t || t->files == out.first().files) continue;
    if (std::any_of(out.begin(), out.end(), [&](const TrashFolder& f) { return f.files == t->files; })) continue;
    out.append(TrashFolder{t->files, t->info, t->top});
  }
  return out;
}

bool trashFolderSafe(const TrashFolder& t) {
  // Each folder that is there must be a real one; a missing "info" folder only means no records.
  struct stat st;
  for (const QString& p : {QFileInfo(t.files).path(), t.files, t.info}) {
    if (p.isEmpty() || ::lstat(enc(p).constData(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

namespace {
// The Trash (of this user's) whose files folder holds the path directly.
std::optional<TrashFolder> holdingTrash(const QString& path) {
  if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return std::nullopt;
  const QFileInfo fi(path);
  if (fi.fileName().isEmpty() || fi.fileName() == QLatin1String("..")) return std::nullopt;
  const QString parent = fi.path();
  for (const TrashFolder& t : trashFolders())
    if (parent == t.files) return t;
  return std::nullopt;
}
}  // namespace

bool isInTrash(const QString& path) { return holdingTrash(path).has_value(); }

QString trashInfoRecord(const QString& inTrash) { return isInTrash(inTrash) ? infoRecordFor(inTrash) : QString(); }

namespace {
// An item that may leave the Trash at all: in one of this user's Trash folders, owned by the user
// the program runs as, towards a clean absolute place.
std::optional<TrashFolder> takeableFromTrash(const QString& inTrash, const QString& original) {
  const std::optional<TrashFolder> t = holdingTrash(inTrash);
  if (!t || !QDir::isAbsolutePath(original) || QDir::cleanPath(original) != original || original == QLatin1String("/"))
    return std::nullopt;
  struct stat st;
  if (!lstatPath(inTrash, &st) || st.st_uid != ::geteuid()) return std::nullopt;
  return t;
}

// The place as the system will reach it: its nearest existing folder resolved through links.
QString resolvedPlace(const QString& original) {
  QString existing = QFileInfo(original).path();
  QString rest = QFileInfo(original).fileName();
  while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
    rest = QFileInfo(existing).fileName() + u'/' + rest;
    existing = QFileInfo(existing).path();
  }
  const QString real = QFileInfo(existing).canonicalFilePath();
  if (real.isEmpty()) return original;
  return real == QLatin1String("/") ? u'/' + rest : real + u'/' + rest;
}

// Where a put-back starts its walk that follows no link: a volume's top for its Trash (nothing
// when the place is not on it), else the home for a place in it, else the root.
std::optional<QString> putBackAnchor(const TrashFolder& t, const QString& original) {
  if (!t.top.isEmpty()) {
    if (t.top != QLatin1String("/") && !original.startsWith(t.top + u'/')) return std::nullopt;
    return t.top;
  }
  const QString home = homeFolder();
  return home != QLatin1String("/") && original.startsWith(home + u'/') ? home : QStringLiteral("/");
}

// Whether what exists of the place's folders below the anchor holds no link.
bool linkFreeBelow(const QString& anchor, const QString& original) {
  QString existing = QFileInfo(original).path();
  while (existing.size() > anchor.size() && !existsNoFollow(existing)) existing = QFileInfo(existing).path();
  const QString a = QFileInfo(anchor).canonicalFilePath(), e = QFileInfo(existing).canonicalFilePath();
  if (a.isEmpty() || e.isEmpty()) return false;
  const QString below = existing.mid(anchor == QLatin1String("/") ? 0 : anchor.size());
  return e == (a == QLatin1String("/") ? below : a + below);
}
}  // namespace

bool putBackAllowed(const QString& inTrash, const QString& original) {
  const std::optional<TrashFolder> t = takeableFromTrash(inTrash, original);
  if (!t) return false;
  const std::optional<QString> anchor = putBackAnchor(*t, original);
  if (!anchor || !linkFreeBelow(*anchor, original)) return false;
  const QString place = resolvedPlace(original);
  // A volume's Trash gives back only onto that volume: a link on the volume (made by whoever
  // wrote on it) must not lead into the home.
  if (!t->top.isEmpty()) return volumeTop(place) == t->top && (t->top == QLatin1String("/") || place.startsWith(t->top + u'/'));
  const QString home = QFileInfo(homeFolder()).canonicalFilePath();
  return !home.isEmpty() && home != QLatin1String("/") && place.startsWith(home + u'/');
}
std::optional<QString> moveToTrash(const QString& path) { return moveToTrash(path, nullptr); }

std::optional<QString> moveToTrash(const QString& path, QString* why) {
  struct stat st;
  auto fail = [why, &path](int err) -> std::optional<QString> {
    // An item gone since it was listed is where it was asked to go: out of the way.
    if (err != ENOENT) qCWarning(lcTrash) << "not moved to the Trash:" << path << std::strerror(err);
    if (why) *why = QString::fromLocal8Bit(std::strerror(err));
    return std::nullopt;
  };
  if (!QDir::isAbsolutePath(path) || !lstatPath(path, &st)) return fail(ENOENT);
  int err = EXDEV;
  if (ensureHomeTrash()) {
    if (std::optional<QString> out = trashInto(path, TrashPlace{trashFilesFolder(), trashInfoFolder(), {}}, &err)) return out;
    if (err != EXDEV) return fail(err);
  } else if (volumeTop(path) == volumeTop(appDataFolder())) {
    return fail(ENOTDIR);  // the home Trash is broken, and it is this item's Trash
  }
  // Another volume than the home Trash's: that volume's own Trash, made in the freedesktop layout.
  const std::optional<TrashPlace> volume = volumeTrash(volumeOf(path), true);
  if (!volume) return fail(err);
  if (std::optional<QString> out = trashInto(path, *volume, &err)) return out;
  return fail(err);
}

QHash<QString, QString> trashedSince(const QDateTime& notBefore) {
  QHash<QString, QString> items;
  QHash<QString, QDateTime> dates;
  for (const TrashFolder& t : trashFolders()) {
    if (!trashFolderSafe(t)) continue;
    const QStringList records = QDir(t.info).entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& record : records) {
      const std::optional<QByteArray> text = readOutsideFile(t.info + u'/' + record, 64 * 1024, Links::refuse);
      if (!text) continue;
      const std::optional<TrashRecord> r = readTrashRecord(*text, t.top);
      // Records keep local time to the second.
      if (!r || !r->deleted.isValid() || r->deleted < notBefore.addSecs(-1)) continue;
      const QString& named = r->path;
      const QDateTime& when = r->deleted;
      const QString item = t.files + u'/' + record.chopped(int(sizeof ".trashinfo") - 1);
      if (!existsNoFollow(item) || (dates.contains(named) && when < dates.value(named))) continue;
      items.insert(named, item);
      dates.insert(named, when);
    }
  }
  return items;
}

namespace {
// copyTreeNoReplace into the name `name` of the open folder `parent` (`to`: the same place, for
// the hook and the log).
bool copyTreeNoReplaceAt(const QString& from, int parent, const QByteArray& name, const QString& to) {
  struct stat st;
  if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
  if (const auto hook = currentCopyHook()) hook(to);
  // The first item is made exclusively (never over one that appeared meanwhile) and its identity
  // kept: a failed copy takes back only that item, never what another process put there.
  std::optional<FileIdentity> made;
  const bool ok = copyAt(AT_FDCWD, enc(from).constData(), parent, name.constData(), &made);
  if (!ok) {
    qCWarning(lcFiles) << "not copied:" << from << "to" << to << std::strerror(errno);
    if (made) removeAt(parent, name.constData(), enc(to), *made);
  }
  return ok;
}
}  // namespace

namespace {
// The folder that is to hold `place`, reached from `anchor` (the home or a volume's top: the
// system's own path) without following any link below it; the missing folders are made. -1 when
// a link, something other than a folder, or a failure stands on the way.
int openPlaceFolder(const QString& anchor, const QString& place) {
  const QString parent = QFileInfo(place).path();
  const int root = ::open(enc(anchor).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0 || parent == anchor) return root;
  const QByteArray rest = enc(parent.mid(anchor == QLatin1String("/") ? 1 : anchor.size() + 1));
  // The kernel's own walk where it has one: a link (ELOOP) or a way out (EXDEV) ends it.
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd = int(::syscall(SYS_openat2, root, rest.constData(), &how, sizeof how));
  if (fd >= 0 || errno == ELOOP || errno == EXDEV) {
    ::close(root);
    return fd;
  }
  // Otherwise (a folder to make, or no such call here) one name at a time, each opened without
  // following a link.
  int at = root;
  for (const QByteArray& name : rest.split('/')) {
    int next = -1;
    if (!name.isEmpty() && name != "." && name != "..") {
      next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0 && errno == ENOENT && (::mkdirat(at, name.constData(), 0777) == 0 || errno == EEXIST))
        next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ::close(at);
    if (next < 0) return -1;
    at = next;
  }
  return at;
}
}  // namespace

bool putBack(const QString& inTrash, const QString& original) {
  // A volume's Trash gives back only onto that volume.
  const std::optional<TrashFolder> held = holdingTrash(inTrash);
  const bool clean = QDir::isAbsolutePath(original) && QDir::cleanPath(original) == original && original != QLatin1String("/");
  const std::optional<QString> anchor = held && clean ? putBackAnchor(*held, original) : std::nullopt;
  // The place's folders are made (links on the way never followed: from the volume's top, the
  // home, or else the root) even when the copy has gone from the Trash meanwhile.
  const int parent = anchor ? openPlaceFolder(*anchor, original) : -1;
  if (!anchor || !takeableFromTrash(inTrash, original)) {
    qCWarning(lcTrash) << "not put back: not this user's item of a Trash, or not towards a clean place:" << inTrash;
    if (parent >= 0) ::close(parent);
    return false;
  }
  if (parent < 0) {
    qCWarning(lcTrash) << "not put back:" << inTrash << "to" << original << "(a link or no folder on the way)";
    return false;
  }
  const QByteArray name = enc(QFileInfo(original).fileName());
  int err = 0;
  bool moved = renameNoReplaceAt(inTrash, parent, name.constData(), &err);
  if (!moved && err == EXDEV) {
    // Across volumes: copy (never replacing), then remove the Trash copy.
    moved = copyTreeNoReplaceAt(inTrash, parent, name, original);
    if (moved) removeNoFollow(inTrash);
  } else if (!moved) {
    qCWarning(lcTrash) << "not put back:" << inTrash << "to" << original << std::strerror(err);
  }
  ::close(parent);
  // The record goes only with the item: what is still in the Trash keeps it, so it can come back.
  if (!moved || existsNoFollow(inTrash)) return moved;
  const QString info = infoRecordFor(inTrash);
  if (!info.isEmpty()) ::unlink(enc(info).constData());
  return true;
}

bool removeNoFollow(const QString& path) {
  struct stat st;
  RemovalFailure why;
  if (!lstatPath(path, &st)) {
    logNotRemoved(path, errno, why);
    return false;
  }
  const QByteArray p = enc(path);
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(p.constData()) == 0) return true;
    logNotRemoved(path, errno, why);
    return false;
  }
  // A mount point is never emptied nor removed.
  if (isMountPoint(p)) {
    qCWarning(lcFiles) << "mount point skipped, not removed:" << path;
    return false;
  }
  const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    logNotRemoved(path, errno, why);
    return false;
  }
  emptyFolderAt(fd, p, &why);
  if (::rmdir(p.constData()) == 0) return true;
  logNotRemoved(path, errno, why);
  return false;
}

bool removeEmptyFolder(const QString& path) { return ::rmdir(enc(path).constData()) == 0; }

bool copyTreeNoReplace(const QString& from, const QString& to) {
  if (existsNoFollow(to)) return false;
  const QFileInfo place(to);
  const int parent = ::open(enc(place.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) {
    qCWarning(lcFiles) << "not copied:" << from << "to" << to << std::strerror(errno);
    return false;
  }
  const bool ok = copyTreeNoReplaceAt(from, parent, enc(place.fileName()), to);
  ::close(parent);
  return ok;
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

bool canListFolder(const QString& folder) {
  DIR* d = ::opendir(enc(folder).constData());
  if (!d) return false;
  ::closedir(d);
  return true;
}

bool existsNoFollow(const QString& path) {
  struct stat st;
  return lstatPath(path, &st);
}

std::optional<FileIdentity> identity(const QString& path) {
  struct stat st;
  if (!lstatPath(path, &st)) return std::nullopt;
  return identityOf(st);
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
