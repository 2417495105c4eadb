// Homebrew's executable and its outdated casks.
#include "Updates/BrewReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "Updates/Run.h"

namespace BrewReader {

// Homebrew neither updates itself nor reports anything while it answers us.
QHash<QString, QString> environment() {
  return {{QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
          {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")}};
}

std::optional<QString> brew() {
  return brew(UpdatesEnv::system().brewCandidates);
}

// The order of the candidates is their priority, and the path is returned as listed, with links
// unresolved.
std::optional<QString> brew(const QStringList& candidates) {
  for (const QString& path : candidates) {
    const QFileInfo fi(path);
    // Directories usually carry the execute bit too, hence the test for a file.
    if (fi.isFile() && fi.isExecutable()) return path;
  }
  return std::nullopt;
}

// An empty list can mean nothing outdated, no brew, a failed run or unreadable output; the caller
// cannot tell these apart.
QList<AppUpdate> brewUpdates(const std::optional<QString>& brewPath, double timeout) {
  if (!brewPath) return {};
  // The final false keeps error output out of the result, where a warning would spoil the JSON.
  const std::optional<Run::Output> r =
      Run::commandStatus(*brewPath, {QStringLiteral("outdated"), QStringLiteral("--cask"), QStringLiteral("--greedy"),
                                     QStringLiteral("--json=v2")},
                         timeout, environment(), false);
  // No result means brew did not start or ran past the timeout. A non-zero status alone is not
  // fatal: whatever was printed is still parsed.
  if (!r || (r->status != 0 && r->output.isEmpty())) return {};
  return parseBrew(r->output.toUtf8());
}

bool isCaskToken(const QString& token) {
  // brew would read a leading dash as an option, so "--force" fails here though its characters all
  // pass below.
  if (token.isEmpty() || token.startsWith(u'-')) return false;
  for (const QChar c : token) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' || c == u'.' || c == u'_' ||
                    c == u'+' || c == u'-';
    if (!ok) return false;
  }
  return true;
}

QList<AppUpdate> parseBrew(const QByteArray& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isObject()) return {};
  const QJsonValue casks = doc.object().value(QLatin1String("casks"));
  if (!casks.isArray()) return {};
  const QJsonArray array = casks.toArray();
  // One entry that is not an object voids the whole list, while a bad name below costs only its
  // own row.
  for (const QJsonValue& v : array)
    if (!v.isObject()) return {};
  QList<AppUpdate> out;
  for (const QJsonValue& v : array) {
    const QJsonObject cask = v.toObject();
    const QJsonValue name = cask.value(QLatin1String("name"));
    // The token is later passed to brew as an argument: only the form of a token is used.
    if (!name.isString() || !isCaskToken(name.toString())) continue;
    AppUpdate row;
    row.name = name.toString();
    const QJsonValue installed = cask.value(QLatin1String("installed_versions"));
    if (installed.isArray()) {
      const QJsonArray versions = installed.toArray();
      const bool allText = std::all_of(versions.begin(), versions.end(), [](const QJsonValue& x) { return x.isString(); });
      // all_of is true for an empty array, so the second test guards first(). ["1.2", "1.1"] gives
      // "1.2"; ["1.2", 3] leaves the default.
      if (allText && !versions.isEmpty()) row.installed = versions.first().toString();
    }
    const QJsonValue current = cask.value(QLatin1String("current_version"));
    if (current.isString()) row.available = current.toString();
    row.source = AppUpdate::Source::cask(row.name);
    out << row;
  }
  return out;
}

}  // namespace BrewReader
