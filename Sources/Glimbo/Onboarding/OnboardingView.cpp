/*
 * Runs the welcome pages as a step number and a replaceable body widget. Each change of step, and
 * each change signalled by the access, notification or launch state, discards the body and builds
 * header, page and footer again from current values, so the pages have no code to update
 * themselves in place. The back and forward buttons go through setStep, which rebuilds first and
 * then adjusts the access polling to the new step. The outcome goes to finish_: true from the last
 * page's analysis button, false from the skip button.
 */
#include "Onboarding/OnboardingView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "Core/Disk.h"
#include "Core/FDAWatcher.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Core/Permissions.h"
#include "Kit/ZibouView.h"
#include "Onboarding/AppRelauncher.h"
#include "Onboarding/FlowParts.h"
#include "Onboarding/SettingsMockup.h"
#include "Onboarding/SystemPanes.h"
#include "Kit/TextButton.h"

namespace {
using FlowParts::wrapped;

// One dot per step shown: the current one wide and pink, passed ones brighter than those ahead.
class StepDots : public QWidget {
 public:
  StepDots(int step, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stepDots"));
    // The dot to light is found by counting the shown steps below the current one. If step 3 is
    // left out, step 5 has four shown steps before it (0, 1, 2, 4) and lights the fifth dot.
    const QList<int> shown = OnboardingView::shownSteps();
    count_ = int(shown.size());
    // A step passed over here sits between the dots around it.
    step_ = int(std::count_if(shown.begin(), shown.end(), [step](int s) { return s < step; }));
    // One wide dot, the remaining narrow ones and the gaps between them: seven dots need 22 + 48 +
    // 36 = 106. The widths and the gap must match those used in paintEvent, or the last dot is cut
    // off.
    setFixedSize(22 + (count_ - 1) * 8 + (count_ - 1) * 6, 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    qreal x = 0;
    for (int i = 0; i < count_; ++i) {
      const qreal w = i == step_ ? 22 : 8;
      p.setBrush(i == step_ ? Palette::sakura : Theme::white(i < step_ ? 0.4 : 0.14));
      p.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
      x += w + 6;
    }
  }

 private:
  int count_ = 0;
  int step_ = 0;
};

// A symbol and a text on a faint capsule.
class Chip : public QWidget {
 public:
  Chip(const Symbol& symbol, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 13, Palette::textSoft, this));
    row->addWidget(Kit::label(text, 13, Theme::regular, Palette::textSoft, false, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.06));
    // A radius of half the height makes the ends full half circles, however tall the text makes
    // the chip.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
};

// The number of an instruction on a raspberry disc.
class NumberDisc : public QWidget {
 public:
  NumberDisc(int n, QWidget* parent) : QWidget(parent), n_(n) { setFixedSize(20, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::framboise);
    p.drawEllipse(QRectF(rect()));
    p.setPen(Qt::white);
    p.setFont(Theme::font(13, Theme::semibold));
    p.drawText(rect(), Qt::AlignCenter, QString::number(n_));
  }

