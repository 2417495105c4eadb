#include "Core/MenuBarItem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "Core/I18n.h"
#include "Core/Kit.h"
#include "Core/MainWindow.h"
#include "Core/Navigation.h"
#include "Core/Prefs.h"
#include "Core/Zibou.h"
#include "Health/Decor.h"

namespace {
// The outline is a mask; tray panels on this platform do not tint masks, so it is tinted here
// in the near-white of the mascot, which reads on the usual dark panels.
QIcon outlineIcon() {
  QImage img = ZibouView::menuBarImage();
  if (img.isNull()) return {};
  img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(img.rect(), Palette::zibou);
  p.end();
  QIcon icon(QPixmap::fromImage(img));
  icon.setIsMask(true);
  return icon;
}

// The least panel: the mascot, the product name and the way into the main window.
class Panneau : public FondRose {
 public:
  Panneau() {
    setObjectName(QStringLiteral("menuBarPanel"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    Theme::applyDark(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    col->addWidget(new ZibouView(ZibouMood::content, 64, this), 0, Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Glimbo"), this);
    name->setFont(Theme::font(17, Theme::semibold));
    col->addWidget(name, 0, Qt::AlignHCenter);
    auto* open = new PrimaryButton(L("Ouvrir Glimbo"), std::nullopt, false, false, {}, this);
    open->setObjectName(QStringLiteral("panelOpen"));
    connect(open, &QAbstractButton::clicked, this, [this] {
      close();
      MenuBarItem::ouvrir(Section::dashboard);
    });
    col->addWidget(open, 0, Qt::AlignHCenter);
    auto* quit = new SecondaryButton(L("Quitter"), std::nullopt, false, {}, this);
    connect(quit, &QAbstractButton::clicked, qApp, &QCoreApplication::quit);
    col->addWidget(quit, 0, Qt::AlignHCenter);
    setFixedWidth(260);
  }
};
}  // namespace

MenuBarItem& MenuBarItem::shared() {
  static MenuBarItem* m = new MenuBarItem;
  return *m;
}

MenuBarItem::MenuBarItem() {
  connect(&Prefs::shared(), &Prefs::changed, this, &MenuBarItem::sync);
  // The panel is rebuilt on each language change: an open one closes.
  connect(&LangState::shared(), &LangState::englishChanged, this, [this] {
    if (panel_) panel_->close();
    if (menu_) {
      menu_->clear();
      menu_->addAction(L("Ouvrir Glimbo"), [] { ouvrir(Section::dashboard); });
      menu_->addAction(L("Quitter"), qApp, &QCoreApplication::quit);
    }
  });
}

void MenuBarItem::install() {
  static bool done = false;
  if (done) return;
  done = true;
  shared().sync();
}

bool MenuBarItem::inserted() const { return tray_ && tray_->isVisible(); }

void MenuBarItem::setInserted(bool on) {
  if (Prefs::shared().showMenuBar() == on) return;
  Prefs::shared().setShowMenuBar(on);
}

void MenuBarItem::sync() {
  const bool on = Prefs::shared().showMenuBar();
  if (on && !tray_) {
    tray_ = new QSystemTrayIcon(outlineIcon(), this);
    tray_->setToolTip(QStringLiteral("Glimbo"));
    // Some trays deliver only the context menu, so it offers the same way in.
    menu_ = new QMenu;
    menu_->addAction(L("Ouvrir Glimbo"), [] { ouvrir(Section::dashboard); });
    menu_->addAction(L("Quitter"), qApp, &QCoreApplication::quit);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::Trigger) showPanel();
    });
    tray_->show();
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
  panel_ = new Panneau;
  panel_->adjustSize();
  // Next to the pointer, kept on the screen.
  const QPoint at = QCursor::pos();
  QRect r(at - QPoint(panel_->width() / 2, 0), panel_->size());
  if (QScreen* s = QGuiApplication::screenAt(at)) {
    const QRect avail = s->availableGeometry();
    if (r.bottom() > avail.bottom()) r.moveBottom(at.y() - 4);
    r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
    r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
  }
  panel_->move(r.topLeft());
  panel_->show();
  return panel_;
}

void MenuBarItem::ouvrir(Section section) {
  // Wrap the previous opener so the window can come back even if it was never shown before.
  std::function<void()> previous = MainWindowOpener::open;
  MainWindowOpener::open = [previous] {
    if (previous) previous();
    else showMainWindow();
  };
  Prefs::bringMainWindow();
  Navigation::go(section);
}
