// The user's login items on Linux: the XDG autostart entries of the user's configuration folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Autostart.h"
#include "Platform/Platform.h"

namespace Platform {
namespace {
// An entry is a few lines; anything much larger is not one, and is not read whole.
constexpr qint64 kMaxEntryBytes = 256 * 1024;

// A string value with the desktop-entry escapes undone.
QString unescape(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != u'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar n = value[++i];
    switch (n.unicode()) {
      case 's': out += u' '; break;
      case 'n': out += u'\n'; break;
      case 't': out += u'\t'; break;
      case 'r': out += u'\r'; break;
      case '\\': out += u'\\'; break;
      default: out += c; out += n;
    }
  }
  return out;
}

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
// The main group's keys (the first value of a key counts); nothing for a file that is not a
// desktop entry.
std::optional<QHash<QString, QString>> entryKeys(const QString& file) {
  const auto bytes = readOutsideFile(file, kMaxEntryBytes);
  if (!bytes) return std::nullopt;
  const QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
  QHash<QString, QString> keys;
  bool sawGroup = false;
  bool inEntry = false;
  for (QString line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'#')) continue;
    if (t.startsWith(u'[')) {
      // The main group comes first; a file that starts with another is not a desktop entry.
      if (!sawGroup && t != QLatin1String("[Desktop Entry]")) return std::nullopt;
      sawGroup = true;
      inEntry = t == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!sawGroup) return std::nullopt;  // keys before any group
    if (!inEntry) continue;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = t.left(eq).trimmed();
    if (!keys.contains(key)) keys.insert(key, unescape(t.mid(eq + 1).trimmed()));
  }
  if (!sawGroup) return std::nullopt;
  return keys;
}

bool hides(const QHash<QString, QString>& keys) { return keys.value(QStringLiteral("Hidden")) == QLatin1String("true"); }

std::optional<AutostartEntry> entryFrom(const QString& file, const QHash<QString, QString>& keys) {
  if (const auto type = keys.constFind(QStringLiteral("Type")); type != keys.constEnd() && *type != QLatin1String("Application"))
    return std::nullopt;
  if (hides(keys)) return std::nullopt;
  if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false")) return std::nullopt;
  QString name = oneLine(keys.value(QStringLiteral("Name")));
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

// What a hiding entry holds, and nothing else: removing it loses nothing.
const QByteArray kHidingEntry = "[Desktop Entry]\nType=Application\nHidden=true\n";
}  // namespace

std::optional<AutostartEntry> readAutostartEntry(const QString& file) {
  const auto keys = entryKeys(file);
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
      const auto keys = entryKeys(userFile);
      if (keys && hides(*keys)) {
        // Hidden: nothing starts. Only a hidden system entry is worth showing, switched off.
        if (!systemFile) continue;
        const auto sys = readAutostartEntry(*systemFile);
        const auto sysKeys = entryKeys(*systemFile);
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
    const auto keys = entryKeys(*systemFile);
    if (!keys) continue;
    if (const auto e = entryFrom(*systemFile, *keys))
      out << MergedAutostartEntry{e->name, *systemFile, keys->value(QStringLiteral("Icon")), true, false};
  }
  return out;
}

bool hideAutostartEntry(const QString& userFolder, const QString& fileName) {
  if (!isPlainName(fileName) || !fileName.endsWith(QLatin1String(".desktop"))) return false;
  if (!QDir().mkpath(userFolder)) return false;
  return writeFileAtomically(userFolder + u'/' + fileName, kHidingEntry);
}

bool unhideAutostartEntry(const QString& userFolder, const QString& fileName) {
  if (!isPlainName(fileName) || !fileName.endsWith(QLatin1String(".desktop"))) return false;
  const QString file = userFolder + u'/' + fileName;
  // Only an entry that hides and holds nothing of the user's besides: anything else stays.
  const auto keys = entryKeys(file);
  if (!keys || !hides(*keys) || QFileInfo(file).isSymLink()) return false;
  for (auto it = keys->cbegin(); it != keys->cend(); ++it)
    if (it.key() != QLatin1String("Type") && it.key() != QLatin1String("Hidden") && it.key() != QLatin1String("Name"))
      return false;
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
