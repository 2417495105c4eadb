#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "Cleaning/RunningApps.h"
#include "Platform/Applications.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

namespace RunningApps {
namespace {
struct Entry {
  QString id;    // file name without ".desktop", lower-cased
  QString word;  // first word of its name, lower-cased
};

// Reads the main group of a desktop entry: its Exec and unlocalised Name.
std::pair<QString, QString> readEntry(const QString& file) {
  const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(file);
  if (!entry) return {};
  return {QFileInfo(Platform::execProgram(entry->value(QStringLiteral("Exec")))).fileName().toLower(), entry->value(QStringLiteral("Name"))};
}

// Desktop entries by the program they start; the first folder holding an identifier wins.
QHash<QString, QList<Entry>> entriesByProgram(const QStringList& folders) {
  QHash<QString, QList<Entry>> byProgram;
  QSet<QString> seen;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
      const QString id = file.chopped(8).toLower();
      if (seen.contains(id)) continue;
      seen.insert(id);
      const auto [program, name] = readEntry(dir.filePath(file));
      if (program.isEmpty()) continue;
      const QString word = name.toLower().split(u' ', Qt::SkipEmptyParts).value(0);
      byProgram[program].append({id, word});
    }
  }
  return byProgram;
}

}  // namespace

const QHash<QString, QStringList>& cacheOwners() {
  // Cache folders named after neither the executable nor its desktop entry.
  static const QHash<QString, QStringList> table = {
      {QStringLiteral("mozilla"), {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("firefox-bin")}},
      {QStringLiteral("google-chrome"), {QStringLiteral("chrome"), QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable")}},
      {QStringLiteral("chromium"), {QStringLiteral("chromium"), QStringLiteral("chromium-browser")}},
      {QStringLiteral("bravesoftware"), {QStringLiteral("brave"), QStringLiteral("brave-browser")}},
      {QStringLiteral("microsoft-edge"), {QStringLiteral("msedge"), QStringLiteral("microsoft-edge")}},
      {QStringLiteral("vivaldi"), {QStringLiteral("vivaldi"), QStringLiteral("vivaldi-bin")}},
      {QStringLiteral("opera"), {QStringLiteral("opera")}},
      {QStringLiteral("thunderbird"), {QStringLiteral("thunderbird"), QStringLiteral("thunderbird-bin")}},
      {QStringLiteral("spotify"), {QStringLiteral("spotify")}},
      {QStringLiteral("discord"), {QStringLiteral("discord")}},
      {QStringLiteral("slack"), {QStringLiteral("slack")}},
      {QStringLiteral("code"), {QStringLiteral("code")}},
      {QStringLiteral("gimp"), {QStringLiteral("gimp"), QStringLiteral("gimp-2.10")}},
      {QStringLiteral("libreoffice"), {QStringLiteral("soffice.bin"), QStringLiteral("oosplash")}},
      {QStringLiteral("evolution"), {QStringLiteral("evolution")}},
  };
  return table;
}

QSet<QString> keys(const QString& procRoot, const QStringList& folders, uint uid) {
  QSet<QString> programs;
  for (const QString& name : Platform::userPrograms(uid, procRoot)) programs.insert(name.toLower());
  QSet<QString> keys = programs;
  if (programs.isEmpty()) return keys;
  const QHash<QString, QStringList>& owners = cacheOwners();
  for (auto it = owners.cbegin(); it != owners.cend(); ++it)
    for (const QString& exe : it.value())
      if (programs.contains(exe)) keys.insert(it.key());
  const auto byProgram = entriesByProgram(folders);
  for (const QString& program : programs) {
    for (const Entry& e : byProgram.value(program)) {
      keys.insert(e.id);
      if (!e.word.isEmpty()) keys.insert(e.word);
    }
  }
  return keys;
}

QSet<QString> keys() { return keys(Platform::processRoot(), Platform::desktopEntryFolders(), Platform::userId()); }

bool knownApp(const QString& identifier, const QStringList& folders) {
  if (identifier.isEmpty()) return false;
  const QString want = identifier.toLower() + QStringLiteral(".desktop");
  for (const QString& folder : folders) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden);
    for (const QString& f : files)
      if (f.toLower() == want) return true;
  }
  return false;
}

bool knownApp(const QString& identifier) { return knownApp(identifier, Platform::desktopEntryFolders()); }

bool processRunning(const QString& pattern) {
  const Platform::RunResult r = Platform::run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-f"), pattern}, 10'000);
  // A check that could not be made counts as running: nothing in use is removed on a guess.
  if (!r.started || r.timedOut || r.exitCode < 0 || r.exitCode > 1) return true;
  return !r.out.trimmed().isEmpty();
}
}  // namespace RunningApps