 private:
  int n_;
};

// A centred text kept at most 520 wide inside the 640-wide step content.
// Centred by stretches, not an alignment, so the label gets the height its lines need.
QHBoxLayout* narrow(QLabel* l) {
  l->setFixedWidth(520);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(l);
  row->addStretch(1);
  return row;
}

// A chip described as data, so that the intro pages can be listed in one table before any widget
// exists.
struct ChipText {
  Symbol symbol;
  QString label;
};

QWidget* intro(ZibouMood mood, const QString& title, const QString& text, const QList<ChipText>& chips, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(18);
  col->addWidget(new ZibouView(mood, 150, w), 0, Qt::AlignHCenter);
  col->addWidget(wrapped(title, 28, Theme::semibold, Qt::white, w, Qt::AlignHCenter));
  col->addLayout(narrow(wrapped(text, 13, Theme::regular, Palette::textSoft, w, Qt::AlignHCenter)));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(10);
  for (const ChipText& c : chips) row->addWidget(new Chip(c.symbol, c.label, w));
  col->addLayout(row);
  // Without this alignment the row would take the column's full width and stretch the chips to
  // fill it.
  col->setAlignment(row, Qt::AlignHCenter);
  return w;
}

QWidget* stepTitle(ZibouMood mood, const QString& title, const QString& subtitle, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(new ZibouView(mood, 72, w), 0, Qt::AlignVCenter);
  auto* col = new QVBoxLayout;
  col->setSpacing(6);
  QLabel* t = wrapped(title, 28, Theme::semibold, Qt::white, w);
  t->setObjectName(QStringLiteral("stepTitle"));
  col->addWidget(t);
  col->addWidget(wrapped(subtitle, 13, Theme::regular, Palette::textSoft, w));
  // The text column takes the width left by the mascot, which is the width its labels wrap to.
  row->addLayout(col, 1);
  return w;
}

// Lays out an icon, a title above its state, and an optional control at the right. `good` only
// changes the colour of the state text. `trailing` may be null, and the card then ends with the
// text.
QWidget* choiceCard(const Symbol& icon, const QString& title, const QString& state, bool good, QWidget* trailing,
                    QWidget* parent) {
  auto* card = new Card(18, false, parent);
  auto* inner = new QWidget(card);
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  auto* sym = new SymbolView(icon, 17, Palette::textSoft, inner);
  sym->setBox(QSize(28, 28));
  row->addWidget(sym);
  auto* col = new QVBoxLayout;
  col->setSpacing(3);
  col->addWidget(Kit::label(title, 13, Theme::semibold, Qt::white, false, inner));
  QLabel* s = wrapped(state, 13, Theme::regular, good ? Palette::good : Palette::textSoft, inner);
  s->setObjectName(QStringLiteral("cardState"));
  col->addWidget(s);
  row->addLayout(col, 1);
  row->addSpacing(12);
  if (trailing) {
    // The caller may create the control before the card exists and without a parent; from here on
    // the card's widget tree owns it.
    trailing->setParent(inner);
    row->addWidget(trailing);
  }
  card->addWidget(inner);
  return card;
}

QWidget* numbered(int n, const QString& text, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // Aligned to the top so that the disc stays beside the first line when the text wraps.
  row->addWidget(new NumberDisc(n, w), 0, Qt::AlignTop);
  QLabel* l = wrapped(text, 13, Theme::regular, Palette::textSoft, w);
  l->setContentsMargins(0, 1, 0, 0);
  row->addWidget(l, 1);
  return w;
}
}  // namespace

// Lists step numbers, not positions: when the access step is left out the later steps keep their
// numbers and the list has a gap.
QList<int> OnboardingView::shownSteps() {
  QList<int> out;
  // Where the system has no full-disk-access setting, its step is passed over, as the first
  // launch does.
  const bool access = Disk::hasFullDiskAccessPermission();
  for (int i = 0; i < stepCount; ++i)
    if (i != accessStep || access) out << i;
  return out;
}

// Chooses the forward button from the step and the two grants. A missing grant doesn't block the
// flow: the button stays but becomes secondary, so it does not compete with the page's own primary
// button. From step 6 on a default Forward is returned, because the last page carries its own
// button.
OnboardingView::Forward OnboardingView::forward(int step, bool accessGranted, bool notificationsGranted) {
  if (step >= 6) return {};
  if (step == 3 && !accessGranted) return {Forward::Kind::secondary, L("Plus tard"), false};
  if (step == 4 && !notificationsGranted) return {Forward::Kind::secondary, L("Continuer"), true};
  return {Forward::Kind::primary, L("Continuer"), true};
}

