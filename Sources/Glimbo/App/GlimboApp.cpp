#include "App/GlimboApp.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>
#include <QTimer>

#include "Updates/Updater.h"
#include "Activity/SystemMonitor.h"
#include "Core/I18n.h"
#include "Health/Health.h"
#include "MenuBar/MenuBarPanel.h"
#include "Startup/StartupModel.h"
#include "Core/I18nWording.h"
#include "Platform/Platform.h"
#include "Core/LaunchMode.h"
#include "Core/Prefs.h"
#include "Kit/Icons.h"
#include "Kit/Theme.h"
#include "Kit/WindowFront.h"
#include "App/ContentView.h"
#include "App/MenuBarItem.h"
#include "App/Store.h"
#include "App/SingleInstance.h"
#include "DevModes/DemoData.h"
#include "DevModes/SelfTest.h"
#include "DevModes/Snapshot.h"

namespace GlimboApp {

void init() {
  QCoreApplication::setOrganizationName(QStringLiteral("Glimbo"));
  QCoreApplication::setApplicationName(QStringLiteral("Glimbo"));
  QCoreApplication::setApplicationVersion(QStringLiteral(GLIMBO_VERSION));
  // The installed desktop entry and icon go with the windows; the text is in the embedded Inter.
  QGuiApplication::setDesktopFileName(QStringLiteral("glimbo"));
  Icons::setUpTheme();
  QApplication::setWindowIcon(Icons::mascot());
  QApplication::setFont(Theme::font(13));
  // Closing the last window leaves the program running only while its tray item is there (the
  // menu-bar item keeps this in step).
  QApplication::setQuitOnLastWindowClosed(false);
  // Icons named by desktop entries come from the desktop's theme; a session without one (a bare
  // window manager) still finds them in the common theme.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  MainWindowOpener::bring = [] { return WindowFront::raise(QStringLiteral("main")); };
  // The tray panel shows the same health score as the optimisation.
  MenuBarPanel::setScoreProvider([]() -> std::optional<int> {
    return Health::evaluate(SystemMonitor::shared(), Store::shared().startup->brokenCount()).score;
  });
  // The screenshot runs build the main window's content and reach the store through these.
  Snapshot::hooks().content = [](std::optional<Section> s) -> QWidget* { return new ContentView(s); };
  Snapshot::hooks().models = [] {
    Store& s = Store::shared();
    return Snapshot::Models{s.cleaner, s.apps, s.startup, s.files, s.mac, s.fullScan, s.activity, s.updates, s.privacy, s.boost};
  };
  // The former product's defaults have no counterpart here: only the data folder migrates.
  Platform::dataFolder();
  // The demonstration fills the store's models, which it cannot reach from below.
  Demo::setModels([] {
    Store& s = Store::shared();
    return Demo::Models{{s.cleaner, s.files, s.apps, s.updates, s.privacy, s.mac, s.activity, s.startup}, s.boost};
  });
}

int didFinishLaunching() {
  LangState::shared();
  Updater::shared();
  const LaunchMode& mode = LaunchMode::current();
  switch (mode.kind) {
    case LaunchMode::Snapshot:
      QTimer::singleShot(0, qApp, [f = mode.folder] { Snapshot::run(f); });
      return -1;
    case LaunchMode::SnapshotDemo:
      QTimer::singleShot(0, qApp, [f = mode.folder, en = mode.english] { Snapshot::runDemo(f, en); });
      return -1;
    case LaunchMode::Selftest:
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(SelfTest::run() == 0 ? 0 : 1); });
      return -1;
    case LaunchMode::MissingTranslations: {
      QTextStream out(stdout);
      return I18n::printAudit(I18n::auditAll(), I18n::sourcesDir(), out);
    }
    case LaunchMode::Normal:
      break;
  }
  if (LaunchMode::asksForSnapshot(QCoreApplication::arguments())) {
    QTextStream(stdout) << "Utilisation : Glimbo --snapshot <dossier>  ou  --snapshot-demo <dossier> [--lang en]\n";
    return 64;
  }
  // A second launch brings the first one's window forward instead of running beside it; one
  // with "--panel" (what a desktop shortcut runs) opens its tray panel, the keyboard's way in.
  static SingleInstance* instance = new SingleInstance(SingleInstance::defaultName(), qApp);
  const bool panel = QCoreApplication::arguments().contains(QStringLiteral("--panel"));
  if (!instance->claim(panel ? SingleInstance::Ask::panel : SingleInstance::Ask::window)) return 0;
  QObject::connect(instance, &SingleInstance::activationRequested, qApp, [] { showMainWindow(); });
  QObject::connect(instance, &SingleInstance::panelRequested, qApp, [] { MenuBarItem::openPanel(); });
  // The program starting shows its window: its tray item is not there yet.
  showMainWindow();
  QTimer::singleShot(0, qApp, [] { AppServices::start(); });
  return -1;
}

}  // namespace GlimboApp
