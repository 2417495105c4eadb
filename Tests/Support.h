#pragma once
// Helpers every test folder's fixtures share.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <QObject>
#include <atomic>
#include <functional>

#include "Core/Demo.h"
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

// Writes a fixture file whole, making its folder first; the test fails when it cannot.
inline void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeFile(path, bytes)) << path.toStdString(); }

// A file's bytes; "<missing>" when it cannot be read, so that a missing file never passes for an
// empty one.
inline QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file of Tests/Fixtures by its path there ("Updates/appcast.xml"); the test fails when it is
// missing.
inline QByteArray fixtureBytes(const QString& relative) {
  QFile f(QStringLiteral(GLIMBO_FIXTURES "/") + relative);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
  return f.readAll();
}

// Turns the event loop for `ms` milliseconds, whatever happens meanwhile.
inline void wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Delivers what was posted, deferred deletions included.
inline void flush() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Sends one key press, without modifiers, straight to the widget.
inline void press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A home with browsers in sandboxes: Google Chrome as a Flatpak (a profile with cookies, history
// and an extension; a cache) and Firefox as a Snap (a profile in "common", an older one in the
// revision "current" names; a cache). Each cache holds `cacheBytes`.
inline void writeSandboxedBrowsers(const QString& home, qint64 cacheBytes = 2'000'000) {
  const QString chrome = home + QStringLiteral("/.var/app/com.google.Chrome");
  const QString profile = chrome + QStringLiteral("/config/google-chrome/Default");
  writeFile(profile + QStringLiteral("/Network/Cookies"), "c");
  writeFile(profile + QStringLiteral("/History"), "h");
  writeFile(profile + QStringLiteral("/Preferences"), R"({"profile": {"name": "Perso"}})");
  writeFile(profile + QStringLiteral("/Extensions/abcd/1.0/manifest.json"), R"({"name": "Sandboxed helper", "version": "1.0"})");
  writeFile(chrome + QStringLiteral("/cache/google-chrome/Default/Cache/data"), QByteArray(cacheBytes, 'x'));
  const QString firefox = home + QStringLiteral("/snap/firefox");
  writeFile(firefox + QStringLiteral("/common/.mozilla/firefox/abc.default/cookies.sqlite"), "c");
  writeFile(firefox + QStringLiteral("/common/.cache/mozilla/firefox/abc.default/cache2/entry"), QByteArray(cacheBytes, 'x'));
  writeFile(firefox + QStringLiteral("/5678/.mozilla/firefox/old.default/cookies.sqlite"), "c");
  QFile::link(QStringLiteral("5678"), firefox + QStringLiteral("/current"));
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

// Sets a mode flag (Demo::active, Snapshot::active) for one scope and puts the old value back
// even when an assertion ends the test early, so that no later test runs in that mode.
class ScopedFlag {
 public:
  explicit ScopedFlag(std::atomic<bool>& flag, bool on = true) : flag_(flag), saved_(flag.exchange(on)) {}
  ~ScopedFlag() { flag_ = saved_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
  bool saved_;
};
struct DemoMode : ScopedFlag {
  DemoMode() : ScopedFlag(Demo::active) {}
};
struct SnapshotMode : ScopedFlag {
  SnapshotMode() : ScopedFlag(Snapshot::active) {}
};

// Runs `start`, then turns the event loop until `sender` emits `signal` `times` times; false on
// timeout. Waits on the event itself rather than on a guessed delay.
template <typename Sender, typename Signal, typename Start>
bool waitForSignal(Sender* sender, Signal signal, Start start, int times = 1, int ms = 20'000) {
  int seen = 0;
  const QMetaObject::Connection c = QObject::connect(sender, signal, [&seen] { ++seen; });
  start();
  const bool ok = waitFor([&seen, times] { return seen >= times; }, ms);
  QObject::disconnect(c);
  return ok;
}

// Property lists of `depth` nested arrays: XML, and binary (each array holding the next, or with
// `twice` holding it twice: a tree of 2^depth nodes in a few bytes).
inline QByteArray nestedXmlPlist(int depth) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) +
         QByteArray("</array>").repeated(depth) + "</plist>\n";
}
inline QByteArray nestedBinaryPlist(int depth, bool twice = false) {
  QByteArray out("bplist00");
  const auto bigEndian = [&out](quint64 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  QList<quint64> offsets;
  for (int i = 0; i < depth; ++i) {
    offsets << quint64(out.size());
    if (i == depth - 1) {
      out.append(char(0xA0));
      continue;
    }
    out.append(char(twice ? 0xA2 : 0xA1));
    for (int r = 0; r < (twice ? 2 : 1); ++r) bigEndian(quint64(i + 1), 3);
  }
  const quint64 table = quint64(out.size());
  for (const quint64 o : offsets) bigEndian(o, 3);
  out.append(QByteArray(6, '\0'));
  out.append(char(3));  // offset size
  out.append(char(3));  // reference size
  bigEndian(quint64(depth), 8);
  bigEndian(0, 8);  // the top object
  bigEndian(table, 8);
  return out;
}

}  // namespace testsupport
