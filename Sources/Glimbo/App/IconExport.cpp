// Writes the program's icon into an icon theme folder: <folder>/<n>x<n>/apps/glimbo.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "Kit/Icons.h"

// Stops at the first size that fails, leaving the smaller ones already written; exit status 64
// means a wrong call, 1 a failed write.
int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    QTextStream(stderr) << "usage: glimbo_icons <hicolor folder>\n";
    return 64;
  }
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    // The second arg fills both %2 marks: 16 gives 16x16/apps.
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(n);
    // mkpath also succeeds when the folder exists, so a rerun replaces the icons.
    if (!QDir().mkpath(folder) || !Icons::mascotImage(n).save(folder + QStringLiteral("/glimbo.png"))) {
      QTextStream(stderr) << "cannot write " << folder << "/glimbo.png\n";
      return 1;
    }
  }
  return 0;
}
