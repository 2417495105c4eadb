// libFuzzer target for the journal file reader: any input is refused or read, and what is read
// writes back to the same entries. Built and run by `make fuzz`, outside the normal test build.
#include <cstdlib>

#include "Core/JournalFormat.h"
#include "FuzzSupport.hh"

namespace {
bool same(const QList<JournalEntry>& a, const QList<JournalEntry>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const JournalEntry &x = a[i], &y = b[i];
    if (x.id != y.id || x.date != y.date || x.kind != y.kind || x.title != y.title || x.freed != y.freed ||
        x.items != y.items || x.restoredAt != y.restoredAt)
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<QList<JournalEntry>> read = JournalFormat::decode(bytes);
  if (!read) return 0;
  const std::optional<QList<JournalEntry>> again = JournalFormat::decode(JournalFormat::encode(*read));
  if (!again || !same(*read, *again)) std::abort();
  for (const JournalEntry& e : *read) (void)e.freedNow();
  return 0;
}
