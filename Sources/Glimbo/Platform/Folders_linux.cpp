#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include "Platform/Files.h"
#include "Platform/Folders.h"
#include "Platform/Log.h"
#include "Platform/OutsideFiles.h"
#include "Platform/PathBytes.h"

namespace Platform {
namespace {
QString envFolder(const char* var, const QString& fallbackUnderHome) {
  const QString v = qEnvironmentVariable(var);
  const QString home = homeFolder();
  if (!v.isEmpty()) {
    // A cleaning empties what these folders hold: one set to the home (or above it) would take the
    // home with it.
    if (acceptableUserFolder(v, home)) return QDir::cleanPath(v);
    qCWarning(lcFolders) << var << "refused:" << v << "- the default under the home is used";
  }
  return home + u'/' + fallbackUnderHome;
}
}  // namespace

bool acceptableUserFolder(const QString& path, const QString& home) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  const QString p = QDir::cleanPath(path);
  const QString h = QDir::cleanPath(home);
  if (p == QLatin1String("/") || p == h) return false;
  if (h.startsWith(p + u'/')) return false;  // an ancestor of the home
  // The same through links: a link to the home is the home.
  const QString real = QFileInfo(p).canonicalFilePath(), realHome = QFileInfo(h).canonicalFilePath();
  if (!real.isEmpty() && !realHome.isEmpty() && (real == realHome || real == QLatin1String("/") || realHome.startsWith(real + u'/')))
    return false;
  // Every folder on the way, read without following a link: another account that could change one
  // (a link it made in /tmp, a shared folder it may write) would choose what a cleaning there
  // removes. Not there yet: judged by the folders that are, so a folder under the home stays usable.
  return safeWay(p) != FolderPlace::Kind::refused;
}

QString homeFolder() {
  const QString h = qEnvironmentVariable("HOME");
  return h.isEmpty() ? QDir::homePath() : QDir::cleanPath(h);
}
QString cacheFolder() { return envFolder("XDG_CACHE_HOME", QStringLiteral(".cache")); }
QString appDataFolder() { return envFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString configFolder() { return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString stateFolder() { return envFolder("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString prepareDataFolder(const QString& base) {
  const QString data = base + QStringLiteral("/Glimbo");
  const QString legacy = base + QStringLiteral("/Murel");
  if (!existsNoFollow(data) && QFileInfo(legacy).isDir()) copyTreeNoReplace(legacy, data);
  QDir().mkpath(data);
  // The program's data (the journal lists every removed path) is the user's alone.
  QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return data;
}

QString dataFolder() {
  static const QString f = prepareDataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  return f;
}

QString trashFilesFolder() { return appDataFolder() + QStringLiteral("/Trash/files"); }
QString trashInfoFolder() { return appDataFolder() + QStringLiteral("/Trash/info"); }

QStringList xdgUserFolders(const QString& home, const QString& config) {
  const QString h = QDir::cleanPath(home);
  QStringList out;
  for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
    out << h + u'/' + QLatin1String(name);
  // Lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents" (or an absolute path).
  const QByteArray text = readOutsideFile(config + QStringLiteral("/user-dirs.dirs"), 64 * 1024).value_or(QByteArray());
  for (const QString& raw : QString::fromUtf8(text).split(u'\n')) {
    const QString line = raw.trimmed();
    if (!line.startsWith(QLatin1String("XDG_")) || !line.section(u'=', 0, 0).endsWith(QLatin1String("_DIR"))) continue;
    QString value = line.section(u'=', 1).trimmed();
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) continue;
    value = value.mid(1, value.size() - 2);
    if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/"))) value = h + value.mid(5);
    if (!value.startsWith(u'/')) continue;
    value = QDir::cleanPath(value);
    if (value != h && !out.contains(value)) out << value;
  }
  return out;
}

QString downloadsFolder() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return d.isEmpty() ? homeFolder() + QStringLiteral("/Downloads") : QDir::cleanPath(d);
}

QString userFolder(const QString& macRelative) {
  QString rel = macRelative;
  while (rel.endsWith(u'/')) rel.chop(1);
  if (rel == QLatin1String("Library/Caches")) return cacheFolder();
  if (rel.startsWith(QLatin1String("Library/Caches/"))) return cacheFolder() + rel.mid(14);
  if (rel == QLatin1String(".Trash")) return trashFilesFolder();
  if (rel == QLatin1String("Downloads")) return downloadsFolder();
  static const QHash<QString, QStandardPaths::StandardLocation> roles = {
      {QStringLiteral("Desktop"), QStandardPaths::DesktopLocation},
      {QStringLiteral("Documents"), QStandardPaths::DocumentsLocation},
      {QStringLiteral("Movies"), QStandardPaths::MoviesLocation},
      {QStringLiteral("Pictures"), QStandardPaths::PicturesLocation},
      {QStringLiteral("Music"), QStandardPaths::MusicLocation},
  };
  if (auto it = roles.constFind(rel); it != roles.constEnd()) {
    const QString p = QStandardPaths::writableLocation(it.value());
    if (!p.isEmpty()) return QDir::cleanPath(p);
  }
  return homeFolder() + u'/' + rel;
}
}  // namespace Platform
