// The user's login items on Linux: the XDG autostart entries of the user's configuration folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Autostart.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

namespace Platform {
namespace {
// A name is shown on one line: breaks and other control characters become spaces.
QString oneLine(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.category() == QChar::Other_Control) c = u' ';
  return out.simplified();
}
}  // namespace

QString autostartFolder() { return configFolder() + QStringLiteral("/autostart"); }

namespace {
bool hides(const DesktopEntry& entry) { return entry.isTrue(QStringLiteral("Hidden")); }

std::optional<AutostartEntry> entryFrom(const QString& file, const DesktopEntry& entry) {
  if (entry.contains(QStringLiteral("Type")) && entry.value(QStringLiteral("Type")) != QLatin1String("Application"))
    return std::nullopt;
  if (hides(entry)) return std::nullopt;
  if (entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false")) return std::nullopt;
  QString name = oneLine(entry.value(QStringLiteral("Name")));
  if (name.isEmpty()) {
    name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
    name = oneLine(name);
  }
  if (name.isEmpty()) return std::nullopt;
  return AutostartEntry{name, file};
}

QStringList entryFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
}  // namespace

QByteArray hidingEntryText(const QString& name) {
  // One line whatever the name holds; a backslash is the only character the format escapes there.
  QString shown = oneLine(name);
  shown.replace(u'\\', QStringLiteral("\\\\"));
  QByteArray text = "[Desktop Entry]\nType=Application\n";
  if (!shown.isEmpty()) text += "Name=" + shown.toUtf8() + '\n';
  return text + "Hidden=true\n";
}

std::optional<AutostartEntry> readAutostartEntry(const QString& file) {
  const auto keys = DesktopEntry::read(file);
  return keys ? entryFrom(file, *keys) : std::nullopt;
}

QStringList systemAutostartFolders() {
  QStringList out;
  for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
    if (dir.startsWith(u'/')) out << QDir::cleanPath(dir) + QStringLiteral("/autostart");
  if (out.isEmpty()) out << QStringLiteral("/etc/xdg/autostart");
  out.removeDuplicates();
  return out;
}

QList<MergedAutostartEntry> mergedAutostartEntries(const QString& userFolder, const QStringList& systemFolders) {
  QStringList names = entryFiles(userFolder);
  for (const QString& folder : systemFolders) names += entryFiles(folder);
  names.removeDuplicates();
  names.sort();
  QList<MergedAutostartEntry> out;
  for (const QString& fileName : names) {
    // The system's entry of this name: the first system folder that holds one decides.
    std::optional<QString> systemFile;
    for (const QString& folder : systemFolders)
      if (QFileInfo(folder + u'/' + fileName).isFile()) {
        systemFile = folder + u'/' + fileName;
        break;
      }
    const QString userFile = userFolder + u'/' + fileName;
    if (QFileInfo(userFile).isFile()) {
      const auto keys = DesktopEntry::read(userFile);
      if (keys && hides(*keys)) {
        // Hidden: nothing starts. Only a hidden system entry is worth showing, switched off.
        if (!systemFile) continue;
        const auto sys = readAutostartEntry(*systemFile);
        const auto sysKeys = DesktopEntry::read(*systemFile);
        if (!sys) continue;
        out << MergedAutostartEntry{sys->name, userFile, sysKeys->value(QStringLiteral("Icon")), true, true};
        continue;
      }
      if (!keys) continue;
      if (const auto e = entryFrom(userFile, *keys))
        out << MergedAutostartEntry{e->name, userFile, keys->value(QStringLiteral("Icon")), bool(systemFile), false};
      continue;
    }
    if (!systemFile) continue;
    const auto keys = DesktopEntry::read(*systemFile);
    if (!keys) continue;
    if (const auto e = entryFrom(*systemFile, *keys))
      out << MergedAutostartEntry{e->name, *systemFile, keys->value(QStringLiteral("Icon")), true, false};
  }
  return out;
}

bool hideAutostartEntry(const QString& userFolder, const QString& fileName, const QString& name) {
  if (!isPlainName(fileName) || !fileName.endsWith(QLatin1String(".desktop"))) return false;
  if (!QDir().mkpath(userFolder)) return false;
  return writeFileAtomically(userFolder + u'/' + fileName, hidingEntryText(name));
}

bool onlyHides(const QByteArray& entryText) {
  // Byte for byte what would be written under its name: no reading of it, however lenient or
  // strict, can find a command or a shown entry in it.
  const auto keys = DesktopEntry::parse(entryText);
  return keys && entryText == hidingEntryText(keys->value(QStringLiteral("Name")));
}

bool unhideAutostartEntry(const QString& userFolder, const QString& fileName) {
  if (!isPlainName(fileName) || !fileName.endsWith(QLatin1String(".desktop"))) return false;
  const QString file = userFolder + u'/' + fileName;
  // Only an entry that hides and holds nothing of the user's besides: anything else stays.
  const auto text = readOutsideFile(file, DesktopEntry::maxBytes, Links::refuse);
  if (!text || !onlyHides(*text)) return false;
  return removeNoFollow(file);
}

QList<AutostartEntry> autostartEntries(const QString& folder) {
  QList<AutostartEntry> out;
  const QDir dir(folder);
  const QStringList files =
      dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : files)
    if (auto e = readAutostartEntry(dir.filePath(name))) out << *e;
  return out;
}

}  // namespace Platform
