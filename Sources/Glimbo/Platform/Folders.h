#pragma once
// The user's folders: the home, the XDG folders, the program's data folder and the Trash's.
#include <QString>
#include <QStringList>

namespace Platform {

QString homeFolder();       // HOME
// Whether the folder is private to this user: a real folder (not a link) owned by the user, which
// no one else may read, enter or write.
bool privateFolder(const QString& path);
// A folder named by the environment (XDG_*) or a setting is used only when it is absolute and
// neither "/", the home itself nor an ancestor of it, and is owned by the user (when it exists);
// otherwise the default under the home is used and the refusal logged.
bool acceptableUserFolder(const QString& path, const QString& home);
QString cacheFolder();      // XDG_CACHE_HOME or ~/.cache
QString downloadsFolder();  // the desktop's download folder
QString appDataFolder();    // XDG_DATA_HOME or ~/.local/share (the data folder lives inside)
// The program's data folder ("Glimbo"), created (or copied from "Murel") on first use.
QString dataFolder();
// The data folder inside `base`: a copy of the legacy "Murel" beside it when it did not exist.
QString prepareDataFolder(const QString& base);
QString configFolder();     // XDG_CONFIG_HOME or ~/.config
// XDG_STATE_HOME or ~/.local/state: where applications keep their state and logs.
QString stateFolder();
QString trashFilesFolder(); // the freedesktop Trash's files folder
QString trashInfoFolder();  // its info folder
// A user folder the system names relative to the home ("Library/Caches", "Downloads", ".Trash"),
// mapped to this platform's counterpart; left as named (under the home) when there is none.
QString userFolder(const QString& macRelative);
// The XDG user folders (desktop, documents, downloads, music, pictures, public, templates, videos):
// where `config`/user-dirs.dirs puts them, and at their usual names in the home. One set to the
// home itself (how a user folder is switched off) is left out.
QStringList xdgUserFolders(const QString& home, const QString& config);

}  // namespace Platform
