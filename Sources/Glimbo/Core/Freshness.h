#pragma once
// When a reading of the disk shown on a screen is read again as the screen is shown. One rule for
// every screen that shows the same files (the cleaning screen, the privacy screen): other programs
// write there too, and say nothing.
#include <QDateTime>
#include <optional>

namespace Freshness {
// How old a reading may be when its screen is shown again.
inline constexpr qint64 staleAfterSeconds = 1800;

// Read again when never read, when a change was seen since the reading started (`marked`), or
// when it is older than the limit. A reading is dated when it starts: what changed while it ran
// may be missing from it, so it never counts as newer than that.
inline bool due(const std::optional<QDateTime>& readingStarted, bool marked, const QDateTime& now) {
  return !readingStarted || marked || readingStarted->secsTo(now) > staleAfterSeconds;
}
}  // namespace Freshness
