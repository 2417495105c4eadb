// The user's login items on Linux: the XDG autostart entries of the user's configuration folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

std::optional<AutostartEntry> readAutostartEntry(const QString& file) {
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
  if (const auto type = keys.constFind(QStringLiteral("Type")); type != keys.constEnd() && *type != QLatin1String("Application"))
    return std::nullopt;
  if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) return std::nullopt;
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
