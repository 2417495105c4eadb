// The Trash: moving an item there (its record written first) and putting it back without ever
// replacing anything; which mounts and folders may be this user's Trash, and what a Trash's
// records may name.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Files_linux.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/OutsideFiles.h"
#include "Platform/PathBytes.h"
#include "Platform/Trash.h"

namespace Platform {
using namespace gate;

namespace {

QMutex ownerHookLock;
std::function<std::optional<uint>(const QString&)>& ownerHook() {
  static std::function<std::optional<uint>(const QString&)> hook;
  return hook;
}

// The item itself (a link as a link) and its owner, as a test may pretend it.
bool lstatOwned(const QString& path, struct stat* st, uint* owner) {
  if (path.isEmpty() || ::lstat(encodePath(path).constData(), st) != 0) return false;
  *owner = uint(st->st_uid);
  QMutexLocker lock(&ownerHookLock);
  if (ownerHook())
    if (const std::optional<uint> pretended = ownerHook()(path)) *owner = *pretended;
  return true;
}

bool under(const QByteArray& path, const char* root) {
  const QByteArray r(root);
  return path == r || path.startsWith(r + '/');
}

}  // namespace

bool trashableMount(const MountEntry& m) {
  static const QSet<QByteArray> kernelTypes = {
      "proc",      "sysfs",  "devtmpfs", "devpts", "securityfs", "debugfs",     "tracefs",    "configfs",
      "fusectl",   "mqueue", "hugetlbfs", "bpf",   "pstore",     "efivarfs",    "binfmt_misc", "autofs",
      "rpc_pipefs", "nsfs",  "selinuxfs", "cgroup", "cgroup2"};
  if (!m.point.startsWith('/') || kernelTypes.contains(m.type)) return false;
  if (under(m.point, "/proc") || under(m.point, "/sys") || under(m.point, "/dev")) return false;
  if (under(m.point, "/run")) {
    // Only a disk of its own under /run/media/<user>/.
    const QList<QByteArray> parts = m.point.split('/');  // "", "run", "media", user, disk…
    return parts.size() >= 5 && parts[2] == "media" && !parts[3].isEmpty() && !parts[4].isEmpty();
  }
  return !(m.point == "/tmp" && m.type == "tmpfs");
}

bool privateFolder(const QString& path) {
  struct stat st;
  uint owner = 0;
  return lstatOwned(path, &st, &owner) && S_ISDIR(st.st_mode) && owner == uint(::geteuid()) && (st.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString& path) {
  ::mkdir(encodePath(path).constData(), 0700);
  return privateFolder(path);
}

std::optional<QString> volumeTrashFolder(const QString& top, bool create) {
  if (!QDir::isAbsolutePath(top)) return std::nullopt;
  const QString uid = QString::number(::geteuid());
  const QString base = top == QLatin1String("/") ? QString() : top;
  auto take = [create](const QString& folder) { return create ? makePrivateFolder(folder) : privateFolder(folder); };
  // The administrator's shared ".Trash": a real folder of root's, sticky so no one removes
  // another's folder in it.
  const QString shared = base + QStringLiteral("/.Trash");
  struct stat st;
  uint owner = 0;
  if (lstatOwned(shared, &st, &owner)) {
    if (S_ISDIR(st.st_mode) && owner == 0 && (st.st_mode & S_ISVTX)) {
      if (take(shared + u'/' + uid)) return shared + u'/' + uid;
    } else {
      qCWarning(lcTrash) << "not a Trash: a real folder of root's with the sticky bit expected at" << shared;
    }
  }
  const QString own = base + QStringLiteral("/.Trash-") + uid;
  if (take(own)) return own;
  if (QFileInfo::exists(own)) qCWarning(lcTrash) << "not this user's Trash (owner, mode or link):" << own;
  return std::nullopt;
}

void setOwnerForTesting(std::function<std::optional<uint>(const QString& path)> owner) {
  QMutexLocker lock(&ownerHookLock);
  ownerHook() = std::move(owner);
}

std::optional<TrashRecord> readTrashRecord(const QByteArray& text, const QString& top) {
  QByteArray path, date;
  bool inGroup = false, hasPath = false, hasDate = false;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith('[')) {
      inGroup = line == "[Trash Info]";
      continue;
    }
    if (!inGroup) continue;
    if (!hasPath && line.startsWith("Path=")) {
      path = QByteArray::fromPercentEncoding(line.mid(5));
      hasPath = true;
    } else if (!hasDate && line.startsWith("DeletionDate=")) {
      date = line.mid(13).trimmed();
      hasDate = true;
    }
  }
  if (path.isEmpty() || path.contains('\0')) return std::nullopt;
  const QString named = decodePath(path);
  if (named.split(u'/').contains(QStringLiteral(".."))) return std::nullopt;
  QString place;
  if (QDir::isAbsolutePath(named)) place = QDir::cleanPath(named);
  else if (!top.isEmpty()) place = QDir::cleanPath(top + u'/' + named);
  else return std::nullopt;  // the home Trash records absolute places
  if (place == QLatin1String("/") || place == top) return std::nullopt;
  if (!top.isEmpty() && top != QLatin1String("/") && !place.startsWith(top + u'/')) return std::nullopt;
  return TrashRecord{place, QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate)};
}

