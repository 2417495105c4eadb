/*
 * Builds the activity screen: a live table of the heaviest process groups, the browser extras and
 * the history. The view starts the model when it is shown and stops it when it is hidden or
 * deleted. Each change of the model makes the live card rewrite its headline and refill a fixed
 * set of rows, which are reused rather than rebuilt. Hover and the pending quit are held by the
 * card, not by the rows: a row reports the pointer or a click to the card, which then has every
 * row refresh its own state.
 */
#include "Activity/ActivityView.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "Activity/ActivitySentences.h"
#include "Activity/BrowserCard.h"
#include "Activity/History.h"
#include "Activity/HistoryCard.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"

namespace {
// Shared by the header and the rows. The two are separate layouts, so their columns line up only
// while these widths, the spacing of 12 and the side margins of 12 stay the same in both.
constexpr int kCpuWidth = 84;
constexpr int kMemWidth = 84;
constexpr int kEnergyWidth = 70;
constexpr int kQuitWidth = 84;

QLabel* column(const QString& text, int width, QFont::Weight weight, const QColor& color, QWidget* parent) {
  QLabel* l = Kit::label(text, 13, weight, color, false, parent);
  l->setFixedWidth(width);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

QString ActivityRow::cpuText(double share) { return ActivityModel::percentText(share); }

// Takes the share of one core, like the figure beside it: 80 warns even on 8 cores, where it is
// only 10 % of the whole processor.
bool ActivityRow::cpuWarns(double share) { return share >= 80; }

QString ActivityRow::energyText(double power) { return QString::asprintf("%.0f", power); }

ActivityRow::ActivityRow(ActivityLiveCard& card, QWidget* parent) : QWidget(parent), card_(card) {
  setAttribute(Qt::WA_Hover);
  setMinimumHeight(49);  // 48 for the row, 1 for the separator under it
  auto* row = new QHBoxLayout(this);
  // The bottom margin of 1 keeps the contents off the pixel line where paintEvent draws the
  // separator.
  row->setContentsMargins(12, 0, 12, 1);
  row->setSpacing(12);
  icon_ = new QLabel(this);
  icon_->setFixedSize(26, 26);
  icon_->setScaledContents(true);
  gear_ = new SymbolView("gearshape"_sym, 13, Palette::textSoft, this);
  gear_->setBox(QSize(26, 26));
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(gear_, 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->setContentsMargins(0, 6, 0, 6);
  name_ = Kit::label(QString(), 13, Theme::semibold, Qt::white, false, this);
  name_->setObjectName(QStringLiteral("rowName"));
  name_->setMinimumWidth(40);
  // With an ignored width, a long name or sentence cannot widen the row and push the figures out
  // of their columns.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  sentence_ = Kit::label(QString(), 13, Theme::regular, Palette::textSoft, true, this);
  sentence_->setObjectName(QStringLiteral("rowSentence"));
  sentence_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  sentence_->setMaximumHeight(QFontMetrics(sentence_->font()).lineSpacing() * 2);
  names->addWidget(name_);
  names->addWidget(sentence_);
  row->addLayout(names, 1);
  cpu_ = column(QString(), kCpuWidth, Theme::regular, Qt::white, this);
  cpu_->setObjectName(QStringLiteral("rowCpu"));
  mem_ = column(QString(), kMemWidth, Theme::regular, Qt::white, this);
  energy_ = column(QString(), kEnergyWidth, Theme::regular, Qt::white, this);
  row->addWidget(cpu_, 0, Qt::AlignVCenter);
  row->addWidget(mem_, 0, Qt::AlignVCenter);
  row->addWidget(energy_, 0, Qt::AlignVCenter);
  // Where nothing measures energy the column is left out rather than filled with zeros.
  energy_->setVisible(card_.model().measuresEnergy());
  auto* quitBox = new QWidget(this);
  quitBox->setFixedWidth(kQuitWidth);
  auto* quitRow = new QHBoxLayout(quitBox);
  quitRow->setContentsMargins(0, 0, 0, 0);
  quitRow->addStretch(1);
  // The group is read at the click, not captured here, because setGroup gives the same row another
  // group as the order changes.
  quit_ = new SecondaryButton(L("Quitter"), std::nullopt, {}, [this] { card_.askQuit(group_); }, quitBox);
  quit_->setObjectName(QStringLiteral("rowQuit"));
  quitRow->addWidget(quit_);
  row->addWidget(quitBox, 0, Qt::AlignVCenter);
}

// Keeps a copy, since the list it comes from is rebuilt with new measures. The icon and the gear
// share one place: an install folder shows the application's icon, its absence shows the gear.
// refreshState comes last because it compares the name just stored.
void ActivityRow::setGroup(const ProcessGroup& group) {
  group_ = group;
  name_->setText(group.name);
  const bool app = group.bundlePath.has_value();
  icon_->setVisible(app);
  gear_->setVisible(!app);
  if (app) icon_->setPixmap(card_.iconFor(*group.bundlePath));
  // The share of one core, as the system monitor and top write it: a busy core reads 100 %
  // whatever the number of cores, so a stuck program stands out on a large machine too.
  cpu_->setText(cpuText(group.cpu));
  Kit::setColor(cpu_, cpuWarns(group.cpu) ? Palette::warn : QColor(Qt::white));
  mem_->setText(Fmt::bytes(group.mem, true));
  energy_->setText(energyText(group.power));
  refreshState();
}

void ActivityRow::refreshState() {
  // Groups are matched by name because each measure brings new copies. With nothing hovered,
  // survol() is empty and equals no name.
  const bool hovered = card_.survol() == group_.name;
  const bool pending = card_.toQuit() && card_.toQuit()->name == group_.name;
  // The sentence is worked out for the hovered row alone, as it may ask the sources for the front
  // application and the battery.
  if (hovered) sentence_->setText(ActivitySentences::of(card_.model(), group_));
  sentence_->setVisible(hovered);
  // Hidden, the button keeps its place so the columns never move.
  QSizePolicy keep = quit_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  quit_->setSizePolicy(keep);
  // A group without an install folder never gets the button. A pending one keeps it after the
  // pointer has left the row for the confirmation.
  quit_->setVisible(group_.bundlePath.has_value() && (hovered || pending));
}

void ActivityRow::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  card_.enterRow(group_.name);
}

void ActivityRow::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  card_.leaveRow(group_.name);
}

void ActivityRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), Palette::filet);
}

