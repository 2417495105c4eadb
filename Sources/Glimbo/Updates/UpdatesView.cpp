/*
 * Turns the state of UpdatesModel into the updates screen: a header with the check button, a card
 * of applications, a store card where there is a software center, a card for the system, and two
 * sheets. Data flows one way: each `changed` from the model rebuilds the cards and then brings the
 * log sheet in line, while clicks call the model and wait for its next signal to show their
 * effect. An upgrade passes from a row's button through the confirmation sheet to the model. The
 * log sheet outlives rebuilds, so text being read stays in place while the cards behind it are
 * replaced.
 */
#include "Updates/UpdatesView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"
#include "Platform/Platform.h"

namespace {

// The log's rounded well.
class LogWell : public QWidget {
 public:
  explicit LogWell(QWidget* parent) : QWidget(parent) {}

 protected:
  // Paints a faint white fill with corners of radius 10 over the whole widget; the text edit laid
  // on top has a transparent background so that this shape shows through.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Theme::white(0.04));
  }
};

// A stack of a title over a wrapping text.
QWidget* titled(const QString& title, QLabel* text, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  col->addWidget(Kit::label(title, 13, Theme::semibold, Qt::white, false, w));
  // The label may come without a parent: it is handed to the new widget here, so callers can
  // create it before the stack exists and keep their pointer to it.
  text->setParent(w);
  col->addWidget(text);
  return w;
}

}  // namespace

// The page must exist before body_ gets it as holder, and both before the first rebuild. That
// first rebuild and sync are done by hand because changes made before the connection send no
// signal here; a log the model already shows thus opens with the view. The model is held by
// reference and has to outlive the view, and the connection ends with the view since `this` is its
// context.
UpdatesView::UpdatesView(UpdatesModel& model, Section s, QWidget* parent) : QWidget(parent), model_(model), s_(s) {
  setObjectName(QStringLiteral("updatesView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&model_, &UpdatesModel::changed, this, [this] {
    rebuild();
    syncLogSheet();
  });
  rebuild();
  syncLogSheet();
}

// Spontaneous show events come from the window system, such as a window restored from the dock,
// and start nothing. The test on lastScan keeps a mere visit to the screen from launching programs
// and fetching feeds again.
void UpdatesView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Coming back shows the last results; only a screen that never saw a check starts one.
  if (!e->spontaneous() && !model_.lastScan()) model_.scan();
}

// The sentence for an empty list, so the order of tests matters: an empty list means up to date
// once the other reasons are ruled out. With 12 feeds found and 0 checked the text blames the
// connection; with 12 found and 9 checked it says that all is up to date among 9.
QString UpdatesView::appsText(const UpdatesModel& m) {
  if (!m.lastScan()) return L("Pas encore vérifié.");
  // Nothing could be checked: saying that everything is up to date would claim what nobody read.
  if (m.noSource())
    return L("Je n'ai trouvé ici aucune source de mises à jour pour tes apps : ni annonce de mise à jour, ni Flatpak, ni Homebrew.");
  if (m.checkedCount() == 0 && m.feedCount() > 0)
    return L("Impossible de vérifier les mises à jour de tes apps. Vérifie ta connexion, puis clique sur Vérifier.");
  return L("Tout est à jour parmi les %@ apps que je peux vérifier.", m.checkedCount());
}

// The first true state wins. A running check comes first, so an earlier error or result is hidden
// until the new answer arrives, and a failure comes before systemChecked so that an empty list
// left by it is not read as up to date.
QString UpdatesView::systemText(const UpdatesModel& m) {
  if (m.systemScanning()) return L("macOS cherche ses mises à jour. Ça peut prendre une minute…");
  if (m.systemUnavailable()) return L("Je ne trouve ici aucun moyen de lire les mises à jour du système.");
  if (m.systemError()) return L("macOS n'a pas répondu à temps. Ouvre Mise à jour de logiciels pour vérifier.");
  if (m.systemChecked())
    return m.system().isEmpty()       ? L("macOS est à jour.")
           : m.system().size() == 1 ? L("Une mise à jour de macOS est disponible.")
                                    : L("%@ mises à jour du système sont disponibles.", m.system().size());
  return L("Pas encore vérifié.");
}

