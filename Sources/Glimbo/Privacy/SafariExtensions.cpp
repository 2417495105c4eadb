/*
 * Finds the browser extensions inside installed applications and the names of configuration
 * profiles. The scan walks each folder's applications, reads the information dictionary of each
 * plug-in bundle and keeps those whose extension point is in points(). The profile half runs a
 * program and picks the names out of its text. Neither half reports errors: what cannot be read is
 * left out of the list.
 */
#include "Privacy/SafariExtensions.h"

#include <plist/plist.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "Core/I18n.h"
#include "Core/Plist.h"
#include "Platform/Platform.h"

namespace SafariExtensions {
namespace {
// An information dictionary is small: anything larger, or not a plain file, is not one.
constexpr qint64 kMaxInfo = Plist::kMaxBytes;

// The file's dictionary, or null (the caller frees it).
plist_t readDictionary(const QString& file) {
  const std::optional<QByteArray> read = Platform::readOutsideFile(file, kMaxInfo, Platform::Links::refuse);
  if (!read || read->isEmpty()) return nullptr;
  // release() hands the tree over to this function, so it must be freed here on the path that
  // rejects it.
  plist_t root = Plist::parse(*read).release();
  if (!root) return nullptr;
  if (plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return nullptr;
  }
  return root;
}

// A folder that does not exist gives an empty list, so scan() needs no check for applications
// without plug-ins.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Drops the last suffix only: "Notes.2.app" becomes "Notes.2".
QString withoutExtension(const QString& name) { return QFileInfo(name).completeBaseName(); }
}  // namespace

const QStringList& points() {
  static const QStringList p{QStringLiteral("com.apple.Safari.web-extension"), QStringLiteral("com.apple.Safari.extension"),
                             QStringLiteral("com.apple.Safari.content-blocker")};
  return p;
}

QStringList folders(const QString& home) { return {QStringLiteral("/Applications"), home + QStringLiteral("/Applications")}; }

QList<SafariExtension> scan(const QStringList& folders) {
  QList<SafariExtension> out;
  for (const QString& folder : folders) {
    for (const QString& app : entriesOf(folder)) {
      if (!app.endsWith(QLatin1String(".app"))) continue;
      const QString plugins = folder + u'/' + app + QStringLiteral("/Contents/PlugIns");
      for (const QString& ext : entriesOf(plugins)) {
        if (!ext.endsWith(QLatin1String(".appex"))) continue;
        plist_t info = readDictionary(plugins + u'/' + ext + QStringLiteral("/Contents/Info.plist"));
        if (!info) continue;
        // This node belongs to info: it is not freed by itself and must not be used after info is.
        plist_t extension = plist_dict_get_item(info, "NSExtension");
        const std::optional<QString> point =
            extension && plist_get_node_type(extension) == PLIST_DICT ? Plist::string(extension, "NSExtensionPointIdentifier")
                                                                      : std::nullopt;
        if (point && points().contains(*point)) {
          // The display name wins, then the bundle name, then the bundle's file name without its
          // suffix.
          std::optional<QString> name = Plist::string(info, "CFBundleDisplayName");
          if (!name) name = Plist::string(info, "CFBundleName");
          out << SafariExtension{name.value_or(withoutExtension(ext)), withoutExtension(app), plugins + u'/' + ext};
        }
        plist_free(info);
      }
    }
  }
  // Names are ordered by the language the application shows, not by the system's locale.
  QCollator collator(I18n::english.load() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::French, QLocale::France));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(out.begin(), out.end(),
                   [&](const SafariExtension& a, const SafariExtension& b) { return collator.compare(a.name, b.name) < 0; });
  return out;
}
}  // namespace SafariExtensions

namespace ConfigProfiles {

// The name is whatever follows the marker, wherever the marker stands in the line: "x[1]
// attribute: name: Office " gives "Office".
QStringList parse(const QString& output) {
  static const QString marker = QStringLiteral("attribute: name: ");
  QStringList out;
  for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype at = line.indexOf(marker);
    if (at < 0) continue;
    QString rest = line.mid(at + marker.size());
    // Trims spaces and tabs from both ends; a name made only of them ends up empty and is dropped.
    qsizetype b = 0, e = rest.size();
    while (b < e && (rest[b] == u' ' || rest[b] == u'\t')) ++b;
    while (e > b && (rest[e - 1] == u' ' || rest[e - 1] == u'\t')) --e;
    rest = rest.mid(b, e - b);
    if (!rest.isEmpty()) out << rest;
  }
  return out;
}

QStringList read(const QString& program) {
  if (!QFileInfo(program).isExecutable()) return {};
  const Platform::RunResult r =
      Platform::run(program, {QStringLiteral("show"), QStringLiteral("-type"), QStringLiteral("configuration")}, 30'000);
  if (!r.started) return {};
  return parse(QString::fromUtf8(r.out));
}
}  // namespace ConfigProfiles
