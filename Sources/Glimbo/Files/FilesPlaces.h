#pragma once
#include <QString>
#include <QStringList>

// Where the walk looks and how it names the places of the home folder. The defaults are the
// user's folders as the desktop names them (whatever their language); tests give fixture homes.
struct FilesPlaces {
  QString home;
  QString downloads;  // full path of the downloads folder (old-downloads rule)
  // Names of the home folder's children by the rank of the place (keeper order).
  QStringList workNames;      // desktop and documents: 4
  QStringList mediaNames;     // movies, pictures, music: 3
  QStringList downloadNames;  // downloads: 1
  static const FilesPlaces& system();
  // The English names under another home folder.
  static FilesPlaces under(const QString& home);
};
