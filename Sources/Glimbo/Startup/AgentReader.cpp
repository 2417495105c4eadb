// The user's background agents: launchd's answers and the property lists of the agents folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <plist/plist.h>

#include "Core/Plist.h"
#include "Platform/Platform.h"
#include "Startup/AgentReader.h"
#include "Startup/UnitReader.h"

namespace {
const QString kLaunchctl = QStringLiteral("/bin/launchctl");

// Reads a whole number stored as an integer or as a real. A missing node, another type or a
// fraction gives nothing: 30.0 is read as 30, 30.5 is not.
std::optional<qint64> integerValue(plist_t node) {
  if (!node) return std::nullopt;
  if (plist_get_node_type(node) == PLIST_UINT) {
    uint64_t v = 0;
    plist_get_uint_val(node, &v);
    return qint64(v);  // negative integers are kept in two's complement
  }
  if (plist_get_node_type(node) == PLIST_REAL) {
    double v = 0;
    plist_get_real_val(node, &v);
    // The bound stays below 2^63 (about 9.22e18), so the conversion to qint64 cannot overflow.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e18) return qint64(v);
  }
  return std::nullopt;
}

// The property list's dictionary; null when the file is not one (the caller frees it).
plist_t readDictionary(const QString& file) {
  // An agent's property list is small; anything huge is not one.
  const QByteArray data = Platform::readOutsideFile(file, Plist::kMaxBytes).value_or(QByteArray());
  plist_t root = Plist::parse(data).release();
  if (!root) return nullptr;
  // An empty dictionary is refused as well. The tree was released to this function, so it is freed
  // before returning.
  if (plist_get_node_type(root) != PLIST_DICT || plist_dict_get_size(root) == 0) {
    plist_free(root);
    return nullptr;
  }
  return root;
}
}  // namespace

namespace AgentReader {

// Takes the text between the first two quotes of each matching line: `"com.example.sync" =>
// disabled` gives com.example.sync. Lines marked enabled, or without a closed pair of quotes, are
// skipped.
QSet<QString> disabledLabels(const QString& output) {
  QSet<QString> out;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.contains(QLatin1String("=> disabled")) && !line.contains(QLatin1String("=> true"))) continue;
    const qsizetype open = line.indexOf(u'"');
    if (open < 0 || open + 1 >= line.size()) continue;
    const qsizetype close = line.indexOf(u'"', open + 1);
    if (close < 0) continue;
    out.insert(line.mid(open + 1, close - open - 1));
  }
  return out;
}

// Each row holds a process number or "-", a last exit status and a label, split by tabs. "-",
// "78", "com.example.sync" is a job without a process whose status is 78.
QHash<QString, Loaded> loadedJobs(const QString& output) {
  QHash<QString, Loaded> out;
  const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line is the column header
    const QStringList fields = lines[i].split(u'\t', Qt::SkipEmptyParts);
    if (fields.size() != 3) continue;
    bool ok = false;
    // A status that is not a number is stored as 0, which agentFromPlist() does not treat as
    // broken.
    const qint32 status = fields[1].toInt(&ok);
    out.insert(fields[2], Loaded{fields[0] != QLatin1String("-"), ok ? status : 0});
  }
  return out;
}

// Cuts the text just after the bundle's ".app", then goes back to the space before the last slash.
// "/usr/bin/open /Applications/My Tool.app/Contents" gives "/Applications/My Tool.app": the space
// inside the bundle's own name comes after that slash, so it does not cut the path.
std::optional<QString> appPathIn(const QString& text) {
  // A bundle is ".app" closing a path component: "com.apple…" or ".appex" are not bundles.
  qsizetype at = -1;
  for (qsizetype from = 0;;) {
    const qsizetype i = text.indexOf(QLatin1String(".app"), from);
    if (i < 0) return std::nullopt;
    const qsizetype end = i + 4;
    if (end == text.size() || text[end] == u'/' || text[end] == u' ') {
      at = end;
      break;
    }
    from = i + 1;
  }
  const QString head = text.left(at);
  const qsizetype slash = head.lastIndexOf(u'/');
  if (slash < 0) return std::nullopt;
  const qsizetype space = head.left(slash).lastIndexOf(u' ');
  return head.mid(space + 1);
}

