// The history file: any input is refused or read, and what is read writes back to the same samples.
#include "Activity/History.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<QList<HistorySample>> read = History::decode(fuzz::bytes(data, size));
  if (!read) return 0;
  const std::optional<QList<HistorySample>> again = History::decode(History::encode(*read));
  if (!again || again->size() != read->size()) std::abort();
  for (qsizetype i = 0; i < read->size(); ++i) {
    const HistorySample &a = (*read)[i], &b = (*again)[i];
    // Times go through seconds as a double: they come back within a millisecond.
    if (std::llabs(a.t.msecsTo(b.t)) > 1 || a.diskFree != b.diskFree || a.battery != b.battery) std::abort();
  }
  const QDateTime now = read->isEmpty() ? QDateTime::currentDateTimeUtc() : read->last().t;
  (void)History::purge(*read, now);
  (void)History::buckets(*read, 30, now);
  (void)History::summary(*read, 7, now, QTimeZone::utc());
  return 0;
}
