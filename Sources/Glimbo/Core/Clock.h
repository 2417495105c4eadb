#pragma once
// The time the interface shows and counts from: this machine's clock, or the fixed moment and
// time zone a demonstration lives in, so its pictures never follow the hour they are drawn at.
#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace Clock {
// Now, in local time.
QDateTime now();
// Now, in UTC.
QDateTime nowUtc();

// The moment every reading returns from now on, and the time zone local times are shown in
// (an IANA name); nothing puts the machine's clock and zone back.
struct Fixed {
  QDateTime moment;
  QByteArray zone;
};
void fix(const Fixed& f);
// The machine's clock and zone again, as they were before fix() (tests).
void release();
bool fixed();
}  // namespace Clock
