#pragma once
// The mount table: what is mounted where, read from /proc/self/mountinfo.
#include <QByteArray>
#include <QList>

namespace Platform {

struct MountEntry {
  QByteArray point;  // where it is mounted, the file system's bytes
  QByteArray type;   // its file system type ("ext4", "tmpfs", …); empty when the line has none
  bool operator==(const MountEntry&) const = default;
};
// The mounts of a mountinfo table (/proc/self/mountinfo), in its order. Only a backslash followed
// by exactly three octal digits of at most \377 stands for a byte; any other backslash is kept.
QList<MountEntry> parseMountInfo(const QByteArray& text);
// This process's mounts.
QList<MountEntry> mounts();
// The tops of the mounted file systems, from /proc/self/mountinfo.
QList<QByteArray> mountPoints();

}  // namespace Platform
