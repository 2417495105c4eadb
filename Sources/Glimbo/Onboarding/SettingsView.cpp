/*
 * Builds the settings panel: a tab bar and, under it, one pane for the chosen tab. Panes are
 * rebuilt rather than updated: when a preference, a permission, the login item or the updater
 * signals a change, rebuildPane() reads the current state, builds a new pane and swaps it into the
 * same slot of the layout. Controls write to shared objects and leave the redraw to those signals.
 * Because a rebuild can start inside a click on the very widget being replaced, old widgets are
 * hidden and deleted later, and the keyboard focus is carried across.
 */
#include "Onboarding/SettingsView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QKeyEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Kit/ZibouView.h"
#include "Updates/Updater.h"
#include "Core/AppBundle.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Core/Permissions.h"
#include "Core/Prefs.h"
#include "Core/Demo.h"
#include "Kit/Wordmark.h"
#include "Platform/Applications.h"
#include "Platform/Platform.h"
#include "Onboarding/SystemPanes.h"
#include "Kit/TextButton.h"

namespace {
// A tab of the bar: its symbol over its title, on a faint plate when shown.
class TabButton : public QAbstractButton {
 public:
  // `shown` is fixed for the button's life: a change of tab makes new buttons rather than
  // repainting these.
  TabButton(SettingsTab tab, bool shown, QWidget* parent) : QAbstractButton(parent), tab_(tab), shown_(shown) {
    setObjectName(QStringLiteral("tab-") + SettingsTabs::raw(tab));
    // A tab of a page, the one shown selected, as a screen reader should hear it.
    KeyNames::pageTab(this, shown);
    // paintEvent() draws this text, and Qt also offers a button's text to screen readers as its
    // name.
    setText(SettingsTabs::title(tab));
    setCursor(Qt::PointingHandCursor);
    // Margin, symbol, gap, title, margin. paintEvent() uses the same 8, 24 and 5, so the two must
    // change together. A title 14 high makes the button 59 high.
    setFixedSize(92, 8 + 24 + 5 + titleHeight() + 8);
  }

 protected:
  // Left and Right choose the neighbouring tab, as in the main window's tab strip; the keyboard
  // goes with the choice (the bar is rebuilt and keeps it on the tab of that name).
  void keyPressEvent(QKeyEvent* e) override {
    // Other keys keep their usual meaning for a button, such as Space to press it.
    if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) return QAbstractButton::keyPressEvent(e);
    // Direct children come in the order they were created, which rebuildTabBar() takes from
    // SettingsTabs::all(), so a neighbour in this list is a neighbour on screen.
    const QList<TabButton*> tabs = parentWidget()->findChildren<TabButton*>(Qt::FindDirectChildrenOnly);
    const qsizetype to = tabs.indexOf(this) + (e->key() == Qt::Key_Right ? 1 : -1);
    // No wrapping round: Left on the first tab gives -1 and does nothing.
    if (to < 0 || to >= tabs.size()) return;
    // Focus moves before the click, because the click replaces the whole bar and the focus is
    // carried over from the button that has it. This button is by then only marked for deletion,
    // so the handler can still return through it.
    tabs[to]->setFocus(Qt::TabFocusReason);
    tabs[to]->click();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(shown_ ? 0.08 : 0));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    Symbols::draw(p, QRectF(0, 8, width(), 24), SettingsTabs::symbol(tab_), 18, shown_ ? Palette::accent : Palette::textSoft);
    p.setFont(Theme::font(11, shown_ ? Theme::semibold : Theme::medium));
    p.setPen(shown_ ? QColor(Qt::white) : Palette::textSoft);
    p.drawText(QRectF(0, 8 + 24 + 5, width(), titleHeight()), Qt::AlignHCenter | Qt::AlignTop, text());
  }

 private:
  // Measured in semibold for every tab, so choosing one does not change the height of its button.
  static int titleHeight() { return qCeil(QFontMetricsF(Theme::font(11, Theme::semibold)).height()); }
  SettingsTab tab_;
  bool shown_;
};

