#pragma once
// What the file gate (Files_linux.cpp) lends the Trash's moves and put-back (Trash_linux.cpp): the
// writes that test hooks can fail, and removal and copy through open folders, never through a link.
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "Platform/Files.h"

namespace Platform::gate {
// Writes all of `data` to `fd`, then makes it durable; false (errno set) when any of it failed or
// a test asked writes to `path` to fail.
bool writeAll(int fd, const QByteArray& data, const QString& path);
// lstat(2) of a path (false for an empty one).
bool lstatPath(const QString& path, struct stat* st);
// Removes the entry `name` of the open folder `dirfd` (at `path`) for good, only while it is still
// `seen`; a folder with all it holds, never through a link nor onto another mount.
bool removeAt(int dirfd, const char* name, const QByteArray& path, const FileIdentity& seen);
// Copies `from` to the free name `name` of the open folder `parent` (`to`: the same place, for the
// test hook and the log) without following links; a failed copy takes back only what it made.
bool copyTreeNoReplaceAt(const QString& from, int parent, const QByteArray& name, const QString& to);
// The folder `folder`, reached from `anchor` (the home or a volume's top: the system's own path,
// followed as it is) without following any link below it; with `make`, the missing folders are
// made. -1 when a link, something other than a folder, or a failure stands on the way.
int openFolderBeneath(const QString& anchor, const QString& folder, bool make);
// The folder holding `path`, reached from the home (or, for a path outside it, from the root)
// through folders only: -1 when a link or anything else stands on the way. `name` gets the item's
// own name in that folder.
int openHolder(const QString& path, QByteArray* name);
// The identity of what a stat names.
FileIdentity identityOf(const struct stat& st);
}  // namespace Platform::gate
