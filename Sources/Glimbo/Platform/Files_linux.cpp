// The file gate: every permanent removal passes here, and the Trash's moves (Trash_linux.cpp) act
// through its helpers. Nothing in this file follows a symbolic link when it acts on an item.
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

#include "Platform/Files.h"
#include "Platform/Files_linux.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/PathBytes.h"
#include "Platform/Trash.h"
#include "Platform/Walker.h"

namespace Platform {
using namespace gate;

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

}  // namespace

namespace gate {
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
}  // namespace gate

namespace {

QMutex testHookLock;
std::function<void(const QString&)>& copyHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
std::function<void(const QString&)> currentCopyHook() {
  QMutexLocker lock(&testHookLock);
  return copyHook();
}
}  // namespace

namespace gate {
bool lstatPath(const QString& path, struct stat* st) {
  return !path.isEmpty() && ::lstat(enc(path).constData(), st) == 0;
}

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
}  // namespace gate

namespace {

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

}  // namespace

namespace gate {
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
}  // namespace gate

namespace {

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

namespace gate {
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
}  // namespace gate

namespace gate {
int openFolderBeneath(const QString& anchor, const QString& folder, bool make) {
  const int root = ::open(enc(anchor).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0 || folder == anchor) return root;
  const QByteArray rest = enc(folder.mid(anchor == QLatin1String("/") ? 1 : anchor.size() + 1));
  // The kernel's own walk where it has one: a link (ELOOP) or a way out (EXDEV) ends it.
  struct open_how how {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd = int(::syscall(SYS_openat2, root, rest.constData(), &how, sizeof how));
  if (fd >= 0 || errno == ELOOP || errno == EXDEV || (errno == ENOENT && !make) || errno == ENOTDIR) {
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
      if (make && next < 0 && errno == ENOENT && (::mkdirat(at, name.constData(), 0777) == 0 || errno == EEXIST))
        next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ::close(at);
    if (next < 0) return -1;
    at = next;
  }
  return at;
}
}  // namespace gate

namespace gate {
int openHolder(const QString& path, QByteArray* name) {
  const QString clean = QDir::cleanPath(path);
  if (!QDir::isAbsolutePath(clean) || clean == QLatin1String("/")) return -1;
  const QString home = QDir::cleanPath(homeFolder());
  const bool underHome = home.size() > 1 && clean.startsWith(home + u'/');
  *name = enc(QFileInfo(clean).fileName());
  return openFolderBeneath(underHome ? home : QStringLiteral("/"), QFileInfo(clean).path(), false);
}
}  // namespace gate

bool removeSeen(const QString& path, const FileIdentity& seen) {
  QByteArray name;
  const int holder = openHolder(path, &name);
  if (holder < 0) {
    qCWarning(lcFiles) << "not removed:" << path << "(a link or no folder on the way)";
    return false;
  }
  const bool removed = removeAt(holder, name.constData(), enc(path), seen);
  ::close(holder);
  return removed;
}

bool reachedWithoutLinks(const QString& path) {
  QByteArray name;
  const int holder = openHolder(path, &name);
  if (holder < 0) return false;
  struct stat st;
  const bool plain = ::fstatat(holder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
  ::close(holder);
  return plain;
}

bool ownPlainFolder(const QString& path) {
  struct stat st;
  return lstatPath(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

namespace {
// One step of a way that no one else may change: `st`, a folder inside the folder `holder`.
bool trustedStep(const struct stat& holder, const struct stat& st) {
  const uid_t me = ::geteuid();
  if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != me)) return false;
  // Where others may write, they could rename this folder away and leave a link in its place;
  // the sticky bit keeps that to the folder's owner, the user.
  return !(holder.st_mode & 022) || ((holder.st_mode & S_ISVTX) && st.st_uid == me);
}

// The way from `anchor` (followed as it is: the root, or the home) down to `path` below it, each
// folder opened without following a link and judged by trustedStep.
FolderPlace::Kind safeWayFrom(const QString& anchor, const QString& path) {
  using Kind = FolderPlace::Kind;
  int at = ::open(enc(anchor).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat holder;
  if (at < 0 || ::fstat(at, &holder) != 0) {
    if (at >= 0) ::close(at);
    return Kind::refused;
  }
  const QString below = path.mid(anchor == QLatin1String("/") ? 1 : anchor.size() + 1);
  for (const QByteArray& name : enc(below).split('/')) {
    if (name.isEmpty()) continue;
    struct stat st;
    if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      ::close(at);
      // What is missing is made later by the user's programs: fine where no one else may write.
      return err == ENOENT && !(holder.st_mode & 022) ? Kind::missing : Kind::refused;
    }
    if (!trustedStep(holder, st)) {
      ::close(at);
      return Kind::refused;
    }
    const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    if (next < 0 || ::fstat(next, &holder) != 0 || holder.st_ino != st.st_ino || holder.st_dev != st.st_dev) {
      if (next >= 0) ::close(next);
      return Kind::refused;
    }
    at = next;
  }
  ::close(at);
  return holder.st_uid == ::geteuid() ? Kind::there : Kind::refused;
}

// The anchor of a way to `path`: the home for a place in it, else the root.
QString anchorOf(const QString& path) {
  const QString home = QDir::cleanPath(homeFolder());
  return home.size() > 1 && path.startsWith(home + u'/') ? home : QStringLiteral("/");
}

// The places a followed link may never lead to, nor above: the home and the user's folders.
bool leadsToTheUsersFiles(const QString& place) {
  const QString home = QDir::cleanPath(homeFolder());
  QStringList kept = xdgUserFolders(home, configFolder());
  kept << home;
  for (const QString& k : QStringList(kept)) kept << QFileInfo(k).canonicalFilePath();
  for (const QString& k : kept)
    if (!k.isEmpty() && (k == place || k.startsWith(place + u'/') || place == QLatin1String("/"))) return true;
  return false;
}
}  // namespace

FolderPlace::Kind safeWay(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  if (!QDir::isAbsolutePath(clean)) return FolderPlace::Kind::refused;
  return safeWayFrom(anchorOf(clean), clean);
}

FolderPlace folderPlace(const QString& folder, bool oneLink) {
  using Kind = FolderPlace::Kind;
  const QString clean = QDir::cleanPath(folder);
  if (!QDir::isAbsolutePath(clean) || clean == QLatin1String("/")) return {Kind::refused, {}};
  if (reachedWithoutLinks(clean)) return {Kind::there, clean};
  // The first link on the way, each step read without following one.
  const QString anchor = anchorOf(clean);
  QString at = anchor == QLatin1String("/") ? QString() : anchor;
  const QStringList steps = clean.mid(at.size() + 1).split(u'/', Qt::SkipEmptyParts);
  struct stat st;
  qsizetype i = 0;
  for (; i < steps.size(); ++i) {
    at += u'/' + steps[i];
    if (!lstatPath(at, &st)) return {Kind::missing, {}};
    if (S_ISLNK(st.st_mode)) break;
    if (!S_ISDIR(st.st_mode)) return {Kind::missing, {}};
  }
  if (i == steps.size()) return {Kind::refused, {}};  // changed while it was read
  const QString link = at;
  const QString home = QDir::cleanPath(homeFolder());
  const bool sandbox = link.startsWith(home + QStringLiteral("/.var/app/")) || link.startsWith(home + QStringLiteral("/snap/"));
  if (!oneLink || sandbox || st.st_uid != ::geteuid()) {
    qCWarning(lcFolders) << "not read:" << folder << "- a link another program or account may have made:" << link;
    return {Kind::refused, {}};
  }
  QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
  const ssize_t n = ::readlink(enc(link).constData(), target.data(), size_t(target.size()));
  if (n <= 0 || n >= target.size()) return {Kind::refused, {}};
  target.truncate(n);
  QString to = decodePath(target);
  if (!QDir::isAbsolutePath(to)) to = QFileInfo(link).path() + u'/' + to;
  to = QDir::cleanPath(to);
  const QStringList beyond = steps.mid(i + 1);
  const QString place = beyond.isEmpty() ? to : QDir::cleanPath(to + u'/' + beyond.join(u'/'));
  if (leadsToTheUsersFiles(to) || leadsToTheUsersFiles(place)) {
    qCWarning(lcFolders) << "not read:" << folder << "- its link leads to the home or the user's own folders:" << to;
    return {Kind::refused, {}};
  }
  const Kind way = safeWay(place);
  if (way == Kind::refused)
    qCWarning(lcFolders) << "not read:" << folder << "- the way to" << place << "passes a link or a folder others may change";
  return {way, way == Kind::there ? place : QString()};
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
