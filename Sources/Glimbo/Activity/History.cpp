/*
 * Samples the machine's state on a timer into an in-memory list and mirrors that list to a JSON
 * file. start() reads the file through load(), then arms two timers that share one slot, sample(),
 * which measures, appends, purges, announces and saves. The clock, the measure and the path are
 * members, so the same flow runs on other sources. A file that cannot be read or decoded sets
 * damaged_, which changes what save() does first.
 */
#include "Activity/History.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <climits>
#include <cmath>

#include "Activity/SystemMonitor.h"
#include "Core/Clock.h"
#include "Core/Disk.h"
#include "Core/LaunchMode.h"
#include "Platform/Platform.h"

namespace {
// Seconds between 1970-01-01 and 2001-01-01, the reference date of the file's times.
constexpr qint64 referenceEpoch = 978'307'200;

std::optional<HistorySample> liveMeasure(const QDateTime& at) {
  const SystemMonitor& m = SystemMonitor::shared();
  if (m.memUsed() <= 0) return std::nullopt;  // the monitor has not sampled yet
  HistorySample s;
  s.t = at;
  // The divisor is at least 1, so a total of zero cannot cause a division by zero.
  s.mem = double(m.memUsed()) / double(std::max<qint64>(m.memTotal(), 1));
  s.cpu = m.cpu();
  s.diskFree = m.diskFree();
  s.temp = m.temps().chip;
  s.battery = History::batteryLevel();
  return s;
}

// JSON numbers arrive as doubles, so 42.0 passes and 42.5 does not. The 9.0e15 limit sits just
// under 2^53, beyond which doubles skip whole numbers.
std::optional<qint64> integral(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return std::nullopt;
  return v.toInteger();
}
}  // namespace

History& History::shared() {
  static History* h = [] {
    const QString folder = Platform::dataFolder();
    // Without the application data folder there is nowhere safe to keep the file.
    const QString file = folder.isEmpty() ? QString() : folder + QStringLiteral("/history.json");
    // The leading :: is needed because a plain Clock here means the History::Clock function type.
    return new History(file, [] { return ::Clock::nowUtc(); }, liveMeasure);
  }();
  return *h;
}

History::History(const QString& file, Clock now, Measure measure, QObject* parent)
    : QObject(parent), file_(file), now_(std::move(now)), measure_(std::move(measure)) {}

void History::setSamples(const QList<HistorySample>& samples) {
  samples_ = samples;
  loaded_ = true;
  Q_EMIT changed();
}

void History::setSources(const QString& file, Measure measure) {
  file_ = file;
  measure_ = std::move(measure);
}

void History::load() {
  if (loaded_) return;
  // Set before reading, so a failed read is not tried again by a later call.
  loaded_ = true;
  if (file_.isEmpty() || !Platform::existsNoFollow(file_)) return;
  std::optional<QList<HistorySample>> decoded;
  if (const auto bytes = Platform::readOutsideFile(file_, maxFileBytes, Platform::Links::refuse)) decoded = decode(*bytes);
  if (!decoded) {
    damaged_ = true;  // set aside before the next write replaces it
    return;
  }
  samples_ = purge(*decoded, now_());
  Q_EMIT changed();
}

