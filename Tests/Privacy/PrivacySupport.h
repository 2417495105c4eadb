#pragma once
// Fixtures the privacy tests share: small trees written into a temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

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

}  // namespace privacytest
