/*
 * Holds the table of supported Chromium-family browsers, finds where each is installed and where
 * its profiles are, and reads the extensions in those profiles. ExtensionManifest::scanAll drives
 * the reading: each browser, its configuration roots including the sandboxed ones, each profile,
 * then scan() on the profile's Extensions folder. scan() takes the highest version of each
 * extension and has name() and isBroad() interpret its manifest. Files that cannot be read or
 * parsed are passed over without an error. Install locations are cached for the life of the
 * process.
 */
#include "Activity/ChromiumBrowser.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <algorithm>

#include "Core/BrowserSandboxes.h"
#include "Core/I18n.h"
#include "Platform/Platform.h"

namespace {
ChromiumBrowser row(const char* name, const char* id, const char* support, const char* caches,
                    std::optional<QString> script, bool rootIsProfile, const char* scheme, QStringList installs) {
  return ChromiumBrowser{QString::fromUtf8(name),
                         QString::fromUtf8(id),
                         QString::fromUtf8(support),
                         QString::fromUtf8(caches),
                         std::move(script),
                         rootIsProfile,
                         QString::fromUtf8(scheme) + QStringLiteral("://extensions"),
                         std::move(installs)};
}

// Every entry of a folder, hidden ones included, in name order; none when it cannot be read.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QJsonObject> readObject(const QString& file) {
  // A manifest or a catalogue is small; anything huge is not one.
  const auto bytes = Platform::readOutsideFile(file, 16 * 1024 * 1024);
  if (!bytes) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
  // Invalid JSON and a top level that is not an object give the same empty result as missing
  // bytes, so callers have a single failure case.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

// The texts of a list that holds texts only; nothing for any other shape.
QStringList texts(const QJsonValue& v) {
  if (!v.isArray()) return {};
  QStringList out;
  for (const QJsonValue& e : v.toArray()) {
    // One element that is not a text discards the whole list, including the texts already
    // gathered: ["a", 1] gives nothing.
    if (!e.isString()) return {};
    out << e.toString();
  }
  return out;
}
}  // namespace

const QList<ChromiumBrowser>& ChromiumBrowser::all() {
  // Built on the first call; the language makes this initialization thread-safe, and the returned
  // reference stays valid until the program ends. Opera's row differs from the others: it has no
  // script, and its support folder is itself the profile.
  static const QList<ChromiumBrowser> table{
      row("Google Chrome", "com.google.Chrome", "google-chrome", "google-chrome", QStringLiteral("Google Chrome"), false,
          "chrome", {QStringLiteral("/opt/google/chrome")}),
      row("Chromium", "org.chromium.Chromium", "chromium", "chromium", QStringLiteral("Chromium"), false, "chrome",
          {QStringLiteral("/usr/lib/chromium"), QStringLiteral("/usr/lib/chromium-browser"), QStringLiteral("/snap/chromium")}),
      row("Brave Browser", "com.brave.Browser", "BraveSoftware/Brave-Browser", "BraveSoftware/Brave-Browser",
          QStringLiteral("Brave Browser"), false, "brave", {QStringLiteral("/opt/brave.com/brave"), QStringLiteral("/snap/brave")}),
      row("Microsoft Edge", "com.microsoft.edgemac", "microsoft-edge", "microsoft-edge", QStringLiteral("Microsoft Edge"), false,
          "edge", {QStringLiteral("/opt/microsoft/msedge")}),
      row("Opera", "com.operasoftware.Opera", "opera", "opera", std::nullopt, true, "opera",
          {QStringLiteral("/usr/lib/x86_64-linux-gnu/opera"), QStringLiteral("/usr/lib/aarch64-linux-gnu/opera"),
           QStringLiteral("/snap/opera")}),
  };
  return table;
}

std::optional<ChromiumBrowser> ChromiumBrowser::byID(const QString& bundleID) {
  for (const ChromiumBrowser& b : all())
    if (b.bundleID == bundleID) return b;
  return std::nullopt;
}

