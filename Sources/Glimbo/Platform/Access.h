#pragma once
// Whether this system has a full-disk-access permission, and a settings page that grants it.
namespace Platform {
// None here: a folder the program cannot read is a matter of its owner and permissions, so
// there is nothing to ask for, nor to show as granted.
bool fullDiskAccessPermission();
bool fullDiskAccessPane();
}  // namespace Platform
