#include <cerrno>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <QVariantMap>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "Platform/Desktop.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Files.h"
#include "Platform/Folders.h"
#include "Platform/Install.h"
#include "Platform/Log.h"

namespace Platform {
namespace {
std::optional<bool>& bundleOverride() {
  static std::optional<bool> v;
  return v;
}

const QString kNotifService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifPath = QStringLiteral("/org/freedesktop/Notifications");

// What the notification server told us: whether it reads markup in the body, and the number it
// gave each of our identifiers, so that a new notice replaces the previous one of the same kind.
struct NotifState {
  std::optional<bool> bodyMarkup;
  QHash<QString, uint> serverIds;
};
NotifState& notifState() {
  static NotifState s;
  return s;
}

void asyncCall(const QDBusMessage& msg, std::function<void(const QDBusMessage&)> done) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg), QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, done = std::move(done)] {
                     done(watcher->reply());
                     watcher->deleteLater();
                   });
}

void sendNotice(const QString& id, const QString& title, const QString& body) {
  NotifState& st = notifState();
  // A server that reads markup would interpret names such as "R&D <beta>"; escape them there.
  const QString text = st.bodyMarkup.value_or(false) ? body.toHtmlEscaped() : body;
  QDBusMessage m = QDBusMessage::createMethodCall(kNotifService, kNotifPath, kNotifService,
                                                  QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("glimbo"));
  m << QStringLiteral("Glimbo") << st.serverIds.value(id, 0u) << QString() << title << text
    << QStringList() << hints << qint32(-1);
  asyncCall(m, [id](const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      notifState().serverIds.insert(id, reply.arguments().constFirst().toUInt());
  });
}

// Reserved characters of a desktop entry's Exec arguments: an argument holding one is quoted.
bool needsQuotes(const QString& arg) {
  if (arg.isEmpty()) return true;
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");
  for (QChar c : arg)
    if (reserved.contains(c)) return true;
  return false;
}
}  // namespace

// On Linux every run counts as a bundled one: the desktop services need no bundle here.
bool runsFromBundle() { return bundleOverride().value_or(true); }
void setRunsFromBundleForTesting(std::optional<bool> value) { bundleOverride() = value; }

bool openUrl(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty()) return false;
  // The other system's settings pages have no counterpart here; handing them on would only
  // make the desktop offer them to a web browser.
  if (u.scheme().startsWith(QLatin1String("x-apple"), Qt::CaseInsensitive)) return false;
  return QDesktopServices::openUrl(u);
}

