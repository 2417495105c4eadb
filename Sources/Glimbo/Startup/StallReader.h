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
// What the end of one boot tells of its shutdown, from its journal entries (JSON, one a line).
// Times are microseconds since 1970.
struct Shutdown {
  QSet<QString> culprits;  // the units that held it up
  qint64 lastEntry = 0;    // the boot's last entry
  qint64 askedAt = 0;      // when the login manager began it (0 where no entry says)
  // Units that held it up, or a shutdown that took long with nobody named.
  bool slow() const;
};
Shutdown readShutdown(const QString& entries);
}  // namespace StallReader
