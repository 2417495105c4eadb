// Shared set-up of the fuzz targets: a private home (HOME and XDG_* inside a temporary folder,
// so nothing reads or writes the real one), a core application, and helpers to cut one input into
// several texts and to lay them out as files.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The private folder every target works in; made once, before the first input.
inline QString& root() {
  static QString path;
  return path;
}

inline void setUp() {
  static QTemporaryDir* dir = nullptr;
  if (dir) return;
  dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/glimbo-fuzz-XXXXXX"));
  if (!dir->isValid()) std::abort();
  root() = dir->path();
  const QByteArray home = QFile::encodeName(root() + QStringLiteral("/home"));
  QDir().mkpath(QString::fromLocal8Bit(home) + QStringLiteral("/.local/share"));
  QDir().mkpath(QString::fromLocal8Bit(home) + QStringLiteral("/.cache"));
  QDir().mkpath(QString::fromLocal8Bit(home) + QStringLiteral("/.config"));
  ::setenv("HOME", home.constData(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "glimbo-fuzz";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // kept to the end: libFuzzer leaves through exit()
  // The temporary folder goes when the process ends normally.
  std::atexit([] { delete dir; });
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at each separator line; always `count` parts (missing ones are empty).
inline QList<QByteArray> parts(const QByteArray& input, int count) {
  static const QByteArray sep("\n%%\n");
  QList<QByteArray> out;
  qsizetype from = 0;
  while (out.size() < count - 1) {
    const qsizetype at = input.indexOf(sep, from);
    if (at < 0) break;
    out << input.mid(from, at - from);
    from = at + sep.size();
  }
  out << input.mid(from);
  while (out.size() < count) out << QByteArray();
  return out;
}

// A folder under the private root. The same files are rewritten at each input, so the folder is
// made once and never emptied (that would cost more than the parsing).
inline QString folder(const QString& name) {
  const QString path = root() + u'/' + name;
  QDir().mkpath(path);
  return path;
}

inline void write(const QString& path, const QByteArray& content) {
  static QSet<QString> made;
  const QString parent = QFileInfo(path).path();
  if (!made.contains(parent)) {
    QDir().mkpath(parent);
    made.insert(parent);
  }
  // Removed and made anew rather than truncated: ext4 flushes a truncated file on close, which
  // would make every input wait on the disk.
  QFile::remove(path);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(content);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}
