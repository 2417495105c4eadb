#pragma once
// Small fixture homes for the cleaning tests: files of a given allocated size, links, marks.
#include <sys/xattr.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "Cleaning/Cleaner.h"
#include "Support.h"

namespace fixture {
inline constexpr qint64 block = 4096;

// A file of `bytes` written bytes (whole blocks are allocated: pass multiples of 4096).
inline QString file(const QString& path, qint64 bytes = block) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return path;
  const QByteArray chunk(qsizetype(std::min<qint64>(bytes, 1 << 20)), 'x');
  for (qint64 left = bytes; left > 0; left -= chunk.size()) f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
  return path;
}

inline QString dir(const QString& path) {
  QDir().mkpath(path);
  return path;
}

inline QString link(const QString& target, const QString& at) {
  QDir().mkpath(QFileInfo(at).path());
  QFile::link(target, at);
  return at;
}

inline void mark(const QString& path, const char* name = "user.com.apple.quarantine") {
  ::lsetxattr(QFile::encodeName(path).constData(), name, "", 0, 0);
}

// Puts another item of the same name in place of `path`: made beside it first, so that it cannot
// get the file number of the one it replaces.
inline void replace(const QString& path, const std::function<void(const QString&)>& make) {
  const QString fresh = path + QStringLiteral(".new");
  make(fresh);
  if (QFileInfo(path).isDir()) QDir(path).removeRecursively();
  else QFile::remove(path);
  QFile::rename(fresh, path);
}

using testsupport::exists;

using testsupport::waitFor;

inline bool settle(const Cleaner& c) {
  return waitFor([&c] { return !c.busy(); });
}

// A temporary home laid out like the user's, with an environment that asks the system nothing.
struct Home {
  QTemporaryDir tmp{QDir::tempPath() + QStringLiteral("/glimbo-clean-XXXXXX")};
  QString root = tmp.path();
  CleanEnv env = CleanEnv::under(root);
  QString operator/(const QString& rel) const { return root + u'/' + rel; }
};

inline QStringList names(const QList<CleanItem>& items) {
  QStringList out;
  for (const CleanItem& i : items) out << QFileInfo(i.url).fileName();
  return out;
}

inline QStringList names(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << QFileInfo(p).fileName();
  return out;
}

inline const CleanCategory* category(const QList<CleanCategory>& cats, const QString& id) {
  for (const CleanCategory& c : cats)
    if (c.id == id) return &c;
  return nullptr;
}
}  // namespace fixture
