/*
 * Builds the privacy page from the two models and turns clicks into calls on them. The page is not
 * updated piece by piece: each change of the privacy model, of the extension list or of a fold
 * state calls rebuild(), which creates the cards again. Whatever must outlast a rebuild therefore
 * lives in the view's fields or in the models, not in the widgets. Cleaning goes from the button
 * through a confirmation sheet to the model, whose signals bring the result back as another
 * rebuild.
 */
#include "Privacy/PrivacyView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Activity/ActivityModel.h"
#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Core/Demo.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyViewParts.h"

using namespace PrivacyParts;

PrivacyView::PrivacyView(PrivacyModel& model, ActivityModel& activity, Section s, QWidget* parent)
    : QWidget(parent), model_(model), activity_(activity), s_(s) {
  setObjectName(QStringLiteral("privacyView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&model_, &PrivacyModel::changed, this, &PrivacyView::modelChanged);
  // The activity model publishes often; only a change of its extensions touches this screen.
  connect(&activity_, &ActivityModel::changed, this, [this] {
    // shownExtensions_ is the list the page was last built with, renewed by rebuild(), so the
    // comparison is with what is on screen.
    if (activity_.extensions() != shownExtensions_) rebuild();
  });
  rebuild();
}

void PrivacyView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored. Only a show made by the application itself checks the reading's age.
  if (!e->spontaneous()) model_.loadIfStale();
}

void PrivacyView::modelChanged() { rebuild(); }

void PrivacyView::setShowOptions(bool on) {
  showOptions_ = on;
  rebuild();
}

void PrivacyView::setShowAllExt(bool on) {
  showAllExt_ = on;
  rebuild();
}

void PrivacyView::toggleService(const QString& key) {
  // The open services are remembered by key, so a row stays unfolded when rebuild() replaces its
  // widgets.
  if (openServices_.contains(key)) openServices_.remove(key);
  else openServices_.insert(key);
  rebuild();
}

// ---- Derived values ----

qint64 PrivacyView::selectedTotal(const PrivacyModel& model) {
  // Follows the rule by which clean() picks its targets: selected and readable. With 300 and 50
  // bytes planned for two ticked browsers and a third that needs access, the total is 350, even if
  // the third is ticked.
  qint64 total = 0;
  for (const BrowserData& b : model.browsers())
    if (model.selected().contains(b.key()) && !b.needsAccess) total += model.plannedSize(b);
  return total;
}

QList<BrowserData> PrivacyView::shownBrowsers(const PrivacyModel& model) {
  QList<BrowserData> out;
  // Under the options in force: a browser with nothing they would take is not listed.
  for (const BrowserData& b : model.browsers())
    if (b.needsAccess || model.plannedSize(b) > 0) out << b;
  return out;
}

QString PrivacyView::cleanMessage(bool wipeCookies) {
  QString m = L("Tout part à la Corbeille : tu peux le remettre depuis l'Historique tant qu'elle n'est pas vidée.");
  if (wipeCookies) m += u' ' + L("Tu seras déconnecté des sites.");
  return m;
}

// ---- Page ----

void PrivacyView::rebuild() {
  // Both snapshots are taken before the cards are built. The running browsers are asked for once
  // per rebuild, so the warning, the row labels and the button state agree with each other.
  running_ = model_.runningIDs();
  shownExtensions_ = activity_.extensions();
  body_.rebuild(22, [this](QVBoxLayout* col) {
    col->addWidget(new SectionHeader(s_, readingLine(), body_.widget()));
    col->addWidget(browsersCard());
    col->addWidget(accessCard());
    col->addWidget(reviewCard());
    col->addStretch(1);
  });
}

QWidget* PrivacyView::readingLine() {
  // Browsers write their caches again: the reading's age, and a way to read again (F5 presses it).
  QHBoxLayout* row = nullptr;
  QWidget* w = hrow(body_.widget(), 10, &row);
  // Before the first reading there is no date, and the row holds the button alone.
  if (model_.lastScan()) {
    QLabel* when = Kit::label(L("Analysé %@", Ago::text(*model_.lastScan())), 13, Theme::regular, Palette::textFaint, false, w);
    when->setObjectName(QStringLiteral("scannedLabel"));
    row->addWidget(when, 0, Qt::AlignVCenter);
  }
  // The button is off during a reading, when load() would ignore it, and during a cleaning, which
  // starts its own reading at the end.
  auto* again = new SecondaryButton(L("Actualiser"), std::nullopt, {.disabled = model_.measuring() || model_.cleaning()},
                                    [this] { model_.load(); }, w);
  again->setObjectName(QStringLiteral("refreshButton"));
  row->addWidget(again, 0, Qt::AlignVCenter);
  return w;
}

QWidget* PrivacyView::browsersCard() {
  Card* card = cardWithStack(body_.widget(), "browsersCard");
  const qint64 total = selectedTotal(model_);
  // Uses the snapshot from rebuild() and not a new query, so this list matches the labels on the
  // rows below.
  const QList<BrowserData> open = model_.openSelected(running_);

  QHBoxLayout* head = nullptr;
  QWidget* h = hrow(card, 8, &head);
  head->addWidget(titleBlock(L("Navigateurs"),
                             L("Je vide ce qu'ils gardent en réserve. Tes mots de passe, favoris et extensions ne bougent pas."), h),
                  1, Qt::AlignVCenter);
  // With nothing to clean the button reads plainly, not "Nettoyer Rien".
  const QString title = model_.cleaning() ? L("Nettoyage…") : total > 0 ? L("Nettoyer %@", Fmt::bytes(total)) : L("Nettoyer");
  // The button is off in the cases where clean() would refuse or have nothing to take. The model
  // still checks for open browsers when the cleaning starts, since this state is only as recent as
  // the last rebuild.
  auto* clean = new PrimaryButton(title, {.disabled = model_.cleaning() || total == 0 || !open.isEmpty()},
                                  [this] { askClean(); }, h);
  clean->setObjectName(QStringLiteral("cleanButton"));
  head->addWidget(clean, 0, Qt::AlignVCenter);
  card->addWidget(h);

  const QList<BrowserData> shown = shownBrowsers(model_);
  // The waiting view appears only while there is no list at all. During a later reading the
  // previous browsers stay on screen until the new ones are published.
  if (model_.measuring() && model_.browsers().isEmpty()) {
    auto* scanning = new ScanningView(L("Je mesure tes navigateurs…"), card);
    scanning->setObjectName(QStringLiteral("browsersScanning"));
    card->addWidget(scanning);
    return card;
  }
  if (shown.isEmpty()) {
    QLabel* allClean = body13(L("Tes navigateurs sont déjà propres."), Palette::textSoft, card);
    allClean->setObjectName(QStringLiteral("browsersClean"));
    card->addWidget(allClean);
    // A cleaning that took everything still says what it moved and where to get it back.
    addResultNote(card);
    return card;
  }

  QVBoxLayout* rows = nullptr;
  QWidget* list = vstack(card, 0, &rows);
  list->setObjectName(QStringLiteral("browserList"));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    rows->addWidget(browserRow(shown[i], running_.contains(shown[i].key())));
    // A divider goes between rows and not after the last one: three browsers get two dividers.
    if (i + 1 < shown.size()) rows->addWidget(new Divider(list));
  }
  card->addWidget(list);

  // One open browser is named, several are only counted, and the button's text follows the same
  // split.
  if (!open.isEmpty()) {
    QHBoxLayout* warn = nullptr;
    QWidget* w = hrow(card, 12, &warn);
    w->setObjectName(QStringLiteral("openWarning"));
    QLabel* text = body13(open.size() == 1 ? L("%@ est ouvert : ferme-le pour nettoyer.", open.first().title())
                                           : L("%@ navigateurs sont ouverts : ferme-les pour nettoyer.", open.size()),
                          Palette::warn, w);
    text->setObjectName(QStringLiteral("openWarningText"));
    warn->addWidget(text, 1, Qt::AlignVCenter);
    auto* close = new SecondaryButton(open.size() == 1 ? L("Fermer") : L("Tout fermer"), std::nullopt, {},
                                      [this, open] {
                                        // The list is captured by value because the click comes
                                        // long after this function has returned. Each quit()
                                        // schedules its own change signal, so closing three
                                        // browsers leads to three later rebuilds, each of which
                                        // looks again at what still runs.
                                        for (const BrowserData& b : open) model_.quit(b);
                                      },
                                      w);
    close->setObjectName(QStringLiteral("closeBrowsers"));
    warn->addWidget(close, 0, Qt::AlignVCenter);
    card->addWidget(w);
  }

  card->addWidget(optionsBox());

  addResultNote(card);
  return card;
}

