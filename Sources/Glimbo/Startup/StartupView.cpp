/*
 * Draws the startup screen from a StartupModel and sends the user's clicks back to it. Data goes
 * one way: a click calls a model operation, the model emits changed(), and the page is built anew
 * if what it shows differs from the snapshot taken at the last build. The screen keeps little
 * state of its own: whether the healthy agents are unfolded, the box that holds their rows, and
 * that snapshot. Building starts nothing in the model; reading begins when the screen is shown or
 * a button is pressed. The cards are thus plain functions of the model's state, and errors are
 * tested before emptiness so that a failed reading does not look like an empty result.
 */
#include "Startup/StartupView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QPointer>
#include <QShowEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "Core/Clock.h"
#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"
#include "Core/Demo.h"
#include "Kit/Decor.h"
#include "Platform/Platform.h"

namespace {
// Half an hour. The comparison in needsLoad() is strict, so a scan exactly 1800 seconds old is
// still shown as it is, and one of 1801 seconds is read again.
constexpr qint64 kReloadAfterSeconds = 1800;
#if defined(Q_OS_MACOS)
const QString kLoginSettings = QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
#endif


// A separator line along the bottom of a row.
class FiletRow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The line takes the last pixel row inside the widget: in a row 64 high it fills from 63 to
    // 64. It follows the height at each paint, so a taller row needs no other change.
    p.fillRect(QRectF(0, height() - 1, width(), 1), Palette::filet);
  }
};

#if defined(Q_OS_MACOS)
// A plain button around a note: the note is its whole look.
class NoteButton : public QAbstractButton {
 public:
  explicit NoteButton(QWidget* parent) : QAbstractButton(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // Adds the note to the layout made in the constructor, which gives the button its size. The
  // layout makes the note a child of the button, so the two are destroyed together.
  void setNote(QWidget* note) {
    // A label inherits its parent's text role, which for a button is the button text's.
    note->setForegroundRole(QPalette::WindowText);
    layout()->addWidget(note);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so this override must exist. It stays empty
  // because the note inside paints itself.
  void paintEvent(QPaintEvent*) override {}
};
#endif

// Gives back two things: the widget to place in a card, and through `out` the layout to fill. The
// widget owns the layout, and `out` must not be null. Margins start at zero, and callers that want
// some set them afterwards, as the login and culprit rows do.
QWidget* hrow(QWidget* parent, int spacing, QHBoxLayout** out) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  *out = row;
  return w;
}

Card* cardWithStack(QWidget* parent, const char* name) {
  auto* card = new Card(20, false, parent);
  card->setObjectName(QString::fromLatin1(name));
  card->body()->setSpacing(12);
  return card;
}

QLabel* body13(const QString& text, const QColor& color, QWidget* parent) {
  return Kit::label(text, 13, Theme::regular, color, true, parent);
}
}  // namespace