std::optional<QString> ChromiumBrowser::appURL() const {
  // Shared by the activity model on the main thread and background scans.
  static QMutex lock;
  static QHash<QString, std::optional<QString>> urls;
  // Held during the folder tests as well, so threads asking for the same browser at once do the
  // disk work only once.
  QMutexLocker guard(&lock);
  // A browser that was not found is cached too, as an empty optional, so its folders are not
  // tested again while the program runs.
  if (auto it = urls.constFind(bundleID); it != urls.constEnd()) return it.value();
  std::optional<QString> found;
  // Its own install folders first, then its Flatpak deployment (the user's, the system's), the
  // folder a sandboxed process is known by.
  QStringList places = installs;
  // With an empty id the paths would end at the folder that holds all Flatpak applications, and
  // any browser would seem installed there.
  if (const QString id = BrowserSandboxes::of(bundleID).flatpak; !id.isEmpty())
    places << Platform::appDataFolder() + QStringLiteral("/flatpak/app/") + id << QStringLiteral("/var/lib/flatpak/app/") + id;
  for (const QString& folder : places) {
    if (QFileInfo(folder).isDir()) {
      found = QDir::cleanPath(folder);
      break;
    }
  }
  urls.insert(bundleID, found);
  return found;
}

QString ChromiumBrowser::supportFolder(const QString& configRoot) const { return configRoot + u'/' + support; }

QStringList ChromiumBrowser::profiles(const QString& configRoot) const { return profilesIn(supportFolder(configRoot)); }

QStringList ChromiumBrowser::profilesIn(const QString& root) const {
  if (rootIsProfile) return Platform::existsNoFollow(root) ? QStringList{root} : QStringList{};
  QStringList names;
  // The space in "Profile " belongs to the match: "Profile 1" is taken, "Profiles" and "System
  // Profile" are not.
  for (const QString& e : entriesOf(root))
    if (e == QLatin1String("Default") || e.startsWith(QLatin1String("Profile "))) names << e;
  std::sort(names.begin(), names.end());  // plain text order: "Profile 10" before "Profile 2"
  QStringList out;
  for (const QString& n : names) out << root + u'/' + n;
  return out;
}

namespace ExtensionManifest {

const QStringList& broadPatterns() {
  static const QStringList p{QStringLiteral("<all_urls>"), QStringLiteral("*://*/*"),  QStringLiteral("http://*/*"),
                             QStringLiteral("https://*/*"), QStringLiteral("*://*/"), QStringLiteral("http://*/"),
                             QStringLiteral("https://*/")};
  return p;
}

// Orders version texts with each run of ASCII digits taken as one number, so "1.10" comes after
// "1.9". The digits are compared as text and never converted, so a run of any length cannot
// overflow.
int compareNumeric(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i].isDigit() && a[i].unicode() < 128, db = b[j].isDigit() && b[j].unicode() < 128;
    if (da && db) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit() && a[ei].unicode() < 128) ++ei;
      while (ej < b.size() && b[ej].isDigit() && b[ej].unicode() < 128) ++ej;
      // Leading zeros are skipped up to the last digit, which is kept so that "0" and "000" still
      // have one digit to compare. "007" and "7" come out equal.
      qsizetype si = i, sj = j;
      while (si < ei - 1 && a[si] == u'0') ++si;
      while (sj < ej - 1 && b[sj] == u'0') ++sj;
      const qsizetype la = ei - si, lb = ej - sj;
      // Without leading zeros the longer run is the larger number: 10 beats 9 by length alone. At
      // equal length, text order is number order.
      if (la != lb) return la < lb ? -1 : 1;
      if (const int c = QStringView(a).mid(si, la).compare(QStringView(b).mid(sj, lb)); c != 0) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
    } else {
      // At least one side is not a digit here, so the two characters are compared by their code.
      if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      ++i;
      ++j;
    }
  }
  // When one text is the beginning of the other, the longer comes later: "1.2.1" after "1.2". A
  // result of 0 does not mean identical texts, since "1.02" and "1.2" also give it.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// The folder's own name, such as "Profile 1", is used when Preferences cannot be read or holds no
