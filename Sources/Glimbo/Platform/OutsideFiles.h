#pragma once
// The one reader of files that come from outside the program.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace Platform {

// Whether a final symbolic link is followed: refused where the file itself must not be one (the
// program's own data files), followed where a link to a regular file is normal (desktop entries).
enum class Links { follow, refuse };
// The one way to read a file that comes from outside (a property list, a manifest, a desktop
// entry, the program's data files): opened without blocking, a regular file only, whole and at
// most `limit` bytes. Nothing for anything else (a device, a pipe, a folder, a larger file).
std::optional<QByteArray> readOutsideFile(const QString& path, qint64 limit, Links links = Links::follow);

}  // namespace Platform
