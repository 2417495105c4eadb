#pragma once
// Fixture folders for the tests that walk or measure files (the platform's walker, the large-files
// walk): files with real allocated blocks, reserved rather than written so large files cost little.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <utility>

#include <gtest/gtest.h>

#include "Core/Disk.h"

namespace fx {
inline constexpr qint64 block = 4096;

// A file of `length` bytes, its blocks reserved; `marks` are (offset, byte) pairs written over the zeros.
inline QString file(const QString& path, qint64 length, const QList<std::pair<qint64, char>>& marks = {}) {
  QDir().mkpath(QFileInfo(path).path());
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return path;
  // A disk without room would make a smaller file than asked: say so rather than let a count differ.
  if (length > 0 && ::posix_fallocate(fd, 0, length) != 0) ADD_FAILURE() << "no room for " << length << " bytes: " << path.toStdString();
  for (const auto& [offset, byte] : marks) ::pwrite(fd, &byte, 1, offset);
  // Written pages of a preallocated file can add an extent block when they reach the disk: done
  // now, so a walk and a later count see the same allocation.
  if (!marks.isEmpty()) ::fsync(fd);
  ::close(fd);
  return path;
}

inline qint64 allocated(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// A folder inside the test home (so it shares the Trash's volume), removed at the end.
struct Folder {
  QTemporaryDir tmp{Disk::home() + QStringLiteral("/files-XXXXXX")};
  QString root = QDir::cleanPath(tmp.path());
  QString operator/(const QString& rel) const { return root + u'/' + rel; }
};
}  // namespace fx
