#pragma once
// Fixture trees of applications and Library folders, and a fake system for the applications
// model: what runs, which bundles the system knows, how running instances answer a quit.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <atomic>
#include <functional>
#include <memory>

#include "Apps/AppsModel.h"
#include "Support.h"

namespace appsfx {

inline QString fixtures() { return QStringLiteral(GLIMBO_FIXTURES "/Apps"); }

using testsupport::waitFor;

inline void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = to + src.mid(from.size());
    if (it.fileInfo().isDir()) QDir().mkpath(dst);
    else QFile::copy(src, dst);
  }
}

inline QString file(const QString& path, const QByteArray& data = "x\n") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(data);
  return path;
}

// Puts another file at the path: written beside it first, so it never reuses the old file's number.
inline void replace(const QString& path, const QByteArray& data) {
  const QString beside = path + QStringLiteral(".new");
  file(beside, data);
  ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData());
}

using testsupport::exists;

// What the fake system answers; shared with the environment's functions, any thread.
struct FakeSystem {
  QMutex lock;
  QList<RunningApp> running;
  QHash<QString, QStringList> known;  // lower-cased identifier -> bundles
  QSet<qint64> quitAsked;
  bool endOnQuit = true;  // a running instance ends when asked to quit
  std::atomic<int> runningCalls{0};

  void run(qint64 pid, const QString& bundle, const std::optional<QString>& id) {
    QMutexLocker l(&lock);
    running << RunningApp{pid, id, bundle, bundle + QStringLiteral("/Contents/MacOS/x")};
  }
};

// A copy of the fixture tree in a temporary folder, with an environment over it.
struct Tree {
  QTemporaryDir tmp{QDir::tempPath() + QStringLiteral("/glimbo-apps-XXXXXX")};
  QString root = tmp.path();
  std::shared_ptr<FakeSystem> sys = std::make_shared<FakeSystem>();
  std::shared_ptr<QStringList> revealed = std::make_shared<QStringList>();
  AppsEnv env;

  Tree() {
    copyTree(fixtures(), root);
    env.roots = {root + QStringLiteral("/Applications"), root + QStringLiteral("/HomeApplications")};
    for (const QString& n : AppsEnv::libraryNames()) env.libraryFolders << root + QStringLiteral("/Library/") + n;
    env.ownBundle = root + QStringLiteral("/Applications/Glimbo.app");
    auto s = sys;
    env.runningApps = [s] {
      ++s->runningCalls;
      QMutexLocker l(&s->lock);
      return s->running;
    };
    env.bundlesFor = [s](const QString& id) {
      QMutexLocker l(&s->lock);
      return s->known.value(id.toLower());
    };
    env.lastUsed = [](const QString&) { return std::optional<QDateTime>(); };
    env.quit = [s](const RunningApp& r) {
      QMutexLocker l(&s->lock);
      s->quitAsked.insert(r.pid);
      if (s->endOnQuit) s->running.removeIf([&](const RunningApp& x) { return x.pid == r.pid; });
      return true;
    };
    env.hasEnded = [s](const RunningApp& r) {
      QMutexLocker l(&s->lock);
      for (const RunningApp& x : s->running)
        if (x.pid == r.pid) return false;
      return true;
    };
    env.moveToTrash = [](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
      return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
    };
    auto r = revealed;
    env.reveal = [r](const QString& path) {
      *r << path;
      return true;
    };
    env.quitTimeout = 0.5;
  }
  QString operator/(const QString& rel) const { return root + u'/' + rel; }
  QString app(const QString& name) const { return root + QStringLiteral("/Applications/") + name + QStringLiteral(".app"); }
  QString lib(const QString& rel) const { return root + QStringLiteral("/Library/") + rel; }
};

inline InstalledApp record(const QString& path, const QString& name, const std::optional<QString>& id, qint64 size = 0,
                           const std::optional<QDateTime>& lastUsed = std::nullopt) {
  return InstalledApp{path, path, name, id, size, lastUsed};
}

// The listed application of that name (an empty record when none is).
inline InstalledApp named(const AppsModel& model, const QString& name) {
  for (const InstalledApp& a : model.apps())
    if (a.name == name) return a;
  return {};
}

inline QStringList names(const QList<InstalledApp>& apps) {
  QStringList out;
  for (const InstalledApp& a : apps) out << a.name;
  return out;
}

// "Folder › name" of each leftover, with a "+" for a ticked one.
inline QStringList shown(const QList<Leftover>& leftovers) {
  QStringList out;
  for (const Leftover& l : leftovers) {
    const QFileInfo fi(l.url);
    out << QFileInfo(fi.path()).fileName() + u'/' + fi.fileName() + (l.selected ? QStringLiteral(" +") : QString());
  }
  return out;
}

}  // namespace appsfx
