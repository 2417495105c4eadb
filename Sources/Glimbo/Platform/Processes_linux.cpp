/*
 * Finds the application behind a process, trying the strongest evidence first: its Flatpak
 * sandbox, then the folder its executable lies in, then the desktop entries. The entries are
 * indexed once into two tables, one by program path and one by file stem, and lookups only read
 * them. Paths are stored and looked up both as written and with links resolved, so either spelling
 * finds the entry. The last function keeps one index for the whole process behind a mutex and
 * hands the lookup a copy.
 */
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include "Platform/Applications.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Processes.h"

namespace Platform {
namespace {
// canonicalFilePath() is empty for a path that does not exist; the cleaned path then stands in,
// with its links unresolved.
QString canonicalOr(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Programs that run another program's text: the process's executable is theirs, the application
// is the script's.
bool isInterpreter(const QString& executable) {
  // Anchored at both ends: "python3.11" matches, "python3-config" does not.
  static const QRegularExpression names(
      QStringLiteral("^(python[0-9.]*|perl[0-9.]*|ruby[0-9.]*|sh|bash|dash|zsh|node|nodejs|gjs|lua[0-9.]*|java|mono)$"));
  return names.match(QFileInfo(executable).fileName()).hasMatch();
}

// Folders whose programs are shared tools, never an application's own program, even when a
// wrapper script names them.
bool sharedToolPath(const QString& path) {
  // The closing slash keeps a sibling such as "/usr/binaries/x" from matching.
  for (const char* p : {"/bin/", "/usr/bin/", "/sbin/", "/usr/sbin/", "/usr/local/bin/", "/etc/", "/dev/", "/proc/", "/sys/"})
    if (path.startsWith(QLatin1String(p))) return true;
  return false;
}

// The absolute paths of existing files a wrapper script names (the program it starts, the script
// it hands to an interpreter).
QStringList wrapperTargets(const QString& script) {
  const auto bytes = readOutsideFile(script, 64 * 1024);
  if (!bytes || !bytes->startsWith("#!")) return {};
  // A match may start inside a word: "$HERE/lib/run" yields "/lib/run". The isFile() test below
  // drops such pieces unless a file really lies there.
  static const QRegularExpression token(QStringLiteral("(/[A-Za-z0-9_.+@%,:/-]+)"));
  QStringList out;
  const QString text = QString::fromUtf8(*bytes);
  for (auto it = token.globalMatch(text); it.hasNext();) {
    const QString p = QDir::cleanPath(it.next().captured(1));
    // "/../bin/env" stays as written once cleaned: the tool's folder shows only once resolved.
    if (sharedToolPath(p) || sharedToolPath(canonicalOr(p)) || out.contains(p)) continue;
    if (QFileInfo(p).isFile()) out << p;
  }
  return out;
}
}  // namespace

bool processEnergyAvailable() { return false; }

std::optional<QString> flatpakOfControlGroup(const QString& cgroup) {
  // The greedy group gives back only the last "-<digits>", so
  // "app-flatpak-org.example.My-App-42.scope" yields "org.example.My-App". Unanchored, it finds
  // the scope anywhere in the control group's text.
  static const QRegularExpression scope(QStringLiteral("app-flatpak-([A-Za-z0-9_.-]+)-[0-9]+\\.scope"));
  const auto m = scope.match(cgroup);
  if (m.hasMatch()) return m.captured(1);
  return std::nullopt;
}

std::optional<QString> flatpakApplication(qint64 pid, const QString& procRoot) {
  if (pid <= 0) return std::nullopt;
  const QString base = procRoot + u'/' + QString::number(pid);
  if (const auto cg = readOutsideFile(base + QStringLiteral("/cgroup"), 64 * 1024))
    if (auto id = flatpakOfControlGroup(QString::fromUtf8(*cg))) return id;
  // Older set-ups put no scope around the sandbox; its root then names the application.
  if (const auto info = readOutsideFile(base + QStringLiteral("/root/.flatpak-info"), 64 * 1024)) {
    // Each section header sets this anew, so a "name=" under another section is not taken for the
    // application's.
    bool inApp = false;
    for (const QByteArray& raw : info->split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.startsWith(u'[')) inApp = line == QLatin1String("[Application]");
      else if (inApp && line.startsWith(QLatin1String("name="))) {
        const QString id = line.mid(5).trimmed();
        if (isPlainName(id)) return id;
      }
    }
  }
  return std::nullopt;
}

Launchers Launchers::read(const QStringList& dirs, const QString& path) {
  Launchers l;
  const QStringList pathDirs = path.split(u':', Qt::SkipEmptyParts);
  QSet<QString> seen;
  QList<std::pair<QString, Entry>> wrappers;  // claimed after the direct programs, which win
  for (const QString& dir : dirs) {
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
      if (seen.contains(fi.fileName())) continue;
      // Marked before the entry is parsed, so a hidden or unreadable entry in an earlier folder
      // also masks its namesakes in later ones.
      seen.insert(fi.fileName());
      Entry e;
      e.file = fi.filePath();
      const std::optional<DesktopEntry> entry = DesktopEntry::read(fi.filePath());
      if (!entry || entry->value(QStringLiteral("Type")) != QLatin1String("Application") ||
          entry->isTrue(QStringLiteral("Hidden")))
        continue;
      e.name = entry->value(QStringLiteral("Name"));
      e.icon = entry->value(QStringLiteral("Icon"));
      if (e.name.isEmpty()) continue;
      const QString exec = entry->value(QStringLiteral("Exec"));
      const QString tryExec = entry->value(QStringLiteral("TryExec"));
      // completeBaseName() cuts only the last suffix: "org.example.App.desktop" is kept as
      // "org.example.App", the form ofFlatpak() looks up.
      l.byStem_.insert(fi.completeBaseName(), e);
      for (const QString& found : {execProgramFile(exec, pathDirs), programFile(tryExec, pathDirs)}) {
        if (found.isEmpty()) continue;
        // The first entry to claim a path keeps it, so the order of `dirs`, then of file names,
        // decides between two entries for one program.
        for (const QString& p : {found, canonicalOr(found)})
          if (!l.byProgram_.contains(p)) l.byProgram_.insert(p, e);
        for (const QString& t : wrapperTargets(found)) wrappers.append({t, e});
      }
    }
  }
  for (const auto& [target, e] : wrappers)
    for (const QString& p : {target, canonicalOr(target)})
      if (!l.byProgram_.contains(p)) l.byProgram_.insert(p, e);
  return l;
}

