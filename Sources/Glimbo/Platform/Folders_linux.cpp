#include <QDir>
#include <QHash>
#include <QStandardPaths>

#include "Platform/Platform.h"

namespace Platform {
namespace {
QString envFolder(const char* var, const QString& fallbackUnderHome) {
  const QString v = qEnvironmentVariable(var);
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
  return homeFolder() + u'/' + fallbackUnderHome;
}
}  // namespace

QString homeFolder() {
  const QString h = qEnvironmentVariable("HOME");
  return h.isEmpty() ? QDir::homePath() : QDir::cleanPath(h);
}
QString cacheFolder() { return envFolder("XDG_CACHE_HOME", QStringLiteral(".cache")); }
QString appDataFolder() { return envFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString configFolder() { return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString trashFilesFolder() { return appDataFolder() + QStringLiteral("/Trash/files"); }
QString trashInfoFolder() { return appDataFolder() + QStringLiteral("/Trash/info"); }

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