void PrivacyView::addResultNote(Card* card) {
  // The model drops its result when a new reading starts, so the note lasts until then and needs
  // no timer here.
  if (!model_.result()) return;
  auto* note = new HelpNote(*model_.result(), model_.resultFailed() ? Palette::warn : Palette::good, card);
  note->setObjectName(QStringLiteral("resultNote"));
  card->addWidget(note);
}

QWidget* PrivacyView::browserRow(const BrowserData& b, bool open) {
  QHBoxLayout* row = nullptr;
  QWidget* w = hrow(body_.widget(), 12, &row);
  w->setObjectName(QStringLiteral("browserRow"));
  w->setMinimumHeight(44);
  // The icon the desktop shows for the browser comes from its desktop entry; without one, a globe.
  // A demonstration browser has the one picture every other screen gives it.
  if (Demo::active || (b.appPath && b.appPath->endsWith(QLatin1String(".desktop")))) {
    auto* pic = new QLabel(w);
    pic->setObjectName(QStringLiteral("browserIcon"));
    pic->setFixedSize(26, 26);
    pic->setScaledContents(true);
    // The path is dereferenced only outside demonstration mode, where the condition above has
    // already established that it is set and names a desktop entry. The picture is requested at 32
    // and scaled down into the 26 pixel label.
    pic->setPixmap(Demo::active ? Icons::demoApp(b.name, 32) : Icons::forFile(*b.appPath, 32));
    row->addWidget(pic, 0, Qt::AlignVCenter);
  } else {
    auto* globe = new SymbolView("globe"_sym, 20, Palette::textSoft, w);
    globe->setObjectName(QStringLiteral("browserGlobe"));
    globe->setBox({26, 26});
    row->addWidget(globe, 0, Qt::AlignVCenter);
  }

  QVBoxLayout* tl = nullptr;
  QWidget* texts = vstack(w, 2, &tl);
  QLabel* name = Kit::label(b.title(), 13, Theme::semibold, Qt::white, false, texts);
  name->setObjectName(QStringLiteral("browserName"));
  tl->addWidget(name);
  // Missing access comes before the open state: such a browser shows the access text even while it
  // runs, and further down it gets an access button in place of an amount and a check box.
  if (b.needsAccess) {
    tl->addWidget(body13(L("Pour Safari, Glimbo a besoin de l'accès complet au disque."), Palette::textSoft, texts));
  } else if (open) {
    QLabel* o = Kit::label(L("Ouvert"), 13, Theme::regular, Palette::textFaint, false, texts);
    o->setObjectName(QStringLiteral("openLabel"));
    tl->addWidget(o);
  }
  row->addWidget(texts, 1, Qt::AlignVCenter);

  if (b.needsAccess) {
    auto* access = new SecondaryButton(L("Donner l'accès"), std::nullopt, {}, [] { Disk::openFullDiskAccessSettings(); }, w);
    access->setObjectName(QStringLiteral("giveAccess"));
    row->addWidget(access, 0, Qt::AlignVCenter);
  } else {
    // The amount follows the current options but not the tick, so an unticked browser still shows
    // what it would give. The rows can therefore add up to more than the total on the clean
    // button.
    QLabel* amount = Kit::label(Fmt::bytes(model_.plannedSize(b)), 13, Theme::regular, Palette::textSoft, false, w);
    amount->setObjectName(QStringLiteral("browserAmount"));
    row->addWidget(amount, 0, Qt::AlignVCenter);
    auto* box = new Checkbox(model_.selected().contains(b.key()), Palette::framboise, w);
    box->setObjectName(QStringLiteral("browserCheck"));
    // The key is copied for the connection because b refers to an element of a list that is local
    // to browsersCard() and gone by the time the box is toggled.
    const QString id = b.key();
    connect(box, &Checkbox::toggled, this, [this, id](bool on) { model_.setSelected(id, on); });
    row->addWidget(box, 0, Qt::AlignVCenter);
  }
  return w;
}

