#pragma once
#include <QtGlobal>
#include <atomic>

// Demonstration mode: set only by the demonstration screenshot run, never cleared.
namespace Demo {
inline std::atomic<bool> active{false};
// Sample texts and file names in English instead of French.
inline std::atomic<bool> english{false};
inline std::atomic<qint64> freedTotal{23'400'000'000};
// The health score the demonstration shows, whatever the measures say.
inline std::atomic<int> score{58};
}  // namespace Demo

// Screenshot mode: true only while a screenshot run renders its screens.
namespace Snapshot {
inline std::atomic<bool> active{false};
}  // namespace Snapshot
