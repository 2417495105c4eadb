/*
 * Counts scanned items and keeps a sample of their paths under one mutex, so scanners can report
 * while the interface polls snapshot. A fixed pair hides the live values without stopping the
 * count.
 */
#include "Core/ScanActivity.h"

#include "Core/Disk.h"

ScanActivity& ScanActivity::shared() {
  static ScanActivity s;
  return s;
}

void ScanActivity::record(const QString& p) {
  QMutexLocker l(&lock);
  ++files;
  // The first item's path shows until the 8th replaces it, then the 16th.
  if (files % 8 == 0 || path.isEmpty()) path = p;
}

void ScanActivity::reset() {
  QMutexLocker l(&lock);
  path.clear();
  files = 0;
}

std::pair<QString, qint64> ScanActivity::snapshot() {
  QString p;
  qint64 n;
  {
    QMutexLocker l(&lock);
    if (fixed) return *fixed;
    p = path;
    n = files;
  }
  // The path is shortened after the lock is released, so scanners do not wait for it.
  return {Disk::tildePath(p), n};
}

void ScanActivity::showFixed(std::optional<std::pair<QString, qint64>> pair) {
  QMutexLocker l(&lock);
  fixed = std::move(pair);
}