// A footer link: underlined pink text that opens its address; hovering shows the address.
TextButton* link(const QString& title, const QUrl& url, const char* name, QWidget* parent) {
  // The opener gets the fully encoded address, while the tooltip below shows the more readable
  // form.
  auto* b = new TextButton(title, Theme::font(12, Theme::medium), Palette::sakura, {.underline = true},
                           [url] { Platform::openUrl(url.toString(QUrl::FullyEncoded)); }, parent);
  b->setObjectName(QString::fromLatin1(name));
  // The address is shown as it is, never read as markup.
  b->setToolTip(QStringLiteral("<p style='white-space:pre'>") + url.toString().toHtmlEscaped() + QStringLiteral("</p>"));
  return b;
}

// No margins of its own, since rebuildPane() already puts 24 round the whole content.
QVBoxLayout* column(QWidget* w, int spacing) {
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

PillToggle* toggle(bool on, const char* name, std::function<void()> action) {
  auto* t = new PillToggle(on, Palette::accent, std::move(action));
  t->setObjectName(QString::fromLatin1(name));
  return t;
}

SecondaryButton* secondary(const QString& title, std::optional<Symbol> icon, const char* name,
                           std::function<void()> action, ButtonOptions options = {}) {
  // Created without a parent: the row or the layout it is added to gives it its owner.
  auto* b = new SecondaryButton(title, icon, options, std::move(action));
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QString lastCheckText(const QDateTime& when) {
  // The locale follows the program's language and not the machine's, so an English window on a
  // French system shows an English date. The time zone is still the machine's.
  const QLocale locale(I18n::english ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
  const QDateTime local = when.toLocalTime();
  return locale.toString(local.date(), I18n::english ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy")) +
         (I18n::english ? QStringLiteral(", ") : QStringLiteral(" ")) + locale.toString(local.time(), QLocale::ShortFormat);
}

// A section's title in small spaced capitals.
QLabel* sectionLabel(const QString& text, QWidget* parent) {
  QLabel* section = Kit::label(text, 10, Theme::semibold, Palette::textFaint, false, parent);
  QFont f = section->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  section->setFont(f);
  section->setContentsMargins(0, 6, 0, 0);
  return section;
}

// English is fixed while the demonstration shows English texts.
bool demoEnglish() { return Demo::active && I18n::english; }
}  // namespace

// ---- Tabs ----

namespace SettingsTabs {
// The order here is the order on screen and for the arrow keys. fromRaw() searches this list too,
// so a new tab has to be added here as well as in the switches below.
QList<SettingsTab> all() {
  return {SettingsTab::general, SettingsTab::alerts, SettingsTab::updates, SettingsTab::language, SettingsTab::about};
}

// Fixed words, not translated: they go into the object names and are what fromRaw() matches, so
// each tab needs a different one.
QString raw(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::alerts: return QStringLiteral("alerts");
    case SettingsTab::updates: return QStringLiteral("updates");
    case SettingsTab::language: return QStringLiteral("language");
    case SettingsTab::about: return QStringLiteral("about");
  }
  // Reached only with a value outside the listed tabs, since each of them returns above.
  return {};
}

std::optional<SettingsTab> fromRaw(const QString& text) {
  // The match is exact and case-sensitive: "general" is found, "General" gives nullopt.
  for (SettingsTab t : all())
    if (raw(t) == text) return t;
  return std::nullopt;
}

// Looked up at each call rather than stored, so buttons built after a change of language get the
// new words.
QString title(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general: return L("Général");
    case SettingsTab::alerts: return L("Alertes");
    case SettingsTab::updates: return L("Mises à jour");
    case SettingsTab::language: return L("Langue");
    case SettingsTab::about: return L("À propos");
  }
  return {};
}

Symbol symbol(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general: return "gearshape"_sym;
    case SettingsTab::alerts: return "bell"_sym;
    case SettingsTab::updates: return "arrow.down.circle"_sym;
    case SettingsTab::language: return "globe"_sym;
    case SettingsTab::about: return "info.circle"_sym;
  }
  return {};
}
}  // namespace SettingsTabs

// ---- Row ----

