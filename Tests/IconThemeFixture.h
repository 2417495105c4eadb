#pragma once
// An icon theme made for a test: the only one searched while the object lives, holding a plain
// square of one colour for each name given, so a test can tell which name was taken.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "Kit/Icons.h"

namespace testsupport {

class IconTheme {
 public:
  explicit IconTheme(const QMap<QString, QColor>& icons) {
    const QString root = dir_.filePath(QStringLiteral("test-theme"));
    QDir().mkpath(root + QStringLiteral("/48x48/devices"));
    QFile index(root + QStringLiteral("/index.theme"));
    if (index.open(QIODevice::WriteOnly))
      index.write("[Icon Theme]\nName=test-theme\nDirectories=48x48/devices\n\n"
                  "[48x48/devices]\nSize=48\nType=Fixed\n");
    index.close();
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
      QImage img(48, 48, QImage::Format_ARGB32);
      img.fill(it.value());
      img.save(root + QStringLiteral("/48x48/devices/") + it.key() + QStringLiteral(".png"));
    }
    QIcon::setThemeSearchPaths({dir_.path()});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("test-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("test-theme"));
  }
  ~IconTheme() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setFallbackSearchPaths(fallbackPaths_);
    QIcon::setThemeName(name_);
    QIcon::setFallbackThemeName(fallbackName_);
  }
  IconTheme(const IconTheme&) = delete;
  IconTheme& operator=(const IconTheme&) = delete;

 private:
  // The program's own set-up runs once, first, or it would add the system's themes back later.
  bool setUp_ = (Icons::setUpTheme(), true);
  QTemporaryDir dir_;
  QStringList paths_ = QIcon::themeSearchPaths();
  QStringList fallbackPaths_ = QIcon::fallbackSearchPaths();
  QString name_ = QIcon::themeName();
  QString fallbackName_ = QIcon::fallbackThemeName();
};

}  // namespace testsupport
