#pragma once
#include <QtGlobal>
#include <functional>

// The one lasting statistic (bytes freed for good since installation), stored under "freedTotal",
// and the one place that makes the mascot celebrate after a removal. Callable from any thread;
// additions are made one at a time (the cleaner makes them on the main thread).
namespace Stats {
void addFreed(qint64 bytes);
void addTrashed(qint64 bytes);
qint64 freedTotal();
// A total shown instead of the stored one, for the whole run (the demonstration's own figure);
// none: the stored total again.
void showTotalFrom(std::function<qint64()> total);
}  // namespace Stats