SettingRow::SettingRow(const Symbol& icon, const QString& title, const QString& detail, std::optional<bool> good,
                       QWidget* trailing, QWidget* parent)
    : QWidget(parent), trailing_(trailing) {
  // Symbol, then title over detail, then the optional control. The text column has the only
  // stretch, so it takes the spare width and wraps there while the control keeps its place at the
  // right.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(14);
  auto* sym = new SymbolView(icon, 15, Palette::textSoft, this);
  sym->setBox(QSize(22, 22));
  row->addWidget(sym);
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  QLabel* t = Kit::label(title, 13, Theme::semibold, Qt::white, true, this);
  t->setObjectName(QStringLiteral("rowTitle"));
  col->addWidget(t);
  // No value and false look the same; only true gives the detail the `good` colour.
  detail_ = Kit::label(detail, 11, Theme::regular, good.value_or(false) ? Palette::good : Palette::textSoft, true, this);
  detail_->setObjectName(QStringLiteral("rowDetail"));
  col->addWidget(detail_);
  row->addLayout(col, 1);
  if (trailing) {
    // toggle() and secondary() create controls without a parent; the row becomes their owner here.
    trailing->setParent(this);
    row->addWidget(trailing);
  }
}

void SettingRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Palette::card);
  p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- View ----

SettingsFacts SettingsFacts::system() {
  // The machine is asked once per view and the answers are kept in facts_, so a tool installed
  // while the view exists shows only in a new one.
  SettingsFacts f;
  f.fullDiskAccess = Disk::hasFullDiskAccessPermission();
  f.selfUpdate = Updater::hasFramework();
  f.flatpak = Platform::flatpakProgram().has_value();
  switch (Platform::systemPackageTool()) {
    case Platform::PackageTool::packageKit: f.packages = Packages::packageKit; break;
    case Platform::PackageTool::apt: f.packages = Packages::apt; break;
    // Leaves `packages` at its default.
    case Platform::PackageTool::none: break;
  }
  f.vendor = AppBundle::vendor();
  return f;
}

SettingsView::SettingsView(SettingsTab initial, QWidget* parent) : SettingsView(initial, SettingsFacts::system(), parent) {}

// Takes the facts as given, so a view can be built for a system other than the one it runs on.
SettingsView::SettingsView(SettingsTab initial, const SettingsFacts& facts, QWidget* parent)
    : QWidget(parent), tab_(initial), facts_(facts) {
  setObjectName(QStringLiteral("settingsView"));
  Theme::applyDark(this);
  setFixedSize(viewWidth, viewHeight);
  // Auto fill makes the widget paint the Window colour that is set in its palette just below.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Palette::bg);
  setPalette(pal);
  // On a system without this permission the probe is skipped and fda_ stays false.
  fda_ = facts_.fullDiskAccess && Disk::hasFullDiskAccess();

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The order of these calls fixes the order in the column. Later rebuilds swap a widget within
  // its slot, so the divider stays between bar and pane.
  rebuildTabBar();
  column_->addWidget(new Divider(this, Theme::white(0.06)));  // under the tab bar
  rebuildPane();

  // One handler for every source: it does not look at what changed or whether the shown tab uses
  // it. With `this` as context the connections end with the view, which the shared objects may
  // outlive.
  const auto repaint = [this] { rebuildPane(); };
  connect(&Prefs::shared(), &Prefs::changed, this, repaint);
  connect(&LaunchAtLogin::shared(), &LaunchAtLogin::changed, this, repaint);
  connect(&NotifAccess::shared(), &NotifAccess::changed, this, repaint);
  connect(&Updater::shared(), &Updater::changed, this, repaint);
  // A permission may have been changed in the system's settings meanwhile; coming back makes the
  // program active again, and the states are read anew.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) refreshStates();
  });
}

void SettingsView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, such as when a minimised window is
  // restored; only a show asked for by the program refreshes here.
  if (!e->spontaneous()) refreshStates();
}

void SettingsView::refreshStates() {
  // These two tell of a change through their own signals, connected in the constructor. Disk
  // access has no signal connected here, so it is compared with the last known value, and the pane
  // is rebuilt only when it differs.
  LaunchAtLogin::shared().refresh();
  NotifAccess::shared().refresh();
  const bool fda = facts_.fullDiskAccess && Disk::hasFullDiskAccess();
  if (fda != fda_) {
    fda_ = fda;
    rebuildPane();
  }
}

