#include "App/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "Platform/Platform.h"

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/glimbo.socket");
  return QDir::tempPath() + QStringLiteral("/glimbo-%1.socket").arg(Platform::userId());
}

bool SingleInstance::claim() {
  if (server_) return true;
  // Two launches at the same moment must not both take the socket: the lock orders them.
  QLockFile lock(name_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(10'000);
  lock.tryLock(5'000);
  {
    QLocalSocket other;
    other.connectToServer(name_);
    if (other.waitForConnected(1'000)) {
      other.write("show\n");
      other.flush();
      other.waitForBytesWritten(1'000);
      other.disconnectFromServer();
      return false;
    }
  }
  // Nobody answers: a socket left by a program that ended is removed before listening.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) return true;  // still the first: only later launches go unanswered
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      Q_EMIT activationRequested();
    }
  });
  return true;
}
