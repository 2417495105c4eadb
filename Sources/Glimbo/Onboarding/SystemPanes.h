#pragma once
// The system's own settings pages the onboarding and the settings lead to, where this platform has
// them. A button leading to a page the platform lacks is not offered.
namespace SystemPanes {
// The page that grants full disk access: none here (every folder the program reads is open).
bool hasFullDiskAccessPane();
// The notification settings: no common page among the desktops here.
bool hasNotificationsPane();
// The login items: the autostart folder, opened in the file manager, where one exists.
bool hasLoginItemsPane();
void openLoginItems();
}  // namespace SystemPanes
