// Flatpak's pending updates of the user's and the system's installations, and the update of one
// application with its log.
#include <QFileInfo>

#include "Core/I18n.h"
#include "Core/Background.h"
#include "Updates/CommandRunner.h"
#include "Updates/UpdatesModel.h"

namespace {
// Flatpak prints column titles only on a terminal; a line that names the columns is skipped.
bool isHeading(const QStringList& cols) {
  return !cols.isEmpty() && (cols.first() == QLatin1String("Application ID") || cols.first() == QLatin1String("Application"));
}

QString installationFlag(bool user) { return user ? QStringLiteral("--user") : QStringLiteral("--system"); }
}  // namespace

bool UpdatesModel::isFlatpakId(const QString& id) {
  // An application id: dotted names of letters, digits, "_" and "-"; never an option.
  if (id.isEmpty() || id.startsWith(u'-') || id.startsWith(u'.') || id.endsWith(u'.') || id.size() > 255) return false;
  for (const QChar c : id) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'_' || c == u'-';
    if (!ok) return false;
  }
  return id.contains(u'.');
}

QList<UpdatesModel::FlatpakApp> UpdatesModel::parseFlatpakList(const QString& output) {
  QList<FlatpakApp> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = raw.split(u'\t');
    if (isHeading(cols) || !isFlatpakId(cols.value(0).trimmed())) continue;
    out << FlatpakApp{cols.value(0).trimmed(), cols.value(1).trimmed(), cols.value(2).trimmed(), cols.value(3).trimmed()};
  }
  return out;
}

QList<UpdatesModel::FlatpakApp> UpdatesModel::parseFlatpakUpdates(const QString& output) {
  QList<FlatpakApp> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = raw.split(u'\t');
    if (isHeading(cols) || !isFlatpakId(cols.value(0).trimmed())) continue;
    out << FlatpakApp{cols.value(0).trimmed(), QString(), cols.value(1).trimmed(), cols.value(2).trimmed()};
  }
  return out;
}

FlatpakResult UpdatesModel::flatpakUpdates(const std::optional<QString>& flatpak, const QString& userEntries,
                                           const QString& systemEntries, double timeout) {
  FlatpakResult result;
  if (!flatpak) return result;
  for (const bool user : {true, false}) {
    const std::optional<Run::Output> listed = Run::commandStatus(
        *flatpak, {QStringLiteral("list"), QStringLiteral("--app"), installationFlag(user),
                   QStringLiteral("--columns=application,name,version,branch")},
        timeout);
    if (!listed || listed->status != 0) continue;
    const QList<FlatpakApp> installed = parseFlatpakList(listed->output);
    if (installed.isEmpty()) continue;
    result.found += int(installed.size());
    const std::optional<Run::Output> pending = Run::commandStatus(
        *flatpak, {QStringLiteral("remote-ls"), QStringLiteral("--updates"), QStringLiteral("--app"), installationFlag(user),
                   QStringLiteral("--columns=application,version,branch")},
        timeout);
    // Without an answer (no network) nothing of this installation was checked.
    if (!pending || pending->status != 0) continue;
    result.answered += int(installed.size());
    for (const FlatpakApp& u : parseFlatpakUpdates(pending->output)) {
      const auto it = std::find_if(installed.begin(), installed.end(), [&](const FlatpakApp& a) { return a.id == u.id; });
      if (it == installed.end()) continue;
      AppUpdate row;
      row.name = it->name.isEmpty() ? u.id : it->name;
      const QString entry = (user ? userEntries : systemEntries) + u'/' + u.id + QStringLiteral(".desktop");
      if (QFileInfo::exists(entry)) row.path = entry;
      row.installed = it->version.isEmpty() ? it->branch : it->version;
      row.available = u.version.isEmpty() ? u.branch : u.version;
      row.source = AppUpdate::Source{user ? AppUpdate::Source::flatpakUser : AppUpdate::Source::flatpakSystem, u.id};
      result.rows << row;
    }
  }
  return result;
}

QString UpdatesModel::flatpakFailureText(int status, const QString& id, bool user) {
  return L("La mise à jour a échoué (code %@). Tu peux la relancer dans un terminal : « flatpak update %@ %@ ».", status,
           installationFlag(user), id);
}

void UpdatesModel::upgradeFlatpak(const AppUpdate& app) {
  const QString id = app.source.token;
  if (!env_.flatpak || !isFlatpakId(id) || upgrading_) return;
  const bool user = app.source.kind == AppUpdate::Source::flatpakUser;
  const AppUpdate::Source source = app.source;
  upgrading_ = id;
  logTool_ = QStringLiteral("Flatpak");
  log_ = QStringLiteral("$ flatpak update ") + installationFlag(user) + u' ' + id + u'\n';
  showLog_ = true;
  Q_EMIT changed();
  Background::run(
      &Run::pool(), this,
      [flatpak = *env_.flatpak, id, user, timeout = env_.upgradeTimeout] {
        return Run::commandStatus(flatpak,
                                  {QStringLiteral("update"), QStringLiteral("--noninteractive"), installationFlag(user), id},
                                  timeout, {}, true);
      },
      [this, id, user, source](std::optional<Run::Output> r) {
        finishUpgrade(r, source, r ? flatpakFailureText(r->status, id, user) : QString());
      });
}
