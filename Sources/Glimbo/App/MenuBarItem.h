#pragma once
// The menu-bar item: the mascot's outline in the system tray with the memory and chip figures as
// its tooltip, present exactly while the "showMenuBar" preference is on; a click opens the panel.
#include <QObject>
#include <QPointer>
#include <optional>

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

  // Brings the main window forward, reopening it when it was closed.
  static void ouvrirFenetre();
  // The same, on a screen.
  static void ouvrir(Section section);
  // The panel shown when the item is clicked (rebuilt on each language change).
  QWidget* showPanel();
  // The panel asked from outside the tray (a desktop shortcut): shown when the item is in the
  // tray, else the window stands for it. Returns what came forward.
  static QWidget* openPanel();
  QWidget* panel() const { return panel_; }
  QMenu* menu() const { return menu_; }
  // Gives a menu the dark look of the interface.
  static void styleMenu(QMenu* menu);

 private:
  MenuBarItem();
  void sync();
  void updateLabel();
  QSystemTrayIcon* tray_ = nullptr;
  std::optional<bool> warning_;  // the triangle the icon shows now
  QMenu* menu_ = nullptr;
  QPointer<QWidget> panel_;
};
