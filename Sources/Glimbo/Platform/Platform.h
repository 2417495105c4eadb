#pragma once
// The thin layer in place of the operating system's services. Linux implementations live in
// *_linux.cpp beside this header; the program's own logic never calls the system directly.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// ---- Files ----
// Moves an item (a link as a link) to the user's Trash; gives its absolute path in the Trash.
std::optional<QString> moveToTrash(const QString& path);
// Moves an item from the Trash back to `original`, never replacing anything there, and removes
// the Trash's record of it. False when nothing was moved.
bool putBack(const QString& inTrash, const QString& original);
// Deletes an item for good, never following symbolic links (a link is removed as a link).
bool removeNoFollow(const QString& path);
// File number (inode) of the item itself (a final link is not followed).
std::optional<quint64> fileNumber(const QString& path);
// Allocated bytes of the item itself (lstat st_blocks * 512); 0 when unreadable.
qint64 allocatedSize(const QString& path);
// Whether anything exists at the path (a dangling link counts as something).
bool existsNoFollow(const QString& path);
std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name);

// ---- Folders ----
QString homeFolder();       // HOME
QString cacheFolder();      // XDG_CACHE_HOME or ~/.cache
QString downloadsFolder();  // the desktop's download folder
QString appDataFolder();    // XDG_DATA_HOME or ~/.local/share (the data folder lives inside)
QString configFolder();     // XDG_CONFIG_HOME or ~/.config
QString trashFilesFolder(); // the freedesktop Trash's files folder
QString trashInfoFolder();  // its info folder
// A user folder the system names relative to the home ("Library/Caches", "Downloads", ".Trash"),
// mapped to this platform's counterpart; left as named (under the home) when there is none.
QString userFolder(const QString& macRelative);

// ---- Programs ----
struct RunResult {
  bool started = false;
  int exitCode = -1;
  bool timedOut = false;
  QByteArray out;
};
// Runs a program with an argument list (never through a shell). Standard error goes to the null
// device. timeoutMs < 0: no limit; at the deadline the child is terminated.
RunResult run(const QString& program, const QStringList& args, int timeoutMs = -1);
// Runs AppleScript through osascript where it exists; otherwise an error text.
struct ScriptResult {
  std::optional<QString> result;
  std::optional<QString> error;
};
ScriptResult appleScript(const QString& source);

// ---- Desktop ----
// On Linux the notification and open-at-login services need no bundle.
bool runsFromBundle();
bool openUrl(const QString& url);
bool openPath(const QString& path);
bool revealInFileManager(const QString& path);
bool notify(const QString& id, const QString& title, const QString& body);
void requestNotificationPermission();
// Open at login through an XDG autostart entry.
bool setOpenAtLogin(bool on, QString* error = nullptr);
bool openAtLogin();
// Polite quit of another process: SIGTERM, never SIGKILL.
bool quitProcess(qint64 pid);

}  // namespace Platform
