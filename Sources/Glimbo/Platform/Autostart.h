#pragma once
// The user's login items (the XDG autostart entries of the user's configuration folder), and
// every autostart entry of the session: the user's and the system's, merged as the desktops do,
// and switching a system entry off and on again from the user's own folder.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {
// The user's login items: on Linux the XDG autostart entries of the user's configuration folder.
struct AutostartEntry {
  QString name;  // the entry's Name (its file name without ".desktop" when it has none)
  QString file;  // the entry's file
  bool operator==(const AutostartEntry&) const = default;
};
QString autostartFolder();
// One entry file read as a login item; nothing for a file that is not an application entry or
// that the desktop does not start (Hidden, or switched off in place).
std::optional<AutostartEntry> readAutostartEntry(const QString& file);
// Every "*.desktop" entry of the folder that starts, in file-name order.
QList<AutostartEntry> autostartEntries(const QString& folder = autostartFolder());
// The system's autostart folders, most important first ("autostart" in each of XDG_CONFIG_DIRS,
// "/etc/xdg" when it is unset).
QStringList systemAutostartFolders();
struct MergedAutostartEntry {
  QString name;
  QString file;         // the entry that decides: the user's where it has one, else the system's
  QString icon;         // "Icon": a theme name or a file
  bool system = false;  // a system folder holds an entry of this file name
  bool off = false;     // a system entry the user's folder hides
  bool operator==(const MergedAutostartEntry&) const = default;
};
// By file name, the user's folder first, then each system folder: the first entry of a name
// decides. One the user's folder hides is listed off when it hides a system entry (it is
// nothing else); entries that do not start are left out. In file-name order.
QList<MergedAutostartEntry> mergedAutostartEntries(const QString& userFolder, const QStringList& systemFolders);
// The text of the user's entry that hides the system's entry named `name` (shown on one line; no
// Name line when it is empty, as the program once wrote it): Type, Name and Hidden=true.
QByteArray hidingEntryText(const QString& name);
// Writes that entry over the system's of this file name. False when it cannot.
bool hideAutostartEntry(const QString& userFolder, const QString& fileName, const QString& name);
// Removes that entry again, and only an entry that does nothing but hide. False when it cannot.
bool unhideAutostartEntry(const QString& userFolder, const QString& fileName);
// Whether an entry's text is exactly a hiding entry's text for the name it holds: the only kind
// of login entry the program writes or removes.
bool onlyHides(const QByteArray& entryText);
}  // namespace Platform
