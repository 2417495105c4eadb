#pragma once
// Fixtures the privacy tests share: small trees written into a temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "Privacy/PrivacyRecords.h"

namespace privacytest {

// Writes `bytes` bytes into the file, creating its folders.
inline void write(const QString& path, qint64 bytes = 4096, const QByteArray& fill = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QByteArray data;
  while (data.size() < bytes) data += fill;
  f.write(data.left(bytes));
}

inline QString fixture(const QString& name) { return QStringLiteral(GLIMBO_FIXTURES "/Privacy/") + name; }

// A browser record with its sizes.
inline BrowserData browser(const QString& name, const QString& id, qint64 cache, qint64 cookies = 0, qint64 history = 0,
                           bool historyAllowed = true, bool needsAccess = false) {
  BrowserData b;
  b.name = name;
  b.bundleID = id;
  b.cacheSize = cache;
  b.cookieSize = cookies;
  b.historySize = history;
  b.historyAllowed = historyAllowed;
  b.needsAccess = needsAccess;
  return b;
}

}  // namespace privacytest
