#include "Core/Stats.h"

#include <QCoreApplication>
#include <QSettings>
#include <cmath>
#include <limits>

#include "Core/Prefs.h"
#include "Core/ZibouState.h"

namespace Stats {
namespace {
// Tolerant of the stored form: a number, or a number stored as text; anything else is 0.
double storedTotal() {
  const QVariant v = QSettings().value(Prefs::Key::freedTotal);
  if (!v.isValid()) return 0;
  bool ok = false;
  const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
  return ok && std::isfinite(d) ? d : 0;
}

// Set once at start, before any reader runs.
std::function<qint64()>& shownTotal() {
  static std::function<qint64()> total;
  return total;
}

void celebrate() {
  // Queued on the main thread, where the mascot lives, whichever thread reports.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { ZibouState::shared().celebrate(); }, Qt::QueuedConnection);
}
}  // namespace

void addFreed(qint64 bytes) {
  QSettings().setValue(Prefs::Key::freedTotal, storedTotal() + double(bytes));
  if (bytes >= 1) celebrate();
}

void addTrashed(qint64 bytes) {
  if (bytes >= 1) celebrate();
}

qint64 freedTotal() {
  if (shownTotal()) return shownTotal()();
  const double d = storedTotal();
  // A total edited out of range by hand is held at the range's ends.
  if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
  return qint64(d);
}

void showTotalFrom(std::function<qint64()> total) { shownTotal() = std::move(total); }
}  // namespace Stats