// ---- Moves to the Trash and back ----
namespace {

QMutex trashHookLock;
std::function<void(const TrashFolder&)>& trashRemovalHook() {
  static std::function<void(const TrashFolder&)> hook;
  return hook;
}
std::function<void(const QString&)>& trashMoveHookSlot() {
  static std::function<void(const QString&)> hook;
  return hook;
}
std::function<void(const QString&)> trashMoveHook() {
  QMutexLocker lock(&trashHookLock);
  return trashMoveHookSlot();
}

// Private folder creation, one level, success when it exists as a real folder afterwards.
bool ensureFolder(const QString& path) {
  const QByteArray p = encodePath(path);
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

// Renames the entry `fromName` of `fromDir` to the name `toName` of `toDir`, never replacing what
// is there.
bool renameNoReplaceAt(int fromDir, const char* fromName, int toDir, const char* toName, int* err) {
  if (::renameat2(fromDir, fromName, toDir, toName, RENAME_NOREPLACE) == 0) return true;
  *err = errno;
  if (*err != EINVAL && *err != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: claim the place first so that nothing is replaced.
  struct stat st;
  if (::fstatat(fromDir, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) return *err = errno, false;
  if (S_ISDIR(st.st_mode)) {
    if (::mkdirat(toDir, toName, 0700) != 0) return *err = errno, false;
    // rename(2) may replace only the empty folder just made.
    if (::renameat(fromDir, fromName, toDir, toName) == 0) return true;
    *err = errno;
    ::unlinkat(toDir, toName, AT_REMOVEDIR);
    return false;
  }
  if (::linkat(fromDir, fromName, toDir, toName, 0) != 0) return *err = errno, false;
  ::unlinkat(fromDir, fromName, 0);
  return true;
}

bool renameNoReplaceAt(const QString& from, int toDir, const char* toName, int* err) {
  return renameNoReplaceAt(AT_FDCWD, encodePath(from).constData(), toDir, toName, err);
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

// A folder that must be a real folder of its own (never a link), made private when missing.
bool ownFolder(const QString& path, bool create) {
  const QByteArray p = encodePath(path);
  if (create) ::mkdir(p.constData(), 0700);
  struct stat st;
  return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount that holds `path` (the longest mount point it lies under).
MountEntry volumeOf(const QString& path) {
  const QByteArray p = encodePath(path);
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

void setTrashMoveHookForTesting(std::function<void(const QString&)> hook) {
  QMutexLocker lock(&trashHookLock);
  trashMoveHookSlot() = std::move(hook);
}

void setTrashRemovalHookForTesting(std::function<void(const TrashFolder&)> hook) {
  QMutexLocker lock(&trashHookLock);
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

namespace {
// A Trash's files and info folders held open for a move, as OpenTrash holds them.
struct HeldTrash {
  int files = -1;
  int info = -1;
  explicit HeldTrash(const TrashPlace& t) {
    const QFileInfo f(t.files), i(t.info);
    if (f.fileName().isEmpty() || i.path() != f.path()) return;
    const int root = openTrashPart(AT_FDCWD, encodePath(f.path()));
    if (root < 0) return;
    files = openTrashPart(root, encodePath(f.fileName()));
    info = openTrashPart(root, encodePath(i.fileName()));
    ::close(root);
  }
  ~HeldTrash() {
    if (files >= 0) ::close(files);
    if (info >= 0) ::close(info);
  }
  HeldTrash(const HeldTrash&) = delete;
  HeldTrash& operator=(const HeldTrash&) = delete;
  bool open() const { return files >= 0 && info >= 0; }
};

// The freedesktop move: reserve a name by writing its record in full first, then rename the entry
// `name` of the open folder `holder` (the item itself, a link as a link) into the Trash; the
// record goes again when the move fails, so a full disk never leaves an item in the Trash without
// its record. The item is moved only while it is `seen`: what the move took is checked on the
// Trash's side, and put back where it was when it is anything else. Gives the new path, or the
// errno.
std::optional<QString> trashInto(int holder, const QByteArray& name, const QString& path, const FileIdentity& seen,
                                 const TrashPlace& t, int* error) {
  *error = EINVAL;
  const QString shown = decodePath(name);
  if (shown.isEmpty()) return std::nullopt;
  const HeldTrash held(t);
  if (!held.open()) {
    qCWarning(lcTrash) << "not a Trash of this user's alone (a link, another owner, or writable by others):" << QFileInfo(t.files).path();
    *error = ENOTDIR;
    return std::nullopt;
  }
  // Records of a volume's Trash name the item relative to the volume's top.
  QString recorded = path;
  if (!t.top.isEmpty() && t.top != QLatin1String("/") && path.startsWith(t.top + u'/')) recorded = path.mid(t.top.size() + 1);
  // Every byte of the path percent-encoded except "/": a newline must not split the record.
  const QByteArray record = "[Trash Info]\nPath=" + QByteArray(encodePath(recorded)).toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
  for (int n = 0; n < 10000; ++n) {
    const QString candidate = n == 0 ? shown : shown + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
    const QByteArray c = encodePath(candidate), r = c + ".trashinfo";
    const QString infoPath = t.info + u'/' + candidate + QStringLiteral(".trashinfo");
    const int fd = ::openat(held.info, r.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = errno;
      return std::nullopt;
    }
    bool written = writeAll(fd, record, infoPath);
    int err = written ? 0 : errno;
    if (::close(fd) != 0 && written) written = false, err = errno;
    if (written && renameNoReplaceAt(holder, name.constData(), held.files, c.constData(), &err)) {
      struct stat st;
      if (::fstatat(held.files, c.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identityOf(st) == seen)
        return t.files + u'/' + candidate;
      // Something else took the item's place between the check and the move: it goes back.
      int back = 0;
      if (!renameNoReplaceAt(held.files, c.constData(), holder, name.constData(), &back))
        qCWarning(lcTrash) << "moved to the Trash in place of" << path << "and not put back:" << t.files + u'/' + candidate;
      ::unlinkat(held.info, r.constData(), 0);
      *error = ESTALE;
      return std::nullopt;
    }
    ::unlinkat(held.info, r.constData(), 0);
    *error = err;
    if (!written || err != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}
}  // namespace

OpenTrash::OpenTrash(const TrashFolder& trash) : trash_(trash) {
  const QFileInfo files(trash.files);
  if (!files.isAbsolute() || files.fileName().isEmpty()) return;
  const int root = openTrashPart(AT_FDCWD, encodePath(files.path()));
  if (root < 0) {
    qCWarning(lcFiles) << "Trash not emptied: not a folder of this user's alone:" << files.path();
    return;
  }
  files_ = openTrashPart(root, encodePath(files.fileName()));
  // Records are removed only from the info folder beside the files folder.
  const QFileInfo info(trash.info);
  if (files_ >= 0 && !trash.info.isEmpty() && info.path() == files.path()) info_ = openTrashPart(root, encodePath(info.fileName()));
  ::close(root);
  std::function<void(const TrashFolder&)> hook;
  {
    QMutexLocker lock(&trashHookLock);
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
  const QByteArray n = encodePath(name);
  if (files_ < 0 || !seen || n.isEmpty() || n.contains('/') || n == "." || n == "..") return false;
  if (!removeAt(files_, n.constData(), encodePath(trash_.files) + '/' + n, *seen)) return false;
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
    if (p.isEmpty() || ::lstat(encodePath(p).constData(), &st) != 0) continue;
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
std::optional<QString> moveToTrash(const QString& path) { return moveToTrash(path, std::nullopt, nullptr); }

std::optional<QString> moveToTrash(const QString& path, QString* why) { return moveToTrash(path, std::nullopt, why); }

std::optional<QString> moveToTrash(const QString& path, const std::optional<FileIdentity>& seen, QString* why) {
  auto fail = [why, &path](int err) -> std::optional<QString> {
    // An item gone since it was listed is where it was asked to go: out of the way.
    if (err != ENOENT) qCWarning(lcTrash) << "not moved to the Trash:" << path << std::strerror(err);
    if (why) *why = QString::fromLocal8Bit(std::strerror(err));
    return std::nullopt;
  };
  if (!QDir::isAbsolutePath(path)) return fail(ENOENT);
  // The item is checked, and moved, through the folder that holds it, opened once with no link on
  // the way: a folder on the way swapped for a link meanwhile cannot lead the move elsewhere.
  QByteArray name;
  const int holder = openHolder(path, &name);
  if (holder < 0) {
    const int err = errno == ENOENT ? ENOENT : ELOOP;
    if (err != ENOENT) qCWarning(lcTrash) << "not moved to the Trash:" << path << "(a link or no folder on the way)";
    if (why) *why = QString::fromLocal8Bit(std::strerror(err));
    return std::nullopt;
  }
  struct stat st;
  if (::fstatat(holder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || (seen && identityOf(st) != *seen)) {
    ::close(holder);
    return fail(ENOENT);
  }
  const FileIdentity item = identityOf(st);
  if (const auto hook = trashMoveHook()) hook(path);
  int err = EXDEV;
  std::optional<QString> out;
  if (ensureHomeTrash()) {
    out = trashInto(holder, name, path, item, TrashPlace{trashFilesFolder(), trashInfoFolder(), {}}, &err);
  } else if (volumeTop(path) == volumeTop(appDataFolder())) {
    err = ENOTDIR;  // the home Trash is broken, and it is this item's Trash
  }
  // Another volume than the home Trash's: that volume's own Trash, made in the freedesktop layout.
  if (!out && err == EXDEV)
    if (const std::optional<TrashPlace> volume = volumeTrash(volumeOf(path), true)) out = trashInto(holder, name, path, item, *volume, &err);
  ::close(holder);
  return out ? out : fail(err);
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

bool putBack(const QString& inTrash, const QString& original) {
  // A volume's Trash gives back only onto that volume.
  const std::optional<TrashFolder> held = holdingTrash(inTrash);
  const bool clean = QDir::isAbsolutePath(original) && QDir::cleanPath(original) == original && original != QLatin1String("/");
  const std::optional<QString> anchor = held && clean ? putBackAnchor(*held, original) : std::nullopt;
  // The place's folders are made (links on the way never followed: from the volume's top, the
  // home, or else the root) even when the copy has gone from the Trash meanwhile.
  const int parent = anchor ? openFolderBeneath(*anchor, QFileInfo(original).path(), true) : -1;
  if (!anchor || !takeableFromTrash(inTrash, original)) {
    qCWarning(lcTrash) << "not put back: not this user's item of a Trash, or not towards a clean place:" << inTrash;
    if (parent >= 0) ::close(parent);
    return false;
  }
  if (parent < 0) {
    qCWarning(lcTrash) << "not put back:" << inTrash << "to" << original << "(a link or no folder on the way)";
    return false;
  }
  const QByteArray name = encodePath(QFileInfo(original).fileName());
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
  if (!info.isEmpty()) ::unlink(encodePath(info).constData());
  return true;
}

}  // namespace Platform