void SettingsView::setTab(SettingsTab tab) {
  // A click on the tab already shown leaves the pane and its controls alone.
  if (tab == tab_) return;
  // Stored first, because both rebuilds read tab_ to know what to show.
  tab_ = tab;
  rebuildTabBar();
  rebuildPane();
}

void SettingsView::rebuildTabBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("tabBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 14, 0, 8);
  row->setSpacing(6);
  row->addStretch(1);
  for (SettingsTab t : SettingsTabs::all()) {
    auto* b = new TabButton(t, t == tab_, bar);
    // Each button carries its own tab by value; setTab() then replaces the very bar this click
    // came from.
    connect(b, &QAbstractButton::clicked, this, [this, t] { setTab(t); });
    row->addWidget(b);
  }
  row->addStretch(1);
  // Null on the first call, from the constructor, when the bar is appended instead of swapped.
  if (tabBar_) {
    // Done while the old bar is still shown, since a widget loses the keyboard focus when it is
    // hidden.
    KeyFocus::keepAcross(tabBar_, this);
    // replaceWidget() hands back the old layout item, which the caller must free. That deletes the
    // item only; the old bar itself still exists and is dealt with next.
    delete column_->replaceWidget(tabBar_, bar);
    tabBar_->hide();
    tabBar_->deleteLater();  // it holds the button being clicked
  } else {
    column_->addWidget(bar);
  }
  tabBar_ = bar;
  // A child added to a parent already on screen stays hidden until it is shown.
  bar->show();
}

void SettingsView::rebuildPane() {
  auto* pane = new QWidget(this);
  pane->setObjectName(QStringLiteral("pane-") + SettingsTabs::raw(tab_));
  auto* outer = new QVBoxLayout(pane);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->setSpacing(0);
  QWidget* content = nullptr;
  // Each builder reads the state as it is now and returns one widget, so the swap below is the
  // same for every tab.
  switch (tab_) {
    case SettingsTab::general: content = general(pane); break;
    case SettingsTab::alerts: content = alerts(pane); break;
    case SettingsTab::updates: content = updates(pane); break;
    case SettingsTab::language: content = language(pane); break;
    case SettingsTab::about: content = about(pane); break;
  }
  outer->addWidget(content);
  // Takes the spare height, so short content stays at the top of the pane.
  outer->addStretch(1);
  if (pane_) {
    // Same order as for the bar: focus first, then the swap, then hiding, with the deletion left
    // to the event loop.
    KeyFocus::keepAcross(pane_, this);
    delete column_->replaceWidget(pane_, pane);
    pane_->hide();
    pane_->deleteLater();  // it may hold the control being used
  } else {
    // The stretch of 1 gives the pane all the height left under the bar and the divider; its
    // replacements take over the same slot.
    column_->addWidget(pane, 1);
  }
  pane_ = pane;
  pane->show();
}

