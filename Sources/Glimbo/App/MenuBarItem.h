#pragma once
// The menu-bar item: the mascot's outline in the system tray, present exactly while the
// "showMenuBar" preference is on, with a small panel that leads into the main window.
#include <QObject>
#include <QPointer>

#include "Core/Sections.h"

class QSystemTrayIcon;
class QMenu;
class QWidget;

class MenuBarItem : public QObject {
  Q_OBJECT
 public:
  static MenuBarItem& shared();
  // Starts following the preference (once per process; later calls do nothing).
  static void install();

  // Whether the item is in the tray now.
  bool inserted() const;
  // The preference side of the item: stores the value only when it differs from the current one.
  static void setInserted(bool on);
  QSystemTrayIcon* trayIcon() const { return tray_; }

  // Shows a screen of the main window, reopening the window when it was closed.
  static void ouvrir(Section section);
  // The panel shown when the item is clicked (rebuilt on each language change).
  QWidget* showPanel();
  QWidget* panel() const { return panel_; }

 private:
  MenuBarItem();
  void sync();
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* menu_ = nullptr;
  QPointer<QWidget> panel_;
};
