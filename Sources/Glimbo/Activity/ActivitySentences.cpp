/*
 * Picks the one sentence that explains a process group, from the figures and sources the model
 * holds. The general form tries its explanations in a fixed order (counted tabs, background load,
 * known system process, processor, memory) and returns the first that applies. The form for a tab
 * keeps to that tab's subject and hands energy back to the general form. Apart from the fixed name
 * table nothing is kept between calls, so each call reads the model as it stands.
 */
#include "Activity/ActivitySentences.h"

#include <QHash>

#include "Core/Fmt.h"
#include "Core/I18n.h"

namespace ActivitySentences {

// Names must match whole and in the same case. The static table holds a number per name, so
// several processes share one sentence and L runs at each call instead of once when the table is
// built.
std::optional<QString> systemExplanation(const QString& name) {
  static const QHash<QString, int> rows{
      {QStringLiteral("kernel_task"), 0},
      {QStringLiteral("WindowServer"), 1},
      // This platform's display servers and compositors draw the screen too.
      {QStringLiteral("Xorg"), 1},
      {QStringLiteral("Xwayland"), 1},
      {QStringLiteral("gnome-shell"), 1},
      {QStringLiteral("kwin_wayland"), 1},
      {QStringLiteral("kwin_x11"), 1},
      {QStringLiteral("mds"), 2},
      {QStringLiteral("mds_stores"), 2},
      {QStringLiteral("mdworker"), 2},
      {QStringLiteral("mdworker_shared"), 2},
      {QStringLiteral("corespotlightd"), 2},
      // This platform's search indexers: GNOME's (named localsearch since version 47) and KDE's.
      {QStringLiteral("tracker-miner-fs-3"), 2},
      {QStringLiteral("tracker-extract-3"), 2},
      {QStringLiteral("localsearch-3"), 2},
      {QStringLiteral("localsearch-extractor-3"), 2},
      {QStringLiteral("baloo_file"), 2},
      {QStringLiteral("baloo_file_extractor"), 2},
      {QStringLiteral("backupd"), 3},
      {QStringLiteral("backupd-helper"), 3},
      {QStringLiteral("photoanalysisd"), 4},
      {QStringLiteral("mediaanalysisd"), 4},
      {QStringLiteral("photolibraryd"), 4},
      {QStringLiteral("bird"), 5},
      {QStringLiteral("cloudd"), 5},
      {QStringLiteral("fileproviderd"), 5},
      {QStringLiteral("softwareupdated"), 6},
      {QStringLiteral("coreaudiod"), 7},
      // And its sound servers handle the sound.
      {QStringLiteral("pipewire"), 7},
      {QStringLiteral("pipewire-pulse"), 7},
      {QStringLiteral("pulseaudio"), 7},
      {QStringLiteral("wireplumber"), 7},
  };
  const auto it = rows.constFind(name);
  if (it == rows.constEnd()) return std::nullopt;
  switch (it.value()) {
    case 0: return L("macOS freine la puce pour la refroidir, ou gère le matériel.");
    case 1: return L("Il dessine l'écran. Il travaille plus avec plusieurs écrans ou beaucoup de fenêtres.");
    case 2: return L("Spotlight range tes fichiers pour la recherche. Ça s'arrête tout seul.");
    case 3: return L("Time Machine fait une sauvegarde.");
    case 4: return L("Photos analyse ta photothèque, surtout quand le Mac est branché.");
    case 5: return L("iCloud synchronise tes fichiers.");
    case 6: return L("macOS cherche ou télécharge une mise à jour.");
    case 7: return L("Il gère le son de ton Mac.");
  }
  // The table's values run from 0 to 7 and each has its case; a value added without one would end
  // here and give no sentence.
  return std::nullopt;
}

namespace {
// Ties the group to a browser by install folder, then looks up the count under that browser's
// bundleID. Without a matching folder or a count it returns none and the caller goes on to its
// next sentence.
std::optional<QString> tabsSentence(const ActivityModel& model, const ProcessGroup& g) {
  if (!g.bundlePath) return std::nullopt;
  for (const BrowserLoad& l : model.browsers()) {
    const std::optional<QString> at = model.location(l.browser);
    if (!at || *at != *g.bundlePath) continue;
    const QString memory = Fmt::bytes(g.mem, true);
    if (auto n = model.tabs().constFind(l.browser.bundleID); n != model.tabs().constEnd()) {
      if (n.value() == 1) return L("%@ utilise %@ avec 1 onglet ouvert.", g.name, memory);
      return L("%@ utilise %@ avec %@ onglets ouverts.", g.name, memory, n.value());
    }
    // The group's browser is found but has no count yet: looking at the other browsers would not
    // help.
    break;
  }
  return std::nullopt;
}

// Below four processes their number is left out: 3 give the plain memory sentence, 4 give the one
// that counts them.
QString memorySentence(const ProcessGroup& g) {
  const QString memory = Fmt::bytes(g.mem, true);
  if (g.count < 4) return L("%@ utilise %@ de mémoire.", g.name, memory);
  return L("%@ utilise %@ répartis sur %@ processus.", g.name, memory, g.count);
}

// g.cpu adds up single cores while the sentence speaks of the whole processor: 200 on 8 cores is
// told as 25 %.
QString processorSentence(const ActivityModel& model, const ProcessGroup& g) {
  return L("%@ occupe %@ du processeur.", g.name, ActivityModel::percentText(model.processorShare(g.cpu)));
}
}  // namespace

QString of(const ActivityModel& model, const ProcessGroup& g) {
  if (auto tabs = tabsSentence(model, g)) return *tabs;
  const ActivitySources& src = model.sources();
  if (g.bundlePath) {
    const std::optional<QString> front = src.frontmost ? src.frontmost() : std::nullopt;
    // When the front application is unknown, the group counts as being in the background. The
    // battery is read only once the load is high enough to matter.
    if ((!front || *front != *g.bundlePath) && g.power >= 10) {
      const bool battery = src.onBattery && src.onBattery();
      return battery ? L("%@ tourne en arrière-plan et consomme de la batterie.", g.name)
                     : L("%@ tourne en arrière-plan et fait travailler le processeur.", g.name);
    }
  } else if (const auto why = systemExplanation(g.name)) {
    // Asked only of groups without an install folder, so an application that happens to bear a
    // system process's name is not explained as one.
    return *why;
  }
  // The threshold is in percent of one core: 50 on 8 cores passes, though the sentence then says 6
  // %.
  if (g.cpu >= 50) return processorSentence(model, g);
  return memorySentence(g);
}

QString of(const ActivityModel& model, const ProcessGroup& g, ActivityModel::Sort tab) {
  switch (tab) {
    case ActivityModel::Sort::cpu:
      if (!g.bundlePath)
        if (const auto why = systemExplanation(g.name)) return *why;
      return processorSentence(model, g);
    case ActivityModel::Sort::memory:
      // Counted tabs explain a browser's memory.
      if (auto tabs = tabsSentence(model, g)) return *tabs;
      return memorySentence(g);
    case ActivityModel::Sort::energy: break;
  }
  return of(model, g);
}

}  // namespace ActivitySentences