// The page exists before body_ is given it as holder, and both before the first rebuild(), which
// fills them. That first build draws the model as it stands, even if nothing was loaded yet; the
// loading itself waits for showEvent().
StartupView::StartupView(StartupModel& model, Section s, QWidget* parent) : QWidget(parent), model_(model), s_(s) {
  setObjectName(QStringLiteral("startupView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&model_, &StartupModel::changed, this, &StartupView::modelChanged);
  rebuild();
}

void StartupView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored, and does not start a reading. When the application itself shows the screen, it loads
  // if the model was marked stale or if needsLoad() finds the last scan missing or too old.
  if (!e->spontaneous() && (model_.stale() || needsLoad(model_.lastScan(), Clock::now()))) model_.load();
}

// Takes both times as arguments, so the answer depends on nothing else. No scan at all means a
// load is needed. A last scan later than `now`, after the clock was set back, gives a negative
// number of seconds and asks for no load.
bool StartupView::needsLoad(const std::optional<QDateTime>& lastScan, const QDateTime& now) {
  return !lastScan || lastScan->secsTo(now) > kReloadAfterSeconds;
}

// Changes the fold at once, without animation, and rebuilds directly instead of going through
// modelChanged(). flipAgents() is the animated way and ends here too.
void StartupView::setShowAllAgents(bool on) {
  showAllAgents_ = on;
  rebuild();
}

// Opening and closing run in opposite orders. To open, the page is first rebuilt with the rows,
// which are then let grow from nothing; to close, the rows must stay until they have shrunk, so
// the rebuild comes last. Without a box to animate, or when Kit::still() holds, the change is made
// in one step.
void StartupView::flipAgents() {
  if (!showAllAgents_) {
    setShowAllAgents(true);
    if (!others_ || Kit::still()) return;
    // The rows open from nothing to their height.
    QPointer<QWidget> box(others_);
    // The height is taken from the size hint because the box has just been built and has not been
    // laid out yet. The hint is read before the maximum is set to zero. A hint of 300 makes the
    // maximum run from 0 to 300.
    const int full = box->sizeHint().height();
    box->setMaximumHeight(0);
    QVariantAnimation* a = Spring::easeOut(box, "fold", 0, full, foldMs, [box](const QVariant& v) {
      if (box) box->setMaximumHeight(v.toInt());
    });
    connect(a, &QVariantAnimation::finished, box, [box] {
      // The limit is lifted once the rows are open. Left at the animated height, it would cut off
      // rows that later need more room, for instance after a font change.
      if (box) box->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    return;
  }
  if (!others_ || Kit::still()) {
    setShowAllAgents(false);
    return;
  }
  // They close to nothing, and then the page is built without them.
  QPointer<QWidget> box(others_);
  // Closing starts from the present height, not from the hint, so a box that is still opening
  // shrinks from where it is. showAllAgents_ stays true meanwhile: a model change during the fold
  // therefore rebuilds the page with the rows open.
  QVariantAnimation* a = Spring::easeOut(box, "fold", box->height(), 0, foldMs, [box](const QVariant& v) {
    if (box) box->setMaximumHeight(v.toInt());
  });
  connect(a, &QVariantAnimation::finished, this, [this, box] {
    // The page may have been rebuilt while the fold ran. `box` is then null or no longer the
    // current others_, and this older animation must not fold the new rows. The test on
    // showAllAgents_ avoids a second rebuild when they are already folded.
    if (box && box == others_ && showAllAgents_) setShowAllAgents(false);
  });
}

// ---- Texts ----

std::optional<StartupView::Badge> StartupView::badge(const BackgroundAgent& a) {
  // A missing program comes first because it explains the failure better than the exit state does.
  // It counts only while the agent is enabled: one already switched off gets no badge for it, but
  // can still get one from its state below.
  if (a.programMissing && a.enabled) return Badge{L("Programme introuvable"), Palette::bad};
  if (a.state.kind == BackgroundAgent::State::broken) return Badge{L("En panne"), Palette::bad};
  if (a.state.kind == BackgroundAgent::State::unknown) return Badge{L("État inconnu"), Palette::textFaint};
  return std::nullopt;
}

// The divisions drop the remainder: 900 seconds give 15 min, 7200 give 2 h. Up to 60 seconds, zero
// included, the text says every minute, so the minute form does not show a zero; exactly 3600 has
// its own words.
QString StartupView::every(qint64 seconds) {
  if (seconds <= 60) return L("toutes les minutes");
  if (seconds < 3600) return L("toutes les %@ min", seconds / 60);
  if (seconds == 3600) return L("toutes les heures");
  return L("toutes les %@ h", seconds / 3600);
}

// Tests the two failures in the same order as badge(), so the sentence and the badge speak of the
// same one. An agent with neither gets its publisher and interval, where known, joined by a middle
// dot; with an interval of 900 the second part is the text for 15 minutes.
QString StartupView::detail(const BackgroundAgent& a) {
  if (a.programMissing && a.enabled) return L("Le programme n'existe plus : reste d'une app désinstallée. Tu peux le couper.");
  if (a.state.kind == BackgroundAgent::State::broken) {
    return a.keepAlive ? L("S'est arrêté en erreur (code %@) et se relance sans cesse.", a.state.status)
                       : L("Dernier lancement en erreur (code %@).", a.state.status);
  }
  QStringList parts;
  if (const QString p = a.publisher(); !p.isEmpty()) parts << p;
  if (a.interval) parts << every(*a.interval);
  // A unit of the user's is no part of the system: its own command tells what it runs.
  if (parts.isEmpty()) return a.unit && !a.program.isEmpty() && a.program != QLatin1String("?") ? a.program : L("Lancé par macOS");
  return parts.join(QStringLiteral(" \u00B7 "));
}

QString StartupView::lisible(const QString& name) {
  // Only a dotted identifier without spaces is rewritten; a name that already reads as words is
  // kept. For example "org.example.disk-helper" keeps what follows the last dot, "disk-helper",
  // and becomes "Disk Helper".
  if (!name.contains(u'.') || name.contains(u' ')) return name;
  QString rest = name.mid(name.lastIndexOf(u'.') + 1);
  rest.remove(QStringLiteral("-setapp"));
  QStringList words;
  // Skipping empty parts is what makes piece[0] valid: with a doubled or leading separator, an
  // empty piece would be indexed out of its range. If nothing remains after the last dot, the
  // result is an empty string.
  for (QString piece : rest.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts)) {
    piece[0] = piece[0].toUpper();
    words << piece;
  }
  return words.join(u' ');
}

QPixmap StartupView::icon(const QString& name) {
  // The name comes from outside: it may name a bundle in these folders, never a path elsewhere.
  const bool plainName = !name.isEmpty() && !name.contains(u'/') && name != QLatin1String("..");
  if (plainName) {
    // The system-wide folder is looked at before the user's own, so it wins when both hold a
    // bundle of that name. A name found in neither ends with the general application symbol.
    for (const QString& folder : {QStringLiteral("/Applications"), Disk::home() + QStringLiteral("/Applications")}) {
      const QString path = folder + u'/' + name + QStringLiteral(".app");
      if (QFileInfo::exists(path)) return Icons::forFile(path, 64);
    }
    // With the demonstration data the named application need not be installed, so its icon is
    // asked for without the existence test made above.
    if (Demo::active) return Icons::forFile(QStringLiteral("/Applications/") + name + QStringLiteral(".app"), 64);
  }
  return Symbols::pixmap("app.fill"_sym, 64, Palette::textSoft);
}

// Tries the entry's own icon first, then the lookup by the item's name. Each failure falls through
// to that lookup: an unreadable or oversized file, data that is no image, a theme without that
// name. An icon text with a slash that is not an absolute path is used neither as a file nor as a
// theme name.
QPixmap StartupView::icon(const LoginItem& item) {
  // An entry names its icon from the theme, or gives an image file.
  if (item.icon.startsWith(u'/')) {
    // The file is named by an entry from outside, so the size handed to the reader is bounded: 4
    // MiB, or 4,194,304 bytes.
    constexpr qint64 kMaxIconBytes = 4 * 1024 * 1024;
    QPixmap pic;
    if (const auto bytes = Platform::readOutsideFile(item.icon, kMaxIconBytes); bytes && pic.loadFromData(*bytes)) {
      // The picture is fitted into 128 device pixels and marked with a ratio of 2, so it measures
      // at most 64 logical pixels. The proportions are kept: an image of 256 by 128 becomes 128 by
      // 64.
      pic = pic.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      pic.setDevicePixelRatio(2);
      return pic;
    }
  } else if (!item.icon.isEmpty() && !item.icon.contains(u'/')) {
    if (const QIcon themed = QIcon::fromTheme(item.icon); !themed.isNull())
      if (const QPixmap pic = Icons::flatten(themed, 64); !pic.isNull()) return pic;
  }
  return icon(item.id);
}

// ---- Page ----

StartupView::Shown StartupView::shown() const {
  // This is what modelChanged() compares, so a model value that a card starts to draw must be
  // added here too, or its change would leave the old page on view. The values are given by
  // position and must follow the order of Shown. The list, removal and agents errors are reduced
  // to whether they exist, since the page shows its own sentence for them; the undo error is kept
  // whole because its text is displayed.
  return {model_.loginItems(), model_.agents(), model_.loading(), bool(model_.loginError()), bool(model_.removeError()),
          bool(model_.agentsError()), model_.stallsUnreadable(), model_.lastScan(), model_.stalls(), model_.stallsDecoded(), model_.culprits(), model_.stallsScanning(),
          model_.stallsScanned(), showAllAgents_, model_.lastRemoved(), model_.loginBack(), model_.undoError(), model_.undoing()};
}

void StartupView::modelChanged() {
  // The periodic agent rescans mostly publish what is already shown: the page (and where it is
  // scrolled to) stays.
  if (shown_ != shown()) rebuild();
}

void StartupView::rebuild() {
  // The snapshot is taken on each build, including those started by a fold, so the next changed()
  // is compared with what is really on the page.
  shown_ = shown();
  // The old box belongs to the page being replaced. agentsCard() sets the pointer again only when
  // it builds unfolded rows, so null also tells flipAgents() that there is nothing to animate.
  others_ = nullptr;
  body_.rebuild(22, [this](QVBoxLayout* col) {
    QHBoxLayout* tr = nullptr;
    QWidget* trailing = hrow(body_.widget(), 10, &tr);
    if (model_.lastScan()) {
      QLabel* when = Kit::label(L("Analysé %@", Ago::text(*model_.lastScan())), 13, Theme::regular, Palette::textFaint, false, trailing);
      when->setObjectName(QStringLiteral("scannedLabel"));
      tr->addWidget(when, 0, Qt::AlignVCenter);
    }
    auto* refresh = new SecondaryButton(L("Actualiser"), "arrow.clockwise"_sym, {}, [this] { model_.load(); }, trailing);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    tr->addWidget(refresh, 0, Qt::AlignVCenter);
    col->addWidget(new SectionHeader(s_, trailing, body_.widget()));

    col->addWidget(new HelpNote(L("Tout ce qui s'ouvre au démarrage ralentit l'allumage et garde de la mémoire en permanence. Retire ce que tu n'utilises pas chaque jour : tu pourras toujours ouvrir l'app à la main."),
                                Palette::textSoft, body_.widget()));

    // While a load runs, one waiting card stands in for the login, agent and shutdown cards. The
    // header stays above it, with the refresh button.
    if (model_.loading()) {
      auto* card = new Card(20, false, body_.widget());
      card->setObjectName(QStringLiteral("loadingCard"));
      card->addWidget(new ScanningView(L("Je regarde ce qui se lance tout seul…"), card));
      col->addWidget(card);
    } else {
      // Broken agents put their card first, since they call for action; otherwise the login items
      // lead.
      if (model_.brokenCount() > 0) {
        col->addWidget(agentsCard());
        col->addWidget(loginCard());
      } else {
        col->addWidget(loginCard());
        col->addWidget(agentsCard());
      }
      col->addWidget(shutdownCard());
#if defined(Q_OS_MACOS)
      // Only there do some applications start at a level that the system's own setting alone switches.
      auto* settings = new NoteButton(body_.widget());
      settings->setNote(new HelpNote(L("Certaines apps s'installent en arrière-plan à un niveau que seul macOS peut couper. Clique ici pour ouvrir le réglage « Ouverture » de ton Mac."),
                                     Palette::textSoft, settings));
      settings->setObjectName(QStringLiteral("loginSettings"));
      connect(settings, &QAbstractButton::clicked, this, [] { Platform::openUrl(kLoginSettings); });
      col->addWidget(settings);
#endif
    }
    col->addStretch(1);
  });
}

QWidget* StartupView::loginCard() {
  Card* card = cardWithStack(body_.widget(), "loginCard");
  card->addWidget(Kit::label(L("S'ouvrent quand tu allumes ton Mac"), 17, Theme::semibold, Qt::white, true, card));
  // One note at most: a list that could not be read takes precedence over a removal that failed.
  // Items the model still holds are listed below in either case.
  if (model_.loginError()) {
    auto* n = new HelpNote(L("Glimbo n'a pas pu lire la liste. Quand macOS te le demande, autorise Glimbo à piloter « Événements Système », puis clique sur Actualiser."),
                           Palette::warn, card);
    n->setObjectName(QStringLiteral("loginError"));
    card->addWidget(n);
  } else if (model_.removeError()) {
    auto* n = new HelpNote(L("Glimbo n'a pas pu retirer cette app. Retire-la depuis Réglages Système › Général › Ouverture."),
                           Palette::warn, card);
    n->setObjectName(QStringLiteral("removeError"));
    card->addWidget(n);
  }
  addLoginOutcome(card);
  // The cheerful sentence needs a list that was read and is empty. Without the test on the error,
  // a refused permission would be reported as nothing opening at startup.
  if (!model_.loginError() && model_.loginItems().isEmpty())
    card->addWidget(body13(L("Rien ne s'ouvre au démarrage. Parfait."), Palette::textSoft, card));
  for (const LoginItem& item : model_.loginItems()) {
    QHBoxLayout* row = nullptr;
    QWidget* w = hrow(card, 14, &row);
    w->setObjectName(QStringLiteral("loginRow"));
    KeyFocus::markRow(w, item.id);
    row->setContentsMargins(0, 4, 0, 4);
    auto* pic = new QLabel(w);
    pic->setFixedSize(32, 32);
    pic->setScaledContents(true);
    QPixmap image = icon(item);
    if (item.off) {
      // Switched off: the row stays, faded, until it is switched on again.
      QPixmap faded(image.size());
      // image.size() counts device pixels, so the copy must take the same ratio. Without it, a
      // picture of ratio 2 would be painted over only a quarter of the copy's area.
      faded.setDevicePixelRatio(image.devicePixelRatio());
      faded.fill(Qt::transparent);
      QPainter p(&faded);
      p.setOpacity(0.4);
      p.drawPixmap(0, 0, image);
      // The painter is ended before the pixmap is assigned and displayed, so no painting is still
      // active on it when it is shared.
      p.end();
      image = faded;
    }
    pic->setPixmap(image);
    row->addWidget(pic, 0, Qt::AlignVCenter);
    // A long name is shortened at its end, so the row never widens the page.
    auto* name = new TextLine(item.id, Theme::font(13, Theme::semibold), item.off ? Palette::textFaint : QColor(Qt::white),
                              Qt::ElideRight, w);
    name->setObjectName(QStringLiteral("loginName"));
    Kit::setPlainToolTip(name, item.id);
    row->addWidget(name, 1, Qt::AlignVCenter);
    if (item.off) {
      // The button keeps its own copy of the item. The loop variable refers to the model's list,
      // which may be replaced before the click.
      auto* back = new SecondaryButton(L("Rouvrir au démarrage"), "arrow.uturn.backward"_sym, {}, [this, item] { model_.restoreLogin(item); }, w);
      back->setObjectName(QStringLiteral("restoreLogin"));
      // One per app: a screen reader says which after the button's word.
      back->setAccessibleDescription(item.id);
      row->addWidget(back, 0, Qt::AlignVCenter);
    } else {
      auto* stop = new SecondaryButton(L("Ne plus ouvrir"), "minus.circle"_sym, {}, [this, item] { model_.removeLogin(item); }, w);
      stop->setObjectName(QStringLiteral("removeLogin"));
      stop->setAccessibleDescription(item.id);
      row->addWidget(stop, 0, Qt::AlignVCenter);
    }
    card->addWidget(w);
  }
  return card;
}

// Shows at most one outcome, the first one set: a removal that can be undone, then an item brought
// back, then an undo that failed. With none of them set, the card gets no extra row.
void StartupView::addLoginOutcome(Card* card) {
  if (const auto& r = model_.lastRemoved()) {
    QHBoxLayout* row = nullptr;
    QWidget* w = hrow(card, 12, &row);
    w->setObjectName(QStringLiteral("loginRemoved"));
    // The Trash is mentioned only when an entry was really moved there. Hiding a system entry, or
    // a removal where the system gives only names, leaves `moved` empty and gets the shorter
    // sentence.
    auto* n = new HelpNote(r->moved ? L("%@ ne s'ouvrira plus au démarrage. Son entrée est dans la Corbeille.", r->name)
                                    : L("%@ ne s'ouvrira plus au démarrage.", r->name),
                           Palette::good, w);
    n->setObjectName(QStringLiteral("loginRemovedText"));
    row->addWidget(n, 1, Qt::AlignVCenter);
    // An undo, not a cancel: the same words as every other undo.
    auto* undo = new SecondaryButton(L("Annuler l'action"), "arrow.uturn.backward"_sym, {}, [this] { model_.undoRemoveLogin(); }, w);
    undo->setObjectName(QStringLiteral("undoLogin"));
    // Disabled while an undo runs, so the same removal cannot be undone twice from here. The
    // undoing flag is in the snapshot, so the page is rebuilt when it changes.
    undo->setDisabled(model_.undoing());
    row->addWidget(undo, 0, Qt::AlignVCenter);
    card->addWidget(w);
  } else if (const auto& back = model_.loginBack()) {
    auto* n = new HelpNote(L("%@ s'ouvrira de nouveau au démarrage.", *back), Palette::good, card);
    n->setObjectName(QStringLiteral("loginBack"));
    card->addWidget(n);
  } else if (const auto& failed = model_.undoError()) {
    auto* n = new HelpNote(*failed, Palette::warn, card);
    n->setObjectName(QStringLiteral("loginUndoError"));
    card->addWidget(n);
  }
}

QWidget* StartupView::agentsCard() {
  Card* card = cardWithStack(body_.widget(), "agentsCard");
  QHBoxLayout* head = nullptr;
  QWidget* h = hrow(card, 6, &head);
  head->addWidget(Kit::label(L("Tournent en arrière-plan"), 17, Theme::semibold, Qt::white, false, h), 0, Qt::AlignVCenter);
  head->addStretch(1);
  const int broken = model_.brokenCount();
  if (broken > 0) {
    QLabel* count = Kit::label(broken == 1 ? L("1 programme à vérifier") : L("%@ programmes à vérifier", broken), 13,
                               Theme::semibold, Palette::warn, false, h);
    count->setObjectName(QStringLiteral("brokenCount"));
    head->addWidget(count, 0, Qt::AlignVCenter);
  }
  card->addWidget(h);
  card->addWidget(body13(L("Des petits programmes invisibles qui se lancent seuls. Ceux en rouge plantent : coupe-les s'ils viennent d'une app que tu n'utilises plus."),
                         Palette::textSoft, card));
  if (model_.agentsError()) {
    // An unreadable list is never shown as an empty one.
    auto* n = new HelpNote(L("Glimbo n'a pas pu lire la liste : le gestionnaire de services de ta session n'a pas répondu."),
                           Palette::warn, card);
    n->setObjectName(QStringLiteral("agentsError"));
    card->addWidget(n);
  } else if (model_.agents().isEmpty()) {
    card->addWidget(body13(L("Aucun programme en arrière-plan."), Palette::textSoft, card));
  }

  if (model_.agentsError()) {
    // Read from their files alone: shown as they are, with nothing said of how they run.
    for (const BackgroundAgent& a : model_.agents()) card->addWidget(agentRow(a, false));
    return card;
  }
  QList<BackgroundAgent> problems, others;
  // Splits the agents in two, each group keeping the model's order. "Others" means not counted as
  // broken, which includes agents switched off, even those whose program is missing. Of five
  // agents with one failing, one row is shown at once and the footer speaks of the other four.
  for (const BackgroundAgent& a : model_.agents()) (a.countsAsBroken() ? problems : others) << a;
  for (const BackgroundAgent& a : problems) card->addWidget(agentRow(a, true));
  if (showAllAgents_ && !others.isEmpty()) {
    // The healthy rows get a box of their own, so that flipAgents() can animate one height for
    // them together while the failing rows above stay still.
    others_ = new QWidget(card);
    others_->setObjectName(QStringLiteral("otherAgents"));
    auto* rows = new QVBoxLayout(others_);
    rows->setContentsMargins(0, 0, 0, 0);
    // The same spacing as the card's body, so rows inside the box stand as far apart as those
    // placed directly in the card.
    rows->setSpacing(card->body()->spacing());
    for (const BackgroundAgent& a : others) rows->addWidget(agentRow(a, false));
    card->addWidget(others_);
  }

  if (!others.isEmpty()) {
    QHBoxLayout* foot = nullptr;
    QWidget* f = hrow(card, 6, &foot);
    f->setObjectName(QStringLiteral("agentsFooter"));
    f->setMinimumHeight(44);
    const qsizetype n = others.size();
    QLabel* text = Kit::label(problems.isEmpty() ? L("%@ programmes, tous marchent bien.", n) : n == 1 ? L("1 autre programme marche bien.") : L("%@ autres programmes marchent bien.", n),
                              13, Theme::regular, Palette::textSoft, false, f);
    text->setObjectName(QStringLiteral("agentsFooterText"));
    foot->addWidget(text, 0, Qt::AlignVCenter);
    foot->addStretch(1);
    auto* more = new SecondaryButton(showAllAgents_ ? L("Réduire") : L("Voir les %@", n), std::nullopt, {},
                                     [this] { flipAgents(); }, f);
    more->setObjectName(QStringLiteral("agentsFooterButton"));
    foot->addWidget(more, 0, Qt::AlignVCenter);
    card->addWidget(f);
  }
  return card;
}

// `problem` decides only the colour of the detail line; the badge and the text are worked out from
// the agent itself. The caller passes false for agents read from their files alone.
QWidget* StartupView::agentRow(const BackgroundAgent& a, bool problem) {
  auto* w = new FiletRow(body_.widget());
  w->setObjectName(QStringLiteral("agentRow"));
  Kit::setPlainToolTip(w, a.id);
  w->setMinimumHeight(64);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);

  // The path may name an application that was removed since, so its existence is checked at each
  // build; without it the row shows a gear symbol.
  if (a.appPath && QFileInfo::exists(*a.appPath)) {
    auto* pic = new QLabel(w);
    pic->setFixedSize(32, 32);
    pic->setScaledContents(true);
    pic->setPixmap(Icons::forFile(*a.appPath, 64));
    row->addWidget(pic, 0, Qt::AlignVCenter);
  } else {
    auto* sym = new SymbolView("gearshape.2.fill"_sym, 20, Palette::textSoft, w);
    sym->setBox({32, 32});
    row->addWidget(sym, 0, Qt::AlignVCenter);
  }

  auto* textsBox = new QWidget(w);
  textsBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* texts = new QVBoxLayout(textsBox);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(3);
  QHBoxLayout* line = nullptr;
  QWidget* top = hrow(textsBox, 8, &line);
  auto* name = new TextLine(a.friendlyName(), Theme::font(13, Theme::semibold), Qt::white, Qt::ElideRight, top);
  name->setObjectName(QStringLiteral("agentName"));
  // As wide as its text while there is room, so the badge follows it; shortened when there is not.
  name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  line->addWidget(name, 0, Qt::AlignVCenter);
  if (const auto b = badge(a)) {
    QLabel* l = Kit::label(b->text, 13, Theme::semibold, b->color, false, top);
    l->setObjectName(QStringLiteral("badge"));
    line->addWidget(l, 0, Qt::AlignVCenter);
  }
  line->addStretch(1);
  texts->addWidget(top);
  QColor bad = Palette::bad;
  bad.setAlphaF(0.9f);
  // Shortened in the middle because the detail may be a command line, whose beginning and end say
  // more than its centre.
  auto* detailLine = new TextLine(detail(a), Theme::font(13), problem ? bad : Palette::textFaint, Qt::ElideMiddle, textsBox);
  detailLine->setObjectName(QStringLiteral("detail"));
  texts->addWidget(detailLine);
  row->addWidget(textsBox, 1, Qt::AlignVCenter);

  // A unit whose state nobody told has no switch: what it would do is not known.
  if (a.state.kind != BackgroundAgent::State::unknown) {
    // The copy of the agent holds the state shown when the row was built, and the model picks the
    // direction from it: a row shown as enabled asks to switch off, whatever has changed since.
    auto* toggle = new PillToggle(a.enabled, Palette::reglageActif, [this, a] { model_.toggle(a); }, w);
    toggle->setObjectName(QStringLiteral("agentToggle"));
    // Named by its unit: the name and the detail stand on two lines beside it.
    toggle->setAccessibleName(a.friendlyName());
    row->addWidget(toggle, 0, Qt::AlignVCenter);
  }
  return w;
}

// The branches below follow a fixed order: running, not yet run, unreadable, no slow shutdown,
// some. A running analysis hides the results of the one before it, and the unreadable case must
// precede the count, as a count of zero would otherwise be announced as good news.
QWidget* StartupView::shutdownCard() {
  Card* card = cardWithStack(body_.widget(), "shutdownCard");
  QHBoxLayout* head = nullptr;
  QWidget* h = hrow(card, 6, &head);
  head->addWidget(Kit::label(L("Pourquoi ton Mac s'éteint lentement"), 17, Theme::semibold, Qt::white, false, h), 0, Qt::AlignVCenter);
  head->addStretch(1);
  if (model_.stallsScanned()) {
    auto* again = new SecondaryButton(L("Relancer"), "arrow.clockwise"_sym, {}, [this] { model_.scanStalls(); }, h);
    again->setObjectName(QStringLiteral("rescanStalls"));
    head->addWidget(again, 0, Qt::AlignVCenter);
  }
  card->addWidget(h);
  card->addWidget(body13(L("Quand une app refuse de se fermer, macOS attend avant de s'éteindre, et le démarrage suivant est plus lent. Glimbo lit les rapports de ces 30 derniers jours."),
                         Palette::textSoft, card));

  if (model_.stallsScanning()) {
    QHBoxLayout* r = nullptr;
    QWidget* w = hrow(card, 10, &r);
    w->setObjectName(QStringLiteral("stallsScanning"));
    r->addWidget(new Attente(w), 0, Qt::AlignVCenter);
    // Said of what the reader that runs reads: the system's journal where there is one.
    r->addWidget(body13(model_.env().journal ? L("Je lis le journal du système…") : L("Je lis les rapports d'arrêt…"), Palette::textSoft, w), 1,
                 Qt::AlignVCenter);
    card->addWidget(w);
  } else if (!model_.stallsScanned()) {
    auto* go = new SecondaryButton(L("Analyser les arrêts"), "power"_sym, {}, [this] { model_.scanStalls(); }, card);
    go->setObjectName(QStringLiteral("scanStalls"));
    // Added through the body's layout to give an alignment: the button keeps its own width at the
    // left instead of stretching across the card.
    card->body()->addWidget(go, 0, Qt::AlignLeft);
  } else if (model_.stallsUnreadable()) {
    QHBoxLayout* r = nullptr;
    QWidget* w = hrow(card, 6, &r);
    w->setObjectName(QStringLiteral("stallsUnreadable"));
    r->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 13, Palette::warn, w), 0, Qt::AlignTop);
    r->addWidget(Kit::label(L("Glimbo n'a pas pu lire les arrêts précédents : il faut un journal du système gardé d'un démarrage à l'autre, et le droit de le lire."),
                            13, Theme::semibold, Palette::warn, true, w), 1);
    card->addWidget(w);
  } else if (model_.stalls() == 0) {
    QHBoxLayout* r = nullptr;
    QWidget* w = hrow(card, 6, &r);
    r->addWidget(new SymbolView("checkmark.circle.fill"_sym, 13, Palette::good, w), 0, Qt::AlignVCenter);
    r->addWidget(Kit::label(L("Aucun arrêt lent ces 30 derniers jours."), 13, Theme::semibold, Palette::good, true, w), 1);
    card->addWidget(w);
  } else {
    const qint64 n = model_.stalls();
    QLabel* count = Kit::label(n == 1 ? L("1 arrêt lent ces 30 derniers jours.") : L("%@ arrêts lents ces 30 derniers jours.", n), 13,
                               Theme::semibold, Palette::warn, true, card);
    count->setObjectName(QStringLiteral("stallsCount"));
    card->addWidget(count);
    if (!model_.culprits().isEmpty()) {
      card->addWidget(body13(L("Quitte ces apps avant d'éteindre, ou retire-les du démarrage."), Palette::textSoft, card));
      // The note appears only when part of the reports was decoded: with 3 of 8 it says the detail
      // covers 3 shutdowns. With all 8 there is nothing to qualify, and with none there is no
      // number worth giving.
      if (model_.stallsDecoded() >= 1 && model_.stallsDecoded() < n)
        card->addWidget(body13(L("Détail sur les %@ arrêts les plus récents.", model_.stallsDecoded()), Palette::textFaint, card));
    } else {
      card->addWidget(body13(L("Aucune app précise n'est en cause."), Palette::textSoft, card));
    }
    for (const ShutdownCulprit& c : model_.culprits()) card->addWidget(culpritRow(c));
  }
  return card;
}

