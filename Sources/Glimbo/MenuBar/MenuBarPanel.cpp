/*
 * Builds the panel opened from the tray and keeps its figures current: a health header, tiles for
 * disk, memory, processor and battery or uptime, a network card, an applications card and a
 * footer. The constructor creates the widgets once, then connects the change signals of the
 * monitor, the startup model, the mascot state and the panel's own measures to refresh(), which
 * reads everything again and rewrites the texts and colours. Only the application rows are
 * destroyed and recreated. Clicks leave through the Actions callbacks, and those that open a
 * window close the panel first. The panel's measures are started when it is shown and stopped when
 * it is hidden.
 */
#include "MenuBar/MenuBarPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Activity/ActivityModel.h"
#include "Activity/SystemMonitor.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Kit/ZibouView.h"
#include "MenuBar/MenuBarLabel.h"
#include "MenuBar/MesuresPanneau.h"
#include "Startup/StartupModel.h"

namespace {

// The fill behind the tiles and the two cards.
void paintFond(QPainter& p, const QRectF& r) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::white(0.07));
  p.drawRoundedRect(r, 12, 12);
}

// The background of the network and applications cards. PanelTile calls paintFond itself, because
// it also paints a picture over the fill.
class Fond : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintFond(p, rect());
  }
};

// A plain text button in the tile's accent colour.
class TexteBouton : public QAbstractButton {
 public:
  TexteBouton(const QString& titre, QWidget* parent) : QAbstractButton(parent) {
    setText(titre);
    setFont(Theme::font(13, Theme::semibold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2, fm.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    QColor c = Palette::sakura;
    if (isDown()) c.setAlphaF(0.6f);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// The footer's buttons: the filled "open" bar, or a symbol in a 30-point square.
class PiedBouton : public QAbstractButton {
 public:
  // A null symbol selects the wide text bar, which stretches with the row. Any other symbol gives
  // a fixed 30 by 30 square. paintEvent and sizeHint test the same condition, so the three have to
  // stay in agreement.
  PiedBouton(const QString& titre, const Symbol& symbole, QWidget* parent)
      : QAbstractButton(parent), symbole_(symbole) {
    setText(titre);
    setFont(Theme::font(13, Theme::semibold));
    setCursor(Qt::PointingHandCursor);
    if (symbole_.isNull()) {
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
      setFixedSize(30, 30);
    }
  }
  QSize sizeHint() const override {
    if (!symbole_.isNull()) return {30, 30};
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 24, 30};
  }
  // Without this the layout could squeeze the bar below the width of its text, since a plain
  // widget without a layout reports no minimum of its own.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool plein = symbole_.isNull();
    QColor fill = plein ? Palette::accent : Theme::white(0.1);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // The pressed state is a translucent layer over the normal fill, so it works for both the
    // accent bar and the grey square.
    if (isDown()) {
      p.setBrush(Theme::white(0.15));
      p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (plein) {
      p.setFont(font());
      p.setPen(Palette::onAccent);
      p.drawText(rect(), Qt::AlignCenter, text());
    } else {
      Symbols::draw(p, QRectF(rect()), symbole_, 13, Qt::white);
    }
  }

 private:
  Symbol symbole_;
};

// "Santé du Mac : " and the state word in its own colour, on one line; when the room is short the
// word is shortened with an ellipsis rather than drawn over the title.
class TitreEtat : public QWidget {
 public:
  explicit TitreEtat(QWidget* parent) : QWidget(parent) {
    setFont(Theme::font(17, Theme::semibold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  void set(const QString& titre, const QString& mot, const QColor& couleur) {
    titre_ = titre;
    mot_ = mot;
    couleur_ = couleur;
    // The size hint depends on the text, so the layout must be told to ask for it again; update()
    // alone would repaint in the old room.
    updateGeometry();
    update();
  }
  QString text() const { return titre_ + mot_; }
  QColor couleur() const { return couleur_; }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(titre_ + mot_) + 1, fm.height()};
  }
  // Room for the title alone at 13 points, the smallest size paintEvent uses. The word is left out
  // because it can be elided, while the height stays that of the full-size font so the row does
  // not change height when the text shrinks.
  QSize minimumSizeHint() const override {
    const QFontMetrics fm(Theme::font(13, Theme::semibold));
    return {fm.horizontalAdvance(titre_) + 1, QFontMetrics(font()).height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Where the line is too long for its room it is drawn smaller (down to 13 points), and
    // only then is the word shortened.
    QFont f = font();
    // Steps down by half a point until the line fits. At 17 a line that is too wide switches to
    // 16.5 and is measured again; the last possible step, from 13.5, sets 13 and ends the loop
    // whether or not the line fits.
    for (qreal size = 17; size > 13 && QFontMetrics(f).horizontalAdvance(titre_ + mot_) > width(); size -= 0.5)
      f = Theme::font(size - 0.5, Theme::semibold);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int base = (height() - fm.height()) / 2 + fm.ascent();
    p.setPen(Qt::white);
    p.drawText(QPoint(0, base), titre_);
    const int x = fm.horizontalAdvance(titre_);
    p.setPen(couleur_);
    // The word gets what is left after the title. With a width of 200 and a title of 150 it is
    // elided to 50; the lower bound of 0 covers a title wider than the widget.
    p.drawText(QPoint(x, base), fm.elidedText(mot_, Qt::ElideRight, std::max(0, width() - x)));
  }

 private:
  QString titre_, mot_;
  QColor couleur_ = Qt::white;
};

// The score in large figures followed, on the same baseline, by "/100".
class NoteVue : public QWidget {
 public:
  explicit NoteVue(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
  // Without a note the view is hidden and its accessible gauge is left untouched. With one, a
  // screen reader gets the number and the state word together, which the drawing shows in two
  // separate places.
  void setNote(std::optional<int> note) {
    note_ = note;
    if (note)
      KeyNames::gauge(this, L("Note de santé"), *note, 0, 100,
                      L("%@ sur 100", *note) + QStringLiteral(", ") + MenuBarPanel::etat(*note));
    setVisible(note.has_value());
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // Measures with the same two fonts that paintEvent draws with. A font changed in one place
    // must be changed in the other, or the figures will be cut off.
    const QFontMetrics big(Theme::font(28, Theme::semibold)), small(Theme::font(13));
    return {big.horizontalAdvance(figure()) + small.horizontalAdvance(QStringLiteral("/100")) + 1, big.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFont bigFont = Theme::font(28, Theme::semibold);
    const QFontMetrics big(bigFont);
    const int baseline = (height() - big.height()) / 2 + big.ascent();
    p.setFont(bigFont);
    p.setPen(Qt::white);
    p.drawText(QPoint(0, baseline), figure());
    p.setFont(Theme::font(13));
    p.setPen(Palette::textSoft);
    p.drawText(QPoint(big.horizontalAdvance(figure()), baseline), QStringLiteral("/100"));
  }

 private:
  QString figure() const { return note_ ? QString::number(*note_) : QString(); }
  std::optional<int> note_;
};

// A symbol followed by a soft line of text; `text` receives the line.
QHBoxLayout* symbolLine(const Symbol& symbol, QLabel** text, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new SymbolView(symbol, 13, Palette::textSoft, parent), 0, Qt::AlignVCenter);
  *text = Kit::label(QString(), 13, Theme::regular, Palette::textSoft, false, parent);
  row->addWidget(*text, 1, Qt::AlignVCenter);
  return row;
}

// The column of a card of the third row: its share of the row, 12 points inside, content at the top.
QVBoxLayout* cardColumn(QWidget* card) {
  // Ignored makes the layout disregard the card's preferred width, so the stretch factors given in
  // the constructor decide the split and a long application name cannot widen its card.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(6);
  col->setAlignment(Qt::AlignTop);
  return col;
}

// The one score source shared by all panels. As a local static it is built on first use, so it can
// be set before any panel exists. Setting it does not refresh a panel already built; the new
// source is read at the next refresh().
MenuBarPanel::ScoreProvider& provider() {
  static MenuBarPanel::ScoreProvider p;
  return p;
}

}  // namespace

// ---- PanelTile -------------------------------------------------------------------------------

PanelTile::PanelTile(const QString& objet, const QString& titre, const std::optional<QString>& geste,
                     std::function<void()> action, QWidget* parent)
    : QWidget(parent), objet_(objet) {
  // Tiles share their row equally, unless one needs more room for its title and figure.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 12, 12, 12);
  col->setSpacing(4);
  col->setAlignment(Qt::AlignTop);

  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  // An empty widget that only reserves the picture's place in the row. paintEvent reads its
  // geometry and draws the picture there.
  slot_ = new QWidget(this);
  slot_->setFixedSize(22, 22);
  row->addWidget(slot_, 0, Qt::AlignVCenter);
  auto* title = Kit::label(titre, 13, Theme::semibold, Qt::white, false, this);
  title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(title, 0, Qt::AlignVCenter);
  // Pushes the right-hand figure to the edge and keeps at least 2 points between it and the title,
  // neither of which can shrink.
  row->addSpacerItem(new QSpacerItem(2, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  droite_ = Kit::label(QString(), 13, Theme::semibold, Qt::white, false, this);
  droite_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  droite_->hide();
  row->addWidget(droite_, 0, Qt::AlignVCenter);
  col->addLayout(row);

  valeur_ = Kit::label(QString(), 13, Theme::regular, Palette::textSoft, false, this);
  col->addWidget(valeur_);

  // A tile without a gesture has no button, and its action is then ignored.
  if (geste) {
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    bouton_ = new TexteBouton(*geste, this);
    // The same gesture on several tiles: a screen reader tells which by the tile's title after it.
    bouton_->setAccessibleDescription(titre);
    // An empty function is not connected, because calling one throws std::bad_function_call on the
    // click.
    if (action) connect(bouton_, &QAbstractButton::clicked, this, std::move(action));
    line->addWidget(bouton_);
    col->addLayout(line);
  }
}

// Rewrites the whole tile on each call: leaving out the right-hand figure hides it and clears its
// text, so nothing remains from the previous state.
void PanelTile::set(const QString& valeur, const std::optional<QString>& droite, bool alerte) {
  alerte_ = alerte;
  valeur_->setText(valeur);
  droite_->setVisible(droite.has_value());
  droite_->setText(droite.value_or(QString()));
  Kit::setColor(droite_, alerte ? Palette::warn : QColor(Qt::white));
  // With a right-hand figure, that figure carries the alert and the value line stays soft.
  Kit::setColor(valeur_, alerte && !droite ? Palette::warn : Palette::textSoft);
}

QString PanelTile::valeur() const { return valeur_->text(); }

std::optional<QString> PanelTile::droite() const {
  // isHidden() reports the label's own flag, so the answer is right even while the panel is
  // closed. isVisible() would be false then for every label.
  if (droite_->isHidden()) return std::nullopt;
  return droite_->text();
}

QColor PanelTile::valeurColor() const { return valeur_->palette().color(QPalette::WindowText); }
QColor PanelTile::droiteColor() const { return droite_->palette().color(QPalette::WindowText); }

void PanelTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFond(p, rect());
  // The picture is drawn a little larger than its slot, as in the other screens' rows.
  const QPointF c = QRectF(slot_->geometry()).center();
  // A 26-point square centred on the 22-point slot, so the picture overflows it by 2 points on
  // each side.
  ObjetVue::paint(p, QRectF(c.x() - 13, c.y() - 13, 26, 26), objet_);
}

// ---- MenuBarPanel ----------------------------------------------------------------------------

void MenuBarPanel::setScoreProvider(ScoreProvider p) { provider() = std::move(p); }
const MenuBarPanel::ScoreProvider& MenuBarPanel::scoreProvider() { return provider(); }

// The bounds are inclusive at the bottom: 85 is the best state, 60 to 84 the middle one, 59 and
// below the worst. refresh() colours the word by the same limit of 60, so the two must change
// together.
QString MenuBarPanel::etat(int score) {
  if (score >= 85) return L("Excellente");
  if (score < 60) return L("À soigner");
  return L("Correcte");
}

QString MenuBarPanel::duree(double seconds) { return SystemMonitor::uptimeText(seconds); }

QString MenuBarPanel::debit(double rate) {
  // Done before the clamp, which lets NaN through; converting NaN to an integer is undefined. The
  // clamp then keeps the rate within what qint64 can hold and turns a negative rate into 0.
  if (!std::isfinite(rate)) rate = 0;
  rate = std::clamp(rate, 0.0, 1e15);
  // A rate below one byte is a number too: "0 o/s", never "Rien/s".
  if (qint64(rate) <= 0) return L("0 o/s");
  return L("%@/s", Fmt::bytes(qint64(rate)));
}

// French puts a space before the sign and English does not: 42 gives "42 %" or "42%".
QString MenuBarPanel::pourcentage(qint64 n) {
  return QString::number(n) + (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
}

MenuBarPanel::MenuBarPanel(SystemMonitor& monitor, StartupModel& startup, ZibouState& zibou, Actions actions,
                           MesuresPanneau* mesures, QWidget* parent)
    : FondRose(parent),
      monitor_(monitor),
      startup_(startup),
      zibou_(zibou),
      actions_(std::move(actions)),
      mesures_(mesures ? mesures : new MesuresPanneau(MesuresPanneau::Sources::system(), this)) {
  // The panel takes ownership of the measures even when the caller passed them in, so they are
  // deleted with it and the caller must not delete or share them afterwards.
  mesures_->setParent(this);
  setObjectName(QStringLiteral("menuBarPanel"));
  Theme::applyDark(this);
  setFixedWidth(largeur);
  // Its symbol buttons take their names from their help texts, as they are set.
  KeyFocus::install();

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(10);

  col->addWidget(header());
  col->addSpacing(4);

  auto* row1 = new QHBoxLayout;
  row1->setSpacing(8);
  disk_ = new PanelTile(QStringLiteral("espace"), L("Disque"), L("Libérer"), [this] { ouvrir(Section::cleanup); }, this);
  disk_->setObjectName(QStringLiteral("tileDisk"));
  memory_ = new PanelTile(QStringLiteral("optimiser"), L("Mémoire"), L("Libérer"), [this] { ouvrirMemoire(); }, this);
  memory_->setObjectName(QStringLiteral("tileMemory"));
  row1->addWidget(disk_, 1);
  row1->addWidget(memory_, 1);
  col->addLayout(row1);

  auto* row2 = new QHBoxLayout;
  // Three tiles are added to this row but only two show at a time: refresh() hides either the
  // battery or the uptime.
  row2->setSpacing(8);
  cpu_ = new PanelTile(QStringLiteral("vitesse"), L("Processeur"), std::nullopt, {}, this);
  cpu_->setObjectName(QStringLiteral("tileCpu"));
  battery_ = new PanelTile(QStringLiteral("activite"), L("Batterie"), std::nullopt, {}, this);
  battery_->setObjectName(QStringLiteral("tileBattery"));
  uptime_ = new PanelTile(QStringLiteral("activite"), L("Allumé depuis"), std::nullopt, {}, this);
  uptime_->setObjectName(QStringLiteral("tileUptime"));
  row2->addWidget(cpu_, 1);
  row2->addWidget(battery_, 1);
  row2->addWidget(uptime_, 1);
  col->addLayout(row2);

  auto* row3 = new QHBoxLayout;
  row3->setSpacing(8);
  // Two short rates on one side, application names on the other: the names get the larger share,
  // so that a name such as "Google Chrome" shows whole beside its memory.
  row3->addWidget(networkCard(), 2);
  row3->addWidget(appsCard(), 3);
  col->addLayout(row3);

  col->addSpacing(4);
  col->addWidget(footer());

  connect(&monitor_, &SystemMonitor::changed, this, &MenuBarPanel::refresh);
  connect(&startup_, &StartupModel::changed, this, &MenuBarPanel::refresh);
  connect(&zibou_, &ZibouState::changed, this, &MenuBarPanel::refresh);
  connect(mesures_, &MesuresPanneau::changed, this, &MenuBarPanel::refresh);
  // Has to come last: it writes to widgets that header(), the cards and the tile rows above have
  // created. It also gives the panel its content before the first signal arrives.
  refresh();
}

QWidget* MenuBarPanel::header() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  mascot_ = new ZibouView(ZibouMood::content, 44, box);
  row->addWidget(mascot_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  // Kept in a member of a more general type, because the class is local to this file. titre(),
  // etatColor() and refresh() cast it back with static_cast, which is valid only while this stays
  // a TitreEtat. The same holds for scoreView_ and NoteVue below.
  title_ = new TitreEtat(box);
  title_->setObjectName(QStringLiteral("healthTitle"));
  texts->addWidget(title_);
  // The demonstration shows its laptop, not this machine.
  const QString host = Demo::active ? Demo::machineName() : QSysInfo::machineHostName();
  // An empty host name falls back to a generic word, so the line under the title is never blank.
  auto* name = new TextLine(host.isEmpty() ? L("Mac") : host, Theme::font(13), Palette::textSoft, Qt::ElideRight, box);
  name->setObjectName(QStringLiteral("hostName"));
  texts->addWidget(name);
  row->addLayout(texts, 1);

  row->addSpacing(6);
  auto* note = new NoteVue(box);
  note->setObjectName(QStringLiteral("healthScore"));
  scoreView_ = note;
  row->addWidget(note, 0, Qt::AlignVCenter);
  return box;
}

QWidget* MenuBarPanel::networkCard() {
  auto* card = new Fond(this);
  card->setObjectName(QStringLiteral("networkCard"));
  QVBoxLayout* col = cardColumn(card);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(new SymbolView("wifi"_sym, 13, Qt::white, card), 0, Qt::AlignVCenter);
  head->addWidget(Kit::label(L("Réseau"), 13, Theme::semibold, Qt::white, false, card), 1, Qt::AlignVCenter);
  col->addLayout(head);
  // symbolLine stores the new label in up_, and in down_ for the next line; refresh() fills both
  // with the current rates.
  col->addLayout(symbolLine("arrow.up"_sym, &up_, card));
  up_->setObjectName(QStringLiteral("rateUp"));
  col->addLayout(symbolLine("arrow.down"_sym, &down_, card));
  down_->setObjectName(QStringLiteral("rateDown"));
  return card;
}

QWidget* MenuBarPanel::appsCard() {
  auto* card = new Fond(this);
  card->setObjectName(QStringLiteral("appsCard"));
  QVBoxLayout* col = cardColumn(card);
  col->addWidget(Kit::label(L("Le plus gourmand"), 13, Theme::semibold, Qt::white, false, card));
  // Left empty here. refreshApps() fills this inner layout and can clear it without touching the
  // card's title.
  appRows_ = new QVBoxLayout;
  appRows_->setSpacing(6);
  col->addLayout(appRows_);
  return card;
}

QWidget* MenuBarPanel::footer() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // The null symbol is what makes this the filled text bar rather than a square button.
  auto* open = new PiedBouton(L("Ouvrir Glimbo"), Symbol(), box);
  open->setObjectName(QStringLiteral("panelOpen"));
  connect(open, &QAbstractButton::clicked, this, [this] {
    // The panel closes before the callback runs, so it does not stay over the window being opened.
    // An absent section means the application is opened without asking for a particular screen.
    close();
    if (actions_.open) actions_.open(std::nullopt);
  });
  row->addWidget(open, 1);
  auto* settings = new PiedBouton(QString(), "gearshape"_sym, box);
  settings->setObjectName(QStringLiteral("panelSettings"));
  settings->setToolTip(L("Réglages"));
  connect(settings, &QAbstractButton::clicked, this, [this] {
    close();
    if (actions_.settings) actions_.settings();
  });
  row->addWidget(settings);
  auto* quit = new PiedBouton(QString(), "power"_sym, box);
  quit->setObjectName(QStringLiteral("panelQuit"));
  quit->setToolTip(L("Quitter"));
  // Unlike the two other buttons, this one leaves the panel open and only calls the callback.
  connect(quit, &QAbstractButton::clicked, this, [this] {
    if (actions_.quit) actions_.quit();
  });
  row->addWidget(quit);
  return box;
}

QString MenuBarPanel::titre() const { return static_cast<TitreEtat*>(title_)->text(); }
QColor MenuBarPanel::etatColor() const { return static_cast<TitreEtat*>(title_)->couleur(); }

void MenuBarPanel::ouvrir(Section section) {
  close();
  if (actions_.open) actions_.open(section);
}

void MenuBarPanel::ouvrirMemoire() {
  // The sort is set before the screen opens, so that the activity list is already ordered by
  // memory when it appears. Without a model the screen still opens, in whatever order it has.
  if (actions_.activity) actions_.activity->setSort(ActivityModel::Sort::memory);
  ouvrir(Section::activity);
}

// Reads everything afresh instead of applying a change, so any of the four signals can call it, in
// any order. It runs while the panel is hidden too.
void MenuBarPanel::refresh() {
  const ScoreProvider& p = provider();
  // An unset provider and a provider without a result both give no score. The header then shows
  // the title alone and hides the figure.
  score_ = p ? p() : std::nullopt;
  // Keeps the figure consistent with the "/100" beside it and with the gauge's range: 104 becomes
  // 100.
  if (score_) score_ = std::clamp(*score_, 0, 100);

  const double mem = MenuBarLabel::memoryRatio(monitor_.memUsed(), monitor_.memTotal());
  const double disk = monitor_.diskRatio();
  // Without a score only the measures speak for the mood (a made-up score would decide it).
  mascot_->setMood(ZibouState::moodFor(zibou_.proud(), score_.value_or(100), monitor_.memUsed(),
                                       monitor_.memTotal(), disk));
  // No score yet: the title alone, without a colon waiting for a word.
  auto* title = static_cast<TitreEtat*>(title_);
  if (score_) title->set(L("Santé du Mac : "), etat(*score_), *score_ >= 60 ? QColor(Qt::white) : Palette::warn);
  else title->set(L("Santé du Mac"), QString(), Qt::white);
  static_cast<NoteVue*>(scoreView_)->setNote(score_);

  // The tiles turn to the warning colour above 85%, earlier than the tray triangle, which waits
  // for 90%. A disk at 87% is therefore marked here while the tray icon stays plain.
  disk_->set(L("Libre : %@", Fmt::bytes(monitor_.diskFree())), std::nullopt, disk > 0.85);
  memory_->set(L("Pression : %@", pourcentage(MenuBarLabel::rounded(mem * 100))), std::nullopt, mem > 0.85);

  // A reading that is not a finite number counts as no load, and a chip temperature of that kind
  // is dropped, so neither can reach the text or the alert test.
  const double cpu = std::isfinite(monitor_.cpu()) ? monitor_.cpu() : 0.0;
  std::optional<double> chip = monitor_.temps().chip;
  if (chip && !std::isfinite(*chip)) chip.reset();
  // The load is a fraction: 0.42 shows as 42. The temperature appears on the right only when it
  // was read, and either a load above 85% or a chip at 90 degrees or more sets the alert. With a
  // temperature shown, that figure takes the warning colour.
  cpu_->set(L("Charge : %@", pourcentage(MenuBarLabel::rounded(cpu * 100))),
            chip ? std::optional(QString::number(MenuBarLabel::rounded(*chip)) + QStringLiteral(" °C")) : std::nullopt,
            cpu > 0.85 || (chip && *chip >= 90));

  if (const auto& b = mesures_->batterie()) {
    // A low level alerts only while the battery is draining: 14 on battery does, 15 does not, and
    // 5 while charging does not.
    battery_->set(b->enCharge ? L("En charge") : L("Sur batterie"), pourcentage(b->niveau), !b->enCharge && b->niveau < 15);
    battery_->show();
    uptime_->hide();
  } else {
    // The uptime takes the battery's place when there is no battery reading. The limit of 604,800
    // seconds is seven days.
    uptime_->set(duree(monitor_.uptime()), std::nullopt, monitor_.uptime() > 604'800);
    uptime_->show();
    battery_->hide();
  }

  up_->setText(debit(mesures_->envoi()));
  down_->setText(debit(mesures_->reception()));
  refreshApps();
}

void MenuBarPanel::refreshApps() {
  // The heaviest as the speed screen's memory list names it, system processes included.
  const QList<AppUsage> apps = monitor_.heaviest().mid(0, 2);
  // Rebuilt only when what it shows changed: the monitor publishes often.
  QString key;
  // Compares the memory as displayed, not in bytes, so a change too small to alter the text does
  // not rebuild the rows. The icon counts only as present or absent, which lets a row be rebuilt
  // once its icon arrives.
  for (const AppUsage& a : apps) key += a.id + u'\n' + Fmt::bytes(a.memory, true) + u'\n' + (a.icon.isNull() ? u'0' : u'1');
  if (key == appsShown_) return;
  appsShown_ = key;
  // Deleting a layout does not delete the widgets it arranged, since they belong to the card. Each
  // row is therefore emptied first, its widgets and items deleted one by one, then the row itself.
  // Without this the old labels would stay on the card under the new ones. Spacing items have no
  // widget, and deleting null does nothing.
  while (QLayoutItem* item = appRows_->takeAt(0)) {
    if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item->widget();
    delete item;
  }
  // For a nested layout this gives the widget that holds the outer one, here the card, which
  // becomes the owner of the new labels.
  QWidget* card = appRows_->parentWidget();
  for (const AppUsage& a : apps) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    if (!a.icon.isNull()) {
      auto* icon = new QLabel(card);
      QPixmap pix = a.icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      // The picture is 32 pixels wide at a ratio of 2, so it covers the label's 16 points and
      // stays sharp on a high-density screen.
      pix.setDevicePixelRatio(2);
      icon->setPixmap(pix);
      icon->setFixedSize(16, 16);
      row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* name = new TextLine(a.name, Theme::font(13), Palette::textSoft, Qt::ElideRight, card);
    name->setObjectName(QStringLiteral("appName"));
    row->addWidget(name, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    auto* mem = Kit::label(Fmt::bytes(a.memory, true), 13, Theme::regular, Qt::white, false, card);
    mem->setObjectName(QStringLiteral("appMemory"));
    row->addWidget(mem, 0, Qt::AlignVCenter);
    appRows_->addLayout(row);
  }
}

void MenuBarPanel::showEvent(QShowEvent* e) {
  FondRose::showEvent(e);
  // Paired with hideEvent: the measures run only while someone can see them. New values come back
  // through their changed signal, which calls refresh().
  mesures_->demarrer();
}

void MenuBarPanel::hideEvent(QHideEvent* e) {
  FondRose::hideEvent(e);
  mesures_->arreter();
}

void MenuBarPanel::keyPressEvent(QKeyEvent* e) {
  // Escape closes the panel and goes no further; other keys keep the base class's handling.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  FondRose::keyPressEvent(e);
}
