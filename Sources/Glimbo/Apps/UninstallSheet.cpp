/*
 * Asks for confirmation before an uninstall, showing what will leave and its total size. The
 * constructor builds the fixed parts, and rebuildContents() replaces only the block at the bottom
 * of the panel: search in progress, list of hidden files, or none found. Ticks go to the model,
 * and its `changed` signal brings them back through refresh(), which updates the boxes, the total
 * and the uninstall button. The two buttons call the model first and then the dismiss callback,
 * since closing is left to the owner.
 */
#include "Apps/UninstallSheet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Apps/AppRow.h"
#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"

namespace AppsUi {
namespace {

// The rounded panel behind the application and its files.
class Panel : public QWidget {
 public:
  explicit Panel(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(path, Theme::white(0.05));
  }
};

// A small indeterminate progress ring.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(16, 16);
    // A child of the ring, so the endless animation ends with it. One turn takes 900 ms.
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(900);
    turn->setLoopCount(-1);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toReal();
      update();
    });
    turn->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 leaves a circle of 12 in the 16 point square, so the 2 point stroke, half of
    // it outside the circle, is not clipped.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(Theme::white(0.15), 2));
    p.drawEllipse(r);
    p.setPen(QPen(Palette::textSoft, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise. The minus sign makes the ring
    // turn clockwise: at 45 degrees the arc starts at -720, and its length of 1440 is a quarter
    // turn.
    p.drawArc(r, int(-angle_ * 16), 90 * 16);
  }

 private:
  qreal angle_ = 0;
};

// One line of the panel: its lead (check mark or check box), symbol, label and size.
QWidget* line(QWidget* lead, const Symbol& symbol, const QString& label, qint64 size) {
  auto* w = new QWidget;
  w->setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // The lead arrives without a parent; adding it to this layout makes it a child of the line,
  // which then owns it.
  row->addWidget(lead, 0, Qt::AlignVCenter);
  row->addWidget(new SymbolView(symbol, 13, Palette::textFaint), 0, Qt::AlignVCenter);
  // Takes all the spare width and shortens in the middle, so the start and the end of a long name
  // stay readable and the size stays visible.
  auto* text = new ElidedLine(label, Theme::font(13), Theme::white(0.85), Qt::ElideMiddle);
  text->setObjectName(QStringLiteral("leftoverLabel"));
  row->addWidget(text, 1, Qt::AlignVCenter);
  auto* amount = Kit::label(Fmt::bytes(size), 13, Theme::semibold, Palette::textSoft);
  row->addWidget(amount, 0, Qt::AlignVCenter);
  return w;
}

}  // namespace
}  // namespace AppsUi