// Joins the property list with the two answers from launchd: the file says what the agent runs,
// while `disabled` and `loaded`, both looked up by label, say how it is doing. The dictionary is
// freed on every way out once it has been read.
std::optional<BackgroundAgent> agentFromPlist(const QString& file, const QSet<QString>& disabled,
                                              const QHash<QString, Loaded>& loaded) {
  plist_t dict = readDictionary(file);
  if (!dict) return std::nullopt;
  const std::optional<QString> label = Plist::string(plist_dict_get_item(dict, "Label"));
  if (!label) {
    plist_free(dict);
    return std::nullopt;
  }
  BackgroundAgent a;
  a.id = *label;
  a.plist = file;

  QStringList args;
  if (plist_t list = plist_dict_get_item(dict, "ProgramArguments"); list && plist_get_node_type(list) == PLIST_ARRAY) {
    const uint32_t n = plist_array_get_size(list);
    for (uint32_t i = 0; i < n; ++i) {
      const std::optional<QString> s = Plist::string(plist_array_get_item(list, i));
      if (!s) {  // a list holding anything but texts counts as empty
        args.clear();
        break;
      }
      args << *s;
    }
  }
  QString path;
  // Program wins over the first argument, and "?" stands in when the file gives neither.
  if (const auto program = Plist::string(plist_dict_get_item(dict, "Program"))) path = *program;
  else if (!args.isEmpty()) path = args.first();
  else path = QStringLiteral("?");
  // With two or more arguments the whole command line is shown, otherwise just the path.
  a.program = args.size() >= 2 ? args.join(u' ') : path;
  a.appPath = appPathIn((QStringList{path} + args).join(u' '));
  a.enabled = !disabled.contains(a.id);
  a.interval = integerValue(plist_dict_get_item(dict, "StartInterval"));
  a.keepAlive = plist_dict_get_item(dict, "KeepAlive") != nullptr;
  // Only an absolute path can be checked on disk; a bare command name is never reported as
  // missing.
  a.programMissing = path.startsWith(u'/') && !QFileInfo::exists(path);
  plist_free(dict);

  const auto job = loaded.constFind(a.id);
  // The order matters: a disabled agent is off even if its process still runs, and a live process
  // hides an old exit status. Statuses -9 and -15 mean the job was ended by SIGKILL or SIGTERM,
  // which is not a fault of its own; a status such as 78 makes it broken.
  if (!a.enabled) a.state = {BackgroundAgent::State::off, 0};
  else if (job == loaded.constEnd()) a.state = {BackgroundAgent::State::idle, 0};
  else if (job->hasProcess) a.state = {BackgroundAgent::State::running, 0};
  else if (job->status == 0 || job->status == -9 || job->status == -15) a.state = {BackgroundAgent::State::idle, 0};
  else a.state = {BackgroundAgent::State::broken, job->status};
  return a;
}

void sortAgents(QList<BackgroundAgent>& agents) {
  // The friendly name is worked out once for each agent instead of at every comparison.
  QList<std::pair<QString, BackgroundAgent>> keyed;
  keyed.reserve(agents.size());
  for (const BackgroundAgent& a : agents) keyed.push_back({a.friendlyName(), a});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    const bool bx = x.second.countsAsBroken(), by = y.second.countsAsBroken();
    if (bx != by) return bx;
    return QString::localeAwareCompare(x.first, y.first) < 0;
  });
  agents.clear();
  for (auto& k : keyed) agents << std::move(k.second);
}

QList<BackgroundAgent> scanAgents(const StartupEnv& env) {
  QSet<QString> disabled;
  QHash<QString, Loaded> loaded;
  // Without a way to run launchctl both tables stay empty, so the agents are listed as enabled and
  // idle.
  if (env.run) {
    disabled = disabledLabels(env.run(kLaunchctl, {QStringLiteral("print-disabled"), QStringLiteral("gui/") + env.uid}));
    loaded = loadedJobs(env.run(kLaunchctl, {QStringLiteral("list")}));
  }
  QList<BackgroundAgent> agents;
  const QDir dir(env.agentsFolder);
  if (env.agentsFolder.isEmpty() || !dir.exists()) return agents;
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& fi : entries) {
    if (fi.suffix() != QLatin1String("plist")) continue;
    if (auto a = agentFromPlist(fi.filePath(), disabled, loaded)) agents << *a;
  }
  sortAgents(agents);
  return agents;
}

// The launch agents' path has no error to give: a missing folder is just an empty list.
AgentListing listAgents(const StartupEnv& env) {
  if (env.units) return UnitReader::scanUnits(env);
  return {scanAgents(env), std::nullopt};
}

}  // namespace AgentReader
