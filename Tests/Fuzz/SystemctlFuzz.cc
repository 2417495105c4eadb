// The service manager's answers: "list-unit-files" and "show" read into agents, and the time
// spans and calendar events of its timers.
#include "FuzzSupport.hh"
#include "Startup/StartupModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  for (const auto& [name, state] : StartupModel::unitFiles(QString::fromUtf8(p[0])))
    if (!name.contains(u'.') || state.isEmpty()) std::abort();
  const QList<StartupModel::UnitProperties> units = StartupModel::unitProperties(QString::fromUtf8(p[1]));
  QHash<QString, StartupModel::UnitProperties> byId;
  for (const StartupModel::UnitProperties& u : units) byId.insert(u.value(QStringLiteral("Id")).value(0), u);
  for (const StartupModel::UnitProperties& u : units) {
    const auto service = byId.constFind(u.value(QStringLiteral("Unit")).value(0));
    const auto agent = StartupModel::agentFromUnit(u, service == byId.constEnd() ? nullptr : &*service);
    if (agent && (agent->id.isEmpty() || (agent->interval && *agent->interval < 1))) std::abort();
  }
  for (const QString& line : QString::fromUtf8(p[2]).split(u'\n')) {
    if (const auto s = StartupModel::timespanSeconds(line); s && *s < 1) std::abort();
    if (const auto s = StartupModel::calendarSeconds(line); s && *s < 60) std::abort();
  }
  return 0;
}
