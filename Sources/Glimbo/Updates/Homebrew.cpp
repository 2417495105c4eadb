// The Homebrew upgrade of one cask with its log.
#include "Core/Background.h"
#include "Updates/BrewReader.h"
#include "Updates/Run.h"
#include "Updates/UpdatesModel.h"
#include "Core/I18n.h"

QString UpdatesModel::timeoutText() { return L("La mise à jour n'a pas abouti dans le temps imparti."); }

QString UpdatesModel::failureText(int status, const QString& token) {
  return L("La mise à jour a échoué (code %@). Si Homebrew demande ton mot de passe, lance « brew upgrade --cask %@ » dans le Terminal.",
           status, token);
}

// Entry point for both tools: Flatpak rows are passed on, and rows that are neither Flatpak nor
// Homebrew are ignored. The token is checked before it becomes a command argument.
void UpdatesModel::upgrade(const AppUpdate& app) {
  if (app.source.flatpak()) {
    upgradeFlatpak(app);
    return;
  }
  if (app.source.kind != AppUpdate::Source::brew) return;
  const QString token = app.source.token;
  if (!BrewReader::isCaskToken(token)) return;
  const std::optional<QString> brewPath = BrewReader::brew(env_.brewCandidates);
  if (!brewPath || upgrading_) return;
  // Set before the work starts and cleared in finishUpgrade; until then a further upgrade of
  // either tool is refused.
  upgrading_ = token;
  logTool_ = QStringLiteral("Homebrew");
  log_ = QStringLiteral("$ brew upgrade --cask ") + token + u'\n';
  showLog_ = true;
  Q_EMIT changed();
  Background::run(
      &Run::pool(), this,
      [brewPath = *brewPath, token, timeout = env_.upgradeTimeout] {
        return Run::commandStatus(brewPath, {QStringLiteral("upgrade"), QStringLiteral("--cask"), token}, timeout,
                                  BrewReader::environment(), true);
      },
      [this, token](std::optional<Run::Output> r) {
        finishUpgrade(r, AppUpdate::Source::cask(token), r ? failureText(r->status, token) : QString());
      });
}

// Common end of the Homebrew and Flatpak upgrades. The failure text is used only when a result
// arrived with a nonzero status.
void UpdatesModel::finishUpgrade(const std::optional<Run::Output>& r, const AppUpdate::Source& source,
                                 const QString& failure) {
  upgrading_.reset();
  if (!r) {
    // What the tool printed before the limit is not shown.
    log_ += timeoutText();
    // The log may have been closed during the run, so a failure opens it again.
    showLog_ = true;
  } else if (r->status != 0) {
    log_ += r->output;
    // Puts the failure text on a line of its own when the output lacks a final line break.
    if (!log_.endsWith(u'\n')) log_ += u'\n';
    log_ += failure;
    showLog_ = true;
  } else {
    log_ += r->output;
    // The upgraded row leaves the list by its source, without waiting for another scan.
    apps_.removeIf([&](const AppUpdate& a) { return a.source == source; });
  }
  Q_EMIT changed();
}