QWidget* SettingsView::general(QWidget* parent) {
  auto* w = new QWidget(parent);
  QVBoxLayout* col = column(w, 12);
  LaunchAtLogin& launch = LaunchAtLogin::shared();
  // The state at build time decides both the look and what a click asks for: a pill drawn on asks
  // for off. The rebuild after a change makes a new pill with the new value.
  const bool on = launch.status() == LaunchAtLogin::Status::enabled;
  col->addWidget(new SettingRow("power"_sym, L("Ouvrir Glimbo au démarrage du Mac"), launch.stateText(), on,
                                toggle(on, "launchToggle", [on] { LaunchAtLogin::shared().set(!on); }), w));
  // An error comes before the approval hint, so at most one button to the login items appears, and
  // none where the system has no such page.
  if (!launch.error().isEmpty()) {
    auto* line = new QWidget(w);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* note = new HelpNote(launch.error(), Palette::warn, line);
    note->setObjectName(QStringLiteral("launchError"));
    row->addWidget(note, 1);
    if (SystemPanes::hasLoginItemsPane())
      row->addWidget(secondary(L("Ouvrir les Réglages"), std::nullopt, "loginItems", [] { SystemPanes::openLoginItems(); }));
    col->addWidget(line);
  } else if (launch.status() == LaunchAtLogin::Status::requiresApproval && SystemPanes::hasLoginItemsPane()) {
    col->addWidget(secondary(L("Ouvrir les Réglages"), "gearshape"_sym, "loginItems", [] { SystemPanes::openLoginItems(); }),
                   0, Qt::AlignLeft);
  }
  // Unlike the login pill, this one reads the preference again at the click and flips what it
  // finds.
  col->addWidget(new SettingRow("menubar.rectangle"_sym, L("Afficher Zibou dans la barre de menu"),
                                L("La note de santé et la mémoire, toujours à un clic."), std::nullopt,
                                toggle(Prefs::shared().showMenuBar(), "menuBarToggle",
                                       [] { Prefs::shared().setShowMenuBar(!Prefs::shared().showMenuBar()); }),
                                w));
  // A permission the system does not have is neither asked for nor shown as granted.
  if (facts_.fullDiskAccess) {
    // Stays null once access is granted or where there is no settings page to open; the row then
    // has no button.
    QWidget* access = nullptr;
    if (!fda_ && SystemPanes::hasFullDiskAccessPane())
      access = secondary(L("Ouvrir les Réglages"), std::nullopt, "accessSettings", [] { Disk::openFullDiskAccessSettings(); });
    auto* fdaRow = new SettingRow("lock.open"_sym, L("Accès complet au disque"),
                                  fda_ ? L("Accordé : Glimbo peut tout mesurer, Corbeille comprise.")
                                       : L("Pas encore accordé : la Corbeille ne peut pas être vidée d'ici."),
                                  fda_, access, w);
    fdaRow->setObjectName(QStringLiteral("accessRow"));
    col->addWidget(fdaRow);
  }
  col->addWidget(new SettingRow("hand.wave"_sym, L("Accueil"), L("Revois la présentation et les autorisations, pas à pas."),
                                std::nullopt,
                                secondary(L("Revoir l'accueil"), "arrow.counterclockwise"_sym, "showOnboarding",
                                          [] {
                                            // The step is set before the flow is asked for, so
                                            // whatever reacts to the second call already finds
                                            // step 0.
                                            Prefs::shared().setOnboardingStartStep(0);
                                            Prefs::shared().setShowOnboarding(true);
                                            Prefs::bringMainWindow();
                                          }),
                                w));
  return w;
}

QWidget* SettingsView::alerts(QWidget* parent) {
  auto* w = new QWidget(parent);
  QVBoxLayout* col = column(w, 12);
  NotifAccess& notif = NotifAccess::shared();
  // Left null, it gives a row that only states the permission, without a button.
  QWidget* ask = nullptr;
  const bool denied = notif.status() == NotifAccess::Status::denied;
  // Refused notifications are allowed in a settings page only where the desktop has one; with no
  // service answering there is nothing to allow.
  if (notif.canAsk() && (!denied || SystemPanes::hasNotificationsPane()))
    ask = secondary(denied ? L("Ouvrir les Réglages") : L("Autoriser"), std::nullopt, "notifButton",
                    [] { NotifAccess::shared().request(); });
  auto* notifRow = new SettingRow("bell.badge"_sym, L("Notifications"), notif.stateText(), notif.granted(), ask, w);
  notifRow->setObjectName(QStringLiteral("notifRow"));
  col->addWidget(notifRow);

  col->addWidget(sectionLabel(L("CHAQUE ALERTE"), w));

  Prefs& prefs = Prefs::shared();
  struct Switch {
    Symbol icon;
    QString title, detail;
    const char* name;
    bool on;
    // Pointer to the setter of this alert, so one loop can serve the whole table and a new alert
    // needs only one more entry.
    void (Prefs::*set)(bool);
  };
  const Switch switches[] = {
      {"memorychip"_sym, L("Mémoire presque pleine"), L("Quand elle dépasse 90 % pendant 2 minutes."), "alertMemory",
       prefs.alertMemory(), &Prefs::setAlertMemory},
      {"internaldrive"_sym, L("Disque presque plein"), L("Quand il reste moins de 10 % d'espace libre."), "alertDisk",
       prefs.alertDisk(), &Prefs::setAlertDisk},
      {"arrow.triangle.2.circlepath"_sym, L("Redémarrage conseillé"), L("Quand ton Mac n'a pas redémarré depuis 7 jours."),
       "alertRestart", prefs.alertRestart(), &Prefs::setAlertRestart},
      {"thermometer.high"_sym, L("Mac qui chauffe"), L("Quand macOS ralentit la puce pour la refroidir."), "alertHeat",
       prefs.alertHeat(), &Prefs::setAlertHeat},
  };
  for (const Switch& s : switches) {
    // Copied out because the table is local and gone by the time a pill is clicked.
    const bool on = s.on;
    const auto set = s.set;
    col->addWidget(new SettingRow(s.icon, s.title, s.detail, std::nullopt,
                                  toggle(on, s.name, [on, set] { (Prefs::shared().*set)(!on); }), w));
  }
  return w;
}

