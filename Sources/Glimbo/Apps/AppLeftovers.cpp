// The search of an application's support files in the user's Library folders.
#include <QDir>
#include <QHash>
#include <algorithm>

#include "Apps/AppInventory.h"
#include "Apps/AppsModel.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

namespace {

const QStringList& suffixes() {
  static const QStringList s = {QStringLiteral(".plist"), QStringLiteral(".savedState"), QStringLiteral(".binarycookies")};
  return s;
}

// The types of what starts at login: an autostart entry and the units a user's service manager runs.
const QStringList& loginSuffixes() {
  static const QStringList s = {QStringLiteral(".desktop"), QStringLiteral(".service"), QStringLiteral(".timer"),
                                QStringLiteral(".socket"), QStringLiteral(".path")};
  return s;
}

// Vendor prefixes that many unrelated makers share: sharing one says nothing about who owns a name.
const QStringList& sharedPrefixes() {
  static const QStringList s = {QStringLiteral("com.electron"), QStringLiteral("com.todesktop"), QStringLiteral("io.github"),
                                QStringLiteral("com.github"),   QStringLiteral("org.chromium"),  QStringLiteral("com.apple")};
  return s;
}

QStringList components(const QString& id) { return id.split(u'.', Qt::SkipEmptyParts); }

bool isTeamPrefix(QStringView part) {
  if (part.size() != 10) return false;
  for (const QChar c : part)
    if (!(c.isUpper() || c.isNumber())) return false;
  return true;
}

// The entry name reduced to what it stands for: suffixes, a team prefix and "group." removed.
QString keyOf(const QString& name) {
  QString key = name;
  for (const QString& suffix : suffixes())
    if (key.endsWith(suffix, Qt::CaseSensitive)) key.chop(suffix.size());
  const qsizetype dot = key.indexOf(u'.');
  if (dot >= 0 && isTeamPrefix(QStringView(key).left(dot))) key = key.mid(dot + 1);
  key = key.toLower();
  if (key.startsWith(QLatin1String("group."))) key = key.mid(6);
  return key;
}

bool equalOrUnder(const QString& key, const QString& id) {
  return key == id || (key.size() > id.size() && key.startsWith(id) && key.at(id.size()) == u'.');
}

// The commands a login file runs: an autostart entry's Exec, a unit's ExecStart lines (an empty
// one clears those before it). Nothing for what is never offered: anything but a plain file (a
// mask is a link to /dev/null, drop-ins and ".wants" are folders), an entry that only hides a
// system one, a file that cannot be read.
std::optional<QStringList> loginCommands(const QString& path, bool unit) {
  const std::optional<Platform::FileIdentity> id = Platform::identity(path);
  if (!id || id->kind != Platform::FileIdentity::Kind::file) return std::nullopt;
  const std::optional<QByteArray> bytes =
      Platform::readOutsideFile(path, Platform::DesktopEntry::maxBytes, Platform::Links::refuse);
  if (!bytes) return std::nullopt;
  QStringList out;
  if (!unit) {
    const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::parse(*bytes);
    if (!entry || entry->isTrue(QStringLiteral("Hidden"))) return std::nullopt;
    if (const QString exec = entry->value(QStringLiteral("Exec")); !exec.isEmpty()) out << exec;
    return out;
  }
  bool inService = false;
  for (const QString& raw : QString::fromUtf8(*bytes).split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) inService = line == QLatin1String("[Service]");
    const qsizetype eq = line.indexOf(u'=');
    if (!inService || eq <= 0 || line.left(eq).trimmed() != QLatin1String("ExecStart")) continue;
    QString value = line.mid(eq + 1).trimmed();
    if (value.isEmpty()) {
      out.clear();
      continue;
    }
    // Without the prefixes that change how it runs ("-", "@", ":", "+", "!").
    qsizetype at = 0;
    while (at < value.size() && QStringView(u"-@:+!").contains(value[at])) ++at;
    out << value.mid(at);
  }
  return out;
}

// Whether a command runs the application itself: a program inside its install location, or
// Flatpak running its identifier (options before it allowed).
bool runsApp(const QString& command, const InstalledApp& app, const QString& home) {
  const QStringList args = Platform::execArguments(command);
  const QString program = Platform::execProgram(command);
  if (app.flatpak()) {
    if (!app.bundleID || (program != QLatin1String("flatpak") && !program.endsWith(QLatin1String("/flatpak")))) return false;
    qsizetype i = args.indexOf(program) + 1;
    if (args.value(i) != QLatin1String("run")) return false;
    while (++i < args.size() && args.at(i).startsWith(u'-')) {
    }
    const QString ref = args.value(i);
    return ref == *app.bundleID || ref.startsWith(*app.bundleID + u'/');
  }
  // A location that holds the home or the whole system would own every program.
  const QString location = QDir::cleanPath(app.url);
  if (!QDir::isAbsolutePath(location) || location == QLatin1String("/") || home == location ||
      home.startsWith(location + u'/'))
    return false;
  const QString file = Platform::programFile(program);
  if (file.isEmpty()) return false;
  const auto inside = [](const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
  };
  return inside(file, location) || inside(AppsModel::resolved(file), AppsModel::resolved(location));
}

}  // namespace

const QStringList& AppsEnv::libraryNames() {
  static const QStringList names = {
      QStringLiteral("Application Support"), QStringLiteral("Caches"),          QStringLiteral("Preferences"),
      QStringLiteral("Containers"),          QStringLiteral("Group Containers"), QStringLiteral("Saved Application State"),
      QStringLiteral("HTTPStorages"),        QStringLiteral("WebKit"),           QStringLiteral("Logs"),
      QStringLiteral("LaunchAgents"),        QStringLiteral("Cookies"),          QStringLiteral("Application Scripts"),
  };
  return names;
}

