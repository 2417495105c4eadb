#include "Platform/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "Platform/Platform.h"

namespace Platform {
namespace {
// Undoes a value's escapes; a list is also split at each ";" that is not escaped.
QStringList unescaped(const QString& raw, bool isList) {
  QStringList out;
  QString cur;
  cur.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (isList && c == u';') {
      out << cur;
      cur.clear();
      continue;
    }
    if (c != u'\\' || i + 1 == raw.size()) {
      cur += c;
      continue;
    }
    const QChar n = raw.at(++i);
    switch (n.unicode()) {
      case 's': cur += u' '; break;
      case 'n': cur += u'\n'; break;
      case 't': cur += u'\t'; break;
      case 'r': cur += u'\r'; break;
      case '\\': cur += u'\\'; break;
      case ';':
        if (isList) {
          cur += u';';
          break;
        }
        [[fallthrough]];
      default:
        // Not an escape of the format: kept as written (an Exec line's own quoting uses it).
        cur += c;
        cur += n;
    }
  }
  out << cur;
  if (isList) out.removeAll(QString());
  return out;
}
}  // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& file) {
  const std::optional<QByteArray> bytes = readOutsideFile(file, maxBytes);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text) {
  DesktopEntry e;
  bool inEntry = false;  // in the "[Desktop Entry]" group
  bool inGroup = false;
  QSet<QString> groups, keys;
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();  // a CR line end goes with the spaces
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (!inGroup && line != QLatin1String("[Desktop Entry]")) return std::nullopt;
      // The session merges a repeated group into the first, its last key winning: a file it
      // reads otherwise than the first-group-first-key reading here is not read at all.
      if (groups.contains(line)) return std::nullopt;
      groups.insert(line);
      keys.clear();
      inEntry = !inGroup;
      inGroup = true;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty()) continue;
    if (keys.contains(key)) return std::nullopt;
    keys.insert(key);
    if (!inEntry) continue;
    e.raw_.insert(key, line.mid(eq + 1).trimmed());
    e.order_ << key;
  }
  if (!inGroup) return std::nullopt;
  return e;
}

QString DesktopEntry::value(const QString& key) const {
  const auto it = raw_.constFind(key);
  return it == raw_.constEnd() ? QString() : unescaped(*it, false).constFirst();
}

QStringList DesktopEntry::list(const QString& key) const {
  const auto it = raw_.constFind(key);
  return it == raw_.constEnd() ? QStringList() : unescaped(*it, true);
}

bool DesktopEntry::shownIn(const QStringList& desktops) const {
  const QStringList only = list(QStringLiteral("OnlyShowIn"));
  const QStringList notIn = list(QStringLiteral("NotShowIn"));
  bool shown = only.isEmpty();
  for (const QString& d : desktops) {
    if (only.contains(d, Qt::CaseInsensitive)) shown = true;
    if (notIn.contains(d, Qt::CaseInsensitive)) shown = false;
  }
  return shown;
}

QString DesktopEntry::localized(const QString& key, const QString& locale) const {
  QString lang = locale;
  QString modifier;
  if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
    modifier = lang.mid(at + 1);
    lang.truncate(at);
  }
  lang = lang.section(u'.', 0, 0);  // the encoding plays no part
  const QString country = lang.section(u'_', 1);
  lang = lang.section(u'_', 0, 0);
  QStringList tags;
  if (!lang.isEmpty()) {
    if (!country.isEmpty() && !modifier.isEmpty()) tags << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty()) tags << lang + u'_' + country;
    if (!modifier.isEmpty()) tags << lang + u'@' + modifier;
    tags << lang;
  }
  for (const QString& tag : tags)
    if (const QString k = key + u'[' + tag + u']'; raw_.contains(k)) return value(k);
  return value(key);
}

QStringList execArguments(const QString& exec) {
  QStringList args;
  QString cur;
  bool started = false;  // an argument is under way ("" is one)
  bool codesOnly = false;  // it holds nothing but field codes so far
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    const QChar next = i + 1 < exec.size() ? exec.at(i + 1) : QChar();
    if (!quoted && (c == u' ' || c == u'\t' || c == u'\n')) {
      if (started && !codesOnly) args.append(cur);
      cur.clear();
      started = codesOnly = false;
      continue;
    }
    if (!started) codesOnly = true;
    started = true;
    if (c == u'"') {
      quoted = !quoted;
      codesOnly = false;
    } else if (c == u'\\' && !next.isNull() &&
               (!quoted || next == u'"' || next == u'`' || next == u'$' || next == u'\\')) {
      // Outside quotes the format wants none; "/opt/My\ App" is still read as the shells read it.
      cur += next;
      ++i;
      codesOnly = false;
    } else if (c == u'%' && next == u'%') {
      cur += c;
      ++i;
      codesOnly = false;
    } else if (c == u'%' && !next.isNull() && QStringView(u"fFuUdDnNickvm").contains(next)) {
      ++i;  // the launcher's to fill in (files, URLs, the icon): no part of the command itself
    } else {
      cur += c;
      codesOnly = false;
    }
  }
  if (started && !codesOnly) args.append(cur);
  return args;
}

QString execProgram(const QString& exec) {
  QStringList args = execArguments(exec);
  // "env [-option]... [NAME=value]... program": the program is the first argument that is neither
  // (nor the name or folder that "-u" and "-C" take).
  if (!args.isEmpty() && (args.first() == QLatin1String("env") || args.first().endsWith(QLatin1String("/env")))) {
    args.removeFirst();
    while (!args.isEmpty() && (args.first().startsWith(u'-') || (args.first().contains(u'=') && !args.first().startsWith(u'/')))) {
      const QString option = args.takeFirst();
      if (option == QLatin1String("-u") || option == QLatin1String("--unset") || option == QLatin1String("-C") ||
          option == QLatin1String("--chdir"))
        if (!args.isEmpty()) args.removeFirst();
    }
  }
  return args.value(0);
}

QString programFile(const QString& program, const QStringList& pathFolders) {
  if (program.isEmpty()) return {};
  if (QDir::isAbsolutePath(program)) return QFileInfo(program).isFile() ? QDir::cleanPath(program) : QString();
  if (program.contains(u'/')) return {};
  return QStandardPaths::findExecutable(program, pathFolders);
}

QString execProgramFile(const QString& exec, const QStringList& pathFolders) {
  return programFile(execProgram(exec), pathFolders);
}

}  // namespace Platform