// ---------------------------------------------------------------------------------------------

ActivityLiveCard::ActivityLiveCard(ActivityModel& model, QWidget* parent) : Card(20, false, parent), model_(model) {
  setObjectName(QStringLiteral("activityLiveCard"));
  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);

  auto* title = new QHBoxLayout;
  title->setSpacing(0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(Kit::label(L("En ce moment"), 17, Theme::semibold, Qt::white, false, content));
  headline_ = Kit::label(QString(), 13, Theme::regular, Palette::textSoft, true, content);
  headline_->setObjectName(QStringLiteral("liveHeadline"));
  texts->addWidget(headline_);
  title->addLayout(texts, 1);
  title->addSpacing(12);
  QList<PillPicker::Option> options;
  // Each option carries the raw form of its order, which comes back through selectionChanged and
  // is turned into a Sort again below; text that matches no order is ignored.
  options << PillPicker::Option{ActivityModel::sortRaw(ActivityModel::Sort::cpu), L("Processeur")}
          << PillPicker::Option{ActivityModel::sortRaw(ActivityModel::Sort::memory), L("Mémoire")};
  if (model_.measuresEnergy())
    options << PillPicker::Option{ActivityModel::sortRaw(ActivityModel::Sort::energy), L("Énergie")};
  picker_ = new PillPicker(options, ActivityModel::sortRaw(model_.sort()), content);
  picker_->setObjectName(QStringLiteral("sortPicker"));
  connect(picker_, &PillPicker::selectionChanged, this, [this](const QVariant& v) {
    if (const auto s = ActivityModel::sortFromRaw(v.toString())) model_.setSort(*s);
  });
  title->addWidget(picker_, 0, Qt::AlignTop);
  col->addLayout(title);

  placeholder_ = Kit::label(L("Première mesure dans quelques secondes…"), 13, Theme::regular, Palette::textFaint, true, content);
  placeholder_->setObjectName(QStringLiteral("livePlaceholder"));
  placeholder_->setAlignment(Qt::AlignHCenter);
  placeholder_->setContentsMargins(0, 20, 0, 20);
  col->addWidget(placeholder_);

  table_ = new QWidget(content);
  auto* list = new QVBoxLayout(table_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  header_ = new QWidget(table_);
  header_->setObjectName(QStringLiteral("liveHeader"));
  auto* head = new QHBoxLayout(header_);
  head->setContentsMargins(12, 0, 12, 6);
  head->setSpacing(12);
  head->addWidget(Kit::label(L("App"), 13, Theme::semibold, Palette::textFaint, false, header_), 1);
  head->addWidget(column(L("CPU"), kCpuWidth, Theme::semibold, Palette::textFaint, header_));
  head->addWidget(column(L("Mémoire"), kMemWidth, Theme::semibold, Palette::textFaint, header_));
  if (model_.measuresEnergy()) head->addWidget(column(L("Énergie"), kEnergyWidth, Theme::semibold, Palette::textFaint, header_));
  // Holds the place of the rows' quit column, which has no title; without it the other titles
  // would shift to the right.
  auto* empty = new QWidget(header_);
  empty->setFixedWidth(kQuitWidth);
  head->addWidget(empty);
  list->addWidget(header_);
  // Eight rows, as many as top() gives at most. Each row's constructor already asks the card for
  // its model, which works here because model_ is set before this body runs.
  for (int i = 0; i < 8; ++i) {
    auto* r = new ActivityRow(*this, table_);
    rows_ << r;
    list->addWidget(r);
  }
  col->addWidget(table_);

  auto* footer = new QWidget(content);
  footer->setObjectName(QStringLiteral("liveFooter"));
  auto* foot = new QHBoxLayout(footer);
  foot->setContentsMargins(0, 0, 0, 0);
  foot->setSpacing(6);
  foot->addWidget(new SymbolView("info.circle"_sym, 13, Palette::textFaint, footer));
  foot->addWidget(Kit::label(L("Mesuré toutes les 3 secondes."), 13, Theme::regular, Palette::textFaint, false, footer));
  foot->addStretch(1);
  footer->setToolTip(L("Mesuré toutes les 3 secondes tant que cet écran est ouvert, comme le Moniteur d'activité. Les processus d'une app sont comptés avec elle : les onglets et extensions de Chrome, Firefox, Edge ou Brave aussi. Ceux de Safari tournent dans des processus de macOS, affichés à part sous le nom com.apple.WebKit.WebContent."));
  col->addWidget(footer);
  addWidget(content);

  connect(&model_, &ActivityModel::changed, this, &ActivityLiveCard::refresh);
  // The model may hold groups before this card exists, and the signal tells only of later changes.
  refresh();
}

QString ActivityLiveCard::headline() const {
  const QList<ProcessGroup> top = model_.top();
  // With nothing busy, the first row by processor is any idle process at "0 %" (its row's own
  // figure, a share of one core): not worth naming.
  const bool idle = !top.isEmpty() && model_.sort() == ActivityModel::Sort::cpu && std::llround(top.first().cpu) == 0;
  // The rounding is that of the displayed figure: 0.4 reads as 0 % and counts as idle, 0.5 reads
  // as 1 % and gets its sentence.
  if (top.isEmpty() || idle) return L("Je regarde ce qui travaille sur ton Mac.");
  return ActivitySentences::of(model_, top.first(), model_.sort());
}

// Resolves each install folder once and keeps the pixmap for the life of the card, as rows are
// refilled at every measure.
QPixmap ActivityLiveCard::iconFor(const QString& bundlePath) {
  if (auto it = icons_.constFind(bundlePath); it != icons_.constEnd()) return it.value();
  QPixmap pm;
  if (const auto name = model_.iconName(bundlePath)) {
    // A desktop entry may name its icon by absolute path or by a name to look up in the icon
    // theme.
    const QIcon themed = name->startsWith(u'/') ? QIcon(*name) : QIcon::fromTheme(*name);
    pm = Icons::flatten(themed, 32);
  }
  // Reached when no icon name is known and also when the named icon gives no picture, for example
  // because the theme lacks it.
  if (pm.isNull()) pm = Icons::forFile(bundlePath, 32);
  icons_.insert(bundlePath, pm);
  return pm;
}

// Runs at each change of the model. With no groups the placeholder takes the table's place and the
// rows are left as they were.
void ActivityLiveCard::refresh() {
  headline_->setText(headline());
  picker_->setSelection(ActivityModel::sortRaw(model_.sort()));
  const bool empty = model_.groups().isEmpty();
  placeholder_->setVisible(empty);
  table_->setVisible(!empty);
  if (!empty) refreshRows();
}

// Row i takes the group at rank i, and the rows beyond the list are hidden: with 5 groups, rows 5
// to 7 disappear.
void ActivityLiveCard::refreshRows() {
  const QList<ProcessGroup> top = model_.top();
  for (int i = 0; i < rows_.size(); ++i) {
    ActivityRow* r = rows_[i];
    if (i < top.size()) {
      r->setGroup(top[i]);
      r->show();
    } else {
      r->hide();
    }
  }
}

// Checks the table as well as the row, because an empty model hides the table without touching its
// rows. isHidden is used rather than isVisible so that the answer does not depend on the screen
// itself being shown.
QList<ActivityRow*> ActivityLiveCard::shownRows() const {
  QList<ActivityRow*> out;
  for (ActivityRow* r : rows_)
    if (!r->isHidden() && !table_->isHidden()) out << r;
  return out;
}

void ActivityLiveCard::enterRow(const QString& name) {
  survol_ = name;
  // Every row is refreshed, not just the entered one: the row hovered before has to drop its
  // sentence and its button.
  for (ActivityRow* r : rows_) r->refreshState();
}

void ActivityLiveCard::leaveRow(const QString& name) {
  // Moving straight into the next row may report its entry first: keep that one.
  if (survol_ != name) return;
  survol_.reset();
  for (ActivityRow* r : rows_) r->refreshState();
}

void ActivityLiveCard::askQuit(const ProcessGroup& group) {
  // An earlier confirmation is dismissed before toQuit_ is set, because its finished handler
  // clears toQuit_ and would otherwise wipe the new group.
  if (confirm_) confirm_->reject();
  toQuit_ = group;
  for (ActivityRow* r : rows_) r->refreshState();
  // The promise of a save prompt holds only where the application's windows can be closed; a
  // windowless one is only signalled to end.
  const QString text =
      !model_.quitPlan(group).windows.isEmpty()
          ? L("L'app se ferme comme avec Cmd+Q. Si un document n'est pas enregistré, elle te le demandera.")
          : L("Je ne trouve pas de fenêtre à fermer : l'app sera arrêtée sans pouvoir te demander d'enregistrer. Ce qui n'est pas enregistré peut être perdu.");
  // The buttons act on a copy of the group, so what is quit is what the title names, even if new
  // measures reorder the rows while the sheet is open.
  Sheet* sheet = Kit::confirm(this, L("Quitter %@ ?", group.name), text,
                              {{L("Annuler"), Kit::SheetButton::cancel, {}},
                               {L("Quitter"), Kit::SheetButton::main, [this, group] { model_.quit(group); }}});
  sheet->setObjectName(QStringLiteral("quitConfirmation"));
  connect(sheet, &Sheet::finished, this, [this] {
    // Cancelled, quit, or dismissed any other way: nothing waits any more.
    toQuit_.reset();
    for (ActivityRow* r : rows_) r->refreshState();
  });
  confirm_ = sheet;
}

// ---------------------------------------------------------------------------------------------

ActivityView::ActivityView(ActivityModel& model, History& history, QWidget* parent)
    : QWidget(parent), model_(model), historyModel_(history) {
  setObjectName(QStringLiteral("activityView"));
  Theme::applyDark(this);
  // scrollPage returns the layout of the scrolled page, so its parent widget is the one that must
  // own the sections.
  auto* col = Kit::scrollPage(this, 22);
  QWidget* content = col->parentWidget();
  col->addWidget(new SectionHeader(Section::activity, nullptr, content));
  live_ = new ActivityLiveCard(model_, content);
  col->addWidget(live_);
  extras_ = new ActivityExtras(model_, content);
  col->addWidget(extras_);
  history_ = new HistoryCard(history, {}, content);
  col->addWidget(history_);
  col->addStretch(1);
}

// Needed besides hideEvent: once this destructor has finished, a hide during the base class's
// destruction no longer reaches the override here. The model is held by reference and must
// therefore outlive the view.
ActivityView::~ActivityView() {
  // A screen deleted while shown still ends the stream it started.
  if (shown_) model_.stop();
}

void ActivityView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored, and do not count as the screen appearing. shown_ pairs each start with one stop.
  if (e->spontaneous() || shown_) return;
  shown_ = true;
  extras_->screenShown();
  model_.start();
  historyModel_.load();
}

void ActivityView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Minimising the window also arrives as a spontaneous event, so the stream goes on. Only a hide
  // made by the program, such as switching to another screen, stops it.
  if (e->spontaneous() || !shown_) return;
  shown_ = false;
  model_.stop();
}