QWidget* SettingsView::updates(QWidget* parent) {
  auto* w = new QWidget(parent);
  QVBoxLayout* col = column(w, 12);
  // With its own updater the program gets two switches and a check button, and the function
  // returns from this branch; what follows is for copies without one.
  if (facts_.selfUpdate) {
    Updater& up = Updater::shared();
    col->addWidget(new SettingRow("arrow.clockwise"_sym, L("Vérifier automatiquement"),
                                  L("Glimbo regarde s'il existe une nouvelle version peu après l'ouverture, puis toutes les heures."),
                                  std::nullopt,
                                  toggle(up.automaticallyChecks(), "autoCheck",
                                         [] { Updater::shared().setAutomaticallyChecks(!Updater::shared().automaticallyChecks()); }),
                                  w));
    col->addWidget(new SettingRow("arrow.down.circle"_sym, L("Installer automatiquement"),
                                  L("La nouvelle version s'installe toute seule, au prochain lancement."), std::nullopt,
                                  toggle(up.automaticallyInstalls(), "autoInstall",
                                         [] { Updater::shared().setAutomaticallyInstalls(!Updater::shared().automaticallyInstalls()); }),
                                  w));
    // lastCheck is optional: with no past check the row says so instead of showing a date. The
    // button is drawn disabled while no check can start, and its action tests again, as that may
    // have changed since the pane was built.
    auto* version = new SettingRow(
        "shippingbox"_sym, L("Version installée : %@", AppBundle::version()),
        up.lastCheck ? L("Dernière vérification : %@", lastCheckText(*up.lastCheck)) : L("Pas encore vérifiée."), std::nullopt,
        secondary(L("Rechercher une mise à jour"), "magnifyingglass"_sym, "checkNow",
                  [] {
                    if (Updater::shared().canCheckForUpdates) Updater::shared().checkForUpdates();
                  },
                  {.disabled = !up.canCheckForUpdates}),
        w);
    version->setObjectName(QStringLiteral("versionRow"));
    col->addWidget(version);
    return w;
  }
  // Nothing updates the program by itself here: the tab says so, and where this machine's
  // updates come from, each source only where its tool is installed.
  auto* version = new SettingRow("shippingbox"_sym, L("Version installée : %@", AppBundle::version()),
                                 L("Cette copie de Glimbo ne se met pas à jour toute seule."), std::nullopt, nullptr, w);
  version->setObjectName(QStringLiteral("versionRow"));
  col->addWidget(version);
  col->addWidget(sectionLabel(L("D'OÙ VIENNENT LES MISES À JOUR"), w));
  // This source and the next are independent and may both be listed; the sentence at the end
  // appears only when neither is.
  if (facts_.flatpak) {
    auto* row = new SettingRow("square.grid.2x2"_sym, L("Applications Flatpak"),
                               L("Flatpak les met à jour. Glimbo te montre leurs nouvelles versions dans Mises à jour."),
                               std::nullopt, nullptr, w);
    row->setObjectName(QStringLiteral("flatpakSource"));
    col->addWidget(row);
  }
  if (facts_.packages != SettingsFacts::Packages::none) {
    // Anything other than packageKit reads as apt here, so a further tool would need its own name.
    const QString tool = facts_.packages == SettingsFacts::Packages::packageKit ? QStringLiteral("PackageKit") : QStringLiteral("apt");
    auto* row = new SettingRow("shippingbox.fill"_sym, L("Paquets du système"),
                               L("Glimbo lit leurs mises à jour en attente avec %@.", tool), std::nullopt, nullptr, w);
    row->setObjectName(QStringLiteral("packagesSource"));
    col->addWidget(row);
  }
  if (!facts_.flatpak && facts_.packages == SettingsFacts::Packages::none) {
    QLabel* none = Kit::label(L("Je ne trouve ici aucun moyen de lire les mises à jour du système."), 12, Theme::regular,
                              Palette::textFaint, true, w);
    none->setObjectName(QStringLiteral("noUpdateSource"));
    col->addWidget(none);
  }
  return w;
}

