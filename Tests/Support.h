#pragma once
// Helpers every test folder's fixtures share.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <functional>

#include "Core/I18nWording.h"

namespace testsupport {

// Keeps the event loop turning until `done` holds or `ms` milliseconds have passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 20'000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Whether anything stands at the path, a dangling symbolic link included.
inline bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Writes a fixture file whole, making its folder first; false when it cannot.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The texts exactly as the sources write them, without this platform's wording, for one scope:
// for tests of a screen's or a rule's own texts (the wording has tests of its own).
struct SourceWording {
  SourceWording() : saved(I18n::platformWording.exchange(false)) {}
  ~SourceWording() { I18n::platformWording = saved; }
  SourceWording(const SourceWording&) = delete;
  SourceWording& operator=(const SourceWording&) = delete;
  bool saved;
};

}  // namespace testsupport
