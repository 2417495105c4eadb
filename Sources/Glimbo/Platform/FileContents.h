#pragma once
// Reading what files hold, as the duplicate finder asks it of the file system beyond a plain read:
// an item's facts, its ends, two files side by side, reads of one stretch of a file that is still
// the file first seen, and the bytes a file shares with others (clones).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Platform/Files.h"

namespace Platform {

// The identity, byte length and modification time (nanoseconds since 1970) of what the path
// names, a final link followed or not.
struct FileFacts {
  FileIdentity identity;
  qint64 size = 0;
  qint64 modified = 0;
};
std::optional<FileFacts> facts(const QString& path, bool followLinks);
// When the item itself (a final link not followed) was made, in nanoseconds since 1970; nothing
// where the file system does not keep it.
std::optional<qint64> birthTime(const QString& path);
// Runs `body` and puts back the last-access dates the paths had before it (reading a file to
// compare it must not make it look used).
bool keepingAccessDates(const QStringList& paths, const std::function<bool()>& body);
// Gives `take` the first `window` bytes of the file, then its last `window` bytes when it is
// longer (the access date untouched where the process may). False when it cannot be read.
bool readEnds(const QString& path, qint64 window,
              const std::function<void(const char* data, qint64 size)>& take);
// Whether two files hold the same bytes, read side by side in chunks of `chunk` bytes. False
// when either cannot be read.
bool sameBytes(const QString& a, const QString& b, qint64 chunk);

// A regular file as first seen: its identity and byte length, checked again at every read.
struct SeenFile {
  QByteArray path;  // the file system's bytes
  quint64 device = 0;
  quint64 number = 0;
  qint64 size = 0;
};
// Opens and checks a file (regular, not through a final link); nothing when it cannot be read.
std::optional<SeenFile> seeFile(const QByteArray& path);

// Reads `length` bytes at `offset` into `into` when the file is still the one seen (same identity
// and length), without touching its access date where the process may. Holes of a sparse file are
// filled with zeros without reading them. False when the file cannot be read or has changed.
bool readStretch(const SeenFile& file, qint64 offset, char* into, qint64 length);

// A seen file kept open for many reads of stretches, so that a file read in many rounds is opened
// and checked once. Reads as readStretch does; each read checks the length is still the one seen.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(const SeenFile& file);  // not open when the file cannot be read or has changed
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
  bool isOpen() const { return fd_ >= 0; }
  bool read(qint64 offset, char* into, qint64 length) const;
  void close();

 private:
  int fd_ = -1;
  qint64 size_ = 0;
};

// One extent of a file's block map: its length and whether other files share its blocks.
struct Extent {
  qint64 length = 0;
  bool shared = false;
};
// The file's extents, from the kernel's extent map (FIEMAP); nothing where the file system does
// not give one.
std::optional<QList<Extent>> extents(const QByteArray& path);
// Bytes that removing a file of `allocated` bytes frees, given its extents: its blocks shared with
// another file (a reflink clone, a snapshot) stay on the disk. Never below 0 nor above `allocated`.
qint64 privateBytes(const QList<Extent>& extents, qint64 allocated);

// Dates of what the path names, a final link followed, in nanoseconds since 1970: its last access,
// and when it was made (nothing where the file system does not keep it).
std::optional<qint64> accessTime(const QByteArray& path);
std::optional<qint64> creationTime(const QByteArray& path);
// Whether the path names a folder, a final link followed.
bool isFolder(const QByteArray& path);

}  // namespace Platform
