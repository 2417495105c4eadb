#include "App/SettingsWindow.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "App/MenuBarItem.h"
#include "Core/Prefs.h"
#include "App/ScreenFactory.h"
#include "App/WindowKeys.h"
#include "Kit/WindowFront.h"

SettingsWindow::SettingsWindow() {
  setObjectName(QStringLiteral("settings"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(L("Réglages"));
  Theme::applyDark(this);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Palette::surface);
  setPalette(pal);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  // The window takes its content's size.
  lay->setSizeConstraint(QLayout::SetFixedSize);
  connect(&LangState::shared(), &LangState::englishChanged, this, &SettingsWindow::rebuild);
  rebuild();
  // Escape closes it as the desktop's other settings windows do; Ctrl+W and Ctrl+Q as the main window.
  WindowKeys::add(this, {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
  WindowKeys::addCloseAndQuit(this);
}

void SettingsWindow::rebuild() {
  // The new language's content stays on the tab the user was on.
  QWidget* next = makeSettingsView(content_);
  if (content_) {
    // The keyboard stays on the control it was on (the language picker that made the change).
    KeyFocus::keepAcross(content_, this);
    content_->hide();
    layout()->removeWidget(content_);
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = next;
  content_->setParent(this);
  layout()->addWidget(content_);
  content_->show();
  setWindowTitle(L("Réglages"));
}

SettingsWindow* showSettingsWindow() {
  static QPointer<SettingsWindow> window;
  const bool first = !window;
  if (first) {
    window = new SettingsWindow;
    window->adjustSize();  // its content's size, known before it shows
  }
  WindowFront::place(window, first);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
