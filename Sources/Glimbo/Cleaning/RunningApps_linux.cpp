/*
 * Builds the lower-case keys by which one user's running programs are recognised, and answers
 * single questions about desktop entries and processes. A scan of the process folder gives
 * executable names; the desktop entries are then indexed by the program they start, and each match
 * adds its identifier and the first word of its name. Nothing is kept between calls, so an answer
 * reflects the folders and processes of that moment.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <unistd.h>

#include "Cleaning/RunningApps.h"
#include "Platform/Platform.h"

namespace RunningApps {
namespace {
struct Entry {
  QString id;    // file name without ".desktop", lower-cased
  QString word;  // first word of its name, lower-cased
};

// The program an Exec line starts: its first word, past "env" and variable settings.
QString execProgram(const QString& exec) {
  // Quoting keeps a path with spaces in one word: env A=1 "/opt/My App/run" %U splits into four
  // words, the first two are passed over and the result is "run".
  QStringList words;
  QString cur;
  QChar quote;
  // Remembers that a quote was opened, so that an empty quoted word still counts as a word.
  bool any = false;
  for (int i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    // A backslash escapes the next character only inside quotes; outside them it is kept as it
    // stands.
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else if (c == u'\\' && i + 1 < exec.size()) cur += exec.at(++i);
      else cur += c;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      any = true;
    } else if (c.isSpace()) {
      if (any || !cur.isEmpty()) words << cur;
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any || !cur.isEmpty()) words << cur;
  for (const QString& w : words) {
    if (w == QLatin1String("env") || w.endsWith(QLatin1String("/env"))) continue;
    if (!w.startsWith(u'-') && w.contains(u'=')) continue;
    if (w.startsWith(u'-')) continue;
    return QFileInfo(w).fileName();
  }
  return {};
}

// Reads the main group of a desktop entry: its Exec and unlocalised Name.
std::pair<QString, QString> readEntry(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&f);
  bool main = false;
  QString exec, name;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // Other groups, such as those of desktop actions, may carry their own Exec and Name, which
    // must not replace the main ones.
    if (line.startsWith(u'[')) {
      main = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!main) continue;
    const int eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    // The first non-empty value wins. A localised key such as "Name[fr]" is a different key and
    // does not match.
    if (key == QLatin1String("Exec") && exec.isEmpty()) exec = value;
    else if (key == QLatin1String("Name") && name.isEmpty()) name = value;
  }
  return {execProgram(exec).toLower(), name};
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
      // Marked before the entry is read, so an entry in an earlier folder hides its namesakes
      // further on even when it starts no program.
      seen.insert(id);
      const auto [program, name] = readEntry(dir.filePath(file));
      if (program.isEmpty()) continue;
      const QString word = name.toLower().split(u' ', Qt::SkipEmptyParts).value(0);
      byProgram[program].append({id, word});
    }
  }
  return byProgram;
}

QString readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.read(4096)).trimmed();
}
}  // namespace

// The user's own folder comes first because entriesByProgram lets the first folder win. Relative
// paths in XDG_DATA_DIRS are ignored.
QStringList entryFolders() {
  QStringList folders{Platform::appDataFolder() + QStringLiteral("/applications")};
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& d : dirs.split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(d)) folders << QDir::cleanPath(d) + QStringLiteral("/applications");
  folders.removeDuplicates();
  return folders;
}

QSet<QString> keys(const QString& procRoot, const QStringList& folders, uint uid) {
  QSet<QString> programs;
  const QDir proc(procRoot);
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    pid.toLongLong(&numeric);
    if (!numeric) continue;
    const QString dir = proc.filePath(pid);
    // The owner of a process's folder stands for the owner of the process.
    if (QFileInfo(dir).ownerId() != uid) continue;
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    // Linux adds this 10-character suffix to the link when the executable was removed or replaced
    // while running, as after an update; without the cut, no desktop entry would match.
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    QString name = exe.isEmpty() ? readText(dir + QStringLiteral("/comm")) : QFileInfo(exe).fileName();
    name = name.toLower();
    if (!name.isEmpty()) programs.insert(name);
  }
  QSet<QString> keys = programs;
  // With no program to look up, reading the desktop entries would add nothing.
  if (programs.isEmpty()) return keys;
  const auto byProgram = entriesByProgram(folders);
  for (const QString& program : programs) {
    for (const Entry& e : byProgram.value(program)) {
      keys.insert(e.id);
      if (!e.word.isEmpty()) keys.insert(e.word);
    }
  }
  return keys;
}

QSet<QString> keys() { return keys(QStringLiteral("/proc"), entryFolders(), ::getuid()); }

bool knownApp(const QString& identifier, const QStringList& folders) {
  // An empty identifier would otherwise look for a file named just ".desktop".
  if (identifier.isEmpty()) return false;
  const QString want = identifier.toLower() + QStringLiteral(".desktop");
  for (const QString& folder : folders) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden);
    for (const QString& f : files)
      if (f.toLower() == want) return true;
  }
  return false;
}

bool knownApp(const QString& identifier) { return knownApp(identifier, entryFolders()); }

bool processRunning(const QString& pattern) {
  // With -f, pgrep matches the pattern as a regular expression against whole command lines. Exit
  // code 1 is its ordinary answer for no match, hence not treated as a failure below.
  const Platform::RunResult r = Platform::run(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-f"), pattern}, 10'000);
  // A check that could not be made counts as running: nothing in use is removed on a guess.
  if (!r.started || r.timedOut || r.exitCode < 0 || r.exitCode > 1) return true;
  return !r.out.trimmed().isEmpty();
}
}  // namespace RunningApps
