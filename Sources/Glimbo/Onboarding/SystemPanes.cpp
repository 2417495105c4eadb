/*
 * Reports which system pages can be opened here; the login items folder is tested afresh on every
 * call.
 */
#include "Onboarding/SystemPanes.h"

#include <QFileInfo>

#include "Platform/Platform.h"

namespace SystemPanes {
bool hasFullDiskAccessPane() { return false; }
bool hasNotificationsPane() { return false; }
bool hasLoginItemsPane() { return QFileInfo(Platform::autostartFolder()).isDir(); }
void openLoginItems() { Platform::openPath(Platform::autostartFolder()); }
}  // namespace SystemPanes