bool openPath(const QString& path) {
  if (path.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool revealInFileManager(const QString& path) {
  const QFileInfo fi(path);
  if (path.isEmpty() || !existsNoFollow(fi.absoluteFilePath())) return false;
  const QString parent = fi.absolutePath();
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  // The file manager's own "show items" selects the item where one is running or can be started
  // on the session bus; without one, the desktop's opener opens its folder, and says whether it
  // could be started.
  QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
  const bool fileManager = names && (names->isServiceRegistered(service).value() ||
                                     names->activatableServiceNames().value().contains(service));
  if (!fileManager) return openPath(parent);
  QDBusMessage m = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  m << QStringList{QUrl::fromLocalFile(fi.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
  asyncCall(m, [parent](const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) openPath(parent);
  });
  return true;
}

bool notify(const QString& id, const QString& title, const QString& body) {
  if (!QDBusConnection::sessionBus().isConnected()) return false;
  if (notifState().bodyMarkup) {
    sendNotice(id, title, body);
    return true;
  }
  // First notice: learn whether the server reads markup before sending anything.
  QDBusMessage caps = QDBusMessage::createMethodCall(kNotifService, kNotifPath, kNotifService,
                                                     QStringLiteral("GetCapabilities"));
  asyncCall(caps, [id, title, body](const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage) return;
    const QStringList list = reply.arguments().value(0).toStringList();
    notifState().bodyMarkup = list.contains(QStringLiteral("body-markup"));
    sendNotice(id, title, body);
  });
  return true;
}

void notificationsAvailable(QObject* context, std::function<void(bool)> answer) {
  QPointer<QObject> ctx(context);
  if (!QDBusConnection::sessionBus().isConnected()) {
    QMetaObject::invokeMethod(context, [answer = std::move(answer)] { answer(false); }, Qt::QueuedConnection);
    return;
  }
  // Asking the server for its capabilities also starts it when it is only activatable. The answer
  // is a bus reply, not work on the pool: it comes back through the bus, not Background.
  QDBusMessage caps = QDBusMessage::createMethodCall(kNotifService, kNotifPath, kNotifService,
                                                     QStringLiteral("GetCapabilities"));
  asyncCall(caps, [ctx, answer = std::move(answer)](const QDBusMessage& reply) {
    if (!ctx) return;
    const bool ok = reply.type() == QDBusMessage::ReplyMessage;
    if (ok) notifState().bodyMarkup = reply.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    QMetaObject::invokeMethod(ctx, [answer, ok] { answer(ok); }, Qt::QueuedConnection);
  });
}

// Freedesktop notification servers ask the user nothing: there is no permission to request.
void requestNotificationPermission() {}

QString desktopExec(const QStringList& argv) {
  QStringList parts;
  for (const QString& arg : argv) {
    QString a;
    if (needsQuotes(arg)) {
      a += u'"';
      for (QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') a += u'\\';
        a += c;
      }
      a += u'"';
    } else {
      a = arg;
    }
    // A lone "%" would start a field code.
    a.replace(QStringLiteral("%"), QStringLiteral("%%"));
    parts << a;
  }
  // The Exec value is a string value too: its own escapes apply on top of the quoting.
  QString value;
  for (QChar c : parts.join(u' ')) {
    switch (c.unicode()) {
      case '\\': value += QStringLiteral("\\\\"); break;
      case '\n': value += QStringLiteral("\\n"); break;
      case '\t': value += QStringLiteral("\\t"); break;
      case '\r': value += QStringLiteral("\\r"); break;
      default: value += c;
    }
  }
  return value;
}

QString autostartFile() { return configFolder() + QStringLiteral("/autostart/glimbo.desktop"); }

QString autostartEntry(const QString& program) {
  return QStringLiteral("[Desktop Entry]\nType=Application\nName=Glimbo\nExec=") + desktopExec({program}) +
         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

bool setOpenAtLogin(bool on, QString* error) {
  const QString file = autostartFile();
  const auto fail = [error, on](const QString& why) {
    qCWarning(lcApp) << "open at login not switched" << (on ? "on:" : "off:") << why;
    if (error) *error = why;
    return false;
  };
  if (!on) {
    if (!existsNoFollow(file)) return true;
    QFile entry(file);
    return entry.remove() ? true : fail(QStringLiteral("cannot remove ") + file + QStringLiteral(": ") + entry.errorString());
  }
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot create ") + folder);
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return fail(file + QStringLiteral(": ") + f.errorString());
  // The installed program, when there is one, so the entry outlives the build it was made from.
  f.write(autostartEntry(installedProgram()).toUtf8());
  if (!f.commit()) return fail(file + QStringLiteral(": ") + f.errorString());
  return true;
}

bool openAtLogin() {
  const std::optional<DesktopEntry> entry = DesktopEntry::read(autostartFile());
  // The desktop may switch an entry off in place rather than remove it.
  return entry && !entry->isTrue(QStringLiteral("Hidden")) &&
         entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

bool processExists(qint64 pid) {
  if (pid <= 0 || pid != qint64(pid_t(pid))) return false;
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool quitProcess(qint64 pid) {
  // 0 and negative numbers would signal whole process groups; 1 is the system's init.
  if (pid <= 1 || pid != qint64(pid_t(pid)) || pid == qint64(::getpid())) return false;
  return ::kill(pid_t(pid), SIGTERM) == 0;
}

// ---- The portals' permission store ----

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

}  // namespace Platform
