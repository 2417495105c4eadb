#pragma once
// One file of the listing, as the walk finds it and the model keeps it. Plain data, any thread.
#include <QDateTime>
#include <QString>
#include <optional>

#include "Platform/Files.h"

// One listed file or duplicate copy.
struct BigFile {
  QString id;  // the path as the scan found it; unique in the list
  QString url;  // the file's path
  qint64 size = 0;  // allocated bytes; for a duplicate copy, what removing it frees
  std::optional<QDateTime> lastOpened;
  std::optional<QString> duplicateOf;  // the kept copy's file name (a duplicate copy only)
  std::optional<QString> keepPath;     // the kept copy's path, set together with duplicateOf
  bool alreadyExtracted = false;
  bool oldDownload = false;
  // The file the scan saw (device, file number): a move goes only while the path still names it.
  std::optional<Platform::FileIdentity> seen;
  bool operator==(const BigFile&) const = default;
};
