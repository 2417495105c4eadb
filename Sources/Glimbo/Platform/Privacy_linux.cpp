// What the privacy review asks of the system: the portals' permission store, this user's
// processes, and starting a browser on a page.
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include "Platform/Platform.h"

namespace Platform {

std::optional<QHash<QString, QStringList>> portalPermissions(const QString& table, const QString& id) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
  call << table << id;
  // A store that hangs must not hold the privacy load up for long.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  if (reply.type() == QDBusMessage::ErrorMessage) return portalPermissionsReply(reply.errorName(), std::nullopt);
  std::optional<QMap<QString, QStringList>> decoded;
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    const QVariant first = reply.arguments().constFirst();
    if (first.canConvert<QDBusArgument>()) {
      const QDBusArgument arg = first.value<QDBusArgument>();
      if (arg.currentSignature() == QLatin1String("a{sas}")) {
        QMap<QString, QStringList> map;
        arg >> map;
        decoded = map;
      }
    }
  }
  return portalPermissionsReply(std::nullopt, decoded);
}

std::optional<QHash<QString, QStringList>> portalPermissionsReply(const std::optional<QString>& errorName,
                                                                   const std::optional<QMap<QString, QStringList>>& table) {
  if (errorName) {
    // The store answered: it simply holds nothing for this table or resource.
    if (*errorName == QLatin1String("org.freedesktop.portal.Error.NotFound")) return QHash<QString, QStringList>{};
    return std::nullopt;
  }
  if (!table) return std::nullopt;
  QHash<QString, QStringList> out;
  for (auto it = table->constBegin(); it != table->constEnd(); ++it) out.insert(it.key(), it.value());
  return out;
}

QList<UserExecutable> userProcesses(const QString& procRoot) {
  QList<UserExecutable> out;
  const uid_t me = ::getuid();
  const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : entries) {
    bool numeric = false;
    const qint64 pid = name.toLongLong(&numeric);
    if (!numeric || pid <= 0) continue;
    const QString dir = procRoot + u'/' + name;
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me) continue;
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (exe.isEmpty()) continue;  // a kernel thread, or gone meanwhile
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);  // updated while running
    out << UserExecutable{pid, exe};
  }
  return out;
}

}  // namespace Platform
