#include "App/ContentView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include "Activity/SystemMonitor.h"
#include "Kit/FadePicture.h"
#include "Kit/Sheet.h"
#include "Updates/Updater.h"
#include "Core/Changes.h"
#include "Core/I18n.h"
#include "App/MenuBarItem.h"
#include "Core/Journal.h"
#include "Kit/Label.h"
#include "Kit/KitKeys.h"
#include "Kit/Motion.h"
#include "Core/Navigation.h"
#include "Core/Prefs.h"
#include "App/ScreenFactory.h"
#include "App/SettingsWindow.h"
#include "App/WindowKeys.h"
#include "App/MenuGauche.h"
#include "Kit/Spring.h"
#include "App/Store.h"
#include "App/Onglets.h"
#include "Kit/Theme.h"
#include "Kit/WindowFront.h"
#include "Core/Demo.h"
#include "Kit/Decor.h"
#include "Startup/StartupModel.h"

namespace {
constexpr int switchMs = 250;
constexpr int pagesInMs = 400;
constexpr int pagesOutMs = 500;

// Takes a widget out of its window now and deletes it once the current event has finished (it
// may be the sender of the click that asked for the change).
void retire(QWidget* w) {
  if (!w) return;
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

}  // namespace

QString ContentView::identityFor(Section section, bool english) {
  return Sections::raw(section) + QLatin1Char('-') + (english ? QStringLiteral("true") : QStringLiteral("false"));
}

ContentView::ContentView(std::optional<Section> initial, QWidget* parent)
    : QWidget(parent), selection_(initial.value_or(Section::dashboard)) {
  // Before any screen is made: a part asked for by assistive technologies while it is built keeps
  // the interface it got then.
  KeyFocus::install();
  Theme::applyDark(this);
  setMinimumSize(minWidth, minHeight);
  accueilVu_ = Snapshot::active ? true : Prefs::readFlag(Prefs::Key::accueilVu, false);

  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  detail_ = new FondRose(row_);
  detail_->setObjectName(QStringLiteral("detail"));
  column_ = new QVBoxLayout(detail_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  row->addWidget(detail_, 1);
  rebuildSidebar();
  syncTabs();
  syncScreen();
  // Below the screen, while the journal cannot be written: the undo the screens promise depends on it.
  journalWarning_ = Kit::label({}, 13, Theme::semibold, Palette::ink, true, detail_);
  journalWarning_->setObjectName(QStringLiteral("journalWarning"));
  journalWarning_->setAutoFillBackground(true);
  journalWarning_->setContentsMargins(20, 10, 20, 10);
  QPalette warnPalette = journalWarning_->palette();
  warnPalette.setColor(QPalette::Window, Palette::warn);
  journalWarning_->setPalette(warnPalette);
  column_->addWidget(journalWarning_);
  syncJournalWarning();
  connect(&Journal::shared(), &Journal::saveFailedChanged, this, &ContentView::syncJournalWarning);

  connect(&Navigation::shared(), &Navigation::glimboGo, this, &ContentView::setSelection);
  // After the store's models have marked themselves (connected first), the screen on view reloads.
  connect(&Changes::shared(), &Changes::changed, this, [this] { Store::reloadShown(Store::shared().followers(), selection_); });
  connect(&LangState::shared(), &LangState::englishChanged, this, &ContentView::languageChanged);
  connect(&Prefs::shared(), &Prefs::changed, this, &ContentView::prefsChanged);

  // Closing leaves the program running in the tray, as the window's close button does.
  using WindowKeys::keysFor;
  WindowKeys::add(this, keysFor(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)), [] { showSettingsWindow(); });
  WindowKeys::addCloseAndQuit(this);
  WindowKeys::add(this, keysFor(QKeySequence::Refresh, QKeySequence(Qt::Key_F5)), [this] { refreshScreen(); });
  WindowKeys::add(this, keysFor(QKeySequence::Find, QKeySequence(Qt::CTRL | Qt::Key_F)), [this] { focusSearch(); });

  // A request to see the welcome again made while no window existed is this window's to take.
  if (!Snapshot::active && Prefs::shared().showOnboarding()) {
    Prefs::shared().setShowOnboarding(false);
    accueilVu_ = false;
  }
  if (!accueilVu_) showFirstLaunch(0);
}

void ContentView::setSelection(Section section) {
  if (section == selection_) return;
  // The whole detail area eases from what it showed to the new screen.
  if (!Kit::still() && detail_->isVisible() && !detail_->size().isEmpty()) {
    if (fading_) fading_->deleteLater();
    // A still picture of what the detail area showed, fading out over the new content.
    auto* fade = new FadePicture(detail_->grab(), true, detail_);
    fade->setObjectName(QStringLiteral("switchFade"));
    fade->setOpacity(1);
    fade->setGeometry(detail_->rect());
    fade->show();
    fading_ = fade;
    QVariantAnimation* anim =
        Spring::easeOut(fade, "fade", 1.0, 0.0, switchMs, [fade](const QVariant& v) { fade->setOpacity(v.toReal()); });
    connect(anim, &QVariantAnimation::finished, fade, &QObject::deleteLater);
  }
  selection_ = section;
  sidebar_->setSelection(section);
  syncTabs();
  syncScreen();
  if (fading_) fading_->raise();
  Q_EMIT selectionChanged(section);
}

QAbstractButton* ContentView::refreshButton() const {
  if (!screen_) return nullptr;
  const QStringList names{L("Analyser à nouveau"), L("Actualiser"), L("Relire"), L("Vérifier")};
  for (QAbstractButton* b : screen_->findChildren<QAbstractButton*>())
    if (b->isVisible() && names.contains(b->text())) return b;
  return nullptr;
}

QLineEdit* ContentView::searchField() const {
  if (!screen_) return nullptr;
  for (QLineEdit* field : screen_->findChildren<QLineEdit*>())
    if (field->isVisible() && field->isEnabled()) return field;
  return nullptr;
}

bool ContentView::keysGoToScreen() const {
  // A sheet or the first-launch pages have the keyboard; the screen below waits.
  return !Sheet::openIn(this) && !overlay_;
}

void ContentView::refreshScreen() {
  if (!keysGoToScreen()) return;
  if (QAbstractButton* b = refreshButton()) {
    if (b->isEnabled()) b->click();
    return;
  }
  // A screen that reads again without a button of its own for it (the applications list).
  if (screen_ && screen_->metaObject()->indexOfMethod("readAgain()") >= 0) QMetaObject::invokeMethod(screen_, "readAgain");
}

void ContentView::focusSearch() {
  QLineEdit* field = keysGoToScreen() ? searchField() : nullptr;
  if (!field) return;
  field->setFocus(Qt::ShortcutFocusReason);
  field->selectAll();
}

void ContentView::rebuildSidebar() {
  auto* fresh = new MenuGauche(selection_, *Store::shared().startup, Updater::shared(), row_);
  connect(fresh, &MenuGauche::selectionRequested, this, &ContentView::setSelection);
  auto* row = static_cast<QHBoxLayout*>(row_->layout());
  if (sidebar_) {
    delete row->replaceWidget(sidebar_, fresh);  // the old layout item is ours to delete
    retire(sidebar_);
  } else {
    row->insertWidget(0, fresh);
  }
  sidebar_ = fresh;
  sidebar_->show();  // at once, not when the layout gets round to it (screenshots grab right away)
}

void ContentView::syncTabs() {
  const std::optional<Rubrique> group = Rubriques::de(selection_);
  const bool wanted = group && Rubriques::ecrans(*group).size() >= 2;
  if (tabs_ && wanted && tabs_->ecrans() == Rubriques::ecrans(*group)) {
    tabs_->setSelection(selection_);
    return;
  }
  if (tabs_) {
    column_->removeWidget(tabs_);
    retire(tabs_);
    tabs_ = nullptr;
  }
  if (!wanted) return;
  tabs_ = new Onglets(Rubriques::ecrans(*group), selection_, detail_);
  connect(tabs_, &Onglets::selectionRequested, this, &ContentView::setSelection);
  column_->insertWidget(0, tabs_);
  tabs_->show();
}

void ContentView::syncScreen() {
  const QString identity = identityFor(selection_, I18n::english.load(std::memory_order_relaxed));
  if (screen_ && identity == identity_) return;
  identity_ = identity;
  QWidget* fresh = makeScreen(selection_);
  fresh->setParent(detail_);
  fresh->setObjectName(fresh->objectName().isEmpty() ? identity : fresh->objectName());
  fresh->setProperty("identity", identity);
  fresh->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (screen_) {
    delete column_->replaceWidget(screen_, fresh);
    retire(screen_);
  } else {
    column_->addWidget(fresh, 1);
  }
  screen_ = fresh;
  screen_->show();
}

void ContentView::languageChanged() {
  // The sidebar, the tab strip's titles and the screen all start afresh in the new language; the
  // keyboard goes back to the control that had it, made anew.
  std::optional<KeyFocus::Spot> spot;
  if (QWidget* had = window()->focusWidget(); had && isAncestorOf(had)) spot = KeyFocus::Spot::of(had, this);
  rebuildSidebar();
  if (tabs_) {
    column_->removeWidget(tabs_);
    retire(tabs_);
    tabs_ = nullptr;
  }
  syncTabs();
  syncScreen();
  syncJournalWarning();
  if (overlay_) overlay_->raise();
  if (spot) KeyFocus::restoreLater(this, *spot);
}

void ContentView::syncJournalWarning() {
  const bool failed = Journal::shared().saveFailed();
  journalWarning_->setText(
      failed ? L("Le journal des suppressions n'a pas pu être enregistré (disque plein ?). Libère de la place : d'ici là, ce qui vient d'aller à la Corbeille ne pourra pas être remis en place d'ici.")
             : QString());
  journalWarning_->setVisible(failed);
}

void ContentView::prefsChanged() {
  // A request to see the welcome pages again is an event: taken once, by the first window that
  // sees it, then shown unless the pages already are.
  if (!Prefs::shared().showOnboarding()) return;
  Prefs::shared().setShowOnboarding(false);
  if (!accueilVu_) return;
  accueilVu_ = false;
  showFirstLaunch(pagesInMs);
}

void ContentView::showFirstLaunch(int fadeMs) {
  retire(overlay_);
  QPointer<ContentView> self(this);
  QWidget* page = makeFirstLaunch([self] {
    if (self) self->finishFirstLaunch();
  });
  page->setParent(this);
  KeyFocus::setScope(page);
  page->setGeometry(rect());
  page->show();
  page->raise();
  overlay_ = page;
  // Faded by a picture of the pages: an opacity effect stacked over the buttons' shadow effects
  // would blank them for a moment and make Qt warn.
  if (fadeMs > 0 && !Kit::still()) Kit::fadeByPicture(page, true, fadeMs);
}

void ContentView::finishFirstLaunch() {
  QSettings().setValue(Prefs::Key::accueilVu, true);
  Prefs::shared().setOnboardingDone(true);
  accueilVu_ = true;
  QPointer<QWidget> page = overlay_;
  if (!page) return;
  if (Kit::still()) {
    retire(page);
    return;
  }
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  Kit::fadeByPicture(page, false, pagesOutMs, [this, page] {
    // The pages may have been asked for again meanwhile: then a new page has replaced this one.
    if (page && page != overlay_.data()) return;
    if (page) retire(page);
  });
}

void ContentView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FondRose::paint(p, rect());
}

void ContentView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  row_->setGeometry(rect());
  if (overlay_) overlay_->setGeometry(rect());
  if (fading_) fading_->setGeometry(detail_->rect());
}

void ContentView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  SystemMonitor::shared().wake();
  MainWindowOpener::open = [] { showMainWindow(); };
  MainWindowOpener::bring = [] { return WindowFront::raise(QStringLiteral("main")); };
}

QWidget* showMainWindow() {
  static QPointer<ContentView> window;
  static bool observing = false;
  if (!observing) {
    observing = true;
    // Any window of the program coming to the front wakes the live measurements.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) {
      if (w) SystemMonitor::shared().wake();
    });
    MenuBarItem::install();
  }
  const bool first = !window;
  if (first) {
    window = new ContentView;
    window->setObjectName(QStringLiteral("main"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Glimbo"));
    window->resize(ContentView::minWidth, ContentView::minHeight);
  }
  WindowFront::place(window, first);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
