#include "Platform/DesktopEntry.h"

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
  bool inGroup = false;
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();  // a CR line end goes with the spaces
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (inGroup) break;  // the next group: the entry's own keys are all read
      if (line != QLatin1String("[Desktop Entry]")) return std::nullopt;
      inGroup = true;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || e.raw_.contains(key)) continue;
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

}  // namespace Platform
