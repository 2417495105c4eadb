#pragma once
// Slow shutdowns of the last 30 days and the programs that held them up: from the slow-shutdown
// reports (ShutdownStalls.cpp) or, where the system keeps a journal, from the end of each
// previous boot (JournalStalls.cpp). Any thread.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "Startup/StartupModel.h"

namespace StallReader {
struct Stalls {
  qint64 reports = 0;
  qint64 decoded = 0;
  QList<ShutdownCulprit> culprits;
  bool unreadable = false;
};
Stalls readStalls(const StartupEnv& env);
Stalls readJournalStalls(const StartupEnv& env);

// The names found in one decoded report, each once.
QSet<QString> culpritsIn(const QString& report);
// Counts into at most five culprits: largest count first, ties by name.
QList<ShutdownCulprit> rankCulprits(const QHash<QString, qint64>& counts);
// Boot identifiers of "--list-boots", oldest first.
QStringList bootIds(const QString& output);
// The units that held up the end of one boot, from its journal entries (JSON, one a line);
// `lastEntry` receives the time of its last entry (microseconds since 1970).
QSet<QString> shutdownCulprits(const QString& entries, qint64* lastEntry = nullptr);
}  // namespace StallReader
