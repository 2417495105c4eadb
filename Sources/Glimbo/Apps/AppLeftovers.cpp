// The search of an application's support files in the user's Library folders.
#include <QHash>

#include "Apps/AppInventory.h"
#include "Apps/AppsModel.h"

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
QString keyOf(const QString& name, const QStringList& removed = suffixes()) {
  QString key = name;
  for (const QString& suffix : removed)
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

  QList<std::pair<QString, const QStringList*>> searched;
  for (const QString& folder : env.libraryFolders) searched.append({folder, &suffixes()});
  for (const QString& folder : env.loginFolders) searched.append({folder, &loginSuffixes()});
  QList<Leftover> out;
  for (const auto& [folder, removed] : searched) {
    for (const QString& name : AppInventory::entries(folder)) {
      const QString key = keyOf(name, *removed);
      std::optional<bool> selected;
      if (own && equalOrUnder(key, *own) && !ownedByOther(key, own)) selected = preselect;
      if (!selected && compact.size() >= 4 &&
          (key == compact || key == lowered ||
           (!env.exactNames && (key.startsWith(compact + u'.') || key.startsWith(compact + u'_')))) &&
          !ownedByOther(key, std::nullopt))
        selected = nameTrust && preselect;
      if (!selected) continue;
      const QString path = folder + u'/' + name;
      Leftover l;
      l.id = QUuid::createUuid();
      l.url = path;
      l.size = Disk::size(path);
      l.selected = *selected;
      l.seen = Platform::identity(path);
      out << l;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Leftover& a, const Leftover& b) { return a.size > b.size; });
  return out;
}
