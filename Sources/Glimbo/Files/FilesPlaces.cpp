#include "Files/FilesPlaces.h"

#include <QDir>
#include <QFileInfo>

#include "Core/Disk.h"
#include "Platform/Platform.h"

const FilesPlaces& FilesPlaces::system() {
  static const FilesPlaces p = [] {
    FilesPlaces out;
    out.home = Disk::home();
    out.downloads = Platform::downloadsFolder();
    // A role folder counts by its name when it is a child of the home folder, as the desktop
    // names it; otherwise (unset, or elsewhere) by its English name.
    auto name = [&out](const char* role) {
      const QString english = QString::fromUtf8(role);
      const QString folder = Platform::userFolder(english);
      const QFileInfo fi(folder);
      if (QDir::cleanPath(fi.path()) == out.home && !fi.fileName().isEmpty()) return fi.fileName();
      return english;
    };
    out.workNames = {name("Desktop"), name("Documents")};
    out.mediaNames = {name("Movies"), name("Pictures"), name("Music")};
    out.downloadNames = {name("Downloads")};
    return out;
  }();
  return p;
}

FilesPlaces FilesPlaces::under(const QString& home) {
  FilesPlaces out;
  out.home = QDir::cleanPath(home);
  out.downloads = out.home + QStringLiteral("/Downloads");
  out.workNames = {QStringLiteral("Desktop"), QStringLiteral("Documents")};
  out.mediaNames = {QStringLiteral("Movies"), QStringLiteral("Pictures"), QStringLiteral("Music")};
  out.downloadNames = {QStringLiteral("Downloads")};
  return out;
}
