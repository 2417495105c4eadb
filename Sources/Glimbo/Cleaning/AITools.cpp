/*
 * Finds what can be deleted under a home folder and returns paths with sizes, without deleting
 * anything. caches() gathers the cache folders of applications that are not running, then adds the
 * superseded tool versions chosen by oldVersions() from the current link. models() joins model
 * folders found at fixed places with what ollama() pieces together from manifests and blobs. Paths
 * reached through links are resolved before they are compared. The only state that outlives a call
 * is a few constant tables, built on first use.
 */
#include "Cleaning/AITools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

#include "Cleaning/CleanCategory.h"
#include "Cleaning/Cleaner.h"
#include "Cleaning/RunningApps.h"
#include "Core/Disk.h"
#include "Platform/Platform.h"

namespace AITools {
namespace {
bool exists(const QString& path) { return QFileInfo::exists(path); }

// Names compared with digit runs as numbers and everything else code unit by code unit.
int compareNumeric(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a.at(i).isDigit() && b.at(j).isDigit()) {
      qsizetype ie = i, je = j;
      while (ie < a.size() && a.at(ie).isDigit()) ++ie;
      while (je < b.size() && b.at(je).isDigit()) ++je;
      // Leading zeros are dropped but one digit is kept, so "000" still compares as "0" and "007"
      // equals "7".
      QStringView da = QStringView(a).mid(i, ie - i), db = QStringView(b).mid(j, je - j);
      while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
      while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
      // Without leading zeros the longer run is the larger number, so nothing is converted and no
      // length can overflow: for "2.1.10" against "2.1.9" the runs "10" and "9" have sizes 2 and
      // 1, and the result is 1.
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (const int c = da.compare(db); c != 0) return c < 0 ? -1 : 1;
      i = ie;
      j = je;
    } else {
      if (a.at(i) != b.at(j)) return a.at(i) < b.at(j) ? -1 : 1;
      ++i;
      ++j;
    }
  }
  // One name is the start of the other: the longer one comes later, as "1.0.1" after "1.0".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// A path with every symbolic link resolved; the clean path when it does not exist.
QString resolved(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Whether `inner` is `outer` or lies inside it, compared folder by folder.
bool within(const QString& inner, const QString& outer) {
  // An empty outer path would turn into "/" below and contain every absolute path.
  if (outer.isEmpty()) return false;
  if (inner == outer) return true;
  // The closing slash makes the match stop at a folder's edge: "/v/1.20" is not inside "/v/1.2".
  return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

// Where the current link leads, relative destinations read from the link's own folder.
std::optional<QString> linkTarget(const QString& link) {
  // No value means that the path is no link or its destination cannot be read. A link to something
  // missing still gives a cleaned path, through the fallback in resolved().
  if (!QFileInfo(link).isSymLink()) return std::nullopt;
  const QString dest = QFile::symLinkTarget(link);  // absolute, relative ones joined to the link's folder
  if (dest.isEmpty()) return std::nullopt;
  return resolved(dest);
}

bool hidden(const QString& path) { return QFileInfo(path).fileName().startsWith(u'.'); }

// The digest becomes a file name in ollama(); this form admits no slash and no dot, so it cannot
// climb out of a folder.
const QRegularExpression& digestForm() {
  static const QRegularExpression re(QStringLiteral("^sha256:[0-9a-fA-F]+$"));
  return re;
}
}  // namespace

const QList<ElectronApp>& electronApps() {
  static const QList<ElectronApp> apps = {{"Claude", "claude"}, {"Cursor", "cursor"}, {"Windsurf", "windsurf"}};
  return apps;
}

const QStringList& electronCacheDirs() {
  static const QStringList dirs = {QStringLiteral("Cache"),           QStringLiteral("Code Cache"),
                                   QStringLiteral("GPUCache"),        QStringLiteral("DawnGraphiteCache"),
                                   QStringLiteral("DawnWebGPUCache"), QStringLiteral("CachedData"),
                                   QStringLiteral("Service Worker/CacheStorage")};
  return dirs;
}

// Desktop applications keep their data in the configuration folder here.
QString appSupportFor(const QString& home) {
  // The platform's configuration folder belongs to the current user's home; for another home the
  // plain .config inside it is used.
  return QDir::cleanPath(home) == Platform::homeFolder() ? Platform::configFolder() : home + QStringLiteral("/.config");
}

QString electronFolder(const QString& home, const QString& app) { return appSupportFor(home) + u'/' + app; }

const QStringList& mcpCacheDirs() {
  static const QStringList dirs = {QStringLiteral("Default/Cache"), QStringLiteral("Default/Code Cache"),
                                   QStringLiteral("Default/GPUCache"), QStringLiteral("GraphiteDawnCache"),
                                   QStringLiteral("component_crx_cache")};
  return dirs;
}

const QList<CliTool>& cliTools() {
  static const QList<CliTool> tools = {
      {".local/share/claude/versions", ".local/bin/claude", "claude"},
      {".local/share/cursor-agent/versions", ".local/bin/cursor-agent", "cursor-agent"},
  };
  return tools;
}

QStringList caches(const CleanEnv& env, const QSet<QString>& running) {
  QStringList out;
  for (const ElectronApp& app : electronApps()) {
    // A running application may be writing to its caches, so none of its folders is offered.
    if (Cleaner::isRunning(QString::fromUtf8(app.runningKey), running)) continue;
    const QString folder = env.appSupport + u'/' + QString::fromUtf8(app.folder);
    for (const QString& d : electronCacheDirs())
      if (const QString p = folder + u'/' + d; exists(p)) out << p;
  }
  const QString profile = env.home + u'/' + QString::fromUtf8(mcpProfile);
  // With no processRunning function set, the process counts as not running and the profile's
  // caches are listed.
  if (exists(profile) && !(env.processRunning && env.processRunning(QString::fromUtf8(mcpProcess)))) {
    for (const QString& d : mcpCacheDirs())
      if (const QString p = profile + u'/' + d; exists(p)) out << p;
  }
  // The running set is not consulted here: what protects the version in use is the current link,
  // read by oldVersions().
  for (const CliTool& t : cliTools())
    out << oldVersions(env.home + u'/' + QString::fromUtf8(t.versions), env.home + u'/' + QString::fromUtf8(t.current));
  return out;
}

QStringList caches(const QString& home, const QSet<QString>& running) {
  CleanEnv env = CleanEnv::under(home);
  // Set after under(), so that both the listing and electronFolder() start from the same data
  // folder.
  env.appSupport = appSupportFor(home);
  env.processRunning = RunningApps::processRunning;
  return caches(env, running);
}

QStringList oldVersions(const QString& versionsFolder, const QString& currentLink) {
  QStringList versions;
  for (const QString& p : CleanItems::list(versionsFolder))
    if (!hidden(p)) versions << p;
  // The two newest are kept in every case, so fewer than three visible versions leave nothing to
  // remove.
  if (versions.size() < 3) return {};
  // Newest first, by number: "1.10" comes before "1.9", which plain text order would reverse.
  std::stable_sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
    return compareNumeric(QFileInfo(a).fileName(), QFileInfo(b).fileName()) > 0;
  });
  qsizetype keep = 2;
  if (const auto target = linkTarget(currentLink)) {
    for (qsizetype i = 0; i < versions.size(); ++i) {
      // The link may lead to a file deep inside a version's folder, hence within() rather than
      // equality. Both sides are resolved, so a link higher up in the path does not hide the
      // match.
      if (within(*target, resolved(versions.at(i)))) {
        // Keeps indexes 0 to i + 1: the newer versions, the one in use and the next older. With
        // 1.5, 1.4, 1.3, 1.2, 1.1 and the link on 1.3, i is 2, keep is 4 and only 1.1 is returned.
        keep = std::max<qsizetype>(keep, i + 2);
        break;
      }
    }
  }
  // With the link on the oldest of three, keep is 4 and is capped at 3, which gives an empty list.
  return versions.mid(std::min(keep, versions.size()));
}

