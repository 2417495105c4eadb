#pragma once
// Duplicate copies: the pass over a walk's candidates that proves files identical, which copy
// stays, and the re-check before a copy goes. Any thread.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Files/FileWalk.h"

namespace Platform {
struct SeenFile;
}

namespace Duplicates {

// The bytes hashed at each end of a file to bucket candidates.
constexpr qint64 window = 1'048'576;
// The piece read at a time when two files are compared whole.
constexpr qint64 chunk = 8'388'608;

// SHA-256 of the first and last windows; nothing when the file cannot be read.
std::optional<QString> fingerprint(const QString& path);
bool sameContent(const QString& a, const QString& b);
// The copy better kept ranks higher: desktop and documents 4, media 3, elsewhere 2, downloads 1.
int placeRank(const QString& path);
int placeRank(const QString& path, const FilesPlaces& places);
bool inSyncedFolder(const QString& path);
bool inSyncedFolder(const QString& path, const QString& home);
// Whether the copy still holds the kept copy's bytes and is another file (checked before it goes).
bool stillIdentical(const QString& keep, const QString& copy);

// Splits files of one length, in keeper order, into sets of identical bytes (indexes into
// `files`, each set in the order given); files that cannot be read are left out.
QList<QList<qsizetype>> identicalSets(const QList<Platform::SeenFile>& files, qint64 length);
// The duplicate pass of a walk over its candidates; writes into `results` (path -> record,
// `order` keeps the order in which paths were first stored).
void duplicatePass(const QList<FileWalk::Candidate>& candidates, const FilesPlaces& places,
                   QHash<QString, BigFile>& results, QStringList& order);

}  // namespace Duplicates
