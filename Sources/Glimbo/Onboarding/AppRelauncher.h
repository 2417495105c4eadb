#pragma once
// Starts the program again: a detached child waits a second, then runs the same executable with
// the same arguments; meanwhile this process quits.
#include <QString>
#include <QStringList>

namespace AppRelauncher {
struct Command {
  QString program;
  QStringList arguments;
};
// The child that reopens `executable` with `arguments`. They are handed to the shell as separate
// arguments, never written into its script, so no character in them can change the command.
Command command(const QString& executable, const QStringList& arguments);
// Starts the child (whether or not that works) and asks the application to quit.
void relaunch();
}  // namespace AppRelauncher