// A null `fda` selects the shared watcher. The watcher is held by reference, so one passed in must
// outlive the view.
OnboardingView::OnboardingView(int initialStep, std::function<void(bool)> finish, FDAWatcher* fda, QWidget* parent)
    : QWidget(parent),
      finish_(std::move(finish)),
      step_(initialStep),
      fda_(fda ? *fda : FDAWatcher::shared()),
      notif_(NotifAccess::shared()),
      launch_(LaunchAtLogin::shared()) {
  setObjectName(QStringLiteral("onboarding"));
  Theme::applyDark(this);
  setFixedSize(panelWidth, panelHeight);
  setAutoFillBackground(true);
  // Only the Window role is changed, on a copy of the palette in force after applyDark. Automatic
  // background filling is what paints that colour.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Palette::bg);
  setPalette(pal);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  // Each of the three signals rebuilds the whole body whatever step is shown, so a page can read
  // the state once while it is being built.
  connect(&fda_, &FDAWatcher::changed, this, &OnboardingView::rebuild);
  connect(&notif_, &NotifAccess::changed, this, &OnboardingView::rebuild);
  connect(&launch_, &LaunchAtLogin::changed, this, &OnboardingView::rebuild);
  // Only the widgets are built here. Polling and refreshing wait for showEvent, so creating the
  // view does not start them.
  rebuild();
}

// The step is not checked against a range. The footer keeps it valid by offering back from step 1
// and forward up to step 5. It is stored before syncWatcher runs, so a change signalled from there
// rebuilds the new page and not the old one.
void OnboardingView::setStep(int step) {
  step_ = step;
  rebuild();
  syncWatcher();
}

void OnboardingView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  syncWatcher();
}

void OnboardingView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Stops the polling on whatever step the view is hidden; showEvent starts it again if that step
  // is 3.
  fda_.stopPolling();
}

// Matches the watchers to the current step. Access is polled during step 3 because the user grants
// it in another program while this page stays open. The notification and launch states are
// refreshed when their page is entered or the view is shown.
void OnboardingView::syncWatcher() {
  if (step_ == 3) fda_.start();
  else fda_.stopPolling();
  if (step_ == 4) notif_.refresh();
  if (step_ == 5) launch_.refresh();
}

void OnboardingView::rebuild() {
  if (body_) {
    // The button being clicked may belong to the old body: it goes once control is back.
    body_->hide();
    // Deletion is deferred, so the old body must leave the layout now or it would still hold a
    // place beside the new one.
    layout()->removeWidget(body_);
    body_->deleteLater();
  }
  auto* body = new QWidget(this);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(header(body));
  col->addWidget(content(body), 1);
  col->addWidget(footer(body));
  layout()->addWidget(body);
  // A child added to a parent already on screen starts hidden. Showing it here completes the swap
  // in the same pass that hid the old body.
  body->show();
  body_ = body;
}

QWidget* OnboardingView::header(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(28, 24, 28, 8);
  // The margins take 24 and 8, which leaves 20 for the row. The fixed sum of 52 keeps the header
  // the same height on the last step, where the skip button is absent.
  w->setFixedHeight(20 + 24 + 8);
  row->addWidget(new StepDots(step_, w), 0, Qt::AlignVCenter);
  row->addStretch(1);
  if (step_ <= 5) {
    // Skipping reports false to finish_. Capturing `this` is enough here because the button is a
    // descendant of the view and is destroyed with it.
    auto* skip = new TextButton(L("Passer l'accueil"), Theme::font(13), Palette::textFaint, {},
                                [this] { if (finish_) finish_(false); }, w);
    skip->setObjectName(QStringLiteral("flowSkip"));
    row->addWidget(skip);
  }
  return w;
}

