#include "Core/ScanActivity.h"

#include "Core/Disk.h"
#include "Core/Demo.h"

ScanActivity& ScanActivity::shared() {
  static ScanActivity s;
  return s;
}

void ScanActivity::record(const QString& p) {
  QMutexLocker l(&lock);
  ++files;
  if (files % 8 == 0 || path.isEmpty()) path = p;
}

void ScanActivity::reset() {
  QMutexLocker l(&lock);
  path.clear();
  files = 0;
}

std::pair<QString, qint64> ScanActivity::snapshot() {
  if (Demo::active) return {QStringLiteral("~/.cache/spotify"), 214380};
  QString p;
  qint64 n;
  {
    QMutexLocker l(&lock);
    p = path;
    n = files;
  }
  return {Disk::tildePath(p), n};
}
