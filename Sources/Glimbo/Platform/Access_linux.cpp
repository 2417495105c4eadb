/*
 * Answers both questions with a constant, without querying the system.
 */
#include "Platform/Access.h"

namespace Platform {
bool fullDiskAccessPermission() { return false; }
bool fullDiskAccessPane() { return false; }
}  // namespace Platform
