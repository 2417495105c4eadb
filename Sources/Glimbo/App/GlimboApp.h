#pragma once
#include <QStringList>

// The application object: set-up before the event loop, then the launch dispatch.
namespace GlimboApp {
// Application identity for settings and data folders; the journal folder's one-time migration.
void init();
// After launching: the language state and self-updater, then the launch mode's run.
// Returns an exit status when the process must end at once, or -1 to enter the event loop.
int didFinishLaunching();
}  // namespace GlimboApp
