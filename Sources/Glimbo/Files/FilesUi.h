#pragma once
// Small pieces shared by the large-files screen, its rows, its sheet and the disk map.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "Kit/TextLine.h"

namespace FilesUi {
using TextLine = ::TextLine;

// Replaces the home folder's path by "~" wherever it occurs.
QString shortened(const QString& path);
}  // namespace FilesUi
