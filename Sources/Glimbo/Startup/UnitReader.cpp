// The user's background agents where a service manager runs them: its units that the user can
// switch on and off, read from "systemctl --user" answers.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Core/I18n.h"
#include "Platform/Platform.h"
#include "Startup/UnitReader.h"

namespace {
// The unit-file states of a unit that the user can switch: enabled or not.
const QStringList& switchableStates() {
  static const QStringList s = {QStringLiteral("enabled"), QStringLiteral("enabled-runtime"), QStringLiteral("linked"),
                                QStringLiteral("linked-runtime"), QStringLiteral("disabled"), QStringLiteral("masked"),
                                QStringLiteral("masked-runtime")};
  return s;
}

bool switchedOff(const QString& fileState) {
  return fileState == QLatin1String("disabled") || fileState.startsWith(QLatin1String("masked"));
}

// A template ("foo@.service") is no unit of its own.
bool isTemplate(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 && name[dot - 1] == u'@';
}

QString first(const UnitReader::UnitProperties& p, const char* key) {
  const QStringList v = p.value(QString::fromLatin1(key));
  return v.isEmpty() ? QString() : v.first();
}

// One field of a "{ key=value ; key=value }" record.
QString recordField(const QString& record, const QString& key) {
  QString body = record.trimmed();
  if (body.startsWith(u'{')) body.remove(0, 1);
  if (body.endsWith(u'}')) body.chop(1);
  for (const QString& part : body.split(QStringLiteral(" ; "))) {
    const QString t = part.trimmed();
    if (t.startsWith(key + u'=')) return t.mid(key.size() + 1);
  }
  return {};
}

const QString kStatusKinds[] = {QStringLiteral("active"), QStringLiteral("activating"), QStringLiteral("reloading"),
                                QStringLiteral("deactivating")};
}  // namespace

namespace UnitReader {

QList<std::pair<QString, QString>> unitFiles(const QString& output) {
  QList<std::pair<QString, QString>> out;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (f.size() < 2 || f[0] == QLatin1String("UNIT")) continue;  // a header, should one come
    if (!f[0].contains(u'.')) continue;                             // the "N unit files listed." line
    out.push_back({f[0], f[1]});
  }
  return out;
}

QList<UnitProperties> unitProperties(const QString& output) {
  QList<UnitProperties> out;
  UnitProperties current;
  for (const QString& line : output.split(u'\n')) {
    if (line.trimmed().isEmpty()) {
      if (!current.isEmpty()) out << current;
      current.clear();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    current[line.left(eq)] << line.mid(eq + 1);
  }
  if (!current.isEmpty()) out << current;
  return out;
}

std::optional<qint64> timespanSeconds(const QString& span) {
  static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(us|ms|s|min|h|d|w|month|y)(?![a-z])"));
  static const QHash<QString, double> unit = {{"us", 1e-6}, {"ms", 1e-3}, {"s", 1},         {"min", 60},        {"h", 3600},
                                              {"d", 86400}, {"w", 604800}, {"month", 2629800}, {"y", 31557600}};
  const QString t = span.trimmed();
  if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("infinity")) return std::nullopt;
  double total = 0;
  qsizetype at = 0;
  auto it = part.globalMatch(t);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (!t.mid(at, m.capturedStart() - at).trimmed().isEmpty()) return std::nullopt;  // something unread between
    total += m.captured(1).toDouble() * unit.value(m.captured(2));
    at = m.capturedEnd();
  }
  // A span past a thousand years is not an interval anyone schedules; it would also overflow.
  if (at == 0 || !t.mid(at).trimmed().isEmpty() || total < 1 || !(total < 1e3 * 31557600)) return std::nullopt;
  return qint64(total);
}