// A system component is shown under a general name, with a line saying there is nothing to do,
// because the user cannot act on it. Any other program gets its name through lisible() and a
// warning symbol. The number at the right is the culprit's own count, not the number of slow
// shutdowns.
QWidget* StartupView::culpritRow(const ShutdownCulprit& c) {
  QHBoxLayout* row = nullptr;
  QWidget* w = hrow(body_.widget(), 12, &row);
  w->setObjectName(QStringLiteral("culpritRow"));
  row->setContentsMargins(0, 3, 0, 3);
  auto* sym = c.isSystem ? new SymbolView("gearshape.fill"_sym, 15, Palette::textSoft, w)
                         : new SymbolView("exclamationmark.octagon.fill"_sym, 15, Palette::warn, w);
  sym->setBox({20, 20});
  row->addWidget(sym, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new TextLine(c.isSystem ? L("Un composant de macOS") : lisible(c.name), Theme::font(13, Theme::semibold), Qt::white,
                            Qt::ElideRight, w);
  name->setObjectName(QStringLiteral("culpritName"));
  texts->addWidget(name);
  if (c.isSystem) texts->addWidget(Kit::label(L("Rien à faire de ton côté"), 13, Theme::regular, Palette::textFaint, false, w));
  row->addLayout(texts, 1);
  QLabel* times = Kit::label(c.count == 1 ? L("1 fois") : L("%@ fois", c.count), 13, Theme::semibold, Palette::textSoft, false, w);
  times->setObjectName(QStringLiteral("culpritCount"));
  row->addWidget(times, 0, Qt::AlignVCenter);
  return w;
}
