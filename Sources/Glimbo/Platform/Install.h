#pragma once
// Where the program is installed for this user, if it is (`make install` writes a desktop entry
// that names the installed program).
#include <QString>

namespace Platform {
// The installed program named by the "glimbo.desktop" entry found in the data folders
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS), when that entry names an executable regular file by an
// absolute path; otherwise the running program's own path.
QString installedProgram();
// The same, reading only the given entry file (tests).
QString installedProgramFrom(const QString& entryFile, const QString& fallback);
}  // namespace Platform
