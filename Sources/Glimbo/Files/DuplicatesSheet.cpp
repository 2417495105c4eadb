/*
 * Fills the sheet's window content from a FilesModel and keeps it in step with that model. Choices
 * flow one way round: a box or button calls the model, and the model's `changed` signal rebuilds
 * the groups if their make-up differs, then refreshes ticks, summary and button. `boxes_` ties
 * file ids to the check boxes on screen, so it is refilled with the rows. The model is held by
 * reference and has to outlive the sheet.
 */
#include "Files/DuplicatesSheet.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Files/Duplicates.h"
#include "Files/FilesUi.h"
#include "Kit/Sheet.h"

using FilesUi::TextLine;

// Goes through the listed copies and looks each one up in the selection. With listed copies of
// 5,000 and 3,000 bytes and only the first ticked, the sum is 5,000; with nothing ticked it is 0.
qint64 DuplicatesSheet::total(const FilesModel& model) {
  qint64 sum = 0;
  for (const BigFile& f : model.duplicates())
    if (model.dupSelection().contains(f.id)) sum += f.size;
  return sum;
}

QString DuplicatesSheet::summary(const FilesModel& model) {
  // Only the ticked copies still listed count: ids of copies already gone are ignored.
  qsizetype n = 0;
  for (const BigFile& f : model.duplicates())
    if (model.dupSelection().contains(f.id)) ++n;
  const QString bytes = Fmt::bytes(total(model));
  // Only exactly one copy takes the singular, so an empty selection reads as "0 copies".
  return n == 1 ? L("1 copie · %@", bytes) : L("%@ copies · %@", n, bytes);
}

QList<FilesModel::Group> DuplicatesSheet::groups(const FilesModel& model) {
  QList<FilesModel::Group> g = model.duplicateGroups();
  // The cut touches only the rows and the key from `shape()`. The total, the summary and the
  // button's state read `duplicates()` in full, so they can count copies whose group is not drawn.
  if (Kit::picture() && g.size() > 4) g.resize(4);
  return g;
}

// The order of construction matters: `groups_` needs its holder before the first rebuild, and
// `summary_` and `trash_` have to exist before the first refresh, which uses both without a null
// check.
DuplicatesSheet::DuplicatesSheet(FilesModel& model, Section s, QWidget* parent)
    : QWidget(parent), model_(model), s_(s) {
  setObjectName(QStringLiteral("duplicatesSheet"));
  Theme::applyDark(this);
  // 640 points wide with the sheet panel's margin of 24 on either side.
  setFixedWidth(640 - 2 * Sheet::margin);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(16);

  auto* heading = new QVBoxLayout;
  heading->setSpacing(4);
  heading->addWidget(Kit::label(L("Garder une seule copie"), 17, Theme::semibold, Qt::white));
  heading->addWidget(Kit::label(L("Les copies cochées vont à la Corbeille. Elles se récupèrent depuis l'Historique."), 13,
                                Theme::regular, Palette::textSoft, true));
  col->addLayout(heading);

  groupsBody_ = new QWidget;
  groupsBody_->setAttribute(Qt::WA_TranslucentBackground);
  groupsLayout_ = new QVBoxLayout(groupsBody_);
  groupsLayout_->setContentsMargins(0, 0, 0, 0);
  groupsLayout_->setSpacing(0);
  groups_.setHolder(groupsLayout_);
  // A picture shows the body at its full height, so no row is hidden below a scrolled edge; on
  // screen the list is capped at 360 points.
  if (Kit::picture()) {
    scrollBox_ = groupsBody_;
  } else {
    auto* scroll = new MaybeScroll(groupsBody_);
    scroll->setMaximumHeight(360);
    scrollBox_ = scroll;
  }
  col->addWidget(scrollBox_);

  auto* bar = new QHBoxLayout;
  summary_ = new TextLine(QString(), Theme::font(13, Theme::semibold), Qt::white, Qt::ElideNone, this);
  summary_->setObjectName(QStringLiteral("dupSummary"));
  bar->addWidget(summary_);
  bar->addStretch(1);
  // Both buttons act on the model alone. Nothing here closes the panel, and the trash call passes
  // no ids because the selection lives in the model.
  cancel_ = new SecondaryButton(L("Annuler"), std::nullopt, {}, [this] { model_.setShowDuplicates(false); }, this);
  cancel_->setObjectName(QStringLiteral("dupCancel"));
  bar->addWidget(cancel_);
  trash_ = new PrimaryButton(L("Mettre à la Corbeille"), {}, [this] { model_.trashDuplicates(); }, this);
  trash_->setObjectName(QStringLiteral("dupTrash"));
  bar->addWidget(trash_);
  col->addLayout(bar);

  // Rebuilding comes first because it may replace the widgets in `boxes_`, which the refresh then
  // walks. Passing `this` as context ends the connection when the sheet is destroyed, even if the
  // model lives on.
  connect(&model_, &FilesModel::changed, this, [this] {
    rebuildGroups();
    refresh();
  });
  rebuildGroups();
  refresh();
}

