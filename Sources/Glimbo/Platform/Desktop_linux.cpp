#include "Platform/Platform.h"

namespace Platform {
bool runsFromBundle() { return true; }
void requestNotificationPermission() {}
}  // namespace Platform
