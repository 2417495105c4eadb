/*
 * Turns one set of system readings into a score and a sorted list of issues, and carries out the
 * restart that some issues offer. Facts::of copies the readings from the monitor, evaluate runs
 * seven independent rules over them, each adding one issue at most, and the penalties are then
 * taken off 100. A score source set through showScoreFrom replaces that figure but leaves the
 * issues as they are. The restart functions pass a request on and report only a refusal.
 */
#include "Health/Health.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Log.h"
#include "Kit/Sheet.h"
#include "Platform/Platform.h"

namespace Health {

// Copies the readings once, so the rules work on fixed values and can also be fed made-up ones
// without a monitor.
Facts Facts::of(const SystemMonitor& m) {
  Facts f;
  f.memUsed = m.memUsed();
  f.memTotal = m.memTotal();
  f.swapUsed = m.swapUsed();
  f.cpu = m.cpu();
  f.diskRatio = m.diskRatio();
  f.uptime = m.uptime();
  f.temps = m.temps();
  f.thermal = m.thermal();
  f.topApps = m.topApps();
  return f;
}

// Rounded for display only, while the rules compare the raw fraction: 0.896 reads as 90 but stays
// below the 0.90 threshold.
QString percent(double fraction) {
  const long long whole = std::llround(fraction * 100.0);  // halves away from zero
  return QString::number(whole) + (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
}

HealthReport evaluate(const SystemMonitor& monitor, int brokenAgents) { return evaluate(Facts::of(monitor), brokenAgents); }

namespace {
// Set once at start, before any evaluation.
std::function<int()>& shownScore() {
  // Empty until showScoreFrom fills it; an empty function tests false, which evaluate takes as no
  // replacement.
  static std::function<int()> score;
  return score;
}
}  // namespace

void showScoreFrom(std::function<int()> score) { shownScore() = std::move(score); }

HealthReport evaluate(const Facts& f, int brokenAgents) {
  QList<HealthIssue> issues;
  const std::optional<AppUsage> top = f.topApps.isEmpty() ? std::nullopt : std::optional<AppUsage>(f.topApps.first());
  // The reference points into the list and holds only until the next append, so a caller must fill
  // in the action before adding another issue.
  auto add = [&](const char* icon, const QString& text, int penalty) -> HealthIssue& {
    HealthIssue i;
    i.icon = QString::fromLatin1(icon);
    i.text = text;
    i.penalty = penalty;
    issues.append(i);
    return issues.last();
  };
  // With no application to name, the issue keeps its text and penalty but offers no button.
  auto quit = [&](HealthIssue& i) {
    if (!top) return;
    i.action = HealthIssue::Quit{*top};
    i.actionTitle = L("Quitter %@", top->name);
  };
  auto restartAction = [](HealthIssue& i) {
    i.action = HealthIssue::Restart{};
    i.actionTitle = L("Redémarrer");
  };

  // 1. Memory.
  const double m = double(f.memUsed) / double(std::max<qint64>(f.memTotal, 1));
  // Bands are tested from the highest down, so only one applies: 0.80 costs 15, not 15 and 5. A
  // total of zero is raised to 1 above, which avoids a division by zero.
  if (m >= 0.90)
    quit(add("memorychip", L("Ta mémoire est presque pleine (%@). Ton Mac ralentit.", percent(m)), 30));
  else if (m >= 0.75)
    quit(add("memorychip", L("Ta mémoire est bien remplie (%@).", percent(m)), 15));
  else if (m >= 0.60)
    add("memorychip", L("Ta mémoire est occupée à %@. Ça va, mais ferme ce qui ne sert pas.", percent(m)), 5);

  // 2. Swap.
  if (f.swapUsed > 1'000'000'000)
    restartAction(add("externaldrive.badge.exclamationmark",
                      L("Ton Mac utilise %@ de disque comme mémoire de secours : c'est lent.", Fmt::bytes(f.swapUsed, true)),
                      10));

  // 3. Disk.
  const double d = f.diskRatio;
  // Same descending bands as memory, but the action differs: big files when the disk is nearly
  // full, cleanup from 0.80, none from 0.70.
  if (d >= 0.90) {
    HealthIssue& i = add("internaldrive", L("Ton disque est plein à %@. macOS ralentit sous 10 % libres.", percent(d)), 30);
    i.action = HealthIssue::Go{Section::files};
    i.actionTitle = L("Trouver les gros fichiers");
  } else if (d >= 0.80) {
    HealthIssue& i = add("internaldrive", L("Ton disque est rempli à %@.", percent(d)), 15);
    i.action = HealthIssue::Go{Section::cleanup};
    i.actionTitle = L("Faire de la place");
  } else if (d >= 0.70) {
    add("internaldrive", L("Ton disque est rempli à %@. Encore de la marge.", percent(d)), 5);
  }

  // 4. Processor.
  if (f.cpu > 0.80) quit(add("cpu", L("Ton processeur tourne à %@.", percent(f.cpu)), 10));

  // 5. Heat.
  const bool hot = f.thermal == ThermalState::serious || f.thermal == ThermalState::critical;
  // The sensor may give no value. The system's thermal state alone is then enough for the warning,
  // just without a figure in the text.
  const std::optional<double> t = f.temps.chip;
  if (!t && hot) {
    quit(add("thermometer.high", L("Ton Mac chauffe. macOS ralentit la puce pour la refroidir."), 15));
  } else if (t && (*t >= 90 || hot)) {
    // Cut, not rounded, so the text never shows a degree that wasn't reached: 89.9 in a serious
    // state reads as 89.
    const qint64 degrees = qint64(std::trunc(*t));
    quit(add("thermometer.high", L("Ton Mac chauffe (%@ °C). macOS ralentit la puce pour la refroidir.", degrees), 15));
  } else if (t && *t >= 80) {
    add("thermometer.medium", L("Ta puce est chaude (%@ °C).", qint64(std::trunc(*t))), 5);
  }

  // 6. Uptime.
  const qint64 days = qint64(f.uptime / 86'400.0);
  // Whole days only: 604,799 seconds count as 6 days and add nothing, 604,800 make 7.
  if (days >= 7)
    restartAction(add("arrow.triangle.2.circlepath",
                      L("Ton Mac n'a pas redémarré depuis %@ jours. Un redémarrage vide la mémoire.", days), 10));

  // 7. Broken background agents.
  if (brokenAgents > 0) {
    // Five points per agent up to 15: one costs 5, two cost 10, three or more cost 15.
    HealthIssue& i = add("exclamationmark.triangle",
                         brokenAgents == 1 ? L("Un programme d'arrière-plan est en panne.")
                                           : L("%@ programmes d'arrière-plan sont en panne.", brokenAgents),
                         std::min(5 * brokenAgents, 15));
    i.action = HealthIssue::Go{Section::startup};
    i.actionTitle = L("Voir les programmes en panne");
  }

  std::stable_sort(issues.begin(), issues.end(),
                   [](const HealthIssue& a, const HealthIssue& b) { return a.penalty > b.penalty; });
  HealthReport r;
  int sum = 0;
  for (const HealthIssue& i : issues) sum += i.penalty;
  // The worst case of all seven rules adds up to 120 (30 + 10 + 30 + 10 + 15 + 10 + 15), hence the
  // floor at 0.
  r.score = shownScore() ? shownScore()() : std::max(0, 100 - sum);
  r.issues = issues;
  return r;
}

void restart(QObject* context, const RebootRequest& request, const std::function<void(const QString&)>& alert) {
  request(context, [alert](std::optional<QString> error) {
    if (error) alert(*error);
  });
}

void restart(QWidget* hote) {
  // The answer may come after the widget is destroyed; QPointer then turns null and the sheet is
  // skipped, while the refusal is still logged.
  QPointer<QWidget> where(hote);
  restart(qApp, &Platform::requestReboot, [where](const QString& why) {
    qCWarning(lcHealth) << "restart refused:" << why;
    // The login manager's own wording is not shown: it is in English and technical.
    if (where)
      Kit::confirm(where, L("Je n'ai pas pu redémarrer ton Mac. Redémarre-le depuis le menu Apple."), QString(),
                   {{L("Fermer"), Kit::SheetButton::main, {}}}, true);
  });
}

}  // namespace Health
