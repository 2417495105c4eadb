#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <optional>

class QTimer;

// One ten-minute record of the machine's state; also the record of "history.json".
struct HistorySample {
  QDateTime t;
  double mem = 0;       // used memory / physical memory
  double cpu = 0;       // processor load, 0 to 1
  qint64 diskFree = 0;  // bytes available on the startup volume
  std::optional<double> temp;  // mean chip temperature, degrees C
  std::optional<int> battery;  // charge, percent
  bool operator==(const HistorySample&) const = default;
};

// The ten-minute history: a sample every ten minutes while the program runs, thirty days and
// at most 5,000 samples kept in "history.json" in the application data folder.
// Main thread only.
class History : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;
  // Builds a sample at the given time from the live measures; none before they exist.
  using Measure = std::function<std::optional<HistorySample>(const QDateTime&)>;

  static History& shared();
  History(const QString& file, Clock now, Measure measure, QObject* parent = nullptr);

  const QList<HistorySample>& samples() const { return samples_; }
  // Replaces the samples (demonstration data) and counts the file as read.
  void setSamples(const QList<HistorySample>& samples);
  bool loaded() const { return loaded_; }
  QString file() const { return file_; }

  // Where the samples are kept and how one is measured, replaced before the file is read; no file
  // and no measure (the demonstration): nothing is read, recorded or written.
  Measure measure() const { return measure_; }
  void setSources(const QString& file, Measure measure);

  // Reads the file once per process (later calls do nothing).
  void load();
  // Loads and arms the recorder: a sample 60 s from now, then every 600 s. Normal runs only;
  // a second call does nothing.
  void start();
  bool started() const { return repeating_ != nullptr; }
  // The timers' action: records a sample unless the last one is younger than 540 s.
  void sample();

  static constexpr qint64 keepSeconds = 2'592'000;  // thirty days
  static constexpr qint64 aheadSeconds = 3'600;     // tolerated clock skew
  static constexpr int maxSamples = 5'000;
  // A larger file is not one the program wrote: it is set aside, never read whole.
  static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
  static constexpr qint64 minGapSeconds = 540;

  // The samples kept at `now`: within thirty days back and one hour ahead, the last 5,000.
  static QList<HistorySample> purge(const QList<HistorySample>& samples, const QDateTime& now);
  // The internal battery's charge, percent; none without a battery.
  static std::optional<int> batteryLevel();

  // The file format: a JSON array; "t" in seconds since 2001-01-01 00:00:00 UTC.
  static QByteArray encode(const QList<HistorySample>& samples);
  // None when the bytes are not such an array (any sample missing a required key rejects all).
  static std::optional<QList<HistorySample>> decode(const QByteArray& bytes);

  // Chart points: hourly means for spans up to 7 days, six-hour means beyond; oldest first.
  static QList<HistorySample> buckets(const QList<HistorySample>& samples, double days, const QDateTime& now);
  // Up to four sentences on memory by part of the day, chip heat, free space and processor
  // load, in the interface language; `zone` gives the hours of the day.
  static QStringList summary(const QList<HistorySample>& samples, double days, const QDateTime& now,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());

 Q_SIGNALS:
  void changed();

 private:
  void save();

  QString file_;
  Clock now_;
  Measure measure_;
  QList<HistorySample> samples_;
  bool loaded_ = false;
  bool damaged_ = false;  // the file on disk could not be read: keep it, never overwrite it
  QTimer* first_ = nullptr;
  QTimer* repeating_ = nullptr;
};