// Zero would take the plural sentence, but appsCard asks for this text when the list has rows.
QString UpdatesView::countText(qsizetype rows) {
  return rows == 1 ? L("1 app a une nouvelle version.") : L("%@ apps ont une nouvelle version.", rows);
}

QString UpdatesView::detailsText(const AppUpdate& row) {
  // "Homebrew" is a name: the same in every language.
  const QString where = row.source.kind == AppUpdate::Source::brew ? QStringLiteral("Homebrew")
                        : row.source.flatpak()                     ? QStringLiteral("Flatpak")
                                                                   : L("mise à jour intégrée");
  return L("%@ installée, %@ disponible", row.installed, row.available) + QStringLiteral(" · ") + where;
}

void UpdatesView::rebuild() {
  // The labels and rows of the previous build are about to be replaced, so the pointers to them
  // are dropped first. appsSummary_ stays null while a check runs with no rows, since the card
  // then holds a progress view in its place.
  appsSummary_ = nullptr;
  systemSummary_ = nullptr;
  rows_.clear();
  dividers_.clear();
  body_.rebuild(22, [this](QVBoxLayout* col) {
    // The button tells a check under way until both the applications and the system are read; then
    // when the last one ended.
    const bool checking = model_.checking();
    auto* trailing = new QWidget(body_.widget());
    auto* tr = new QHBoxLayout(trailing);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->setSpacing(10);
    if (!checking && model_.lastScan()) {
      // The later of the two ends is shown: applications at 10:00 and system at 10:05 give 10:05.
      // A system check alone shows no time, because the label needs a finished application check.
      QDateTime last = *model_.lastScan();
      if (model_.lastSystemCheck() && *model_.lastSystemCheck() > last) last = *model_.lastSystemCheck();
      QLabel* when = Kit::label(L("Vérifié %@", Ago::text(last)), 13, Theme::regular, Palette::textFaint, false, trailing);
      when->setObjectName(QStringLiteral("updatesChecked"));
      tr->addWidget(when, 0, Qt::AlignVCenter);
    }
    // Disabled while either half runs; the end of the check reaches this button as a fresh one,
    // built by the rebuild that follows `changed`.
    check_ = new PrimaryButton(checking ? L("Vérification…") : L("Vérifier"), {.disabled = checking},
                               [this] { model_.checkNow(); }, trailing);
    check_->setObjectName(QStringLiteral("updatesCheck"));
    tr->addWidget(check_, 0, Qt::AlignVCenter);
    col->addWidget(new SectionHeader(s_, trailing, body_.widget()));
    col->addWidget(appsCard());
    // The store's card only where a software center can show its updates.
    if (model_.env().softwareCenter) col->addWidget(storeCard());
    col->addWidget(systemCard());
    // Takes up the spare height, so the cards stay at the top of a tall window.
    col->addStretch(1);
  });
}

QWidget* UpdatesView::appsCard() {
  auto* card = new Card(20, false, body_.widget());
  card->setObjectName(QStringLiteral("appsCard"));
  auto* inner = new QWidget(card);
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(Kit::label(L("Tes apps"), 17, Theme::semibold, Qt::white, false, inner));

  const QList<AppUpdate>& apps = model_.apps();
  // The progress view stands in for an empty list. On a later check the rows already known stay
  // visible, and can still be acted on, until the model replaces them.
  if (model_.scanning() && apps.isEmpty()) {
    col->addWidget(new ScanningView(L("Je vérifie tes apps…"), inner));
  } else if (apps.isEmpty()) {
    appsSummary_ = Kit::label(appsText(model_), 13, Theme::regular, Palette::textSoft, true, inner);
    appsSummary_->setObjectName(QStringLiteral("appsSummary"));
    col->addWidget(appsSummary_);
  } else {
    appsSummary_ = Kit::label(countText(apps.size()), 13, Theme::regular, Palette::textSoft, true, inner);
    appsSummary_->setObjectName(QStringLiteral("appsSummary"));
    col->addWidget(appsSummary_);
    auto* list = new QWidget(inner);
    auto* rowsCol = new QVBoxLayout(list);
    rowsCol->setContentsMargins(0, 0, 0, 0);
    rowsCol->setSpacing(0);
    // last() needs a non-empty list, which this branch guarantees. The id is the name and the
    // installed version joined by a bar, and the row that carries it gets no divider under it.
    const QString lastId = apps.last().id();
    for (const AppUpdate& app : apps) {
      QWidget* r = row(app, list);
      rows_ << r;
      rowsCol->addWidget(r);
      if (app.id() != lastId) {
        auto* divider = new Divider(list, Theme::white(0.05), 50);  // indented past the icon
        dividers_ << divider;
        rowsCol->addWidget(divider);
      }
    }
    col->addWidget(list);
  }
  // Names the tool this machine has: Homebrew where it alone was found, Flatpak otherwise.
  const bool brewOnly = model_.brewFound() && !model_.flatpakFound();
  col->addWidget(Kit::label(brewOnly ? L("Je lis les annonces de mise à jour publiques des apps qui en ont (comme elles le font elles-mêmes) et Homebrew s'il est installé. Rien sur toi n'est envoyé.")
                                     : L("Je lis les annonces de mise à jour publiques des apps qui en ont (comme elles le font elles-mêmes) et Flatpak s'il est installé. Rien sur toi n'est envoyé."),
                            13, Theme::regular, Palette::textFaint, true, inner));
  card->addWidget(inner);
  return card;
}