// The executable itself is tried before any script, so an interpreter that has its own entry is
// reported as that entry whatever it runs.
std::optional<Launchers::Entry> Launchers::ofExecutable(const QString& executable, const QStringList& arguments) const {
  for (const QString& p : {QDir::cleanPath(executable), canonicalOr(executable)})
    if (auto it = byProgram_.constFind(p); it != byProgram_.constEnd()) return it.value();
  if (!isInterpreter(executable)) return std::nullopt;
  // The script is the interpreter's first argument that is no option.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a.startsWith(u'-')) continue;
    // A relative name cannot be resolved without the process's working folder, so the search ends.
    // With "python3 -m tool", "-m" is skipped and "tool" stops here; with "python3 -u
    // /opt/x/main.py" the script's path is looked up.
    if (!a.startsWith(u'/')) return std::nullopt;
    for (const QString& p : {QDir::cleanPath(a), canonicalOr(a)})
      if (auto it = byProgram_.constFind(p); it != byProgram_.constEnd()) return it.value();
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Launchers::Entry> Launchers::ofFlatpak(const QString& id) const {
  if (auto it = byStem_.constFind(id); it != byStem_.constEnd()) return it.value();
  return std::nullopt;
}

std::optional<AppOwner> applicationOfProcess(qint64 pid, const QString& executable, const Launchers& launchers,
                                             const ProcessAppSources& sources) {
  if (const auto id = flatpakApplication(pid, sources.procRoot)) {
    QString folder;
    for (const QString& root : sources.flatpakRoots) {
      const QString at = root + QStringLiteral("/app/") + *id;
      // The first root's folder is kept as the answer in case none of the roots holds the
      // application.
      if (folder.isEmpty()) folder = at;
      if (QFileInfo(at).isDir()) {
        folder = at;
        break;
      }
    }
    // Reached only when no roots were given.
    if (folder.isEmpty()) folder = QStringLiteral("/var/lib/flatpak/app/") + *id;
    const auto e = launchers.ofFlatpak(*id);
    return AppOwner{folder, e ? e->name : *id, e && !e->icon.isEmpty() ? e->icon : *id};
  }
  if (sources.byFolder)
    if (auto owner = sources.byFolder(executable)) return owner;
  // ofExecutable() looks at the arguments of interpreters only, so they are not read for other
  // programs.
  const QStringList args = isInterpreter(executable) ? processArguments(pid, sources.procRoot) : QStringList();
  if (const auto e = launchers.ofExecutable(executable, args)) return AppOwner{e->file, e->name, e->icon};
  return std::nullopt;
}

std::optional<AppOwner> applicationOfProcess(qint64 pid, const QString& executable) {
  static QMutex lock;
  static Launchers index;
  static QDateTime readAt;
  Launchers current;
  {
    QMutexLocker guard(&lock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Re-read now and then, so an application installed meanwhile is recognised.
    if (!readAt.isValid() || readAt.secsTo(now) > 300) {
      // Read under the lock, so callers arriving meanwhile wait for this index instead of each
      // scanning the folders.
      index = Launchers::read(desktopEntryFolders(), qEnvironmentVariable("PATH"));
      readAt = now;
    }
    // QHash shares its data until written, so this copy is cheap, and the lookup can run unlocked
    // while another thread replaces the index.
    current = index;
  }
  ProcessAppSources s;
  s.flatpakRoots = {appDataFolder() + QStringLiteral("/flatpak"), QStringLiteral("/var/lib/flatpak")};
  s.byFolder = [](const QString& exe) { return applicationOf(exe); };
  return applicationOfProcess(pid, executable, current, s);
}
}  // namespace Platform
