#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "Platform/DesktopEntry.h"
#include "Platform/Install.h"
#include "Platform/Platform.h"

namespace Platform {

namespace {
// The program an entry's TryExec names, or the first word of its Exec.
QString programOf(const QString& entryFile) {
  const std::optional<DesktopEntry> entry = DesktopEntry::read(entryFile);
  if (!entry) return {};
  if (const QString tryExec = entry->value(QStringLiteral("TryExec")); !tryExec.isEmpty()) return tryExec;
  return execArguments(entry->value(QStringLiteral("Exec"))).value(0);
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