QWidget* UpdatesView::row(const AppUpdate& app, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("updateRow"));
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(6, 8, 6, 8);
  line->setSpacing(12);

  // A demonstration application has the one picture every other screen gives it.
  if (app.path || Demo::active) {
    auto* icon = new QLabel(w);
    icon->setFixedSize(26, 26);
    // The picture is requested at 32 and scaled down to the fixed 26 by 26 box.
    icon->setScaledContents(true);
    // Demonstration mode is tested first because its rows may lack a path; outside it, the
    // condition above guarantees one, so the dereference is valid.
    icon->setPixmap(Demo::active ? Icons::demoApp(app.name, 32) : Icons::forFile(*app.path, 32));
    line->addWidget(icon, 0, Qt::AlignVCenter);
  } else {
    auto* icon = new SymbolView("shippingbox"_sym, 13, Palette::textSoft, w);
    // Same box as a real icon, so the texts of all rows start at the same place.
    icon->setBox(QSize(26, 26));
    line->addWidget(icon, 0, Qt::AlignVCenter);
  }

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(Kit::label(app.name, 13, Theme::semibold, Qt::white, false, w));
  texts->addWidget(Kit::label(detailsText(app), 13, Theme::regular, Palette::textSoft, false, w));
  line->addLayout(texts, 0);
  line->addStretch(1);

  SecondaryButton* button = nullptr;
  if (app.source.kind == AppUpdate::Source::brew || app.source.flatpak()) {
    // One upgrade runs at a time, so a running one disables the button of every Homebrew and
    // Flatpak row, while the wording changes on the row whose token matches. With "alpha" running,
    // the row "alpha" reads "Mise à jour…" and "beta" keeps "Mettre à jour", greyed out. An empty
    // optional equals no token, so with nothing running the rows are all enabled.
    const std::optional<QString>& running = model_.upgrading();
    // The click handler keeps its own copy of the row, as the model's list can change between this
    // build and the click.
    button = new SecondaryButton(running == app.source.token ? L("Mise à jour…") : L("Mettre à jour"), std::nullopt,
                                 {.disabled = running.has_value()}, [this, app] { askUpgrade(app); }, w);
  } else {
    // A feed row is updated by the application itself, so the button just opens the bundle and
    // stays enabled during an upgrade. The path is copied for the same reason as the row above.
    button = new SecondaryButton(L("Ouvrir pour mettre à jour"), "arrow.up.forward.app"_sym, {},
                                 [path = app.path] {
                                   if (path) Platform::openPath(*path);
                                 },
                                 w);
  }
  button->setObjectName(QStringLiteral("rowAction"));
  // One per app: a screen reader says which after the button's word.
  button->setAccessibleDescription(app.name);
  line->addWidget(button, 0, Qt::AlignVCenter);
  return w;
}

