#pragma once
// The user's background agents where a service manager runs them: its units that the user can
// switch on and off, read from "systemctl --user" answers, or from the unit files alone. Any
// thread.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "Startup/AgentReader.h"

namespace UnitReader {
AgentReader::AgentListing scanUnits(const StartupEnv& env);
// The user's units read from their files alone, when no manager answers: each service and
// timer of the folder (no template, no mask), its state unknown.
QList<BackgroundAgent> unitsInFolder(const QString& folder);

// "list-unit-files": each unit with its file state, in listing order.
QList<std::pair<QString, QString>> unitFiles(const QString& output);
// "show": one property table per unit (a property given on several lines keeps each value).
using UnitProperties = QHash<QString, QStringList>;
QList<UnitProperties> unitProperties(const QString& output);
// Whether a unit is the user's own: its entry in the user's unit folder (a file, or a link the
// user made) is the file the manager loaded it from. A mask (a link to /dev/null) is not.
bool ownUnit(const QString& id, const QString& fragmentPath, const QString& unitFolder);
// One agent from a unit's properties and, for a timer, its service's.
std::optional<BackgroundAgent> agentFromUnit(const UnitProperties& unit, const UnitProperties* service);
// A time span as the service manager writes it ("1h 30min"), in seconds.
std::optional<qint64> timespanSeconds(const QString& span);
// How often a normalised calendar event recurs, for the simple ones (every minute, hour, day).
std::optional<qint64> calendarSeconds(const QString& event);
}  // namespace UnitReader