bool linkPointsInto(const QString& currentLink, const QString& path) {
  const auto target = linkTarget(currentLink);
  return target && within(*target, resolved(path));
}

QList<Model> models(const QString& home) {
  QList<Model> out;
  for (const char* root : {".lmstudio/models", ".cache/lm-studio/models"}) {
    // These stores have two levels, publisher then model; each second-level entry counts as one
    // model.
    for (const QString& publisher : CleanItems::list(home + u'/' + QString::fromUtf8(root))) {
      if (hidden(publisher)) continue;
      for (const QString& model : CleanItems::list(publisher))
        if (!hidden(model)) out.append({model, {}, Disk::size(model)});
    }
  }
  for (const QString& entry : CleanItems::list(home + QStringLiteral("/.cache/huggingface/hub")))
    if (QFileInfo(entry).fileName().startsWith(QLatin1String("models--"))) out.append({entry, {}, Disk::size(entry)});
  out << ollama(home + QStringLiteral("/.ollama/models"));
  // Drops entries without a positive size, which would free nothing.
  out.removeIf([](const Model& m) { return m.size <= 0; });
  return out;
}

// Works in two passes: all manifests are read first, because a blob can be given to a model only
// once it is known that no other manifest read here names it.
QList<Model> ollama(const QString& store) {
  struct Manifest {
    QString url;
    QStringList digests;  // distinct, in order of first appearance
    bool sound = true;    // every digest in its digest form
  };
  QList<Manifest> manifests;
  QDirIterator it(store + QStringLiteral("/manifests"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const auto id = Platform::identity(path);
    if (!id || id->kind != Platform::FileIdentity::Kind::file) continue;
    // A manifest is a few hundred bytes; anything huge is not one.
    const auto bytes = Platform::readOutsideFile(path, 4 * 1024 * 1024, Platform::Links::refuse);
    if (!bytes) continue;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) continue;
    Manifest m{path, {}, true};
    // Each digest is noted once per manifest, so the count below is of manifests and not of
    // mentions. A malformed digest marks the whole manifest; a value that is not a string is
    // ignored.
    auto take = [&m](const QJsonValue& v) {
      if (!v.isString()) return;
      const QString d = v.toString();
      if (!digestForm().match(d).hasMatch()) {
        m.sound = false;
        return;
      }
      if (!m.digests.contains(d)) m.digests << d;
    };
    const QJsonObject root = doc.object();
    if (const QJsonValue config = root.value(QStringLiteral("config")); config.isObject())
      take(config.toObject().value(QStringLiteral("digest")));
    const QJsonArray layers = root.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue& layer : layers)
      if (layer.isObject()) take(layer.toObject().value(QStringLiteral("digest")));
    manifests.append(m);
  }

  // Unsound manifests are counted too, so a blob they share with a sound one is not taken from
  // them.
  QHash<QString, int> users;
  for (const Manifest& m : manifests)
    for (const QString& d : m.digests) ++users[d];

  const QString blobs = QDir::cleanPath(store + QStringLiteral("/blobs"));
  QList<Model> out;
  for (const Manifest& m : manifests) {
    // A manifest naming something that is no digest could point anywhere: leave that model alone.
    if (!m.sound) continue;
    Model model{m.url, {}, Disk::size(m.url)};
    bool inside = true;
    for (const QString& d : m.digests) {
      // A blob named by two manifests has a count of 2 and is listed with neither, since removing
      // one model would break the other.
      if (users.value(d) != 1) continue;
      QString name = d;
      // The file name has a hyphen for the colon: "sha256:ab" is looked for as "sha256-ab".
      name.replace(u':', u'-');
      const QString blob = QDir::cleanPath(blobs + u'/' + name);
      // A second check after the digest's form: the cleaned path must lie directly in the blobs
      // folder, or the model is dropped whole.
      if (QFileInfo(blob).path() != blobs) {
        inside = false;
        break;
      }
      // A blob that is absent adds nothing, and the model is still listed with the rest.
      if (!exists(blob)) continue;
      model.companions << blob;
      model.size += Disk::size(blob);
    }
    if (inside) out.append(model);
  }
  return out;
}

QString modelLabel(const QString& path) {
  const QFileInfo fi(path);
  // The last two parts of a manifest's path are shown: ".../manifests/a/b/c" gives "b › c".
  if (path.contains(QLatin1String("/.ollama/models/manifests/")))
    return fi.dir().dirName() + QStringLiteral(" \u203A ") + fi.fileName();
  QString name = fi.fileName();
  if (name.startsWith(QLatin1String("models--"))) {
    // 8 is the length of "models--": "models--org--name" becomes "org--name", then "org/name".
    name = name.mid(8);
    name.replace(QStringLiteral("--"), QStringLiteral("/"));
  }
  return name;
}
}  // namespace AITools