QString SettingsView::systemLanguageWord() {
  // The demonstration's system speaks the demonstration's language, not this machine's.
  if (Demo::active) return I18n::english ? QStringLiteral("English") : QStringLiteral("Français");
  // resolve() answers true for English, so any other answer is worded as French.
  return I18n::resolve(AppLanguage::system) ? QStringLiteral("English") : QStringLiteral("Français");
}

QWidget* SettingsView::language(QWidget* parent) {
  auto* w = new QWidget(parent);
  QVBoxLayout* col = column(w, 16);
  col->addWidget(new SettingRow("globe"_sym, L("Langue de Glimbo"), L("Le changement est immédiat, pas besoin de relancer."),
                                std::nullopt, nullptr, w));
  // The two language names are not translated, so a user can find theirs even in a window they
  // cannot read. The values are the enum as int, which the handler below turns back.
  const QList<PillPicker::Option> options = {
      {QVariant::fromValue(int(AppLanguage::system)), L("Système")},
      {QVariant::fromValue(int(AppLanguage::fr)), QStringLiteral("Français")},
      {QVariant::fromValue(int(AppLanguage::en)), QStringLiteral("English")},
  };
  // The demonstration follows its system, whose language it shows; never this machine's choice.
  const AppLanguage shown = demoEnglish() ? AppLanguage::en : Demo::active ? AppLanguage::system : LangState::shared().choice();
  auto* picker = new PillPicker(options, int(shown), w);
  picker->setObjectName(QStringLiteral("languagePicker"));
  connect(picker, &PillPicker::picked, this, [picker](const QVariant& v) {
    if (demoEnglish()) {
      // The demonstration keeps English whatever is tapped.
      QTimer::singleShot(0, picker, [picker] { picker->setSelection(int(AppLanguage::en)); });
      return;
    }
    // Choosing rebuilds every window in the new language, this one included: after this click.
    const auto choice = AppLanguage(v.toInt());
    // The context is qApp and not the view, which this change may destroy; the lambda holds
    // nothing but the choice.
    QTimer::singleShot(0, qApp, [choice] { LangState::shared().setChoice(choice); });
  });
  col->addWidget(picker, 0, Qt::AlignLeft);
  QLabel* note = Kit::label(
      L("« Système » suit la langue de ton Mac : français s'il est en français, anglais sinon. En ce moment : %@.",
        systemLanguageWord()),
      12, Theme::regular, Palette::textFaint, true, w);
  note->setObjectName(QStringLiteral("languageNote"));
  col->addWidget(note);
  return w;
}

void SettingsView::copyDiagnostics() {
  QClipboard* cb = QGuiApplication::clipboard();
  cb->clear();
  cb->setText(AppBundle::diagnostics());
  // Set before the rebuild, which reads it to show "Copié" with a check mark.
  copied_ = true;
  rebuildPane();
  // Each copy schedules its own reset.
  QPointer<SettingsView> self(this);
  // With copies at 0 s and 1.5 s, the first timer puts the label back at 2 s, and the second finds
  // nothing to do at 3.5 s.
  QTimer::singleShot(2000, this, [self] {
    if (!self || !self->copied_) return;
    self->copied_ = false;
    // On another tab clearing the flag is enough, as about() reads it the next time it is built.
    if (self->tab_ == SettingsTab::about) self->rebuildPane();
  });
}

