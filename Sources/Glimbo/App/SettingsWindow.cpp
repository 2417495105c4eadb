#include "App/SettingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "App/MenuBarItem.h"
#include "Core/Prefs.h"
#include "App/ScreenFactory.h"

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
}

void SettingsWindow::rebuild() {
  if (content_) {
    content_->hide();
    layout()->removeWidget(content_);
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = makeSettingsView();
  content_->setParent(this);
  layout()->addWidget(content_);
  content_->show();
  setWindowTitle(L("Réglages"));
}

SettingsWindow* showSettingsWindow() {
  static QPointer<SettingsWindow> window;
  if (!window) window = new SettingsWindow;
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

SettingsStub::SettingsStub() {
  setObjectName(QStringLiteral("settingsStub"));
  Theme::applyDark(this);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(12);
  auto* title = new QLabel(L("Réglages"), this);
  title->setFont(Theme::font(28, Theme::semibold));
  col->addWidget(title);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* label = new QLabel(L("Afficher Zibou dans la barre de menu"), this);
  label->setFont(Theme::font(13));
  row->addWidget(label, 1);
  auto* toggle = new PillToggle(Prefs::shared().showMenuBar(), Palette::accent, {}, this);
  toggle->setObjectName(QStringLiteral("menuBarToggle"));
  connect(toggle, &QAbstractButton::clicked, this, [] { MenuBarItem::setInserted(!Prefs::shared().showMenuBar()); });
  connect(&Prefs::shared(), &Prefs::changed, toggle, [toggle] { toggle->setOn(Prefs::shared().showMenuBar()); });
  row->addWidget(toggle);
  col->addLayout(row);

  auto* again = new SecondaryButton(L("Revoir l'accueil"), std::nullopt, false, {}, this);
  again->setObjectName(QStringLiteral("showOnboarding"));
  connect(again, &QAbstractButton::clicked, this, [] {
    Prefs::shared().setShowOnboarding(true);
    Prefs::bringMainWindow();
  });
  col->addWidget(again, 0, Qt::AlignLeft);
  setMinimumWidth(420);
}
