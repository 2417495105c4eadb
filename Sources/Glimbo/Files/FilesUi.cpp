#include "Files/FilesUi.h"

#include <QPainter>

#include "Core/Disk.h"
#include "Kit/Theme.h"

namespace FilesUi {

Filet::Filet(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Filet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Palette::filet);
}

QString shortened(const QString& path) {
  const QString home = Disk::home();
  if (home.isEmpty()) return path;
  QString out = path;
  return out.replace(home, QStringLiteral("~"));
}

}  // namespace FilesUi
