// The history summed up: chart points and insight sentences.
#include <QMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "Activity/History.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"

namespace {
constexpr double day = 86'400.0;

// Keeps the samples from the last `days` days, in their given order. The offset is worked out in
// milliseconds, so fractions of a day count, and a sample exactly at the cut-off is kept.
QList<HistorySample> recentOf(const QList<HistorySample>& samples, double days, const QDateTime& now) {
  const QDateTime from = now.addMSecs(-qint64(std::llround(days * day * 1000.0)));
  QList<HistorySample> recent;
  for (const HistorySample& s : samples)
    if (s.t >= from) recent.append(s);
  return recent;
}

struct DayPart {
  int from, to;
  QString name;
};
}  // namespace

QList<HistorySample> History::buckets(const QList<HistorySample>& samples, double days, const QDateTime& now) {
  // One-hour buckets up to seven days, six-hour ones beyond, which keeps the number of points
  // manageable: about 168 for 7 days and 120 for 30.
  const qint64 width = days <= 7 ? 3'600 : 21'600;
  struct Acc {
    double mem = 0, cpu = 0;
    __int128 disk = 0;  // a damaged file's figures could overflow a 64-bit sum
    int n = 0;
    std::optional<double> temp;
    qint64 battery = 0;
    int batteries = 0;
  };
  // The map is ordered by bucket number, so the points come out in time order whatever the order
  // of the samples.
  QMap<qint64, Acc> groups;
  for (const HistorySample& s : recentOf(samples, days, now)) {
    // Buckets are counted from the epoch, not from `now`, so a sample stays in the same bucket as
    // time passes. With one-hour buckets, second 7,300 falls in bucket 2, whose point is placed at
    // its middle, second 9,000.
    const qint64 bucket = qint64(std::floor(double(s.t.toMSecsSinceEpoch()) / 1000.0 / double(width)));
    Acc& a = groups[bucket];
    a.mem += s.mem;
    a.cpu += s.cpu;
    a.disk += s.diskFree;
    ++a.n;
    // Temperature keeps the bucket's highest reading instead of a mean, so a short peak still
    // shows. The first reading seeds the maximum.
    if (s.temp) a.temp = std::max(a.temp.value_or(*s.temp), *s.temp);
    if (s.battery) {
      a.battery += *s.battery;
      ++a.batteries;
    }
  }
  QList<HistorySample> points;
  for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
    const Acc& a = it.value();
    HistorySample p;
    p.t = QDateTime::fromMSecsSinceEpoch((it.key() * width + width / 2) * 1000, Qt::UTC);
    p.mem = a.mem / a.n;
    p.cpu = a.cpu / a.n;
    p.diskFree = qint64(a.disk / a.n);
    p.temp = a.temp;
    // Averaged over the samples that carry a battery figure only; with none, the point has no
    // battery value instead of a false zero.
    if (a.batteries > 0) p.battery = int(a.battery / a.batteries);
    points.append(p);
  }
  return points;
}

QStringList History::summary(const QList<HistorySample>& samples, double days, const QDateTime& now,
                             const QTimeZone& zone) {
  const QList<HistorySample> recent = recentOf(samples, days, now);
  // At one sample every ten minutes, 36 make six hours. This return also guarantees that `recent`
  // is not empty below, where its first and last elements are read and its size is a divisor.
  if (recent.size() < 36)
    return {L("Zibou note l'état de ton Mac toutes les 10 minutes, quand Glimbo est ouvert. Les tendances arrivent après quelques heures.")};
  QStringList out;

  // Memory: when in the day it saturates.
  auto saturated = [](const HistorySample& s) { return s.mem > 0.85; };
  const std::array<DayPart, 4> parts{{{0, 6, K("la nuit")},
                                      {6, 12, K("le matin")},
                                      {12, 18, K("l'après-midi")},
                                      {18, 24, K("le soir")}}};
  std::optional<std::pair<QString, double>> worst;
  for (const DayPart& part : parts) {
    int n = 0, full = 0;
    for (const HistorySample& s : recent) {
      const int hour = s.t.toTimeZone(zone).time().hour();
      if (hour < part.from || hour >= part.to) continue;
      ++n;
      if (saturated(s)) ++full;
    }
    // A part of the day with fewer than six samples is ignored, since one or two full readings
    // would give it a large share.
    if (n < 6) continue;
    const double share = double(full) / n;
    // The strict comparison lets the earlier part win a tie.
    if (share > 0 && (!worst || share > worst->second)) worst = std::pair{part.name, share};
  }
  // With 12 saturated samples out of 30 in the evening the share is 0.4 and the evening is named.
  // Below 0.3 the reassuring sentence needs under 10% saturation overall; in between, nothing is
  // said about memory.
  if (worst && worst->second >= 0.3) {
    out << L("Ta mémoire sature surtout %@.", Lk(worst->first));
  } else {
    const auto full = std::count_if(recent.begin(), recent.end(), saturated);
    if (double(full) / double(recent.size()) < 0.1) out << L("Ta mémoire reste à l'aise la plupart du temps.");
  }

  // Chip heat.
  int hot = 0;
  std::optional<double> highest;
  for (const HistorySample& s : recent) {
    if (!s.temp) continue;
    if (*s.temp >= 90) ++hot;
    highest = std::max(highest.value_or(*s.temp), *s.temp);
  }
  if (hot == 1) out << L("Ta puce a dépassé 90 °C une fois.");
  else if (hot >= 2) out << L("Ta puce a dépassé 90 °C à %@ reprises.", hot);
  else if (highest) out << L("Ta puce est restée sous %@ °C.", qint64(std::ceil(std::max(*highest, -273.0))));

  // Free-space trend over at least two days.
  const HistorySample& first = recent.first();
  const HistorySample& last = recent.last();
  const double span = double(first.t.msecsTo(last.t)) / 1000.0;
  if (span >= 2 * day) {
    // Figures read back from a damaged file may be absurd: no trend rather than an overflow.
    qint64 change = 0;
    // The smallest 64-bit value is refused as well because `-change` below could not represent its
    // opposite.
    if (__builtin_sub_overflow(last.diskFree, first.diskFree, &change) || change == std::numeric_limits<qint64>::min())
      change = 0;
    const qint64 spanDays = qint64(std::round(span / day));
    // Changes within 5 GB either way are treated as ordinary variation and give no sentence.
    if (change < -5'000'000'000LL)
      out << L("Ton disque a perdu %@ d'espace libre en %@ jours.", Fmt::bytes(-change), spanDays);
    else if (change > 5'000'000'000LL)
      out << L("Tu as regagné %@ d'espace libre en %@ jours.", Fmt::bytes(change), spanDays);
  }

  // Processor.
  double load = 0;
  for (const HistorySample& s : recent) load += s.cpu;
  load /= double(recent.size());
  if (load > 0.5) {
    // The cap keeps the conversion to an integer in range when the recorded loads are absurd. A
    // mean of 0.634 shows as 63, with a space before the sign in French.
    const QString share = QString::number(qint64(std::round(std::min(load * 100, 1e15)))) +
                          (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
    out << L("Ton processeur travaille beaucoup : %@ en moyenne.", share);
  }
  return out;
}
