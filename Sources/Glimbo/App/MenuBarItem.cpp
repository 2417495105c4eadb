#include "App/MenuBarItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include "Activity/SystemMonitor.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "App/ContentView.h"
#include "Core/Navigation.h"
#include "Core/Prefs.h"
#include "Kit/Decor.h"
#include "App/SettingsWindow.h"
#include "App/Store.h"
#include "Kit/ZibouView.h"
#include "MenuBar/MenuBarLabel.h"
#include "MenuBar/MenuBarPanel.h"

namespace {
// Where the panel goes: beside the tray icon when the tray tells where it is (below an icon in
// the top half of the screen, above one in the bottom half), else the screen's top-right corner.
QPoint panelPlace(const QSize& size, const QRect& icon) {
  QScreen* s = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return {};
  const QRect avail = s->availableGeometry();
  QRect r(QPoint(), size);
  if (icon.isValid()) {
    r.moveLeft(icon.center().x() - size.width() / 2);
    if (icon.center().y() < avail.center().y()) r.moveTop(icon.bottom() + 4);
    else r.moveBottom(icon.top() - 4);
  } else {
    r.moveTopRight(avail.topRight() + QPoint(-8, 8));
  }
  r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - r.width())));
  r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - r.height())));
  return r.topLeft();
}
void fillMenu(QMenu* menu) {
  menu->clear();
  menu->addAction(L("Ouvrir Glimbo"), [] { MenuBarItem::ouvrir(Section::dashboard); });
  menu->addAction(L("Quitter"), qApp, &QCoreApplication::quit);
}
}  // namespace

void MenuBarItem::styleMenu(QMenu* menu) {
  // The tray's menu is drawn by the program, so it follows the dark interface like its windows.
  menu->setFont(Theme::font(13));
  menu->setStyleSheet(QStringLiteral(
      "QMenu { background: %1; color: white; border: 1px solid rgba(255,255,255,26); padding: 5px; }"
      "QMenu::item { padding: 6px 22px 6px 12px; border-radius: 5px; background: transparent; }"
      "QMenu::item:selected { background: %2; color: %3; }"
      "QMenu::separator { height: 1px; background: rgba(255,255,255,31); margin: 4px 6px; }")
                          .arg(Palette::surface.name(), Palette::sakura.name(), Palette::ink.name()));
}

MenuBarItem& MenuBarItem::shared() {
  static MenuBarItem* m = new MenuBarItem;
  return *m;
}

MenuBarItem::MenuBarItem() {
  connect(&Prefs::shared(), &Prefs::changed, this, &MenuBarItem::sync);
  // The panel is rebuilt on each language change: an open one closes.
  connect(&LangState::shared(), &LangState::englishChanged, this, [this] {
    if (panel_) panel_->close();
    if (menu_) fillMenu(menu_);
  });
}

void MenuBarItem::install() {
  static bool done = false;
  if (done) return;
  done = true;
  // The label follows the live measurements.
  connect(&SystemMonitor::shared(), &SystemMonitor::changed, &shared(), &MenuBarItem::updateLabel);
  shared().sync();
}

void MenuBarItem::updateLabel() {
  if (!tray_) return;
  const MenuBarLabel::Values v = MenuBarLabel::values(SystemMonitor::shared());
  // The picture is drawn again only when the triangle comes or goes.
  if (warning_ != v.warning) {
    warning_ = v.warning;
    tray_->setIcon(MenuBarLabel::icon(v.warning));
  }
  tray_->setToolTip(MenuBarLabel::toolTip(v));
}

bool MenuBarItem::inserted() const { return tray_ && tray_->isVisible(); }

void MenuBarItem::setInserted(bool on) {
  if (Prefs::shared().showMenuBar() == on) return;
  Prefs::shared().setShowMenuBar(on);
}

void MenuBarItem::sync() {
  const bool on = Prefs::shared().showMenuBar();
  if (on && !tray_) {
    tray_ = new QSystemTrayIcon(this);
    warning_.reset();
    updateLabel();
    // Some trays deliver only the context menu, so it offers the same way in.
    menu_ = new QMenu;
    menu_->setObjectName(QStringLiteral("trayMenu"));
    styleMenu(menu_);
    fillMenu(menu_);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::Trigger) showPanel();
    });
    // A desktop without a tray host has nowhere to show it (showing it there only makes Qt warn).
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
  } else if (!on && tray_) {
    if (panel_) panel_->close();
    tray_->hide();
    tray_->deleteLater();
    tray_ = nullptr;
    menu_->deleteLater();
    menu_ = nullptr;
  }
  // Without a tray item nothing is left to reach the program once its last window closes.
  QApplication::setQuitOnLastWindowClosed(!(tray_ && QSystemTrayIcon::isSystemTrayAvailable()));
}

QWidget* MenuBarItem::showPanel() {
  if (panel_) panel_->close();
  MenuBarPanel::Actions actions;
  actions.open = [](std::optional<Section> section) {
    if (section) ouvrir(*section);
    else ouvrirFenetre();
  };
  actions.settings = [] { showSettingsWindow(); };
  actions.quit = [] { QCoreApplication::quit(); };
  actions.activity = Store::shared().activity;
  auto* panel = new MenuBarPanel(SystemMonitor::shared(), *Store::shared().startup, ZibouState::shared(), actions);
  panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel_ = panel;
  panel_->adjustSize();
  panel_->move(panelPlace(panel_->size(), tray_ ? tray_->geometry() : QRect()));
  panel_->show();
  panel_->activateWindow();
  return panel_;
}

QWidget* MenuBarItem::openPanel() {
  MenuBarItem& item = shared();
  if (!item.inserted()) return showMainWindow();
  return item.showPanel();
}

void MenuBarItem::ouvrirFenetre() {
  // The window can come back even if it was never shown; an opener already set stays.
  if (!MainWindowOpener::open) MainWindowOpener::open = [] { showMainWindow(); };
  Prefs::bringMainWindow();
}

void MenuBarItem::ouvrir(Section section) {
  ouvrirFenetre();
  Navigation::go(section);
}