QWidget* SettingsView::about(QWidget* parent) {
  auto* w = new QWidget(parent);
  QVBoxLayout* col = column(w, 14);

  auto* header = new QWidget(w);
  auto* hrow = new QHBoxLayout(header);
  hrow->setContentsMargins(0, 0, 0, 0);
  hrow->setSpacing(18);
  hrow->addWidget(new ZibouView(ZibouMood::content, 96, header));
  auto* hcol = new QVBoxLayout;
  hcol->setSpacing(4);
  hcol->addWidget(new Wordmark(28, Qt::white, header), 0, Qt::AlignLeft);
  // A build without its own number says only its version.
  const QString build = AppBundle::build();
  const QString versionText = build == QLatin1String("0") ? L("Version %@", AppBundle::version())
                                                          : L("Version %@ (build %@)", AppBundle::version(), build);
  QLabel* version = Kit::label(versionText, 13, Theme::medium, Palette::textSoft, false, header);
  version->setObjectName(QStringLiteral("versionLine"));
  hcol->addWidget(version);
  hcol->addWidget(Kit::label(L("Ton Mac, net et rapide"), 12, Theme::regular, Palette::textFaint, false, header));
  hrow->addLayout(hcol);
  hrow->addStretch(1);
  col->addWidget(header);

  auto* card = new Card(16, false, w);
  card->setObjectName(QStringLiteral("supportCard"));
  auto* inner = new QWidget(card);
  QVBoxLayout* ccol = column(inner, 10);
  ccol->addWidget(Kit::label(L("Un souci, une idée ?"), 14, Theme::semibold, Qt::white, false, inner));
  // The mail, its explanation, the address and the links exist only where the build gives
  // their addresses.
  const AppBundle::Vendor& vendor = facts_.vendor;
  if (!vendor.report.isEmpty())
    ccol->addWidget(Kit::label(L("Le mail s'ouvre avec ta version, ton macOS et ton modèle de Mac déjà écrits. Ajoute juste ce qui s'est passé."),
                               12, Theme::regular, Palette::textSoft, true, inner));
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  if (!vendor.report.isEmpty()) {
    // The address is copied into the action, so the button does not refer back to facts_ when
    // clicked.
    auto* report = new PrimaryButton(L("Signaler un problème"), {},
                                     [address = vendor.report] { AppBundle::reportProblem(address); }, inner);
    report->setObjectName(QStringLiteral("reportProblem"));
    row->addWidget(report);
  }
  QPointer<SettingsView> self(this);
  // Its action rebuilds the pane that holds this same button. The old pane is deleted only later,
  // so the click can finish, and the new button takes its look from copied_.
  auto* copy = new SecondaryButton(copied_ ? L("Copié") : L("Copier les infos"),
                                   copied_ ? "checkmark"_sym : "doc.on.clipboard"_sym, {},
                                   [self] {
                                     if (self) self->copyDiagnostics();
                                   },
                                   inner);
  copy->setObjectName(QStringLiteral("copyDiagnostics"));
  row->addWidget(copy);
  row->addStretch(1);
  if (!vendor.support.isEmpty()) {
    QLabel* address = Kit::label(vendor.support, 11, Theme::regular, Palette::textFaint, false, inner);
    address->setObjectName(QStringLiteral("supportAddress"));
    // A label's text cannot be selected unless this is set; with it the address can be marked and
    // copied by hand.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(address);
  }
  ccol->addLayout(row);
  card->addWidget(inner);
  col->addWidget(card);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(16);
  // `pages` exists only inside this block, and link() copies the address it is given. With no site
  // page the footer holds just the name.
  if (const AppLinks::Pages pages = AppLinks::pages(vendor.site); !pages.site.isEmpty()) {
    footer->addWidget(link(L("Mentions légales"), pages.legal, "linkLegal", w));
    footer->addWidget(link(L("Confidentialité"), pages.privacy, "linkPrivacy", w));
    footer->addWidget(link(L("Licence d'utilisation"), pages.license, "linkLicense", w));
    footer->addWidget(link(L("Site"), pages.site, "linkSite", w));
  }
  // Keeps the name at the right edge, with or without links before it.
  footer->addStretch(1);
  footer->addWidget(Kit::label(QStringLiteral("© Glimbo"), 11, Theme::regular, Palette::textFaint, false, w));
  col->addLayout(footer);
  return w;
}