QWidget* UpdatesView::storeCard() {
  auto* card = new Card(20, false, body_.widget());
  card->setObjectName(QStringLiteral("storeCard"));
  auto* inner = new QWidget(card);
  auto* line = new QHBoxLayout(inner);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(14);
  QLabel* text = Kit::label(L("Apple ne laisse pas les autres apps lire leurs mises à jour. L'App Store te les montre en un clic."),
                            13, Theme::regular, Palette::textSoft, true);
  line->addWidget(titled(L("Apps de l'App Store"), text, inner), 1, Qt::AlignVCenter);
  // The software center, where the store's apps and the system's updates are.
  auto* open = new SecondaryButton(L("Ouvrir l'App Store"), "arrow.up.forward.app"_sym, {}, [this] {
    // Calling an empty std::function throws, hence the test. The environment is read at the click,
    // not when the card was built.
    if (model_.env().openSoftwareUpdates) model_.env().openSoftwareUpdates();
  }, inner);
  open->setObjectName(QStringLiteral("storeOpen"));
  line->addWidget(open, 0, Qt::AlignVCenter);
  card->addWidget(inner);
  return card;
}

QWidget* UpdatesView::systemCard() {
  auto* card = new Card(20, false, body_.widget());
  card->setObjectName(QStringLiteral("systemCard"));
  auto* inner = new QWidget(card);
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* line = new QHBoxLayout;
  line->setSpacing(14);
  // Created without a parent, as titled() adopts it below.
  systemSummary_ = Kit::label(systemText(model_), 13, Theme::regular, Palette::textSoft, true);
  systemSummary_->setObjectName(QStringLiteral("systemSummary"));
  line->addWidget(titled(L("macOS"), systemSummary_, inner), 1, Qt::AlignVCenter);
  // The software center's one button is the store card's: the system's updates are installed there too.
  col->addLayout(line);
  // A system may have hundreds of pending packages: the first ones, then how many more.
  const qsizetype shown = qMin<qsizetype>(model_.system().size(), maxSystemLines);
  // Copies at most maxSystemLines titles. Were that limit 8, 11 updates would give 8 lines and
  // then "Et 3 autres."; 9 would give "Et une autre.", and 8 or fewer no closing line.
  for (const SystemUpdate& u : model_.system().mid(0, shown)) {
    auto* label = new QWidget(inner);
    auto* l = new QHBoxLayout(label);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new SymbolView("arrow.down.circle"_sym, 13, Qt::white, label), 0, Qt::AlignVCenter);
    // The system's own title, shown as it is.
    l->addWidget(Kit::label(u.title, 13, Theme::regular, Qt::white, false, label), 1, Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("systemUpdate"));
    col->addWidget(label);
  }
  if (const qsizetype more = model_.system().size() - shown; more > 0)
    col->addWidget(Kit::label(more == 1 ? L("Et une autre.") : L("Et %@ autres.", more), 13, Theme::regular,
                              Palette::textSoft, false, inner));
  card->addWidget(inner);
  return card;
}

// Asks before upgrading, one sheet at a time: a second request while a confirmation is open is
// dropped. The row is copied into toUpgrade_, so a rebuild behind the sheet cannot take it away.
void UpdatesView::askUpgrade(const AppUpdate& app) {
  if (confirmation_) return;
  toUpgrade_ = app;
  const QString text =
      app.source.flatpak()
          ? L("Flatpak télécharge la nouvelle version et remplace l'ancienne. Ferme l'app avant si elle est ouverte.")
          : L("Homebrew télécharge la nouvelle version et remplace l'ancienne. Ferme l'app avant si elle est ouverte.");
  // The row is let go as the sheet closes (dismissed by any means, nothing starts); the main
  // button, which runs after that, upgrades the row that was held.
  auto held = std::make_shared<std::optional<AppUpdate>>();
  // The button's action and the finished handler share `held` through a shared pointer, since both
  // run after this function has returned. It starts empty, and the action tests it, so nothing is
  // upgraded unless the closing has filled it first.
  Sheet* sheet = Kit::confirm(this, L("Mettre à jour %@ ?", app.name), text,
                              {{L("Annuler"), Kit::SheetButton::cancel, {}},
                               {L("Mettre à jour"), Kit::SheetButton::main, [this, held] {
                                  if (*held) model_.upgrade(**held);
                                }}});
  sheet->setObjectName(QStringLiteral("upgradeConfirmation"));
  // Runs however the sheet closes. On a cancel the row still moves into `held`, but no action
  // reads it and it is freed with the lambdas; toUpgrade_ is left empty in each case.
  connect(sheet, &Sheet::finished, this, [this, held] {
    *held = std::exchange(toUpgrade_, std::nullopt);
    // Lets the next askUpgrade open a sheet again.
    confirmation_ = nullptr;
  });
  confirmation_ = sheet;
}

