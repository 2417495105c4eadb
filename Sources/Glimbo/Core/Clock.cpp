#include "Core/Clock.h"

#include <ctime>

namespace Clock {
namespace {
struct State {
  std::optional<QDateTime> moment;
  // The zone the process had before fix(): unset, or its value.
  std::optional<QByteArray> zoneBefore;
};
State& state() {
  static State s;
  return s;
}

// Local times follow TZ: Qt reads it on every conversion once the C library has read it again.
void setZone(const std::optional<QByteArray>& zone) {
  if (zone)
    qputenv("TZ", *zone);
  else
    qunsetenv("TZ");
  tzset();
}
}  // namespace

QDateTime now() { return state().moment ? state().moment->toLocalTime() : QDateTime::currentDateTime(); }

QDateTime nowUtc() { return state().moment ? state().moment->toUTC() : QDateTime::currentDateTimeUtc(); }

void fix(const Fixed& f) {
  State& s = state();
  if (!s.moment) s.zoneBefore = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
  s.moment = f.moment.toUTC();
  setZone(f.zone);
}

void release() {
  State& s = state();
  if (!s.moment) return;
  s.moment.reset();
  setZone(s.zoneBefore);
  s.zoneBefore.reset();
}

bool fixed() { return state().moment.has_value(); }
}  // namespace Clock