void History::start() {
  if (LaunchMode::current().kind != LaunchMode::Normal) return;
  // The repeating timer doubles as the "already started" mark that started() reports.
  if (repeating_) return;
  load();
  first_ = new QTimer(this);
  first_->setSingleShot(true);
  connect(first_, &QTimer::timeout, this, &History::sample);
  first_->start(60'000);
  repeating_ = new QTimer(this);
  repeating_->setTimerType(Qt::CoarseTimer);
  connect(repeating_, &QTimer::timeout, this, &History::sample);
  repeating_->start(600'000);
}

void History::sample() {
  const QDateTime now = now_();
  if (!samples_.isEmpty()) {
    // A last sample dated ahead of the clock (the clock was set back) is stale, not recent:
    // otherwise recording would stop until the clock caught up.
    const qint64 age = samples_.last().t.secsTo(now);
    // A sample 300 s old blocks a new one, for instance after a quick restart; 540 s or a negative
    // age does not.
    if (age >= 0 && age < minGapSeconds) return;
  }
  const auto s = measure_ ? measure_(now) : std::nullopt;
  if (!s) return;
  samples_.append(*s);
  // Purging after the append also drops samples more than an hour ahead, as when the clock goes
  // back two hours.
  samples_ = purge(samples_, now);
  Q_EMIT changed();
  save();
}

QList<HistorySample> History::purge(const QList<HistorySample>& samples, const QDateTime& now) {
  const QDateTime from = now.addSecs(-keepSeconds);
  const QDateTime to = now.addSecs(aheadSeconds);
  QList<HistorySample> kept;
  kept.reserve(samples.size());
  for (const HistorySample& s : samples)
    if (s.t >= from && s.t <= to) kept.append(s);
  // Trims from the front, so the list must be in recording order: of 5,003 samples the first three
  // go.
  if (kept.size() > maxSamples) kept.remove(0, kept.size() - maxSamples);
  return kept;
}

std::optional<int> History::batteryLevel() {
  const auto b = Platform::battery();
  return b ? b->charge : std::nullopt;
}

QByteArray History::encode(const QList<HistorySample>& samples) {
  QJsonArray array;
  for (const HistorySample& s : samples) {
    QJsonObject o;
    // Milliseconds become fractional seconds: 500 ms after the reference date is written as 0.5.
    o.insert(QStringLiteral("t"), double(s.t.toMSecsSinceEpoch() - referenceEpoch * 1000) / 1000.0);
    o.insert(QStringLiteral("mem"), s.mem);
    o.insert(QStringLiteral("cpu"), s.cpu);
    o.insert(QStringLiteral("diskFree"), s.diskFree);
    if (s.temp) o.insert(QStringLiteral("temp"), *s.temp);
    if (s.battery) o.insert(QStringLiteral("battery"), *s.battery);
    array.append(o);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<HistorySample>> History::decode(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  QList<HistorySample> out;
  const QJsonArray array = doc.array();
  out.reserve(array.size());
  for (const QJsonValue& v : array) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue t = o.value(QStringLiteral("t")), mem = o.value(QStringLiteral("mem")),
                     cpu = o.value(QStringLiteral("cpu"));
    const auto disk = integral(o.value(QStringLiteral("diskFree")));
    if (!t.isDouble() || !mem.isDouble() || !cpu.isDouble() || !disk) return std::nullopt;
    const double secs = t.toDouble();
    // Keeps the multiplication by 1000 well inside 64 bits; the rounding then restores whole
    // milliseconds.
    if (!std::isfinite(secs) || std::fabs(secs) > 1.0e11) return std::nullopt;
    HistorySample s;
    s.t = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secs * 1000.0)) + referenceEpoch * 1000, Qt::UTC);
    s.mem = mem.toDouble();
    s.cpu = cpu.toDouble();
    s.diskFree = *disk;
    const QJsonValue temp = o.value(QStringLiteral("temp"));
    if (temp.isDouble()) s.temp = temp.toDouble();
    else if (!temp.isUndefined() && !temp.isNull()) return std::nullopt;
    const QJsonValue battery = o.value(QStringLiteral("battery"));
    // integral() also gives nothing for an absent or null charge, so the next branch tells those
    // from a bad value such as 50.5, which rejects the file.
    if (const auto b = integral(battery); b && *b >= INT_MIN && *b <= INT_MAX) s.battery = int(*b);
    else if (!battery.isUndefined() && !battery.isNull()) return std::nullopt;
    out.append(s);
  }
  return out;
}

void History::save() {
  if (file_.isEmpty()) return;
  // An unreadable file is kept (renamed) rather than replaced; while that fails, nothing is written.
  if (damaged_) {
    // On failure damaged_ stays set: the samples remain in memory and the next save tries the
    // rename again.
    if (!Disk::setAside(file_, now_())) return;
    damaged_ = false;
  }
  // Whole or not at all: a full disk keeps the previous file rather than an empty one.
  Platform::writeFileAtomically(file_, encode(samples_));
}