QWidget* PrivacyView::optionsBox() {
  QVBoxLayout* col = nullptr;
  QWidget* box = vstack(body_.widget(), 8, &col);
  box->setObjectName(QStringLiteral("cleanOptions"));
  auto* disclosure = new Disclosure(L("Ce que je nettoie"), showOptions_, box);
  disclosure->setObjectName(QStringLiteral("optionsDisclosure"));
  connect(disclosure, &QAbstractButton::clicked, this, [this] { setShowOptions(!showOptions_); });
  // Receives the same action as the click, plus a function that reads showOptions_ at the time it
  // is called, so both ways of unfolding share one state.
  KeyRows::make(disclosure, [this] { setShowOptions(!showOptions_); }, [this] { return showOptions_; }, L("Ce que je nettoie"));
  col->addWidget(disclosure, 0, Qt::AlignLeft);
  // Folded, the box holds only its heading. The option rows are created when it is open and take
  // their ticks from the model, so folding loses no choice.
  if (!showOptions_) return box;
  col->addWidget(toggle(L("Fichiers temporaires"), L("Ils se recréent seuls. Rien ne change pour toi."), model_.wipeCaches(),
                        [this](bool on) { model_.setWipeCaches(on); }, box));
  col->addWidget(toggle(L("Cookies"), L("Tu seras déconnecté des sites et tu devras te reconnecter."), model_.wipeCookies(),
                        [this](bool on) { model_.setWipeCookies(on); }, box));
  col->addWidget(toggle(L("Historique"), L("La liste des sites visités. Celui de Safari peut revenir depuis tes autres appareils."),
                        model_.wipeHistory(), [this](bool on) { model_.setWipeHistory(on); }, box));
  return box;
}

