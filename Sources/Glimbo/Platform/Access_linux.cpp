#include "Platform/Access.h"

namespace Platform {
bool fullDiskAccessPane() { return false; }
}  // namespace Platform
