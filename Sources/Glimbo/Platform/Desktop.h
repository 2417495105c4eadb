#pragma once
// The desktop's services: opening, revealing, notifications, open at login, the polite quit of
// another process and the portals' permission store.
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace Platform {

// On Linux the notification and open-at-login services need no bundle.
bool runsFromBundle();
// Tests only: make runsFromBundle() answer this (nothing: the platform's own answer).
void setRunsFromBundleForTesting(std::optional<bool> value);
bool openUrl(const QString& url);
bool openPath(const QString& path);
// Shows the item in the file manager; false when no file manager answers on the session bus and
// the desktop's opener could not be started for its folder.
bool revealInFileManager(const QString& path);
bool notify(const QString& id, const QString& title, const QString& body);
// Asks whether notifications can reach the user; `answer` runs later on the thread of `context`.
void notificationsAvailable(QObject* context, std::function<void(bool)> answer);
void requestNotificationPermission();
// Open at login through an XDG autostart entry.
bool setOpenAtLogin(bool on, QString* error = nullptr);
bool openAtLogin();
// The autostart entry's file, and its text for a program (Exec quoted as desktop entries require).
QString autostartFile();
QString autostartEntry(const QString& program);
// A command line as a desktop entry's Exec value: each argument quoted where needed, "%" doubled,
// then escaped as a string value.
QString desktopExec(const QStringList& argv);
// Whether a process with this number exists now.
bool processExists(qint64 pid);
// Polite quit of another process: SIGTERM, never SIGKILL.
bool quitProcess(qint64 pid);
// The desktop portals' permission store: each application's permissions for one resource of a
// table; an empty answer when the store holds no such table or resource; nothing when the store
// does not answer.
std::optional<QHash<QString, QStringList>> portalPermissions(const QString& table, const QString& id);
// What the store's answer to one lookup means, from its decoded parts: the error it named, if it
// answered with one, else its first value when that was a table of the expected shape.
std::optional<QHash<QString, QStringList>> portalPermissionsReply(const std::optional<QString>& errorName,
                                                                   const std::optional<QMap<QString, QStringList>>& table);

}  // namespace Platform