QWidget* OnboardingView::content(QWidget* parent) {
  auto* outer = new QWidget(parent);
  auto* wrap = new QVBoxLayout(outer);
  wrap->setContentsMargins(40, 0, 40, 0);
  auto* w = new QWidget(outer);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  // Becomes null once the view is destroyed, so the last page's button can test it before reaching
  // for finish_.
  QPointer<OnboardingView> self(this);

  // This range check also guards the index into the three-entry table below.
  if (step_ >= 0 && step_ <= 2) {
    col->setSpacing(18);
    struct Intro {
      ZibouMood mood;
      QString title, text;
      QList<ChipText> chips;
    };
    // The position in this table is the step number, so reordering the entries reorders the pages.
    // It is filled at each build, which looks the texts up again through L().
    const Intro steps[] = {
        {ZibouMood::content, L("Salut, moi c'est Zibou"),
         L("Je surveille la santé de ton Mac : sa mémoire, son disque et sa température. Je te donne une note sur 100 et je te dis quoi faire, sans jargon."),
         {{"memorychip"_sym, L("Mémoire")}, {"internaldrive"_sym, L("Disque")}, {"thermometer.medium"_sym, L("Chauffe")}}},
        {ZibouMood::fier, L("Je libère de la place"),
         L("Fichiers temporaires, restes d'apps désinstallées, doublons, vieux téléchargements : je trouve ce qui encombre ton disque, en un clic."),
         {{"shippingbox.fill"_sym, L("Fichiers temporaires")},
          {"puzzlepiece.extension.fill"_sym, L("Restes d'apps")},
          {"doc.on.doc.fill"_sym, L("Doublons")}}},
        {ZibouMood::endormi, L("Rien ne part sans ton accord"),
         L("Tu vois tout avant de valider. Les caches et journaux, qui se recréent seuls, partent pour de bon ; tout le reste passe par la Corbeille et se remet en place depuis l'Historique."),
         {{"checklist"_sym, L("Tu choisis")}, {"trash.fill"_sym, L("Corbeille")}, {"arrow.uturn.backward"_sym, L("Annulable")}}},
    };
    const Intro& s = steps[step_];
    // Equal stretches above and below the page centre it vertically.
    col->addStretch(1);
    col->addWidget(intro(s.mood, s.title, s.text, s.chips, w));
    col->addStretch(1);
  } else if (step_ == 3) {
    col->setSpacing(16);
    // Read once for the whole page, so that the mascot's mood, the action row and the help box
    // agree with each other.
    const bool granted = fda_.granted();
    col->addStretch(1);
    col->addWidget(stepTitle(granted ? ZibouMood::fier : ZibouMood::content, L("Donne-moi l'accès complet au disque"),
                             L("Sans lui, macOS m'empêche de regarder dans certains dossiers, comme ta Corbeille. Je ne lis jamais tes documents : je mesure seulement la place qu'ils prennent."),
                             w));
    col->addWidget(new SettingsMockup(Palette::ink, w));
    auto* steps = new QVBoxLayout;
    steps->setSpacing(8);
    steps->addWidget(numbered(1, L("Clique sur « Ouvrir les Réglages » : macOS s'ouvre sur Confidentialité et sécurité."), w));
    steps->addWidget(numbered(2, L("Dans « Accès complet au disque », trouve Glimbo. S'il n'y est pas, clique sur + et choisis-le dans Applications."), w));
    steps->addWidget(numbered(3, L("Active l'interrupteur à côté de Glimbo, puis confirme avec ton mot de passe ou Touch ID."), w));
    col->addLayout(steps);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The row has three outcomes: a confirmation once access is granted, the settings button with
    // its hint when that pane exists, and otherwise nothing but the stretch.
    if (granted) {
      QWidget* ok = FlowParts::symbolLabel("checkmark.circle.fill"_sym, L("C'est bon, j'ai l'accès complet. Merci !"), 13,
                                           Theme::semibold, Qt::white, w);
      ok->setObjectName(QStringLiteral("flowAccessGranted"));
      row->addWidget(ok);
    } else if (SystemPanes::hasFullDiskAccessPane()) {
      // The click only opens the settings. The result comes back through the watcher's changed
      // signal, which rebuilds this page with the confirmation in place of the button.
      auto* open = new PrimaryButton(L("Ouvrir les Réglages"), {},
                                     [] { Disk::openFullDiskAccessSettings(); }, w);
      open->setObjectName(QStringLiteral("flowOpenAccess"));
      row->addWidget(open);
      row->addWidget(Kit::label(L("Reviens ici quand c'est fait : je le verrai tout seul."), 13, Theme::regular,
                                Palette::textFaint, false, w));
    }
    row->addStretch(1);
    col->addLayout(row);
    // The help box goes away with the rebuild that follows a grant.
    if (!granted) {
      auto* box = new FilledBox(Theme::white(0.04), 10, w);
      box->setObjectName(QStringLiteral("flowHelpBox"));
      auto* brow = new QHBoxLayout(box);
      brow->setContentsMargins(12, 12, 12, 12);
      brow->setSpacing(10);
      brow->addWidget(new SymbolView("questionmark.circle"_sym, 13, Palette::textSoft, box), 0, Qt::AlignTop);
      auto* bcol = new QVBoxLayout;
      bcol->setSpacing(6);
      bcol->addWidget(wrapped(L("L'interrupteur est déjà activé mais rien ne change ? Sélectionne Glimbo dans la liste, clique sur −, ajoute-le à nouveau avec +, puis relance Glimbo."),
                              13, Theme::regular, Palette::textSoft, box));
      // This starts a new process and quits the current one without calling finish_.
      auto* relaunch = new TextButton(L("Relancer Glimbo"), Theme::font(13, Theme::semibold), Palette::accent, {},
                                      [] { AppRelauncher::relaunch(); }, box);
      relaunch->setObjectName(QStringLiteral("flowRelaunch"));
      bcol->addWidget(relaunch, 0, Qt::AlignLeft);
      brow->addLayout(bcol, 1);
      col->addWidget(box);
    }
    col->addStretch(1);
  } else if (step_ == 4) {
    // A top margin with a single stretch at the end holds this page near the top, where the intro
    // pages are centred.
    col->setContentsMargins(0, 30, 0, 0);
    col->setSpacing(22);
    col->addWidget(stepTitle(ZibouMood::content, L("Je te préviens si ça coince"),
                             L("Mémoire saturée, disque presque plein, Mac qui chauffe : je t'envoie une petite alerte. Jamais plus d'une par heure pour le même souci."),
                             w));
    // Stays null when there is nothing to offer: asking is impossible, or permission was denied
    // and there is no settings pane to open. The card then shows the state text alone.
    QWidget* trailing = nullptr;
    if (notif_.granted()) {
      trailing = FlowParts::symbolLabel("checkmark.circle.fill"_sym, L("Autorisées"), 13, Theme::semibold, Qt::white, nullptr);
      trailing->setObjectName(QStringLiteral("flowNotifAllowed"));
    } else if (notif_.canAsk() && (notif_.status() != NotifAccess::Status::denied || SystemPanes::hasNotificationsPane())) {
      // The status changes only the button's wording; both labels lead to the same request() call.
      const bool denied = notif_.status() == NotifAccess::Status::denied;
      auto* b = new PrimaryButton(denied ? L("Ouvrir les Réglages") : L("Autoriser les notifications"), {},
                                  [this] { notif_.request(); });
      b->setObjectName(QStringLiteral("flowNotify"));
      trailing = b;
    }
    col->addWidget(choiceCard("bell.badge"_sym, L("Notifications"), notif_.stateText(), notif_.granted(), trailing, w));
    col->addWidget(Kit::label(L("Tu choisis quelles alertes recevoir dans Réglages › Alertes."), 13, Theme::regular,
                              Palette::textFaint, true, w));
    col->addStretch(1);
  } else if (step_ == 5) {
    col->setContentsMargins(0, 30, 0, 0);
    col->setSpacing(22);
    col->addWidget(stepTitle(ZibouMood::content, L("Je démarre avec ton Mac ?"),
                             L("Comme ça, je veille dès l'allumage, depuis la barre de menu. Je reste très léger : moins de 1 % du processeur."),
                             w));
    // Only `enabled` counts as on, so while approval is pending the toggle is built as off and a
    // click calls set(true). The value is captured at build time; a changed signal replaces the
    // toggle with one holding the new state.
    const bool on = launch_.status() == LaunchAtLogin::Status::enabled;
    auto* toggle = new PillToggle(on, Palette::reglageActif, [this, on] { launch_.set(!on); });
    toggle->setObjectName(QStringLiteral("flowLaunchToggle"));
    const QString launchTitle = L("Ouvrir Glimbo au démarrage du Mac");
    // Named by its card's title, which stands above its state rather than beside the switch.
    toggle->setAccessibleName(launchTitle);
    col->addWidget(choiceCard("power"_sym, launchTitle, launch_.stateText(), on, toggle, w));
    // An error takes precedence over pending approval, so at most one of the two settings buttons,
    // which share an object name, is on the page.
    if (!launch_.error().isEmpty()) {
      auto* row = new QHBoxLayout;
      row->setSpacing(12);
      auto* note = new HelpNote(launch_.error(), Palette::warn, w);
      note->setObjectName(QStringLiteral("flowLaunchError"));
      row->addWidget(note, 1);
      if (SystemPanes::hasLoginItemsPane()) {
        auto* open = new SecondaryButton(L("Ouvrir les Réglages"), std::nullopt, {}, [] { SystemPanes::openLoginItems(); }, w);
        open->setObjectName(QStringLiteral("flowLoginItems"));
        row->addWidget(open);
      }
      // A nested column keeps the reassurance 8 below the error; added directly to the page it
      // would sit 22 away.
      auto* block = new QVBoxLayout;
      block->setSpacing(8);
      block->addLayout(row);
      block->addWidget(Kit::label(L("Pas grave : tu peux continuer, tout le reste fonctionne."), 13, Theme::regular,
                                  Palette::textFaint, true, w));
      col->addLayout(block);
    } else if (launch_.status() == LaunchAtLogin::Status::requiresApproval && SystemPanes::hasLoginItemsPane()) {
      auto* open = new SecondaryButton(L("Ouvrir les Réglages"), "gearshape"_sym, {}, [] { SystemPanes::openLoginItems(); }, w);
      open->setObjectName(QStringLiteral("flowLoginItems"));
      col->addWidget(open, 0, Qt::AlignLeft);
    }
    col->addStretch(1);
  } else {
    col->setSpacing(18);
    col->addStretch(1);
    col->addWidget(new ZibouView(ZibouMood::fier, 150, w), 0, Qt::AlignHCenter);
    col->addWidget(wrapped(L("C'est parti !"), 28, Theme::semibold, Qt::white, w, Qt::AlignHCenter));
    col->addLayout(narrow(wrapped(L("Je vais faire le tour de ton Mac : nettoyage, applications, démarrage et gros fichiers. Ça prend une minute, et rien n'est supprimé sans toi."),
                                  13, Theme::regular, Palette::textSoft, w, Qt::AlignHCenter)));
    // Reports true to finish_, which sets this ending apart from skipping.
    auto* go = new PrimaryButton(L("Analyser mon Mac"), {}, [self] {
      if (self && self->finish_) self->finish_(true);
    }, w);
    go->setObjectName(QStringLiteral("flowAnalyse"));
    col->addSpacing(8);
    col->addWidget(go, 0, Qt::AlignHCenter);
    col->addStretch(1);
  }
  // The page gets the full height of its wrapper, which is the room its stretches divide.
  wrap->addWidget(w);
  return outer;
}