// The model is used until this widget goes, so it must outlive it. `dismiss` may be empty, in
// which case the buttons act on the model without closing anything.
UninstallSheet::UninstallSheet(AppsModel& model, const InstalledApp& app, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), model_(model), app_(app), dismiss_(std::move(dismiss)) {
  setObjectName(QStringLiteral("uninstallSheet"));
  Theme::applyDark(this);
  // Shown inside the kit's sheet, whose panel gives the background and the padding around.
  setFixedWidth(560 - 2 * Sheet::margin);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(18);

  auto* title = new QHBoxLayout;
  title->setSpacing(16);
  auto* icon = new QLabel(this);
  icon->setFixedSize(64, 64);
  icon->setScaledContents(true);
  icon->setPixmap(AppsUi::icon(app, 64));
  title->addWidget(icon, 0, Qt::AlignVCenter);
  auto* words = new QVBoxLayout;
  words->setSpacing(4);
  auto* heading = Kit::label(L("Désinstaller %@ ?", app.name), 17, Theme::semibold, Qt::white, true);
  heading->setObjectName(QStringLiteral("sheetTitle"));
  words->addWidget(heading);
  // Flatpak removes its own applications: they come back by installing them again.
  words->addWidget(Kit::label(app.flatpak() ? L("Flatpak la désinstalle : elle reviendra en la réinstallant, pas depuis la Corbeille. Ses fichiers cachés vont dans la Corbeille.")
                                            : L("Tout ira dans la Corbeille. Tu pourras encore changer d'avis."),
                              13, Theme::regular, Palette::textSoft, true));
  title->addLayout(words, 1);
  col->addLayout(title);

  auto* panel = new AppsUi::Panel(this);
  // Holds the fixed lines first; the block that changes is appended after them at each rebuild.
  contents_ = new QVBoxLayout(panel);
  contents_->setContentsMargins(16, 16, 16, 16);
  contents_->setSpacing(8);
  auto* check = new SymbolView("checkmark.circle.fill"_sym, 16, Palette::accent);
  check->setBox(QSize(22, 22));
  // A plain check mark rather than a box: the application itself cannot be left out of its own
  // uninstall.
  contents_->addWidget(AppsUi::line(check, "app.fill"_sym, L("L'application"), app.size));
  // Every path that goes with it, named in full: the user sees exactly what leaves.
  for (const QString& path : model_.ownPaths(app)) {
    auto* where = new AppsUi::ElidedLine(Disk::tildePath(path), Theme::font(12), Palette::textFaint, Qt::ElideMiddle, panel);
    where->setObjectName(QStringLiteral("ownPath"));
    // The indent adds up as 22 + 10 + 17 + 10 = 59, the tens being the spacing set in line().
    // Changing that spacing or the size of the check mark means changing this too.
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(59, 0, 0, 0);  // under the label: the check mark's 22 points, the symbol's 17, their gaps
    indented->addWidget(where, 1);
    contents_->addLayout(indented);
  }
  col->addWidget(panel);

  auto* footer = new QHBoxLayout;
  total_ = Kit::label(QString(), 17, Theme::semibold, Qt::white);
  total_->setObjectName(QStringLiteral("sheetTotal"));
  footer->addWidget(total_, 0, Qt::AlignVCenter);
  footer->addStretch(1);
  // The callback comes last because it closes the sheet around this widget; nothing here touches a
  // member after it.
  cancel_ = new SecondaryButton(L("Annuler"), std::nullopt, {}, [this] {
    model_.cancelUninstall();
    if (dismiss_) dismiss_();
  }, this);
  footer->addWidget(cancel_, 0, Qt::AlignVCenter);
  uninstall_ = new PrimaryButton(L("Désinstaller"), {}, [this] {
    model_.uninstall();
    if (dismiss_) dismiss_();
  }, this);
  footer->addWidget(uninstall_, 0, Qt::AlignVCenter);
  col->addLayout(footer);

  connect(&model_, &AppsModel::changed, this, [this] { refresh(); });
  // Needs the total label and the uninstall button, so it waits until the footer exists.
  refresh();
}

// The application always counts, and leftovers only when ticked: an application of 100 with
// leftovers of 30 ticked and 20 unticked gives 130.
qint64 UninstallSheet::total(const InstalledApp& app, const QList<Leftover>& leftovers) {
  qint64 sum = app.size;
  for (const Leftover& l : leftovers)
    if (l.selected) sum += l.size;
  return sum;
}

// Keeps the parent folder and the name, enough to tell apart files of the same name:
// "/a/Caches/x.y" becomes "Caches › x.y". A path ending in a slash would leave the last part
// empty.
QString UninstallSheet::label(const QString& path) {
  const QFileInfo fi(path);
  return QFileInfo(fi.path()).fileName() + QStringLiteral(" › ") + fi.fileName();
}

