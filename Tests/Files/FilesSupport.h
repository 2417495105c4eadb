#pragma once
#include "FileFixtures.h"
#include "Support.h"
// Fixture homes for the large-files tests: files with real allocated blocks (reserved, not
// written, so large files cost little), a few bytes set to tell copies apart, access dates.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "Core/Disk.h"
#include "Core/Journal.h"
#include "Files/FileWalk.h"
#include "Files/FilesModel.h"

namespace fx {
// Just above and just below the walk's 20,000,000-byte floor, in whole blocks.
inline constexpr qint64 big = 4883 * block;    // 20,000,768
inline constexpr qint64 under = 4882 * block;  // 19,996,672

// A file whose content differs from every other made this way.
inline QString unique(const QString& path, qint64 length) {
  static int n = 0;
  ++n;
  return file(path, length, {{0, char(n & 0xff)}, {1, char((n >> 8) & 0xff)}, {2, 'u'}});
}

// A large file whose content is told by `tag` (written at the start, middle and end).
inline QString copy(const QString& path, char tag, qint64 length = big) {
  return file(path, length, {{0, tag}, {length / 2, tag}, {length - 1, tag}});
}

inline void poke(const QString& path, qint64 offset, char byte) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  ::pwrite(fd, &byte, 1, offset);
  ::close(fd);
}

inline void setAccessed(const QString& path, const QDateTime& when) {
  const timespec t[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {0, UTIME_OMIT}};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, AT_SYMLINK_NOFOLLOW);
}

inline timespec accessed(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_atim;
}

using testsupport::exists;

inline bool waitFor(const std::function<bool()>& done, int ms = 30'000) { return testsupport::waitFor(done, ms); }

// A home inside the test home (so it shares the Trash's volume), with its own journal.
struct Home : Folder {
  FilesPlaces places = FilesPlaces::under(root);
  Journal journal{root + QStringLiteral("/.journal.json")};

  QList<BigFile> find(qint64 threshold = 30'000'000,
                      const QDateTime& now = QDateTime::currentDateTime()) const {
    return FileWalk::find(threshold, places, now);
  }
};

inline const BigFile* byPath(const QList<BigFile>& files, const QString& path) {
  for (const BigFile& f : files)
    if (f.id == path) return &f;
  return nullptr;
}

inline QStringList ids(const QList<BigFile>& files) {
  QStringList out;
  for (const BigFile& f : files) out << f.id;
  return out;
}

// A model over a fixture home, scanned once.
struct Scanned : Home {
  std::unique_ptr<FilesModel> model;
  FilesModel& scan(qint64 threshold = 30'000'000) {
    if (!model) model = std::make_unique<FilesModel>(places, &journal);
    model->setThreshold(threshold);
    model->scan();
    waitFor([this] { return !model->scanning(); });
    return *model;
  }
  void settle() {
    waitFor([this] { return !model->dupRunning() && !model->scanning(); });
    QCoreApplication::processEvents();
  }
};
}  // namespace fx