// profile name.
QString profileLabel(const QString& profileFolder) {
  if (const auto prefs = readObject(profileFolder + QStringLiteral("/Preferences"))) {
    const QJsonValue profile = prefs->value(QStringLiteral("profile"));
    if (profile.isObject()) {
      const QJsonValue n = profile.toObject().value(QStringLiteral("name"));
      if (n.isString() && !n.toString().isEmpty()) return n.toString();
    }
  }
  return QFileInfo(profileFolder).fileName();
}

QString resolve(const QString& raw, const QJsonObject& manifest, const QString& versionFolder, const QStringList& locales) {
  // The prefix takes 6 characters and the suffix 2, so a key needs more than 8 in all. This also
  // turns away "__MSG__", where prefix and suffix overlap.
  if (!raw.startsWith(QLatin1String("__MSG_")) || !raw.endsWith(QLatin1String("__")) || raw.size() <= 8) return raw;
  // "__MSG_appName__" has 15 characters; the 7 from position 6 give "appName", lowered because
  // message keys are compared without regard to case.
  const QString key = raw.mid(6, raw.size() - 8).toLower();
  // The order is the preference: the caller's locales, the manifest's own default, then English. A
  // repeated locale only costs a second look.
  QStringList candidates = locales;
  if (const QJsonValue d = manifest.value(QStringLiteral("default_locale")); d.isString()) candidates << d.toString();
  candidates << QStringLiteral("en");
  const QString root = versionFolder + QStringLiteral("/_locales");
  const QStringList folders = entriesOf(root);
  // An exact folder is preferred to a regional one: "pt" takes "pt" if present, else the first in
  // name order that starts with "pt_", such as "pt_BR". If the chosen catalogue cannot be read or
  // lacks the message, the next candidate is tried, not another region of the same language.
  for (const QString& c : candidates) {
    const QString wanted = c.toLower();
    QString chosen;
    for (const QString& f : folders)
      if (f.toLower() == wanted) {
        chosen = f;
        break;
      }
    if (chosen.isEmpty())
      for (const QString& f : folders)
        if (f.toLower().startsWith(wanted + u'_')) {
          chosen = f;
          break;
        }
    if (chosen.isEmpty()) continue;
    const auto catalogue = readObject(root + u'/' + chosen + QStringLiteral("/messages.json"));
    if (!catalogue) continue;
    // The keys are walked rather than looked up, since a direct lookup would be case-sensitive.
    for (auto it = catalogue->constBegin(); it != catalogue->constEnd(); ++it) {
      if (it.key().toLower() != key || !it.value().isObject()) continue;
      const QJsonValue m = it.value().toObject().value(QStringLiteral("message"));
      if (m.isString() && !m.toString().isEmpty()) return m.toString();
    }
  }
  // With no translation found the placeholder itself is returned, so the extension still has
  // something to be listed under.
  return raw;
}

QString name(const QJsonObject& manifest, const QString& versionFolder, const QStringList& locales) {
  const QJsonValue n = manifest.value(QStringLiteral("name"));
  return resolve(n.isString() ? n.toString() : QString(), manifest, versionFolder, locales);
}

bool isBroad(const QJsonObject& manifest) {
  // This list can mix API names with host patterns. The API names need no filtering, as they equal
  // none of the broad patterns.
  QStringList patterns = texts(manifest.value(QStringLiteral("permissions")));
  patterns << texts(manifest.value(QStringLiteral("host_permissions")));
  const QJsonValue scripts = manifest.value(QStringLiteral("content_scripts"));
  if (scripts.isArray()) {
    const QJsonArray list = scripts.toArray();
    // As in texts(), one malformed entry discards the lot: the patterns of all content scripts are
    // then left out.
    const bool objects = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); });
    if (objects)
      for (const QJsonValue& s : list) patterns << texts(s.toObject().value(QStringLiteral("matches")));
  }
  const QStringList& broad = broadPatterns();
  // Patterns are compared as whole strings, so one that names a host or a path is not broad,
  // however much it covers.
  return std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) { return broad.contains(p); });
}

