/*
 * Shortens paths for display by writing the home folder as a tilde.
 */
#include "Files/FilesUi.h"

#include "Core/Disk.h"

namespace FilesUi {

QString shortened(const QString& path) {
  const QString home = Disk::home();
  if (home.isEmpty()) return path;
  QString out = path;
  return out.replace(home, QStringLiteral("~"));
}

}  // namespace FilesUi