QWidget* PrivacyView::toggle(const QString& title, const QString& explanation, bool on, std::function<void(bool)> set,
                             QWidget* parent) {
  QHBoxLayout* row = nullptr;
  QWidget* w = hrow(parent, 10, &row);
  w->setObjectName(QStringLiteral("optionRow"));
  QVBoxLayout* tl = nullptr;
  QWidget* texts = vstack(w, 2, &tl);
  tl->addWidget(Kit::label(title, 13, Theme::regular, Qt::white, false, texts));
  tl->addWidget(body13(explanation, Palette::textFaint, texts));
  row->addWidget(texts, 1, Qt::AlignTop);
  auto* box = new Checkbox(on, Palette::framboise, w);
  box->setObjectName(QStringLiteral("optionCheck"));
  // The connection is made after the box has received its initial state, so only later toggles
  // reach the setter. The setter is moved into the connection, which keeps it for as long as the
  // box can emit.
  connect(box, &Checkbox::toggled, this, [set = std::move(set)](bool v) { set(v); });
  row->addWidget(box, 0, Qt::AlignTop);
  return w;
}

void PrivacyView::askClean() {
  // The pointer clears itself when the sheet is destroyed. While a sheet still exists, another
  // request does nothing, so two confirmations cannot be stacked.
  if (confirmation_) return;
  confirmClean_ = true;
  // The cookie warning reflects the option at the moment of asking. Cancelling has an empty
  // action; only the main button calls clean(), which reads the options and the selection again.
  Sheet* sheet = Kit::confirm(this, L("Nettoyer les navigateurs ?"), cleanMessage(model_.wipeCookies()),
                              {{L("Annuler"), Kit::SheetButton::cancel, {}},
                               {L("Nettoyer"), Kit::SheetButton::main, [this] { model_.clean(); }}});
  sheet->setObjectName(QStringLiteral("cleanConfirmation"));
  // Closed by a button or by Escape, the confirmation is over (it goes with the screen otherwise).
  connect(sheet, &Sheet::finished, this, [this] { confirmClean_ = false; });
  confirmation_ = sheet;
}
