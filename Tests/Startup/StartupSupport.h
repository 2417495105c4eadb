#pragma once
// Fixtures and helpers shared by the startup tests.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QThreadPool>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <ostream>

#include "Startup/StartupModel.h"
#include "Support.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QString fixture(const QString& rel) { return QStringLiteral(GLIMBO_FIXTURES "/Startup/") + rel; }

inline QString fixtureText(const QString& rel) {
  QFile f(fixture(rel));
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

// The fixture agents folder, no reports, no login items, and a system that answers nothing.
inline StartupEnv fixtureEnv() {
  StartupEnv env;
  env.uid = QStringLiteral("501");
  env.agentsFolder = fixture(QStringLiteral("LaunchAgents"));
  env.run = [](const QString&, const QStringList&) { return QString(); };
  env.decode = [](const QString&) { return std::optional<QString>(); };
  env.logins.list = [] { return LoginItems::Listing{}; };
  env.logins.remove = [](const LoginItem&) { return std::optional<QString>(); };
  return env;
}

inline BackgroundAgent agent(const QString& label, BackgroundAgent::State state = {BackgroundAgent::State::idle, 0}) {
  BackgroundAgent a;
  a.id = label;
  a.program = QStringLiteral("/bin/sh");
  a.state = state;
  return a;
}

inline QStringList ids(const QList<BackgroundAgent>& agents) {
  QStringList out;
  for (const BackgroundAgent& a : agents) out << a.id;
  return out;
}

inline QStringList ids(const QList<LoginItem>& items) {
  QStringList out;
  for (const LoginItem& i : items) out << i.id;
  return out;
}

inline BackgroundAgent byId(const QList<BackgroundAgent>& agents, const char* id) {
  for (const BackgroundAgent& a : agents)
    if (a.id == QLatin1String(id)) return a;
  ADD_FAILURE() << "no agent " << id;
  return {};
}

// Lets queued results arrive until the condition holds (or a few seconds have passed).
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) { return testsupport::waitFor(done, ms); }

// Program runs seen from any thread, each as its program and arguments joined with "|".
struct RunRecorder {
  QMutex lock;
  QStringList calls;
  std::function<QString(const QStringList& args)> answer = [](const QStringList&) { return QString(); };
  std::function<QString(const QString&, const QStringList&)> run() {
    return [this](const QString& program, const QStringList& args) {
      {
        QMutexLocker l(&lock);
        calls << (QStringList{program} + args).join(u'|');
      }
      return answer(args);
    };
  }
  QStringList seen() {
    QMutexLocker l(&lock);
    return calls;
  }
};

// Waits for every background task, so nothing outlives the test's fixtures.
inline void drainPool() {
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}
