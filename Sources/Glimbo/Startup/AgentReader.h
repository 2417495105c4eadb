#pragma once
// The user's background agents as launchd knows them: its answers ("print-disabled", "list") and
// the property lists of the agents folder; and which of the two kinds of agent a system has.
// Any thread.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "Startup/StartupModel.h"

namespace AgentReader {
struct AgentListing {
  QList<BackgroundAgent> agents;
  std::optional<QString> error;
};
// The user's units where the environment reaches a service manager, else the launch agents.
AgentListing listAgents(const StartupEnv& env);
QList<BackgroundAgent> scanAgents(const StartupEnv& env);

// Labels launchd lists as disabled ("print-disabled" output).
QSet<QString> disabledLabels(const QString& output);
struct Loaded {
  bool hasProcess = false;
  qint32 status = 0;
  bool operator==(const Loaded&) const = default;
};
// Loaded jobs by label ("list" output).
QHash<QString, Loaded> loadedJobs(const QString& output);
// One agent from one property-list file; nothing when it has no text label.
std::optional<BackgroundAgent> agentFromPlist(const QString& file, const QSet<QString>& disabled,
                                              const QHash<QString, Loaded>& loaded);
// The application bundle a command line belongs to (".app" followed by "/", a space or the end).
std::optional<QString> appPathIn(const QString& commandLine);
// Broken first, then by friendly name in the current locale; stable.
void sortAgents(QList<BackgroundAgent>& agents);
}  // namespace AgentReader
