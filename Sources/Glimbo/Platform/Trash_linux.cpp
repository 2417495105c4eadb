// Which mounts and folders may be this user's Trash, and what a Trash's records may name.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include "Core/Log.h"
#include "Platform/Trash.h"
#include "Platform/Walker.h"

namespace Platform {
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

bool octal(char c) { return c >= '0' && c <= '7'; }

// "\040" and friends in the table's fields.
QByteArray unescapeMountField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // At most \377: a first digit of 0 to 3.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

bool under(const QByteArray& path, const char* root) {
  const QByteArray r(root);
  return path == r || path.startsWith(r + '/');
}

}  // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text) {
  QList<MountEntry> out;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() <= 4) continue;
    MountEntry m{unescapeMountField(fields[4]), {}};
    // The optional fields end with a lone "-"; the type follows it.
    const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
    if (dash >= 0 && dash + 1 < fields.size()) m.type = unescapeMountField(fields[dash + 1]);
    out.append(m);
  }
  return out;
}

QList<MountEntry> mounts() {
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // One bounded read: the table is small, and a read that never ends must not hang anything.
  return parseMountInfo(f.read(8 << 20));
}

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

}  // namespace Platform
