#pragma once
// Small pieces shared by the large-files screen, its rows, its sheet and the disk map.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "Kit/KitText.h"

namespace FilesUi {
using TextLine = ::TextLine;

// A horizontal hairline of one point filled with the separator colour.
class Filet : public QWidget {
  Q_OBJECT

 public:
  explicit Filet(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Replaces the home folder's path by "~" wherever it occurs.
QString shortened(const QString& path);
}  // namespace FilesUi