// The key that tells whether rows must be rebuilt: each kept path followed by its copies' ids. A
// group keeping /a/x with copies /b/x and /c/x gives those three strings on three lines. Ticks are
// left out on purpose, so ticking a box does not destroy the very box being clicked.
QString DuplicatesSheet::shape() const {
  QStringList parts;
  for (const FilesModel::Group& g : groups(model_)) {
    parts << g.keep;
    for (const BigFile& f : g.extras) parts << f.id;
  }
  return parts.join(u'\n');
}

// The builder captures `tick` by reference, so `rebuildFor` has to run it before this method
// returns.
void DuplicatesSheet::rebuildGroups() {
  const Tick tick = [this](const BigFile& f, QWidget* cell) {
    // The box takes its state from the model before the signal is connected, so building a row
    // never writes a tick back.
    auto* box = new Checkbox(model_.dupSelection().contains(f.id), Palette::framboise, cell);
    // The id is copied because `f` belongs to the temporary list returned by `groups()`, gone long
    // before the user clicks.
    const QString id = f.id;
    connect(box, &QAbstractButton::toggled, this, [this, id](bool on) { model_.setTicked(id, on); });
    boxes_.insert(id, box);
    return box;
  };
  groups_.rebuildFor(shape(), 0, [&](QVBoxLayout* column) {
    // Entries of the former rows go first: a pointer left here would be used by `refresh()` after
    // its box is gone. An id without a box makes `checkbox()` return null.
    boxes_.clear();
    for (const FilesModel::Group& g : groups(model_)) column->addWidget(groupRows(g, model_.places().home, tick, groups_.widget()));
  });
}