QList<Leftover> AppsModel::findLeftovers(const InstalledApp& app, const QSet<QString>& others, const AppsEnv& env) {
  const QString lowered = app.name.toLower();
  QString compact = lowered;
  compact.remove(u' ');
  const std::optional<QString> own = app.bundleID ? std::optional<QString>(app.bundleID->toLower()) : std::nullopt;
  const QString appPath = resolved(app.url);
  const auto isThisApp = [&](const QString& path) {
    const QString p = resolved(path);
    return p == appPath || p.startsWith(appPath + u'/');
  };

  // The system's answers, asked once per identifier during one search.
  QHash<QString, QStringList> known;
  const auto bundlesFor = [&](const QString& id) -> const QStringList& {
    auto it = known.find(id);
    if (it == known.end()) it = known.insert(id, env.bundlesFor ? env.bundlesFor(id) : QStringList());
    return it.value();
  };
  const QList<RunningApp> runningNow = env.runningApps ? env.runningApps() : QList<RunningApp>();

  // 1. Claimants: every other application listed or running.
  QSet<QString> claimants = others;
  for (const RunningApp& r : runningNow) {
    if (!r.bundleID) continue;
    const QString id = r.bundleID->toLower();
    if (!r.bundlePath) claimants.insert(id);
    else if (!isThisApp(*r.bundlePath)) claimants.insert(id);
  }

  // 2. A second copy of the same application keeps every file unticked: it may still need them.
  bool preselect = true;
  if (own) {
    claimants.remove(*own);
    bool anotherCopy = false;
    for (const QString& path : bundlesFor(*own))
      if (!isThisApp(path)) anotherCopy = true;
    if (!anotherCopy)
      for (const RunningApp& r : runningNow)
        if (r.bundleID && r.bundleID->toLower() == *own && r.bundlePath && !isThisApp(*r.bundlePath)) anotherCopy = true;
    preselect = !anotherCopy;
  }

  // 3. A name is trusted unless another application of the same vendor could own it too.
  bool nameTrust = true;
  if (own) {
    const QString vendor = components(*own).mid(0, 2).join(u'.');
    if (!sharedPrefixes().contains(vendor)) {
      for (const QString& c : claimants)
        if (c.startsWith(vendor + u'.')) nameTrust = false;
    }
  }

  const auto ownedByOther = [&](const QString& key, const std::optional<QString>& floor) {
    for (const QString& c : claimants) {
      if (!equalOrUnder(key, c)) continue;
      // Under the application's own identifier only a claimant below it (a helper of its own
      // name) owns the key; one above it (the vendor) does not.
      if (!floor || c.startsWith(*floor + u'.')) return true;
    }
    QString candidate = key;
    for (;;) {
      if (components(candidate).size() < 2) return false;
      if (floor && floor->size() >= candidate.size()) return false;
      const QStringList& bundles = bundlesFor(candidate);
      if (!bundles.isEmpty() && !isThisApp(bundles.first())) return true;
      const qsizetype dot = candidate.lastIndexOf(u'.');
      if (dot < 0) return false;
      candidate.truncate(dot);
    }
  };

  QList<Leftover> out;
  const auto offer = [&out](const QString& path, bool selected) {
    Leftover l;
    l.id = QUuid::createUuid();
    l.url = path;
    l.size = Disk::size(path);
    l.selected = selected;
    l.seen = Platform::identity(path);
    out << l;
  };
  const auto nameMatches = [&](const QString& key, bool exact) {
    return compact.size() >= 4 &&
           (key == compact || key == lowered || (!exact && (key.startsWith(compact + u'.') || key.startsWith(compact + u'_')))) &&
           !ownedByOther(key, std::nullopt);
  };
  for (const QString& folder : env.libraryFolders) {
    for (const QString& name : AppInventory::entries(folder)) {
      const QString key = keyOf(name);
      std::optional<bool> selected;
      if (own && equalOrUnder(key, *own) && !ownedByOther(key, own)) selected = preselect;
      if (!selected && nameMatches(key, env.exactNames)) selected = nameTrust && preselect;
      if (selected) offer(folder + u'/' + name, *selected);
    }
  }
  // What starts at login runs whatever it names: matched by its whole name, and ticked only when
  // it runs the application itself; another program's entry or unit of the same name (a daemon
  // beside its front end) is only listed.
  const QString home = QDir::cleanPath(Platform::homeFolder());
  for (const QString& folder : env.loginFolders) {
    for (const QString& name : AppInventory::entries(folder)) {
      const auto suffix = std::find_if(loginSuffixes().cbegin(), loginSuffixes().cend(),
                                       [&name](const QString& s) { return name.endsWith(s, Qt::CaseSensitive); });
      if (suffix == loginSuffixes().cend()) continue;
      const QString key = name.chopped(suffix->size()).toLower();
      if (!(own && key == *own && !ownedByOther(key, own)) && !nameMatches(key, true)) continue;
      const QString path = folder + u'/' + name;
      const std::optional<QStringList> commands = loginCommands(path, *suffix != QLatin1String(".desktop"));
      if (!commands) continue;
      const bool itself = !commands->isEmpty() && std::all_of(commands->cbegin(), commands->cend(), [&](const QString& c) {
        return runsApp(c, app, home);
      });
      offer(path, itself && preselect);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Leftover& a, const Leftover& b) { return a.size > b.size; });
  return out;
}
