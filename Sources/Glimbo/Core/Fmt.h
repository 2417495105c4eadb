#pragma once
// Sizes, counts and ages as the interface shows them, in the active language.
#include <QDateTime>
#include <QString>

namespace Fmt {
// A byte count as "1,5 Mo" / "1.5 MB"; `memory` counts in powers of 1024, disk sizes in powers
// of 1000. Zero or less gives "Rien".
QString bytes(qint64 count, bool memory = false);
// An integer with the grouping separator of the active language.
QString count(qint64 value);
}  // namespace Fmt

namespace Ago {
// How long ago the date is ("à l'instant", "il y a 5 min", "il y a 3 h", "il y a 2 j").
QString text(const QDateTime& date);
QString text(const QDateTime& date, const QDateTime& now);
}  // namespace Ago
