#include "App/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <memory>

#include "Platform/Platform.h"
#include "Platform/Trash.h"

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() {
  // Only a folder private to the user: anyone who could put a socket there could keep the program
  // from starting, or be asked in its place.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && Platform::privateFolder(runtime))
    return QDir::cleanPath(runtime) + QStringLiteral("/glimbo.socket");
  for (const QString& folder : {QDir::tempPath() + QStringLiteral("/glimbo-%1").arg(Platform::userId()),
                                Platform::cacheFolder() + QStringLiteral("/glimbo")}) {
    if (Platform::makePrivateFolder(folder)) return folder + QStringLiteral("/glimbo.socket");
  }
  return {};
}

bool SingleInstance::askRunning(Ask ask) const {
  if (name_.isEmpty()) return false;
  QLocalSocket other;
  other.connectToServer(name_);
  if (!other.waitForConnected(1'000)) return false;
  other.write(ask == Ask::panel ? "panel\n" : "show\n");
  other.flush();
  other.waitForBytesWritten(1'000);
  other.disconnectFromServer();
  return true;
}

bool SingleInstance::claim(Ask ask) {
  if (server_) return true;
  if (name_.isEmpty()) return true;  // no private place for the socket: this one runs alone
  // Two launches at the same moment must not both take the socket: the lock orders them.
  QLockFile lock(name_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(10'000);
  const bool locked = lock.tryLock(5'000);
  if (askRunning(ask)) return false;
  // The lock not taken (another launch holds it still, or its file cannot be made) and nobody
  // answering: this one runs, but leaves the socket alone, which the other may be taking; only
  // its later launches go unanswered.
  if (!locked) return true;
  // Nobody answers: a socket left by a program that ended is removed before listening.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) return true;  // still the first: only later launches go unanswered
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      // One short line names what is asked; a launch that says nothing readable gets the window.
      auto answered = std::make_shared<bool>(false);
      const auto read = [this, s, answered] {
        while (!*answered && s->canReadLine()) {
          *answered = true;
          if (s->readLine(64).trimmed() == "panel") Q_EMIT panelRequested();
          else Q_EMIT activationRequested();
        }
        if (!*answered && s->bytesAvailable() > 64) {
          *answered = true;
          Q_EMIT activationRequested();
        }
      };
      connect(s, &QLocalSocket::readyRead, this, read);
      connect(s, &QLocalSocket::disconnected, this, [this, s, answered, read] {
        read();
        if (!*answered) {
          *answered = true;
          Q_EMIT activationRequested();
        }
        s->deleteLater();
      });
      read();
    }
  });
  return true;
}
