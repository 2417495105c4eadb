// Homebrew's outdated casks and the upgrade of one cask with its log.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Core/Background.h"
#include "Updates/CommandRunner.h"
#include "Updates/UpdatesModel.h"
#include "Core/I18n.h"

namespace {
// Homebrew neither updates itself nor reports anything while it answers us.
QHash<QString, QString> brewEnvironment() {
  return {{QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
          {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")}};
}
}  // namespace

std::optional<QString> UpdatesModel::brew() {
  return brew(UpdatesEnv::system().brewCandidates);
}

std::optional<QString> UpdatesModel::brew(const QStringList& candidates) {
  for (const QString& path : candidates) {
    const QFileInfo fi(path);
    if (fi.isFile() && fi.isExecutable()) return path;
  }
  return std::nullopt;
}

QList<AppUpdate> UpdatesModel::brewUpdates(const std::optional<QString>& brewPath, double timeout) {
  if (!brewPath) return {};
  const std::optional<Run::Output> r =
      Run::commandStatus(*brewPath, {QStringLiteral("outdated"), QStringLiteral("--cask"), QStringLiteral("--greedy"),
                                     QStringLiteral("--json=v2")},
                         timeout, brewEnvironment(), false);
  if (!r || (r->status != 0 && r->output.isEmpty())) return {};
  return parseBrew(r->output.toUtf8());
}

bool UpdatesModel::isCaskToken(const QString& token) {
  if (token.isEmpty() || token.startsWith(u'-')) return false;
  for (const QChar c : token) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' || c == u'.' || c == u'_' ||
                    c == u'+' || c == u'-';
    if (!ok) return false;
  }
  return true;
}

QList<AppUpdate> UpdatesModel::parseBrew(const QByteArray& json) {
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isObject()) return {};
  const QJsonValue casks = doc.object().value(QLatin1String("casks"));
  if (!casks.isArray()) return {};
  const QJsonArray array = casks.toArray();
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
      if (allText && !versions.isEmpty()) row.installed = versions.first().toString();
    }
    const QJsonValue current = cask.value(QLatin1String("current_version"));
    if (current.isString()) row.available = current.toString();
    row.source = AppUpdate::Source::cask(row.name);
    out << row;
  }
  return out;
}

QString UpdatesModel::timeoutText() { return L("La mise à jour n'a pas abouti dans le temps imparti."); }

QString UpdatesModel::failureText(int status, const QString& token) {
  return L("La mise à jour a échoué (code %@). Si Homebrew demande ton mot de passe, lance « brew upgrade --cask %@ » dans le Terminal.",
           status, token);
}

void UpdatesModel::upgrade(const AppUpdate& app) {
  if (app.source.flatpak()) {
    upgradeFlatpak(app);
    return;
  }
  if (app.source.kind != AppUpdate::Source::brew) return;
  const QString token = app.source.token;
  if (!isCaskToken(token)) return;
  const std::optional<QString> brewPath = brew(env_.brewCandidates);
  if (!brewPath || upgrading_) return;
  upgrading_ = token;
  logTool_ = QStringLiteral("Homebrew");
  log_ = QStringLiteral("$ brew upgrade --cask ") + token + u'\n';
  showLog_ = true;
  Q_EMIT changed();
  Background::run(
      &Run::pool(), this,
      [brewPath = *brewPath, token, timeout = env_.upgradeTimeout] {
        return Run::commandStatus(brewPath, {QStringLiteral("upgrade"), QStringLiteral("--cask"), token}, timeout,
                                  brewEnvironment(), true);
      },
      [this, token](std::optional<Run::Output> r) {
        finishUpgrade(r, AppUpdate::Source::cask(token), r ? failureText(r->status, token) : QString());
      });
}

void UpdatesModel::finishUpgrade(const std::optional<Run::Output>& r, const AppUpdate::Source& source,
                                 const QString& failure) {
  upgrading_.reset();
  if (!r) {
    // What the tool printed before the limit is not shown.
    log_ += timeoutText();
    showLog_ = true;
  } else if (r->status != 0) {
    log_ += r->output;
    if (!log_.endsWith(u'\n')) log_ += u'\n';
    log_ += failure;
    showLog_ = true;
  } else {
    log_ += r->output;
    apps_.removeIf([&](const AppUpdate& a) { return a.source == source; });
  }
  Q_EMIT changed();
}
