#include "Core/Disk.h"

#include "Platform/Platform.h"

size_t qHash(const Moved& m, size_t seed) { return qHashMulti(seed, m.original, m.inTrash); }

namespace Disk {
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
}  // namespace Disk
