#include <QApplication>
#include <QStringList>

#include "App/GlimboApp.h"
#include "Core/LaunchMode.h"

int main(int argc, char* argv[]) {
  // The screenshot runs draw offscreen: they need no display, and work where there is none.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (LaunchMode::asksForSnapshot(args) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  GlimboApp::init();
  const int status = GlimboApp::didFinishLaunching();
  if (status >= 0) return status;
  return QApplication::exec();
}
