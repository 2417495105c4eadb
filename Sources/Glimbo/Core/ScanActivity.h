#pragma once
#include <QMutex>
#include <QString>
#include <optional>
#include <utility>

// Progress of a running scan, written by background scanners and read by the interface.
class ScanActivity {
 public:
  static ScanActivity& shared();
  // One item enumerated: counts it and, every eighth item or while no path is held, records its path.
  void record(const QString& path);
  // Same, building the path only when it is kept (the size walk calls this for every entry).
  template <class MakePath>
  void recordWith(MakePath&& makePath) {
    QMutexLocker l(&lock);
    ++files;
    if (files % 8 == 0 || path.isEmpty()) path = makePath();
  }
  // Several items at once, as a parallel walk reports them folder by folder: the path is recorded
  // when the count passes a multiple of eight or while no path is held.
  template <class MakePath>
  void recordMany(qint64 n, MakePath&& makePath) {
    if (n <= 0) return;
    QMutexLocker l(&lock);
    const qint64 before = files;
    files += n;
    if (files / 8 != before / 8 || path.isEmpty()) path = makePath();
  }
  // A full scan starts afresh.
  void reset();
  // Path for display (home shortened to "~") and count; the fixed pair when one is shown.
  std::pair<QString, qint64> snapshot();
  // A pair shown whatever the scans record (the demonstration's); none: the scans' again.
  void showFixed(std::optional<std::pair<QString, qint64>> pair);

  QMutex lock;
  QString path;
  qint64 files = 0;
  std::optional<std::pair<QString, qint64>> fixed;
};
