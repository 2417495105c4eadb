// The scripts a System Events system runs for the login items, and the reading of its answer.
#include "Startup/SystemEvents.h"

namespace SystemEvents {

QString listLoginItemsScript() {
  // One name a line, so that a name holding a comma stays whole.
  return QStringLiteral(
      "tell application \"System Events\" to set itemNames to the name of every login item\n"
      "set AppleScript's text item delimiters to linefeed\n"
      "return itemNames as text");
}

QString deleteLoginItemScript(const QString& name) {
  QString escaped = name;
  escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  escaped.replace(QStringLiteral("\""), QStringLiteral("\\\""));
  return QStringLiteral("tell application \"System Events\" to delete login item \"") + escaped + u'"';
}

QStringList loginItemNames(const QString& result) {
  QStringList out;
  for (QString line : result.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    qsizetype a = 0, b = line.size();
    while (a < b && (line[a] == u' ' || line[a] == u'\t')) ++a;
    while (b > a && (line[b - 1] == u' ' || line[b - 1] == u'\t')) --b;
    if (b > a) out << line.mid(a, b - a);
  }
  return out;
}

}  // namespace SystemEvents
