#include "Startup/StartupModel.h"

StartupModel::StartupModel() = default;
void StartupModel::refreshAgents() {}
