#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "Platform/DesktopEntry.h"
#include "Platform/Install.h"
#include "Platform/Platform.h"

namespace Platform {

namespace {
// The program an entry's TryExec names, or the first word of its Exec (quotes and the escapes
// of the desktop entry format undone).
QString programOf(const QString& entryFile) {
  const std::optional<DesktopEntry> entry = DesktopEntry::read(entryFile);
  if (!entry) return {};
  if (const QString tryExec = entry->value(QStringLiteral("TryExec")); !tryExec.isEmpty()) return tryExec;
  const QString exec = entry->value(QStringLiteral("Exec"));
  QString word;
  bool quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'\\' && i + 1 < exec.size()) {
      word += exec.at(++i);
    } else if (c == u' ' && !quoted) {
      if (!word.isEmpty()) break;
    } else {
      word += c;
    }
  }
  return word;
}
}  // namespace

QString installedProgramFrom(const QString& entryFile, const QString& fallback) {
  if (entryFile.isEmpty()) return fallback;
  const QString program = programOf(entryFile);
  const QFileInfo fi(program);
  // Only a real program file by its full path: the entry is outside text.
  if (program.isEmpty() || !fi.isAbsolute() || !fi.isFile() || !fi.isExecutable()) return fallback;
  return fi.absoluteFilePath();
}

QString installedProgram() {
  const QString entry = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/glimbo.desktop"));
  return installedProgramFrom(entry, QCoreApplication::applicationFilePath());
}

}  // namespace Platform
