#pragma once
// The health score out of 100 and its issues, computed from the live measurements, and the
// restart of the machine that some issues offer.
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>

#include "Activity/SystemMonitor.h"
#include "Activity/ThermalReader.h"
#include "Core/Sections.h"

class QObject;
class QWidget;

// One issue of an evaluation.
struct HealthIssue {
  // What the issue offers to do: quit the heaviest application, show a screen, or restart.
  struct Quit {
    AppUsage app;
  };
  struct Go {
    Section section;
  };
  struct Restart {};
  using Action = std::variant<Quit, Go, Restart>;

  QUuid id = QUuid::createUuid();  // fresh per issue: two evaluations never share one
  QString icon;                    // symbol name
  QString text;                    // translated and filled in
  int penalty = 0;                 // points taken off 100
  std::optional<Action> action;
  std::optional<QString> actionTitle;  // present exactly when `action` is
};

struct HealthReport {
  int score = 100;              // 0 to 100, higher is healthier
  QList<HealthIssue> issues;    // largest penalty first; equal penalties keep the rules' order
};

namespace Health {

// The values an evaluation reads, as the monitor publishes them.
struct Facts {
  qint64 memUsed = 0;
  qint64 memTotal = 0;
  qint64 swapUsed = 0;
  double cpu = 0;        // fraction of the whole processor
  double diskRatio = 0;  // used fraction of the startup volume
  double uptime = 0;     // seconds
  Temperatures temps;
  ThermalState thermal = ThermalState::nominal;
  QList<AppUsage> topApps;  // heaviest first
  static Facts of(const SystemMonitor& monitor);
};

HealthReport evaluate(const Facts& facts, int brokenAgents);
HealthReport evaluate(const SystemMonitor& monitor, int brokenAgents);
// A score given instead of the one the facts make, for the whole run (the demonstration's own
// figure); none: the facts' score again.
void showScoreFrom(std::function<int()> score);

// A fraction as a whole percentage in the active language ("93 %" in French, "93%" in English).
QString percent(double fraction);

// Asks the login manager to restart the machine; a refusal is explained afterwards in a sheet
// over the window of `hote` (while it is still there). Returns at once.
void restart(QWidget* hote);
// The same with the request and the alert given (tests): `request` answers the refusal's text,
// or nothing when the restart goes ahead.
using RebootRequest = std::function<void(QObject* context, std::function<void(std::optional<QString>)> done)>;
void restart(QObject* context, const RebootRequest& request, const std::function<void(const QString&)>& alert);

}  // namespace Health