QList<BrowserExtension> scan(const QString& folder, const QString& browser, const QString& profile,
                             const QStringList& locales) {
  QList<BrowserExtension> out;
  for (const QString& id : entriesOf(folder)) {
    if (id.startsWith(u'.')) continue;
    const QString idFolder = folder + u'/' + id;
    QStringList versions;
    for (const QString& v : entriesOf(idFolder))
      if (!v.startsWith(u'.')) versions << v;
    // This also drops a plain file lying in the folder, since listing it as a folder yields
    // nothing.
    if (versions.isEmpty()) continue;
    std::stable_sort(versions.begin(), versions.end(),
                     [](const QString& a, const QString& b) { return compareNumeric(a, b) < 0; });
    // Version folders can lie side by side; the sort is ascending, so the last is the highest:
    // "1.10_0" rather than "1.9_0".
    const QString versionFolder = idFolder + u'/' + versions.last();
    const auto manifest = readObject(versionFolder + QStringLiteral("/manifest.json"));
    // Themes are installed among the extensions and are told apart by this manifest key.
    if (!manifest || manifest->contains(QStringLiteral("theme"))) continue;
    BrowserExtension e;
    e.extID = id;
    e.name = name(*manifest, versionFolder, locales);
    const QJsonValue version = manifest->value(QStringLiteral("version"));
    e.version = version.isString() ? version.toString() : QString();
    e.browser = browser;
    e.profile = profile;
    e.broad = isBroad(*manifest);
    // The date comes from the id folder, not the version folder, so a version folder added by an
    // update does not change it. Some file systems record no creation time; the field is then left
    // unset.
    const QDateTime born = QFileInfo(idFolder).birthTime();
    if (born.isValid()) e.installed = born;
    out << e;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Equal names keep the order of their id folders. The sort covers this one folder only, so
  // scanAll() returns a list ordered within each profile, not across them.
  std::stable_sort(out.begin(), out.end(),
                   [&](const BrowserExtension& a, const BrowserExtension& b) { return collator.compare(a.name, b.name) < 0; });
  return out;
}

QList<BrowserExtension> scanAll(const QString& configRoot, const QStringList& locales, const QString& home) {
  QList<BrowserExtension> out;
  for (const ChromiumBrowser& b : ChromiumBrowser::all()) {
    // The user's own configuration root passes through the same loop as the sandboxes' roots,
    // ahead of them.
    QList<BrowserRoot> roots{BrowserRoot{QString(), home, {configRoot}, QString()}};
    roots << BrowserSandboxes::roots(b.bundleID, home);
    for (const BrowserRoot& root : roots) {
      for (const QString& config : root.configs) {
        for (const QString& profile : b.profilesIn(config + u'/' + b.support)) {
          // A profile "Work" found in a sandbox is labelled "Work" with the sandbox's name in
          // brackets. A browser whose root is its profile gets the sandbox's name alone, or an
          // empty label outside one.
          QString label = b.rootIsProfile ? QString() : profileLabel(profile);
          // The same profile name may be in the user's folders and in a sandbox.
          if (!root.sandbox.isEmpty()) label = label.isEmpty() ? root.sandbox : label + QStringLiteral(" (") + root.sandbox + u')';
          out << scan(profile + QStringLiteral("/Extensions"), b.name, label, locales);
        }
      }
    }
  }
  return out;
}

QList<BrowserExtension> scanAll(const QString& configRoot, const QString& home) {
  // Only the interface language is asked for here; resolve() adds the manifest's default locale
  // and English after it.
  return scanAll(configRoot, {I18n::english.load() ? QStringLiteral("en") : QStringLiteral("fr")}, home);
}

}  // namespace ExtensionManifest
