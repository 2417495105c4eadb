// One property list of the user's launch-agents folder (XML or binary), read as an agent.
#include "FuzzSupport.hh"
#include "Startup/AgentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString folder = fuzz::folder(QStringLiteral("LaunchAgents"));
  const QString file = folder + QStringLiteral("/com.example.agent.plist");
  fuzz::write(file, fuzz::bytes(data, size));
  // The same label stands in the disabled set and the loaded table, so neither lookup is empty
  // whatever the input.
  const QSet<QString> disabled{QStringLiteral("com.example.agent")};
  const QHash<QString, AgentReader::Loaded> loaded{{QStringLiteral("com.example.agent"), {true, 0}}};
  const std::optional<BackgroundAgent> agent = AgentReader::agentFromPlist(file, disabled, loaded);
  // A refused file is a normal outcome; only a crash or an abort counts as a failure.
  if (!agent) return 0;
  (void)agent->friendlyName();
  (void)agent->publisher();
  // Two copies of one agent make the sort compare equal entries.
  QList<BackgroundAgent> list{*agent, *agent};
  AgentReader::sortAgents(list);
  return 0;
}
