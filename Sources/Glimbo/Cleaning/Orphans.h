#pragma once
// Settings and data of applications that are no longer installed, found by their reverse-domain
// identifiers in the user's Library folders.
#include <QSet>
#include <QString>
#include <QStringList>

struct CleanEnv;

namespace Orphans {
// The Library subfolders searched.
const QStringList& librarySubfolders();
// Leftovers under the Library folder of `env`, judged against the applications installed in its
// application folders, the running ones and those the system knows.
QStringList find(const CleanEnv& env);
QStringList find();

// The identifier an entry name stands for, or empty when it is no identifier worth judging
// (`teamPrefix`: the entry comes from the group containers, where a team prefix may lead).
QString identifierOf(const QString& entryName, bool teamPrefix);
// Bundle identifiers (lower-cased) of the applications in a folder and `depth` folders below it.
void collect(const QString& folder, int depth, QSet<QString>& installed);
// The identifier of a bundle, read from its information property list; empty when it has none.
QString bundleIdentifier(const QString& bundle);
}  // namespace Orphans