void UninstallSheet::refresh() {
  QList<QUuid> ids;
  for (const Leftover& l : model_.leftovers()) ids << l.id;
  // A running search wins over entries already present, so a partial list is not shown.
  const QString state = model_.findingLeftovers() ? QStringLiteral("searching")
                        : !model_.leftovers().isEmpty() ? QStringLiteral("list")
                                                        : QStringLiteral("none");
  // A tick only changes its box and the total; the list is rebuilt when its entries change.
  if (state != shown_ || ids != shownIds_) {
    shown_ = state;
    shownIds_ = ids;
    rebuildContents();
  } else {
    // The ids matched in the same order, so box i belongs to entry i. Keeping the widgets also
    // keeps the scroll position and the keyboard focus while the user ticks. Both sizes bound the
    // loop.
    const QList<Leftover>& all = model_.leftovers();
    for (qsizetype i = 0; i < boxes_.size() && i < all.size(); ++i) boxes_[i]->setOn(all[i].selected);
  }
  total_->setText(L("Total : %@", Fmt::bytes(total(app_, model_.leftovers()))));
  // Disabled during the search, so nobody confirms before seeing the hidden files, and during an
  // uninstall, so it cannot be started twice from here.
  uninstall_->setEnabled(!model_.findingLeftovers() && !model_.uninstalling());
}

void UninstallSheet::rebuildContents() {
  // Null on the first call. Later, the old block is taken out and hidden at once but deleted only
  // when control returns to the event loop, since this can run inside a signal sent by one of its
  // own check boxes.
  if (variable_) {
    contents_->removeWidget(variable_);
    variable_->hide();
    variable_->deleteLater();
  }
  // The boxes and the scroll area belonged to the old block; refresh() must not reach them through
  // these members.
  boxes_.clear();
  list_ = nullptr;
  variable_ = new QWidget;
  variable_->setAttribute(Qt::WA_TranslucentBackground);
  auto* col = new QVBoxLayout(variable_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  if (shown_ == QLatin1String("searching")) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new AppsUi::Spinner, 0, Qt::AlignVCenter);
    row->addWidget(Kit::label(L("Je cherche les fichiers cachés…"), 13, Theme::regular, Palette::textSoft), 1, Qt::AlignVCenter);
    col->addLayout(row);
  } else if (shown_ == QLatin1String("list")) {
    auto* heading = Kit::label(L("Fichiers cachés retrouvés"), 13, Theme::semibold, Palette::textSoft);
    heading->setContentsMargins(0, 4, 0, 0);
    col->addWidget(heading);
    auto* lines = new QWidget;
    lines->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(lines);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    for (const Leftover& l : model_.leftovers()) {
      auto* box = new Checkbox(l.selected, Palette::framboise);
      // The initial tick is given before the connection, so it is not reported as a choice. The id
      // is captured by value because `l` refers to an entry of the model's list, which can change
      // before the box is used.
      connect(box, &QAbstractButton::toggled, this, [this, id = l.id](bool on) { model_.setLeftoverSelected(id, on); });
      boxes_ << box;
      stack->addWidget(AppsUi::line(box, "doc.fill"_sym, label(l.url), l.size));
    }
    // The height set below follows the content: five lines of 22 with gaps of 6 need 134 and get
    // it, while ten need 274 and are held to 220.
    list_ = new QScrollArea;
    list_->setObjectName(QStringLiteral("leftoverList"));
    list_->setFrameShape(QFrame::NoFrame);
    // Its check boxes take the keyboard, not the nameless view around them.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // The lines are complete by now, so their size hint can be measured just after. The scroll
    // area takes ownership of them.
    list_->setWidget(lines);
    // The scroll area fills its page by default; the panel shows through instead.
    lines->setAutoFillBackground(false);
    // As tall as its lines, up to 220 points; longer lists scroll inside.
    list_->setFixedHeight(qMin(220, lines->sizeHint().height()));
    col->addWidget(list_);
  } else {
    col->addWidget(Kit::label(L("Aucun fichier caché trouvé."), 13, Theme::regular, Palette::textFaint));
  }
  // Gives the new block its parent and puts it back at the end, under the application and its
  // paths.
  contents_->addWidget(variable_);
}
