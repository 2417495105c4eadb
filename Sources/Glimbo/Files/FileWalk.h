#pragma once
// The walk of the home folder that lists large files, old downloads and unpacked archives and
// collects the candidates of the duplicate pass; and what it asks of each file. Any thread.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Files/BigFile.h"
#include "Files/FilesPlaces.h"

namespace FileWalk {

// Files below this allocated size are never listed nor compared.
constexpr qint64 smallest = 20'000'000;
// A download not opened for this long is an old download.
constexpr qint64 oldAfterSeconds = 7'776'000;
// The listing keeps this many records, largest first.
constexpr int maxRecords = 150;

// A duplicate candidate of one walk.
struct Candidate {
  QString path;
  qint64 size = 0;    // reclaimable bytes
  qint64 length = 0;  // logical length, 0 when unreadable
  Platform::FileIdentity seen;  // the file the walk found there
};

// What the walk itself gathers, before the duplicate pass: records by path (in the order first
// stored) and the candidates in the order found.
struct Result {
  QHash<QString, BigFile> results;
  QStringList order;
  QList<Candidate> candidates;
};

// The listing: the walk, then the duplicate pass over its candidates.
QList<BigFile> find(qint64 threshold);
QList<BigFile> find(qint64 threshold, const FilesPlaces& places, const QDateTime& now = QDateTime::currentDateTime());
// The walk alone (no file is read).
Result walk(qint64 threshold, const FilesPlaces& places, const QDateTime& now);

// The last use of a file: its access date here (no metadata index to ask).
std::optional<QDateTime> lastUsed(const QString& path);
// The birth time where the file system records it.
std::optional<QDateTime> creationDate(const QString& path);
// Bytes that removing the file frees: its allocated size less the blocks it shares with other
// files (a reflink clone frees nothing); the allocated size where the extents cannot be read.
qint64 reclaimableSize(const QString& path, qint64 allocated);
// Whether a folder is a package (an application bundle and the like), never entered.
bool isPackage(const QString& name);

}  // namespace FileWalk
