/*
 * Keeps the mascot proud until 8 seconds after the latest celebration, announcing each start and
 * the final end.
 */
#include "Core/Zibou.h"

#include <QTimer>

ZibouState& ZibouState::shared() {
  static ZibouState* z = new ZibouState;
  return *z;
}

void ZibouState::celebrate() {
  ++celebrations_;
  proud_ = true;
  const quint64 gen = ++generation_;
  Q_EMIT changed();
  QTimer::singleShot(8000, this, [this, gen] {
    // Celebrations at 0 s and 5 s: the timer at 8 s holds generation 1 against 2 and does nothing;
    // pride ends at 13 s.
    if (gen != generation_) return;
    proud_ = false;
    Q_EMIT changed();
  });
}
