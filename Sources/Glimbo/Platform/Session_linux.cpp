// The user's session on Linux: restarting through the login manager, this user's processes by
// executable, and the desktop's event sounds.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <mutex>
#include <string>

#include "Platform/Machine.h"
#include "Platform/Session.h"
#include "Platform/SystemFiles.h"

namespace Platform {

void requestReboot(QObject* context, std::function<void(std::optional<QString> error)> done) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    const QString why = bus.lastError().message();
    QTimer::singleShot(0, context, [done, why] { done(why.isEmpty() ? QStringLiteral("no system bus") : why); });
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
  call << true;  // interactive: the login manager may ask the user for authorisation
  call.setInteractiveAuthorizationAllowed(true);
  // The authorisation prompt may stay open a while; the answer comes when the user has chosen.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120'000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [done](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<> reply = *w;
    w->deleteLater();
    if (reply.isError()) {
      const QString why = reply.error().message();
      done(why.isEmpty() ? reply.error().name() : why);
    } else {
      done(std::nullopt);
    }
  });
}

namespace {

// State and parent from "pid (comm) state ppid ...", cut at the last ')' as comm may hold any text.
bool statOf(const QByteArray& procDir, char& state, qint64& parent) {
  std::string s;
  if (!readSystemFile(procDir + "/stat", s)) return false;
  const size_t close = s.rfind(')');
  if (close == std::string::npos || close + 4 > s.size()) return false;
  state = s[close + 2];
  parent = std::strtoll(s.c_str() + close + 4, nullptr, 10);
  return true;
}

}  // namespace

QList<UserProcess> userProcessesRunning(const QStringList& names, const QString& procRoot) {
  QList<UserProcess> out;
  if (names.isEmpty()) return out;
  const QByteArray root = QFile::encodeName(procRoot);
  DIR* dir = ::opendir(root.constData());
  if (!dir) return out;
  const uid_t me = ::getuid();
  while (dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] < '1' || n[0] > '9') continue;
    char* end = nullptr;
    const qint64 pid = std::strtoll(n, &end, 10);
    if (!end || *end != 0 || pid <= 1) continue;
    const QByteArray procDir = root + '/' + n;
    struct stat st;
    if (::stat(procDir.constData(), &st) != 0 || st.st_uid != me) continue;
    const std::optional<QString> exe = executablePath(pid, procRoot);
    if (!exe || !names.contains(QFileInfo(*exe).fileName())) continue;
    char state = 0;
    qint64 parent = 0;
    if (!statOf(procDir, state, parent) || state == 'Z' || state == 'X') continue;
    out.append({pid, parent, *exe, controlGroup(pid, procRoot)});
  }
  ::closedir(dir);
  return out;
}

bool processRunning(qint64 pid, const QString& procRoot) {
  if (pid <= 0) return false;
  char state = 0;
  qint64 parent = 0;
  if (!statOf(QFile::encodeName(procRoot) + '/' + QByteArray::number(pid), state, parent)) return false;
  return state != 'Z' && state != 'X';
}

namespace {

// libcanberra, loaded at run time so the program needs it only to make the sound.
struct Canberra {
  using Create = int (*)(void**);
  using Play = int (*)(void*, uint32_t, ...);
  void* context = nullptr;
  Play play = nullptr;
};

Canberra* canberra() {
  static Canberra* lib = [] {
    void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return static_cast<Canberra*>(nullptr);
    auto create = reinterpret_cast<Canberra::Create>(::dlsym(handle, "ca_context_create"));
    auto play = reinterpret_cast<Canberra::Play>(::dlsym(handle, "ca_context_play"));
    auto* c = new Canberra;
    if (!create || !play || create(&c->context) != 0) {
      delete c;
      return static_cast<Canberra*>(nullptr);
    }
    c->play = play;
    return c;
  }();
  return lib;
}

}  // namespace

void playEventSound(const QString& eventId) {
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  Canberra* c = canberra();
  if (!c) return;
  const QByteArray id = eventId.toUtf8();
  // The context stays for the life of the program: playing is asynchronous.
  c->play(c->context, 0, "event.id", id.constData(), static_cast<const char*>(nullptr));
}

}  // namespace Platform