QWidget* OnboardingView::footer(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(28, 8, 28, 24);
  row->setSpacing(10);
  QPointer<OnboardingView> self(this);
  if (step_ >= 1) {
    auto* back = new SecondaryButton(L("Retour"), "chevron.left"_sym, {}, [self] {
      if (self) self->setStep(self->step_ - 1);
    }, w);
    back->setObjectName(QStringLiteral("flowBack"));
    row->addWidget(back);
  }
  row->addStretch(1);
  // The grants are read at build time. When access arrives on step 3, the watcher's signal
  // rebuilds the footer and "Plus tard" turns into a primary "Continuer".
  const Forward f = forward(step_, fda_.granted(), notif_.granted());
  // The step is read when the click happens. setStep may replace this footer during the click,
  // which works because rebuild() defers deleting the old body.
  const auto go = [self] {
    if (self) self->setStep(self->step_ + 1);
  };
  QAbstractButton* b = nullptr;
  // Only the secondary button is given this icon; a primary one ignores the arrow flag.
  const std::optional<Symbol> icon = f.arrow ? std::optional<Symbol>("arrow.right"_sym) : std::nullopt;
  if (f.kind == Forward::Kind::primary) b = new PrimaryButton(f.title, {}, go, w);
  else if (f.kind == Forward::Kind::secondary) b = new SecondaryButton(f.title, icon, {}, go, w);
  // No button was made if the kind is neither primary nor secondary.
  if (b) {
    b->setObjectName(QStringLiteral("flowForward"));
    row->addWidget(b);
  }
  // The footer keeps its height on the last step, which has no button.
  w->setMinimumHeight(8 + 24 + 32);
  return w;
}
