#include "Kit/Niveau.h"

#include "Kit/KitResources.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
QString& folderOverride() {
  static QString f;
  return f;
}

QImage decode(const QString& path) {
  if (!QFileInfo::exists(path)) return {};
  QImageReader reader(path, "webp");
  QImage img = reader.read();
  return img.isNull() ? QImage() : img;
}

// The program's own copy first (carried in its resources), then the development tree.
QImage load(const QString& nom, const char* devFolder) {
  KitResources::ensure();
  QImage img = decode(QStringLiteral(":/pictures/") + nom + QStringLiteral(".webp"));
  if (!img.isNull()) return img;
  return decode(Niveau::projectFolder() + QLatin1Char('/') + QLatin1String(devFolder) + nom + QStringLiteral(".webp"));
}
}  // namespace

QString Niveau::projectFolder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  // The sources folder is <project>/Sources/Glimbo, recorded by the build.
  return QDir::cleanPath(QStringLiteral(GLIMBO_SOURCES_DIR "/../.."));
}

void Niveau::setProjectFolder(const QString& folder) { folderOverride() = folder; }

QImage Niveau::objet(const QString& nom) {
  static QHash<QString, QImage> objets;
  const auto it = objets.constFind(nom);
  if (it != objets.constEnd()) return *it;
  // A miss is cached too: redrawn views never read the disk again for it.
  QImage img = load(nom, "assets/objets/");
  objets.insert(nom, img);
  return img;
}

QImage Niveau::image(const QString& nom) { return load(nom, "assets/niveau/"); }

const QImage& Niveau::nuit() {
  static const QImage n = image(QStringLiteral("nuit"));
  return n;
}

qreal Niveau::pixelScale(const QPainter& p) {
  const qreal device = p.device() ? p.device()->devicePixelRatioF() : 1;
  const QTransform t = p.deviceTransform();
  return std::max({qreal(1), device, std::hypot(t.m11(), t.m12())});
}
