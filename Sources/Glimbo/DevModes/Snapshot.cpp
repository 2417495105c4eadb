#include "DevModes/Snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Until the screenshot renderer exists, a run creates its folder and ends.
void Snapshot::run(const QString& folder) {
  QDir().mkpath(folder);
  QCoreApplication::exit(0);
}

void Snapshot::runDemo(const QString& folder, bool) {
  QDir().mkpath(folder);
  QCoreApplication::exit(0);
}
