#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTextStream>

#include "App/GlimboApp.h"
#include "App/SingleInstance.h"
#include "Core/I18n.h"
#include "Core/LaunchMode.h"

namespace {
// The normal launch without a display: a running program (on its own display) is asked as any
// later launch asks it; otherwise the window cannot open, and the terminal is told why.
int withoutDisplay(int argc, char* argv[], bool panel) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Glimbo"));
  QCoreApplication::setApplicationName(QStringLiteral("Glimbo"));
  if (SingleInstance(SingleInstance::defaultName()).askRunning(panel ? SingleInstance::Ask::panel : SingleInstance::Ask::window))
    return 0;
  LangState::shared();
  QTextStream(stderr) << L("Glimbo a besoin d'une session graphique pour ouvrir sa fenêtre.") << '\n';
  return 69;  // the service (a display) is unavailable
}

// Whether the platform Qt is told to use (none: the desktop's own) needs a display: each one of the
// list is X11's or Wayland's. A list that can fall back on one that draws offscreen needs none.
bool needsDisplay(const QByteArray& platforms) {
  for (const QByteArray& entry : platforms.split(';')) {
    const QByteArray name = entry.split(':').first().trimmed();
    if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland")) return false;
  }
  return true;
}
}  // namespace

int main(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Where there is no display (a terminal, an ssh session, a container) and no platform was
  // chosen, or one that needs a display (many sessions name X11's for every program), the runs
  // that show no window draw offscreen and give their answers all the same.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      needsDisplay(qgetenv("QT_QPA_PLATFORM"))) {
    if (LaunchMode::parse(args).kind == LaunchMode::Normal && !LaunchMode::asksForSnapshot(args))
      return withoutDisplay(argc, argv, args.contains(QStringLiteral("--panel")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  GlimboApp::init();
  const int status = GlimboApp::didFinishLaunching();
  if (status >= 0) return status;
  return QApplication::exec();
}
