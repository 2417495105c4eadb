#include <QApplication>

#include "App/GlimboApp.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  GlimboApp::init();
  const int status = GlimboApp::didFinishLaunching();
  if (status >= 0) return status;
  return QApplication::exec();
}
