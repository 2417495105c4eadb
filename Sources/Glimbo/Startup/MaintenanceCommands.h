#pragma once
// The maintenance commands, fixed: the program's places and its arguments. The application
// offers a task only where its program is found; the administrator helper runs only these.
#include <cstddef>

namespace MaintenanceCommands {
struct Command {
  const char* id;
  bool admin;                   // runs as the administrator, through the helper
  const char* programs[3];      // where the program may be, first found wins (nullptr ends)
  const char* args[3];          // its arguments (nullptr ends)
};

inline constexpr Command kCommands[] = {
    {"dns", true, {"/usr/bin/resolvectl", "/bin/resolvectl", nullptr}, {"flush-caches", nullptr, nullptr}},
    {"trim", true, {"/usr/sbin/fstrim", "/sbin/fstrim", nullptr}, {"--all", nullptr, nullptr}},
    {"journal", true, {"/usr/bin/journalctl", "/bin/journalctl", nullptr}, {"--vacuum-size=200M", nullptr, nullptr}},
    {"index", false, {"/usr/bin/localsearch", "/usr/bin/tracker3", nullptr}, {"reset", "--filesystem", nullptr}},
    {"index-kde", false, {"/usr/bin/balooctl6", "/usr/bin/balooctl", nullptr}, {"purge", nullptr, nullptr}},
};

// The line each task prints after it ran, with its exit status: "glimbo-task dns 0".
inline constexpr const char* kMarker = "glimbo-task";
}  // namespace MaintenanceCommands