std::optional<qint64> calendarSeconds(const QString& event) {
  // The service manager writes calendar events normalised: "*-*-* 00:00:00" for daily.
  static const QRegularExpression re(QStringLiteral("^\\*-\\*-\\* (\\*|\\d{2}):(\\*|\\d{2}):(\\d{2})$"));
  const QRegularExpressionMatch m = re.match(event.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const bool anyHour = m.captured(1) == QLatin1String("*"), anyMinute = m.captured(2) == QLatin1String("*");
  if (anyHour && anyMinute) return 60;
  if (anyHour) return 3600;
  if (!anyMinute) return 86400;
  return std::nullopt;  // every minute of one hour: not a steady interval
}

bool ownUnit(const QString& id, const QString& fragmentPath, const QString& unitFolder) {
  if (id.isEmpty() || fragmentPath.isEmpty() || unitFolder.isEmpty() || id.contains(u'/')) return false;
  // Canonical paths compare alike whether the manager names the link or its target.
  const QString entry = QFileInfo(unitFolder + u'/' + id).canonicalFilePath();
  return !entry.isEmpty() && entry != QLatin1String("/dev/null") && entry == QFileInfo(fragmentPath).canonicalFilePath();
}

std::optional<BackgroundAgent> agentFromUnit(const UnitProperties& unit, const UnitProperties* service) {
  const QString id = first(unit, "Id");
  if (id.isEmpty()) return std::nullopt;
  const bool timer = id.endsWith(QLatin1String(".timer"));
  const UnitProperties& runs = timer && service ? *service : unit;

  BackgroundAgent a;
  a.unit = true;
  a.id = id;
  a.description = first(unit, "Description");
  a.plist = first(unit, "FragmentPath");
  const QString exec = first(runs, "ExecStart");
  QString path = recordField(exec, QStringLiteral("path"));
  const QString argv = recordField(exec, QStringLiteral("argv[]"));
  if (path.isEmpty()) path = QStringLiteral("?");
  a.program = argv.isEmpty() ? path : argv;
  const QString restart = first(runs, "Restart");
  a.keepAlive = !restart.isEmpty() && restart != QLatin1String("no");
  a.enabled = !switchedOff(first(unit, "UnitFileState")) && first(unit, "LoadState") != QLatin1String("masked");
  a.programMissing = path.startsWith(u'/') && !QFileInfo::exists(path);
  if (timer) {
    // A repeating monotonic timer first, else a simple calendar event.
    for (const QString& record : unit.value(QStringLiteral("TimersMonotonic"))) {
      for (const char* key : {"OnUnitActiveUSec", "OnUnitInactiveUSec"})
        if (const auto s = timespanSeconds(recordField(record, QString::fromLatin1(key)))) a.interval = s;
      if (a.interval) break;
    }
    if (!a.interval)
      for (const QString& record : unit.value(QStringLiteral("TimersCalendar")))
        if ((a.interval = calendarSeconds(recordField(record, QStringLiteral("OnCalendar"))))) break;
  }

  const QString active = first(runs, "ActiveState");
  if (!a.enabled) {
    a.state = {BackgroundAgent::State::off, 0};
  } else if (active == QLatin1String("failed")) {
    a.state = {BackgroundAgent::State::broken, first(runs, "ExecMainStatus").toInt()};
  } else if ((!timer || service) && std::find(std::begin(kStatusKinds), std::end(kStatusKinds), active) != std::end(kStatusKinds)) {
    a.state = {BackgroundAgent::State::running, 0};
  } else {
    a.state = {BackgroundAgent::State::idle, 0};
  }
  return a;
}

AgentReader::AgentListing scanUnits(const StartupEnv& env) {
  static const QStringList kProperties = {
      QStringLiteral("--property=Id,Description,LoadState,ActiveState,UnitFileState,ExecMainStatus,Restart,ExecStart,"
                     "FragmentPath,Unit,TimersMonotonic,TimersCalendar")};
  const std::optional<QString> files =
      env.units({QStringLiteral("list-unit-files"), QStringLiteral("--type=service,timer"), QStringLiteral("--no-legend")});
  if (!files) return {unitsInFolder(env.unitFolder), L("Erreur")};
  QStringList names;
  // Only names with an entry in the user's folder can be the user's; the answer below says which are.
  for (const auto& [name, state] : unitFiles(*files))
    if (switchableStates().contains(state) && !isTemplate(name) && !name.startsWith(u'-') && !name.contains(u'/') &&
        !env.unitFolder.isEmpty() && QFileInfo::exists(env.unitFolder + u'/' + name))
      names << name;
  AgentReader::AgentListing out;
  if (names.isEmpty()) {
    // The unit files are listed from the disk even with no manager running: whether one answers
    // is asked of the manager itself.
    if (!env.units({QStringLiteral("show"), QStringLiteral("--property=Version")})) return {unitsInFolder(env.unitFolder), L("Erreur")};
    return out;
  }

  const std::optional<QString> shown = env.units(QStringList{QStringLiteral("show")} + kProperties + QStringList{QStringLiteral("--")} + names);
  if (!shown) return {unitsInFolder(env.unitFolder), L("Erreur")};
  QHash<QString, UnitProperties> byId;
  for (const UnitProperties& p : unitProperties(*shown)) byId.insert(first(p, "Id"), p);

  // The services the timers start, read in one more answer.
  QStringList services;
  for (const QString& name : names)
    if (name.endsWith(QLatin1String(".timer")))
      if (const QString s = first(byId.value(name), "Unit"); !s.isEmpty() && !byId.contains(s) && !s.startsWith(u'-')) services << s;
  if (!services.isEmpty())
    if (const auto more = env.units(QStringList{QStringLiteral("show")} + kProperties + QStringList{QStringLiteral("--")} + services))
      for (const UnitProperties& p : unitProperties(*more)) byId.insert(first(p, "Id"), p);

  for (const QString& name : names) {
    const auto unit = byId.constFind(name);
    if (unit == byId.constEnd() || !ownUnit(name, first(*unit, "FragmentPath"), env.unitFolder)) continue;
    const auto service = byId.constFind(first(*unit, "Unit"));
    if (auto a = agentFromUnit(*unit, service == byId.constEnd() ? nullptr : &*service)) out.agents << *a;
  }
  AgentReader::sortAgents(out.agents);
  return out;
}

namespace {
// The program of a unit's command line: its first word, without quotes.
QString programPath(const QString& commandLine) {
  QString word = commandLine.trimmed().section(u' ', 0, 0);
  if (word.size() >= 2 && (word.startsWith(u'"') || word.startsWith(u'\''))) word = word.mid(1, word.size() - 2);
  return word;
}

// Enabling a unit links it into a ".wants" (or ".requires") folder beside it: that is read from
// the disk alone.
bool linkedIn(const QString& folder, const QString& name) {
  for (const QFileInfo& d : QDir(folder).entryInfoList({QStringLiteral("*.wants"), QStringLiteral("*.requires")}, QDir::Dirs | QDir::NoDotAndDotDot))
    if (QFileInfo(d.filePath() + u'/' + name).isSymLink() || QFileInfo::exists(d.filePath() + u'/' + name)) return true;
  return false;
}
}  // namespace

QList<BackgroundAgent> unitsInFolder(const QString& folder) {
  QList<BackgroundAgent> out;
  if (folder.isEmpty()) return out;
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.service"), QStringLiteral("*.timer")},
                                                         QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& fi : files) {
    const QString name = fi.fileName();
    if (isTemplate(name) || name.startsWith(u'-') || fi.canonicalFilePath() == QLatin1String("/dev/null")) continue;
    // A unit file is small; a link the user made to one is followed.
    const auto bytes = Platform::readOutsideFile(fi.filePath(), 1024 * 1024, Platform::Links::follow);
    if (!bytes) continue;
    BackgroundAgent a;
    a.unit = true;
    a.id = name;
    a.plist = fi.filePath();
    a.state = {BackgroundAgent::State::unknown, 0};
    for (const QString& raw : QString::fromUtf8(*bytes).split(u'\n')) {
      const QString line = raw.trimmed();
      const qsizetype eq = line.indexOf(u'=');
      if (eq <= 0 || line.startsWith(u'#') || line.startsWith(u';')) continue;
      const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
      if (key == QLatin1String("Description") && a.description.isEmpty()) {
        a.description = value;
      } else if (key == QLatin1String("ExecStart") && a.program.isEmpty() && !value.isEmpty()) {
        // Without the prefixes that change how it runs ("-", "@", ":", "+", "!").
        qsizetype at = 0;
        while (at < value.size() && QStringLiteral("-@:+!").contains(value[at])) ++at;
        a.program = value.mid(at);
      } else if (key == QLatin1String("OnUnitActiveSec") || key == QLatin1String("OnUnitInactiveSec")) {
        if (!a.interval) a.interval = timespanSeconds(value);
      }
    }
    if (a.program.isEmpty()) a.program = QStringLiteral("?");
    a.enabled = linkedIn(folder, name);
    const QString path = programPath(a.program);
    a.programMissing = path.startsWith(u'/') && !QFileInfo::exists(path);
    out << a;
  }
  AgentReader::sortAgents(out);
  return out;
}

}  // namespace UnitReader
