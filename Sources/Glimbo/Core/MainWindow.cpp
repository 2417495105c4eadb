/*
 * Reuses one main window, building it when none exists, then shows, raises and activates it.
 */
#include "Core/MainWindow.h"

#include <QPointer>
#include <QWidget>

#include "Core/Prefs.h"

QWidget* showMainWindow() {
  // Becomes null when closing deletes the window, so the next call builds another.
  static QPointer<QWidget> window;
  if (!window) {
    window = new QWidget;
    window->setObjectName(QStringLiteral("main"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Glimbo"));
    window->setMinimumSize(1040, 700);
  }
  MainWindowOpener::open = [] { showMainWindow(); };
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