QWidget* DuplicatesSheet::groupRows(const FilesModel::Group& g, const QString& home, const Tick& tick, QWidget* parent) {
  const QFont f13 = Theme::font(13), f13s = Theme::font(13, Theme::semibold);
  // The first column is 150 points, wider only where this font needs it for the whole label.
  const QString moveLabel = L("Mettre à la Corbeille");
  // The 22 is where the label starts inside the cell, and 2 is slack. A label 120 wide needs 144
  // and gets 150; one 140 wide gets 164.
  const int column = std::max(150, 22 + QFontMetrics(f13).horizontalAdvance(moveLabel) + 2);
  auto* group = new QWidget(parent);
  group->setObjectName(QStringLiteral("dupGroup"));
  auto* gl = new QVBoxLayout(group);
  gl->setContentsMargins(0, 6, 0, 6);
  gl->setSpacing(0);
  auto* keepLine = new QWidget(group);
  keepLine->setMinimumHeight(36);
  auto* kl = new QHBoxLayout(keepLine);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->setSpacing(8);
  auto* conserver = new TextLine(L("Conserver"), f13s, Qt::white, Qt::ElideRight, keepLine);
  // The same width as the copies' cells, so the kept path and the copies' paths start at the same
  // x.
  conserver->setFixedWidth(column);
  conserver->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  kl->addWidget(conserver);
  auto* keep = new TextLine(FilesUi::shortened(g.keep), f13, Palette::textSoft, Qt::ElideMiddle, keepLine);
  keep->setObjectName(QStringLiteral("dupKeep"));
  kl->addWidget(keep, 1);
  gl->addWidget(keepLine);
  for (const BigFile& f : g.extras) {
    auto* line = new QWidget(group);
    line->setObjectName(QStringLiteral("dupCopy"));
    auto* l = new QHBoxLayout(line);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    // The check box sits 8 points into the leading margin, its label right after it; a copy that
    // goes with the others shows the Trash's mark there instead.
    auto* cell = new QWidget(line);
    cell->setFixedSize(column, 30);
    // An empty `std::function` tests false, which is how a caller asks for rows without check
    // boxes.
    if (tick) {
      QWidget* box = tick(f, cell);
      // From -8 and 30 wide, the box ends at 22, exactly where the label begins; change these
      // numbers together.
      box->setGeometry(-8, 0, 30, 30);
      // Every copy's box carries the same label: a screen reader hears the copy first.
      box->setAccessibleName(L("%@, %@", FilesUi::shortened(f.url), moveLabel));
    } else {
      auto* mark = new SymbolView("trash"_sym, 13, Palette::textFaint, cell);
      mark->setBox({16, 30});
      mark->move(0, 0);
    }
    auto* label = new TextLine(moveLabel, f13, Palette::textSoft, Qt::ElideRight, cell);
    label->setGeometry(22, 0, column - 22, 30);
    l->addWidget(cell);
    auto* path = new TextLine(FilesUi::shortened(f.url), f13, Theme::white(0.85), Qt::ElideMiddle, line);
    path->setObjectName(QStringLiteral("dupPath"));
    l->addWidget(path, 1);
    // Only the last path component is compared: for a kept /a/photo.jpg, /b/photo.jpg gets no tag
    // but /b/photo-1.jpg does. A copy without a `keepPath` is not tagged.
    if (f.keepPath && QFileInfo(*f.keepPath).fileName() != QFileInfo(f.url).fileName()) {
      auto* tag = new TextLine(L("renommée"), f13, Palette::warn, Qt::ElideNone, line);
      tag->setObjectName(QStringLiteral("dupRenamed"));
      l->addWidget(tag);
    }
    if (Duplicates::inSyncedFolder(f.url, home)) {
      auto* tag = new TextLine(L("synchronisée"), f13, Palette::warn, Qt::ElideNone, line);
      tag->setObjectName(QStringLiteral("dupSynced"));
      l->addWidget(tag);
    }
    l->addStretch(0);
    l->addWidget(new TextLine(Fmt::bytes(f.size), f13, Palette::textFaint, Qt::ElideNone, line));
    gl->addWidget(line);
  }
  gl->addWidget(new Divider(group));
  return group;
}

// Brings the existing widgets in line with the model without creating any, so it is cheap enough
// to run on each change.
void DuplicatesSheet::refresh() {
  for (auto it = boxes_.constBegin(); it != boxes_.constEnd(); ++it) it.value()->setOn(model_.dupSelection().contains(it.key()));
  summary_->setText(summary(model_));
  // Nothing of the current list ticked: nothing to move.
  bool any = false;
  // Testing the selection for emptiness would not do: one that holds only ids no longer listed
  // leaves `any` false and the button disabled.
  for (const BigFile& f : model_.duplicates()) any = any || model_.dupSelection().contains(f.id);
  trash_->setEnabled(any);
}

// Returns the text on display, as of the last refresh, rather than computing it again.
QString DuplicatesSheet::summaryText() const { return summary_->text(); }
