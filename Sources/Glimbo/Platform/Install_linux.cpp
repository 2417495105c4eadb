#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "Platform/DesktopEntry.h"
#include "Platform/Install.h"
#include "Platform/Platform.h"

namespace Platform {

namespace {
// The program an entry's TryExec names, or the one its Exec starts.
QString programOf(const QString& entryFile) {
  const std::optional<DesktopEntry> entry = DesktopEntry::read(entryFile);
  if (!entry) return {};
  if (const QString tryExec = entry->value(QStringLiteral("TryExec")); !tryExec.isEmpty()) return tryExec;
  return execProgram(entry->value(QStringLiteral("Exec")));
}
}  // namespace

QString installedProgramFrom(const QString& entryFile, const QString& fallback) {
  if (entryFile.isEmpty()) return fallback;
  const QString program = programOf(entryFile);
  // Only a real program file by its full path, never one found on PATH: the entry is outside text.
  if (!QDir::isAbsolutePath(program)) return fallback;
  const QString file = programFile(program);
  if (file.isEmpty() || !QFileInfo(file).isExecutable()) return fallback;
  return file;
}

QString installedProgram() {
  const QString entry = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/glimbo.desktop"));
  return installedProgramFrom(entry, QCoreApplication::applicationFilePath());
}

}  // namespace Platform
