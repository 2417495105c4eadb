// Slow shutdowns where the system keeps a journal: the end of each previous boot tells which
// units made the shutdown wait, by a stop that ran out of time or a stop job that took long, and
// how long the shutdown took from the login manager's start, which tells a slow one that names
// nobody.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

#include "Startup/StallReader.h"

namespace {
constexpr qint64 kWindowSeconds = 2'592'000;  // 30 days
constexpr qsizetype kMaxDecoded = 8;
// A wait this long is slow: one unit's stop, or the whole shutdown when no unit is to blame.
constexpr qint64 kSlowMicros = 10'000'000;
// Only the stops of the last minutes of a boot belong to its shutdown.
constexpr qint64 kShutdownSpanMicros = 600'000'000;
// The end of a boot, in the service managers' entries.
const QString kEntriesPerBoot = QStringLiteral("3000");
const QString kStopping = QStringLiteral("de5b426a63be47a7b6ac3eaac82e2f6f");
const QString kStopped = QStringLiteral("9d1aaa27d60140bd96365438aad20286");
// The login manager's "System is powering down." (or rebooting, halting): the shutdown begins.
const QString kShutdownBegins = QStringLiteral("98268866d1d54a499c4e98921d93bc40");

QString text(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isArray()) {  // a value that is not valid text comes as its bytes
    QByteArray bytes;
    for (const QJsonValue& b : v.toArray()) bytes.append(char(b.toInt()));
    return QString::fromUtf8(bytes);
  }
  return {};
}

// The name shown for a unit: without its type.
QString culpritName(const QString& unit) {
  const qsizetype dot = unit.lastIndexOf(u'.');
  return dot > 0 ? unit.left(dot) : unit;
}

bool bootIdShape(const QString& id) {
  static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
  return re.match(id).hasMatch();
}
}  // namespace

namespace StallReader {

QStringList bootIds(const QString& output) {
  QStringList out;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    bool number = false;
    if (f.size() >= 2) f[0].toInt(&number);
    if (number && bootIdShape(f[1])) out << f[1];
  }
  return out;
}

bool Shutdown::slow() const { return !culprits.isEmpty() || (askedAt > 0 && lastEntry - askedAt >= kSlowMicros); }

Shutdown readShutdown(const QString& entries) {
  struct Entry {
    qint64 at = 0;
    QString message, id, unit;
  };
  QList<Entry> list;
  Shutdown out;
  for (const QString& line : entries.split(u'\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    if (o.isEmpty()) continue;
    Entry e;
    e.at = o.value(QStringLiteral("__REALTIME_TIMESTAMP")).toString().toLongLong();
    e.message = text(o.value(QStringLiteral("MESSAGE")));
    e.id = text(o.value(QStringLiteral("MESSAGE_ID")));
    e.unit = text(o.value(QStringLiteral("UNIT")));
    if (e.unit.isEmpty()) e.unit = text(o.value(QStringLiteral("USER_UNIT")));
    out.lastEntry = std::max(out.lastEntry, e.at);
    list << e;
  }
  const qint64 last = out.lastEntry;

  // "foo.service: State 'stop-sigterm' timed out. Killing." and "foo.service: Stopping timed out. Terminating."
  static const QRegularExpression timedOut(QStringLiteral("^([^\\s:]+): (?:State '[a-z-]+' timed out|Stopping timed out)\\."));
  QHash<QString, qint64> stopping;
  for (const Entry& e : list) {
    // The last one: a shutdown asked for and cancelled earlier is not this one.
    if (e.id == kShutdownBegins && e.at > 0 && e.at >= last - kShutdownSpanMicros) out.askedAt = std::max(out.askedAt, e.at);
    if (const QRegularExpressionMatch m = timedOut.match(e.message); m.hasMatch()) {
      out.culprits.insert(culpritName(m.captured(1)));
      continue;
    }
    if (e.unit.isEmpty() || e.at < last - kShutdownSpanMicros) continue;
    if (e.id == kStopping) {
      stopping.insert(e.unit, e.at);
    } else if (e.id == kStopped) {
      if (const auto s = stopping.constFind(e.unit); s != stopping.constEnd() && e.at - *s >= kSlowMicros)
        out.culprits.insert(culpritName(e.unit));
      stopping.remove(e.unit);
    }
  }
  out.culprits.remove(QString());
  return out;
}

Stalls readJournalStalls(const StartupEnv& env) {
  Stalls out;
  out.unreadable = true;
  const std::optional<QString> boots = env.journal({QStringLiteral("--list-boots")});
  if (!boots) return out;
  // Without the service manager's own lines (no right to read the system's journal), nothing
  // about shutdowns can be known.
  const std::optional<QString> probe = env.journal({QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-o"),
                                                    QStringLiteral("cat"), QStringLiteral("_PID=1")});
  if (!probe || probe->trimmed().isEmpty()) return out;
  QStringList previous = bootIds(*boots);
  if (!env.bootId.isEmpty()) previous.removeAll(env.bootId);
  else if (!previous.isEmpty()) previous.removeLast();  // the running boot is listed last
  // A journal that keeps only this boot has no shutdown to tell.
  if (previous.isEmpty()) return out;
  out.unreadable = false;

  const qint64 cutoff = env.now().addSecs(-kWindowSeconds).toMSecsSinceEpoch() * 1000;
  QList<QSet<QString>> stalls;  // newest first
  for (auto it = previous.crbegin(); it != previous.crend(); ++it) {
    const std::optional<QString> entries =
        env.journal({QStringLiteral("-b"), *it, QStringLiteral("-n"), kEntriesPerBoot, QStringLiteral("-o"), QStringLiteral("json"),
                     QStringLiteral("--output-fields=MESSAGE,MESSAGE_ID,UNIT,USER_UNIT"), QStringLiteral("_COMM=systemd"),
                     QStringLiteral("+"), QStringLiteral("MESSAGE_ID=") + kShutdownBegins});
    if (!entries) continue;
    const Shutdown shutdown = readShutdown(*entries);
    // This boot and the older ones ended before the window.
    if (shutdown.lastEntry != 0 && shutdown.lastEntry <= cutoff) break;
    if (shutdown.slow()) stalls << shutdown.culprits;
  }
  out.reports = stalls.size();
  out.decoded = std::min<qint64>(kMaxDecoded, out.reports);
  QHash<QString, qint64> counts;
  for (qsizetype i = 0; i < out.decoded; ++i)
    for (const QString& name : stalls[i]) ++counts[name];
  out.culprits = rankCulprits(counts);
  return out;
}

}  // namespace StallReader
