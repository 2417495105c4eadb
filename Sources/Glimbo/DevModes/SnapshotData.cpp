// data.txt of the real-data run: what the models found, one fact per line, in a fixed form that
// scripts compare across runs and machines (its fixed words are never translated).
#include <QLocale>

#include "Activity/SystemMonitor.h"
#include "Apps/AppsModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Fmt.h"
#include "DevModes/Snapshot.h"
#include "Files/FilesModel.h"
#include "Health/Health.h"
#include "Startup/StartupModel.h"

namespace Snapshot {

namespace {

// Gathers what the models and the system monitor know into one Data value, then writes it as text
// with fixed words. gather is the only part that reads the models; it skips those that are null
// and leaves their fields at the defaults. dataText works from the Data alone, using the small
// formatters here, which quote and escape list entries so that an odd name cannot break a line. An
// agent's state becomes a fixed word, with its status number added when broken, as in broken(78).
QString stateText(const BackgroundAgent::State& s) {
  switch (s.kind) {
    case BackgroundAgent::State::broken:
      return QStringLiteral("broken(") + QString::number(s.status) + u')';
    case BackgroundAgent::State::running: return QStringLiteral("running");
    case BackgroundAgent::State::idle: return QStringLiteral("idle");
    case BackgroundAgent::State::off: return QStringLiteral("off");
    case BackgroundAgent::State::unknown: return QStringLiteral("unknown");
  }
  // Reached only for a value outside the listed kinds. Having no default case lets the compiler
  // warn when a kind is added without its word.
  return {};
}

// Name and value are joined before quoting, so the quotes enclose both: trash with 5000 gives
// ["trash=5000"].
QString pairs(const QList<std::pair<QString, qint64>>& items) {
  QStringList out;
  for (const auto& [name, value] : items) out << name + u'=' + QString::number(value);
  return list(out);
}

// Keeps any text on one line and unambiguous: the backslash is escaped too, so a real line break
// and a typed \n come out differently.
QString quoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default:
        if (c.category() == QChar::Other_Control)
          out += QStringLiteral("\\u{") + QString::number(c.unicode(), 16) + u'}';
        else
          out += c;
    }
  }
  out += u'"';
  return out;
}

}  // namespace

QString decimal(double value) {
  QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // A whole number comes out without a point, so 3 becomes 3.0 while 0.25 stays as it is. Exponent
  // forms such as 1e+20, infinities and NaN are left alone, as the suffix would make them
  // unreadable as numbers.
  if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(QLatin1String("inf")) && !s.contains(QLatin1String("nan")))
    s += QStringLiteral(".0");
  return s;
}

// An empty list gives [], so its line still shows a value.
QString list(const QStringList& items) {
  QStringList q;
  q.reserve(items.size());
  for (const QString& i : items) q << quoted(i);
  return u'[' + q.join(QStringLiteral(", ")) + u']';
}

QString tilde(const QString& path, const QString& home) {
  // A home of "/" would turn every separator into "~".
  if (home.isEmpty() || home == QLatin1String("/")) return path;
  // replace changes the string in place, hence the copy of the constant argument.
  QString out = path;
  return out.replace(home, QStringLiteral("~"));
}

