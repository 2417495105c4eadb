// The Flatpak update of one application with its log.
#include "Core/I18n.h"
#include "Core/Background.h"
#include "Updates/Run.h"
#include "Updates/FlatpakReader.h"
#include "Updates/UpdatesModel.h"

// The three placeholders take the status, the installation option and the id in that order. The
// option is included so that a retry reaches the same installation.
QString UpdatesModel::flatpakFailureText(int status, const QString& id, bool user) {
  return L("La mise à jour a échoué (code %@). Tu peux la relancer dans un terminal : « flatpak update %@ %@ ».", status,
           FlatpakReader::installationFlag(user), id);
}

void UpdatesModel::upgradeFlatpak(const AppUpdate& app) {
  const QString id = app.source.token;
  // An id that is not a plain dotted name never reaches the command line. The upgrading_ field is
  // shared with the Homebrew upgrade, so one upgrade runs at a time.
  if (!env_.flatpak || !FlatpakReader::isFlatpakId(id) || upgrading_) return;
  const bool user = app.source.kind == AppUpdate::Source::flatpakUser;
  const AppUpdate::Source source = app.source;
  upgrading_ = id;
  logTool_ = QStringLiteral("Flatpak");
  log_ = QStringLiteral("$ flatpak update ") + FlatpakReader::installationFlag(user) + u' ' + id + u'\n';
  showLog_ = true;
  Q_EMIT changed();
  Background::run(
      &Run::pool(), this,
      [flatpak = *env_.flatpak, id, user, timeout = env_.upgradeTimeout] {
        // The final true merges standard error into the output, so the tool's own error messages
        // appear in the log.
        return Run::commandStatus(flatpak,
                                  {QStringLiteral("update"), QStringLiteral("--noninteractive"), FlatpakReader::installationFlag(user), id},
                                  timeout, {}, true);
      },
      [this, id, user, source](std::optional<Run::Output> r) {
        // Without a result there is no status to quote, so the text stays empty and finishUpgrade
        // adds its own.
        finishUpgrade(r, source, r ? flatpakFailureText(r->status, id, user) : QString());
      });
}
