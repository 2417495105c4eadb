/*
 * Restarts the program by handing its own path and arguments to a short shell script that outlives
 * this process.
 */
#include "Onboarding/AppRelauncher.h"

#include <QCoreApplication>

#include "Platform/Platform.h"

namespace AppRelauncher {

Command command(const QString& executable, const QStringList& arguments) {
  // "$0" is the fixed placeholder; "$@" is the executable followed by its arguments.
  QStringList args{QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$@\""), QStringLiteral("glimbo-relaunch"), executable};
  args += arguments;
  return {QStringLiteral("/bin/sh"), args};
}

void relaunch() {
  const QStringList argv = QCoreApplication::arguments();
  // The first argument is the program's own name; it is dropped because the executable's path
  // takes its place.
  const Command c = command(QCoreApplication::applicationFilePath(), argv.mid(1));
  Platform::startDetached(c.program, c.arguments);
  QCoreApplication::quit();
}

}  // namespace AppRelauncher
