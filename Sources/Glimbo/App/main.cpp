#include <QApplication>
#include <cstring>

#include "App/GlimboApp.h"

int main(int argc, char* argv[]) {
  // The screenshot runs draw offscreen: they need no display, and work where there is none.
  bool snapshot = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--snapshot") == 0 || std::strcmp(argv[i], "--snapshot-demo") == 0) snapshot = true;
  if (snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  GlimboApp::init();
  const int status = GlimboApp::didFinishLaunching();
  if (status >= 0) return status;
  return QApplication::exec();
}
