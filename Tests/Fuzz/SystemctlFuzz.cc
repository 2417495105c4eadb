// The service manager's answers: "list-unit-files" and "show" read into agents, and the time
// spans and calendar events of its timers.
#include "FuzzSupport.hh"
#include "Startup/UnitReader.h"

// Reads the first piece as a unit listing, the second as unit properties and the third line by
// line as both a time span and a calendar event. Units are indexed by id so that each can be
// paired with the one its "Unit" property names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  for (const auto& [name, state] : UnitReader::unitFiles(QString::fromUtf8(p[0])))
    if (!name.contains(u'.') || state.isEmpty()) std::abort();
  const QList<UnitReader::UnitProperties> units = UnitReader::unitProperties(QString::fromUtf8(p[1]));
  QHash<QString, UnitReader::UnitProperties> byId;
  for (const UnitReader::UnitProperties& u : units) byId.insert(u.value(QStringLiteral("Id")).value(0), u);
  for (const UnitReader::UnitProperties& u : units) {
    const auto service = byId.constFind(u.value(QStringLiteral("Unit")).value(0));
    // The pointer leads into byId, which must therefore stay unchanged during this loop; a unit
    // whose partner is not found gets null.
    const auto agent = UnitReader::agentFromUnit(u, service == byId.constEnd() ? nullptr : &*service);
    if (agent && (agent->id.isEmpty() || (agent->interval && *agent->interval < 1))) std::abort();
  }
  for (const QString& line : QString::fromUtf8(p[2]).split(u'\n')) {
    if (const auto s = UnitReader::timespanSeconds(line); s && *s < 1) std::abort();
    if (const auto s = UnitReader::calendarSeconds(line); s && *s < 60) std::abort();
  }
  return 0;
}
