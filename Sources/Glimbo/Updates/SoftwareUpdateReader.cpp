// The system's update tool's list ("softwareupdate -l"): one title a line, with its version.
#include "Updates/SoftwareUpdateReader.h"

namespace {
// Spaces and tabs, not line breaks.
bool isBlank(QChar c) {
  return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x85) &&
         c != QChar(0x2028) && c != QChar(0x2029);
}

QString trimmedBlanks(QStringView s) {
  qsizetype a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  return s.mid(a, b - a).toString();
}

// The first non-empty part before a comma, trimmed.
QString firstPart(QStringView s) {
  for (const QStringView part : s.tokenize(u',', Qt::SkipEmptyParts)) return trimmedBlanks(part);
  return QString();
}
}  // namespace

namespace SoftwareUpdateReader {

QList<SystemUpdate> parseSoftwareUpdate(const QString& output) {
  QList<SystemUpdate> out;
  for (const QStringView raw : QStringView(output).tokenize(u'\n', Qt::SkipEmptyParts)) {
    const QString line = trimmedBlanks(raw);
    if (!line.startsWith(QLatin1String("Title:"))) continue;
    const QString title = firstPart(QStringView(line).mid(6));
    const qsizetype at = line.indexOf(QLatin1String("Version:"));
    const QString version = at < 0 ? QString() : firstPart(QStringView(line).mid(at + 8));
    if (version.isEmpty() || title.contains(version)) out << SystemUpdate{title};
    else out << SystemUpdate{title + u' ' + version};
  }
  return out;
}

}  // namespace SoftwareUpdateReader
