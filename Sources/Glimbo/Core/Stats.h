#pragma once
#include <QtGlobal>

// The one lasting statistic (bytes freed for good since installation), stored under "freedTotal",
// and the one place that makes the mascot celebrate after a removal. Callable from any thread;
// additions are made one at a time (the cleaner makes them on the main thread).
namespace Stats {
void addFreed(qint64 bytes);
void addTrashed(qint64 bytes);
qint64 freedTotal();
}  // namespace Stats
