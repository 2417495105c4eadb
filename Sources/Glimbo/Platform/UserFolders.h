#pragma once
// User folders besides those of Platform.h.
#include <QString>

namespace Platform {
// XDG_STATE_HOME or ~/.local/state: where applications keep their state and logs.
QString stateFolder();
}  // namespace Platform