// Makes the log sheet match the model and can be called at any time: it closes a sheet that should
// not show, builds one that is missing, then refreshes title, text and running note. Output
// arriving during an upgrade takes the last path alone, so the sheet is built once per opening.
void UpdatesView::syncLogSheet() {
  if (!model_.showLog()) {
    // The finished handler set up below clears the pointers, so a later call finds no sheet to
    // close.
    if (logSheet_) logSheet_->done(0);
    return;
  }
  if (!logSheet_) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("logSheet"));
    // The sheet's panel pads it: the content is the width inside those margins.
    content->setFixedWidth(560 - 2 * Sheet::margin);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    logTitle_ = Kit::label(QString(), 17, Theme::semibold, Qt::white, false, content);
    logTitle_->setObjectName(QStringLiteral("logTitle"));
    col->addWidget(logTitle_);
    auto* well = new LogWell(content);
    auto* wellCol = new QVBoxLayout(well);
    wellCol->setContentsMargins(10, 10, 10, 10);
    logText_ = new QPlainTextEdit(well);
    logText_->setObjectName(QStringLiteral("logText"));
    logText_->setReadOnly(true);
    // The log can be selected for copying but not edited.
    logText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logText_->setFrameShape(QFrame::NoFrame);
    logText_->setFixedHeight(260);
    logText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The same quiet bar as the pages' scroll views.
    logText_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    QFont mono = Theme::font(13);
    mono.setFamily(QStringLiteral("monospace"));
    // The hint and the fixed pitch guide Qt to another fixed-width font where no family is called
    // "monospace", which keeps columns in the tools' output aligned.
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    logText_->setFont(mono);
    QPalette tp = logText_->palette();
    // Both the base colour and the viewport's own filling have to go, or a square background would
    // cover the rounded well.
    tp.setColor(QPalette::Base, Qt::transparent);
    tp.setColor(QPalette::Text, Palette::textSoft);
    logText_->setPalette(tp);
    logText_->viewport()->setAutoFillBackground(false);
    wellCol->addWidget(logText_);
    col->addWidget(well);
    auto* bottom = new QHBoxLayout;
    logRunning_ = Kit::label(L("En cours… Tu peux fermer, la mise à jour continue."), 13, Theme::regular, Palette::textFaint,
                             false, content);
    bottom->addWidget(logRunning_);
    bottom->addStretch(1);
    // The button changes the model and leaves the sheet alone; the sheet closes when `changed`
    // leads back to syncLogSheet.
    auto* close = new PrimaryButton(L("Fermer"), {}, [this] { model_.setShowLog(false); }, content);
    close->setObjectName(QStringLiteral("logClose"));
    bottom->addWidget(close);
    col->addLayout(bottom);
    auto* sheet = new Sheet(this, content);
    sheet->setDefaultButton(close);
    // Closed by Escape or its button, the sheet is closed for the model too; the upgrade goes on.
    connect(sheet, &Sheet::finished, this, [this, sheet] {
      // A sheet that is no longer the current one must not clear the pointers of its successor.
      if (logSheet_ != sheet) return;
      // The pointers are cleared before the model is told, because setShowLog can lead straight
      // back into syncLogSheet: finding no sheet there, it does not close this one a second time.
      logSheet_ = nullptr;
      logText_ = nullptr;
      logRunning_ = nullptr;
      logTitle_ = nullptr;
      model_.setShowLog(false);
    });
    logSheet_ = sheet;
  }
  // Set on each call, as a sheet left open can go from one tool's upgrade to the other's. Any tool
  // name but "Flatpak" gets the Homebrew title.
  logTitle_->setText(model_.logTool() == QLatin1String("Flatpak") ? L("Journal de Flatpak") : L("Journal de Homebrew"));
  // Shown unchanged: the tool's own text.
  if (logText_->toPlainText() != model_.log()) {
    // Replacing the text drops the selection and the scroll position, so it is done when the log
    // differs and not on every change of the model.
    logText_->setPlainText(model_.log());
    // Goes to the newest lines; the maximum is read after the text is set, since it grows with it.
    logText_->verticalScrollBar()->setValue(logText_->verticalScrollBar()->maximum());
  }
  // The note goes as soon as the upgrade ends, while the sheet stays open on the finished log.
  logRunning_->setVisible(model_.upgrading().has_value());
}