// The monitor is required, but each model may be null; a missing one shows up as zeros and empty
// lists, not as an error.
Data gather(const Models& m, const SystemMonitor& monitor) {
  Data d;
  d.memUsed = monitor.memUsed();
  d.memTotal = monitor.memTotal();
  d.cpu = monitor.cpu();
  d.swap = monitor.swapUsed();
  d.diskFree = monitor.diskFree();
  d.diskTotal = monitor.diskTotal();
  // Without the startup model the score is worked out as if no agent were broken.
  d.score = Health::evaluate(monitor, m.startup ? m.startup->brokenCount() : 0).score;
  for (const AppUsage& a : monitor.topApps()) d.apps << std::pair{a.name, a.memory};
  if (m.cleaner) {
    for (const CleanCategory& c : m.cleaner->categories()) {
      d.cleaner << std::pair{c.id, c.total()};
      // Orphans are kept item by item because their paths are printed; the other categories are
      // reported by their total alone.
      if (c.id == QLatin1String("orphans"))
        for (const CleanItem& i : c.items) d.orphans << std::pair{i.url, i.size};
      if (c.id == QLatin1String("trash")) d.trashNeedsAccess = c.needsAccess;
    }
  }
  if (m.apps) d.installed = int(m.apps->apps().size());
  if (m.startup) {
    for (const LoginItem& l : m.startup->loginItems()) d.logins << l.id;
    d.loginError = m.startup->loginError();
    for (const BackgroundAgent& a : m.startup->agents()) {
      d.agents << std::pair{a.id, a.enabled};
      // A broken agent appears twice: in the full list with its enabled flag, and here with its
      // state.
      if (a.countsAsBroken()) d.broken << a.id + u' ' + stateText(a.state);
    }
    d.stalls = m.startup->stalls();
    for (const ShutdownCulprit& c : m.startup->culprits()) d.culprits << std::pair{c.name, c.count};
  }
  if (m.files) {
    d.bigFiles = int(m.files->files().size());
    d.duplicates = m.files->count(FileFilter::duplicates);
    d.extracted = m.files->count(FileFilter::extracted);
    d.old = m.files->count(FileFilter::old);
    for (const BigFile& f : m.files->files()) {
      if (!f.duplicateOf) continue;
      d.copies << Data::Copy{f.url, *f.duplicateOf, f.size};
      // Tested after the append, so the twelfth copy is kept. Files that are not duplicates do not
      // use up the limit, and the duplicates count above is not capped by it.
      if (d.copies.size() == 12) break;
    }
  }
  return d;
}

QString dataText(const Data& d, const QString& home) {
  // QString::number ignores the locale, so no digit grouping creeps in when the language changes.
  const auto n = [](qint64 v) { return QString::number(v); };
  QStringList lines;
  // The divisor is at least 1, so an unknown total of 0 does not divide by zero: 0 used of 0 gives
  // 0.0, and 4 of 8 gives 0.5.
  lines << QStringLiteral("mem ") + n(d.memUsed) + QStringLiteral(" / ") + n(d.memTotal) + QStringLiteral(" ratio ") +
               decimal(double(d.memUsed) / double(std::max<qint64>(d.memTotal, 1)));
  lines << QStringLiteral("cpu ") + decimal(d.cpu);
  lines << QStringLiteral("swap ") + n(d.swap);
  lines << QStringLiteral("disk free ") + n(d.diskFree) + QStringLiteral(" / ") + n(d.diskTotal);
  lines << QStringLiteral("score ") + n(d.score);
  lines << QStringLiteral("apps ") + pairs(d.apps);
  lines << QStringLiteral("cleaner ") + pairs(d.cleaner);
  lines << QStringLiteral("apps installées ") + n(d.installed);
  // A dash stands for no error, so the line keeps the same shape in both cases.
  lines << QStringLiteral("login ") + list(d.logins) + QStringLiteral(" err ") + d.loginError.value_or(QStringLiteral("-"));
  QStringList agents;
  for (const auto& [id, enabled] : d.agents) agents << id + u'=' + (enabled ? QStringLiteral("true") : QStringLiteral("false"));
  lines << QStringLiteral("agents ") + list(agents);
  lines << QStringLiteral("gros fichiers ") + n(d.bigFiles) + QStringLiteral(" doublons ") + n(d.duplicates) +
               QStringLiteral(" décompressés ") + n(d.extracted) + QStringLiteral(" vieux ") + n(d.old);
  lines << QStringLiteral("en panne ") + list(d.broken);
  lines << QStringLiteral("arrêts lents ") + n(d.stalls) + QStringLiteral(" coupables ") + pairs(d.culprits);
  QStringList orphans;
  for (const auto& [path, size] : d.orphans) orphans << tilde(path, home) + u' ' + Fmt::bytes(size);
  lines << QStringLiteral("orphelins ") + list(orphans);
  QStringList copies;
  for (const Data::Copy& c : d.copies) copies << tilde(c.path, home) + QStringLiteral(" == ") + c.keep + u' ' + Fmt::bytes(c.size);
  lines << QStringLiteral("doublons exemples ") + list(copies);
  lines << QStringLiteral("corbeille accès requis ") + (d.trashNeedsAccess ? QStringLiteral("true") : QStringLiteral("false"));
  // join puts breaks only between lines; the last one is added so that the text ends with a
  // complete line.
  return lines.join(u'\n') + u'\n';
}

}  // namespace Snapshot
