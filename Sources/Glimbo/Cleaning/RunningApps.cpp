#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "Cleaning/RunningApps.h"
#include "Core/BrowserInstallations.h"
#include "Core/BrowserSandboxes.h"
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
  QSet<QString> sandboxed;
  for (const Platform::UserProgram& program : Platform::userPrograms(uid, procRoot)) {
    const BrowserInstallations::Sandbox box = BrowserInstallations::sandboxOf(program.exe, program.cgroup);
    if (box.kind.isEmpty()) {
      programs.insert(program.name.toLower());
      continue;
    }
    // A sandbox's program keeps its caches in the sandbox: it guards those (a browser's, the
    // ones the cleaning offers), never the user's own folders named like it.
    // A Flatpak's identifier is a key too: its data folder is no leftover while it runs.
    if (box.kind == BrowserInstallations::flatpak && !box.id.isEmpty()) sandboxed.insert(box.id.toLower());
    const Platform::UserProcess process{0, 0, program.exe, program.cgroup};
    for (const QString& browser : BrowserSandboxes::browsers())
      if (const auto installation = BrowserInstallations::of(process, browser); installation && !installation->isEmpty())
        sandboxed.insert(BrowserInstallations::cacheKey(browser, *installation));
  }
  QSet<QString> keys = programs + sandboxed;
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
