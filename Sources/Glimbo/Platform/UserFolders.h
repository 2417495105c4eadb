#pragma once
// User folders besides those of Platform.h.
#include <QString>
#include <QStringList>

namespace Platform {
// XDG_STATE_HOME or ~/.local/state: where applications keep their state and logs.
QString stateFolder();
// The XDG user folders (desktop, documents, downloads, music, pictures, public, templates, videos):
// where `config`/user-dirs.dirs puts them, and at their usual names in the home. One set to the
// home itself (how a user folder is switched off) is left out.
QStringList xdgUserFolders(const QString& home, const QString& config);
}  // namespace Platform
