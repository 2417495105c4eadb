#pragma once
// Whether this system has a settings page that grants a program access to protected folders.
namespace Platform {
// None here: a folder the program cannot read is a matter of its owner and permissions.
bool fullDiskAccessPane();
}  // namespace Platform
