// Self-test: one forced sample of the live monitor, the temperature sensor, the translation audit,
// the language switch, the mascot's moods and the update settings.
#include <algorithm>
#include <cmath>

#include "Activity/SystemMonitor.h"
#include "Activity/ThermalReader.h"
#include "Core/Fmt.h"
#include "Core/I18nWording.h"
#include "Core/Prefs.h"
#include "Core/ZibouState.h"
#include "DevModes/SelfTest.h"
#include "Platform/Platform.h"
#include "Updates/Updater.h"

namespace SelfTest {

namespace {
// " : " and at most five entries joined by " | "; empty for none.
QString listSuffix(const QStringList& entries) {
  if (entries.isEmpty()) return {};
  return QStringLiteral(" : ") + entries.mid(0, 5).join(QStringLiteral(" | "));
}

// Whether some process of this machine belongs to an installed application: without one, an
// empty list of heavy applications is what the machine has, not a failed reading.
bool anyApplicationRuns() {
  const MonitorSources live = MonitorSources::system();
  if (!live.processes || !live.executable || !live.owner) return false;
  for (const Platform::ProcessFacts& p : live.processes()) {
    if (p.pid < 1 || p.pid == live.ownPid || p.kernelThread) continue;
    const std::optional<QString> exe = live.executable(p.pid);
    if (!exe) continue;
    const std::optional<Platform::AppOwner> owner = live.owner(*exe);
    if (owner && (live.ownFolder.isEmpty() || owner->folder != live.ownFolder)) return true;
  }
  return false;
}

}  // namespace

void checkChip(Report& r, bool chipSensor, std::optional<double> chip) {
  if (!chipSensor) {
    r.skip(QStringLiteral("température de la puce lue"), QStringLiteral("aucune sonde de la puce sur cette machine"));
    return;
  }
  const bool finite = chip && std::isfinite(*chip);
  const QString label = QStringLiteral("température de la puce lue (%1 °C)").arg(finite ? qint64(std::trunc(*chip)) : 0);
  r.check(label, finite && *chip > 15 && *chip < 115);
}

void checkAudit(Report& r, const I18n::AuditResult& audit) {
  const QString sources = QStringLiteral("sources lues pour les traductions");
  const QString missing = QStringLiteral("aucune traduction manquante");
  if (audit.found) {
    r.check(sources + QStringLiteral(" (%1 textes)").arg(audit.total), audit.total >= 301);
    r.check(missing + listSuffix(audit.missing), audit.missing.isEmpty());
  } else {
    const QString why = QStringLiteral("pas de sources à côté du programme");
    r.skip(sources, why);
    r.skip(missing, why);
  }
  r.check(QStringLiteral("traductions bien formées") + listSuffix(audit.problems), audit.problems.isEmpty());
}

void measureChecks(Run& run) {
  Report& r = run.report;

  SystemMonitor& monitor = SystemMonitor::shared();
  monitor.wake();
  r.check(QStringLiteral("mémoire lue"), monitor.memUsed() > 0);
  const QString appsLabel = QStringLiteral("apps lues sans commande externe");
  if (!monitor.topApps().isEmpty()) r.check(appsLabel, true);
  else if (anyApplicationRuns()) r.check(appsLabel, false);
  else r.skip(appsLabel, QStringLiteral("aucune application ouverte"));

  // The chip temperature, where this machine has a chip sensor at all.
  ThermalReader& thermal = ThermalReader::shared();
  const bool chipSensor = std::any_of(thermal.sensors().begin(), thermal.sensors().end(),
                                      [](const ThermalReader::Sensor& s) { return s.kind == SensorKind::chip; });
  checkChip(r, chipSensor, thermal.read().chip);

  // The translation audit; the sources are looked for where the program was built.
  checkAudit(r, I18n::auditAll().texts);

  // The language flag switches texts and sizes at once; it comes back to the user's choice.
  {
    const bool saved = I18n::english;
    I18n::english = true;
    const bool dashboard = L("Tableau de bord") == QLatin1String("Dashboard");
    r.check(QStringLiteral("anglais actif"), dashboard && L("%@ libérés", "1 GB") == QLatin1String("1 GB freed"));
    r.check(QStringLiteral("tailles en anglais"), Fmt::bytes(3'200'000'000, false) == QLatin1String("3.2 GB"));
    I18n::english = false;
    const bool tableau = L("Tableau de bord") == QStringLiteral("Tableau de bord");
    r.check(QStringLiteral("français actif"), tableau && Fmt::bytes(3'200'000'000, false) == QStringLiteral("3,2 Go"));
    r.check(QStringLiteral("variables remplacées une seule fois"),
            I18n::fill(QStringLiteral("%@ et %@"), {QStringLiteral("50 %@"), QStringLiteral("x")}) == QStringLiteral("50 %@ et x"));
    I18n::english = saved;
  }

  // The mascot's moods, from the shared rule.
  const qint64 memTotal = 16'000'000'000;
  const qint64 calm = 8'000'000'000;
  r.check(QStringLiteral("Zibou inquiet sous 70"), ZibouState::moodFor(false, 69, calm, memTotal, 0.5) == ZibouMood::inquiet);
  r.check(QStringLiteral("Zibou content à 70"), ZibouState::moodFor(false, 70, calm, memTotal, 0.9) == ZibouMood::content);
  r.check(QStringLiteral("Zibou inquiet si mémoire > 90 %"),
          ZibouState::moodFor(false, 95, 14'500'000'000, memTotal, 0.5) == ZibouMood::inquiet);
  r.check(QStringLiteral("Zibou inquiet si disque > 90 %"), ZibouState::moodFor(false, 95, calm, memTotal, 0.91) == ZibouMood::inquiet);
  {
    ZibouState state(8'000);
    state.celebrate();
    r.check(QStringLiteral("Zibou fier après un nettoyage"), state.mood(10, 15'900'000'000, memTotal, 0.99) == ZibouMood::fier);
  }

  // The two update settings exist under the update framework's keys, each with its default
  // (automatic checks on, automatic installs off) unless the user stored another value.
  const Updater& updater = Updater::shared();
  r.check(QStringLiteral("réglages de mise à jour rangés sous les clés du cadre de mise à jour"),
          Updater::checksKey() == QLatin1String("SUEnableAutomaticChecks") &&
              Updater::installsKey() == QLatin1String("SUAutomaticallyUpdate") &&
              updater.automaticallyChecks() == Prefs::readFlag(Updater::checksKey(), true) &&
              updater.automaticallyInstalls() == Prefs::readFlag(Updater::installsKey(), false));
}

}  // namespace SelfTest
