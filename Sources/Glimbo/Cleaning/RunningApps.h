#pragma once
// Which applications run now and which ones the desktop knows, from the process list and the
// desktop entries.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace RunningApps {
// Lower-case keys of the current user's running programs: each executable's name and, where a
// desktop entry launches that executable, the entry's identifier and the first word of its name.
QSet<QString> keys();
// The same from a process folder laid out like the kernel's and the given desktop-entry folders.
QSet<QString> keys(const QString& procRoot, const QStringList& entryFolders, uint uid);
// Cache folders (lower-case) whose owner's executables are named otherwise: a running one of
// those executables makes its folder's name a running key too.
const QHash<QString, QStringList>& cacheOwners();
// Whether a desktop entry with that identifier exists (letter case ignored).
bool knownApp(const QString& identifier);
bool knownApp(const QString& identifier, const QStringList& entryFolders);
// Whether a process whose command line contains the text runs; true when that cannot be told.
bool processRunning(const QString& pattern);
}  // namespace RunningApps
