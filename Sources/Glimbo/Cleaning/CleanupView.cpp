/*
 * Draws the cleaning screen from the phase of a Cleaner that it refers to but does not own, so the
 * Cleaner must outlive it. Buttons call the engine and the page follows when Cleaner::changed or
 * Journal::changed leads to rebuild(). That hands shape() and a builder to the page body, then
 * calls refresh() for the figures that can change in place. The builder and the functions it calls
 * set the widget pointers that refresh() reads, so each pointer is either a widget of the current
 * page or null.
 */
#include "Cleaning/CleanupView.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Cleaning/CategoryCard.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Kit/Kit.h"
#include "Kit/ZibouView.h"
#include "Startup/Maintenance.h"
#include "Startup/MaintenanceCard.h"

namespace {
// A symbol beside a wrapping, centred line.
QWidget* symbolLine(const Symbol& symbol, const QString& text, const QColor& color, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // Equal stretches on both sides keep symbol and text together in the middle; the top alignment
  // holds the symbol beside the first line when the text wraps.
  row->addStretch(1);
  row->addWidget(new SymbolView(symbol, 13, color, w), 0, Qt::AlignTop);
  QLabel* l = Kit::label(text, 13, Theme::semibold, color, true, w);
  l->setAlignment(Qt::AlignHCenter);
  // A wrapping label asks for little width: short lines stay whole, long ones wrap at a readable width.
  l->setMinimumWidth(std::min(l->fontMetrics().horizontalAdvance(text) + 2, 560));
  row->addWidget(l, 0);
  row->addStretch(1);
  return w;
}

QLabel* centred(QLabel* l) {
  l->setAlignment(Qt::AlignHCenter);
  return l;
}
}  // namespace

CleanupView::CleanupView(Cleaner& cleaner, Section s, QWidget* parent) : QWidget(parent), cleaner_(cleaner), s_(s) {
  setObjectName(QStringLiteral("cleanupView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  // body_ needs its layout before the first rebuild() below, which puts all content in through it.
  body_.setHolder(page_);
  connect(&cleaner_, &Cleaner::changed, this, &CleanupView::rebuild);
  // Items put back from the journal leave the Trash: the undo then offers only what is left.
  connect(&Journal::shared(), &Journal::changed, this, &CleanupView::rebuild);
  rebuild();
}

void CleanupView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window returns.
  // Only a show made by the program itself asks for a scan.
  if (!e->spontaneous()) cleaner_.scanIfStale();
}

QString CleanupView::headline(qint64 freed, qint64 lastTrashed) {
  // With 0 freed and 5000 trashed the headline speaks of the Trash. With 3000 and 5000 it names
  // the 3000 freed, and outcomeCard() adds the Trash on a second line. With 0 and 0 it falls
  // through to the freed wording.
  if (freed == 0 && lastTrashed > 0) return L("%@ mis à la Corbeille", Fmt::bytes(lastTrashed));
  return L("%@ libérés", Fmt::bytes(freed));
}

QString CleanupView::failureText(int failures) {
  if (failures == 1)
    return L("1 élément de la Corbeille n'a pas pu être supprimé (protégé ou verrouillé). Vide-la depuis le Finder.");
  return L("%@ éléments de la Corbeille n'ont pas pu être supprimés (protégés ou verrouillés). Vide-la depuis le Finder.", failures);
}

QString CleanupView::undoneText(int count) {
  return PutBack::backText(count);
}

QString CleanupView::undoTitle(qsizetype items) {
  return items == 1 ? L("Annuler (1 élément)") : L("Annuler (%@ éléments)", items);
}

// Joins what the layout depends on into one string. The phase comes first, so two phases never
// give the same shape. The selected total is left out on purpose: a change of selection keeps the
// page and its widgets, and refresh() alone shows it.
QString CleanupView::shape() const {
  const Cleaner::Phase& ph = cleaner_.phase();
  QStringList parts{QString::number(int(ph.kind))};
  switch (ph.kind) {
    case Cleaner::Phase::ready:
      // The scan time goes down to the millisecond, so a new scan that finds the same items still
      // changes the shape and renews the header's label.
      parts << (cleaner_.lastScan() ? cleaner_.lastScan()->toString(Qt::ISODateWithMs) : QString());
      for (const CleanCategory& c : cleaner_.categories()) {
        parts << c.id << QString::number(c.items.size()) << QString::number(c.needsAccess) << c.unread.join(u'\n');
        for (const CleanItem& i : c.items) parts << i.id.toString();
      }
      break;
    case Cleaner::Phase::done:
      parts << QString::number(ph.freed) << QString::number(cleaner_.lastTrashed()) << QString::number(cleaner_.trashFailures())
            << (cleaner_.undoneCount() ? QString::number(*cleaner_.undoneCount()) : QStringLiteral("-"))
            << QString::number(cleaner_.undoAvailable().size());
      break;
    default:
      break;
  }
  return parts.join(u'|');
}

void CleanupView::rebuild() {
  body_.rebuildFor(shape(), 22, [this](QVBoxLayout* col) {
    // Pointers into the previous page are dropped before anything is built. The branch taken below
    // sets only its own: during a scan amount_ and cleanButton_ stay null and refresh() skips
    // them.
    scanned_ = nullptr;
    amount_ = nullptr;
    cleanButton_ = nullptr;
    rescan_ = nullptr;
    undoButton_ = nullptr;
    cards_.clear();
    const Cleaner::Phase& ph = cleaner_.phase();
    QWidget* trailing = nullptr;
    if (ph.kind == Cleaner::Phase::ready && cleaner_.lastScan()) {
      scanned_ = Kit::label(L("Analysé %@", Ago::text(*cleaner_.lastScan())), 13, Theme::regular, Palette::textFaint);
      scanned_->setObjectName(QStringLiteral("scannedLabel"));
      trailing = scanned_;
    }
    col->addWidget(new SectionHeader(s_, trailing, body_.widget()));

    switch (ph.kind) {
      case Cleaner::Phase::idle:
      case Cleaner::Phase::scanning: col->addWidget(progressCard(L("Je fais le tour de ton Mac…"))); break;
      case Cleaner::Phase::cleaning: col->addWidget(progressCard(L("Nettoyage en cours…"))); break;
      case Cleaner::Phase::ready: {
        col->addWidget(summaryRow());
        for (const CleanCategory& c : cleaner_.categories()) {
          // The card gets askEmptyTrash(), not the engine's emptyTrash(), so its request passes
          // through the confirmation.
          auto* card = new CategoryCard(cleaner_, c.id, [this] { askEmptyTrash(); }, body_.widget());
          cards_ << card;
          col->addWidget(card);
        }
        col->addWidget(new MaintenanceCard(Maintenance::shared(), body_.widget()));
        break;
      }
      case Cleaner::Phase::done:
        // This must come before the focus is moved, because outcomeCard() sets undoButton_ and
        // leaves it null when nothing can be undone.
        col->addWidget(outcomeCard());
        // The keyboard that pressed "Nettoyer" goes on to the undo.
        if (undoButton_) body_.landOn(undoButton_);
        break;
    }
    col->addStretch(1);
  });
  // Runs outside the builder, so it also happens when the shape is unchanged. A new page needs it
  // too: summaryRow() creates the amount with no text.
  refresh();
}

void CleanupView::refresh() {
  if (amount_) amount_->setText(Fmt::bytes(cleaner_.selectedTotal()));
  // With nothing selected there is nothing to clean, so the button is disabled until the total
  // leaves 0.
  if (cleanButton_) cleanButton_->setEnabled(cleaner_.selectedTotal() != 0);
  for (CategoryCard* card : cards_) card->refresh();
}

QWidget* CleanupView::progressCard(const QString& text) {
  auto* card = new Card(20, false, body_.widget());
  card->addWidget(new ScanningView(text, card));
  return card;
}

QWidget* CleanupView::summaryRow() {
  auto* w = new QWidget(body_.widget());
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* figures = new QVBoxLayout;
  figures->setSpacing(2);
  amount_ = Kit::label(QString(), 28, Theme::semibold, Qt::white);
  amount_->setObjectName(QStringLiteral("cleanupAmount"));
  figures->addWidget(amount_);
  figures->addWidget(Kit::label(L("à récupérer"), 13, Theme::regular, Palette::textSoft));
  row->addLayout(figures);
  row->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(18);
  // The same member holds the rescan button of the outcome card; the two pages are never built
  // together.
  rescan_ = new SecondaryButton(L("Analyser à nouveau"), std::nullopt, {}, [this] { cleaner_.scan(); }, w);
  cleanButton_ = new PrimaryButton(L("Nettoyer"), {}, [this] { cleaner_.clean(); }, w);
  cleanButton_->setObjectName(QStringLiteral("cleanButton"));
  buttons->addWidget(rescan_, 0, Qt::AlignVCenter);
  buttons->addWidget(cleanButton_, 0, Qt::AlignVCenter);
  row->addLayout(buttons);
  return w;
}

QWidget* CleanupView::outcomeCard() {
  const qint64 freed = cleaner_.phase().freed;
  const qint64 trashed = cleaner_.lastTrashed();
  auto* card = new Card(40, false, body_.widget());
  card->setObjectName(QStringLiteral("outcomeCard"));
  auto* inner = new QWidget(card);
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(16);
  col->addWidget(new ZibouView(ZibouMood::fier, 110, inner), 0, Qt::AlignHCenter);
  QLabel* head = centred(Kit::label(headline(freed, trashed), 28, Theme::semibold, Qt::white, false, inner));
  head->setObjectName(QStringLiteral("outcomeHeadline"));
  col->addWidget(head);
  // Shown only when both figures are above 0. With nothing freed, headline() has already named the
  // trashed amount and this line would say it twice.
  if (freed > 0 && trashed > 0) {
    QLabel* second = centred(Kit::label(L("%@ mis à la Corbeille", Fmt::bytes(trashed)), 13, Theme::semibold, Palette::textSoft));
    second->setObjectName(QStringLiteral("outcomeTrashed"));
    col->addWidget(second);
  }
  col->addWidget(centred(Kit::label(L("Ton Mac respire. Refais un nettoyage toutes les deux ou trois semaines."), 13,
                                    Theme::regular, Palette::textSoft, true)));
  if (cleaner_.trashFailures() >= 1) {
    QWidget* line = symbolLine("exclamationmark.triangle.fill"_sym, failureText(cleaner_.trashFailures()), Palette::warn, inner);
    line->setObjectName(QStringLiteral("outcomeFailures"));
    col->addWidget(line);
  }
  // Tests whether a count is present, not its value: an undo that put back 0 items still gets its
  // line.
  if (const std::optional<int> n = cleaner_.undoneCount()) {
    QWidget* line = symbolLine("arrow.uturn.backward.circle.fill"_sym, undoneText(*n), Palette::good, inner);
    line->setObjectName(QStringLiteral("outcomeUndone"));
    col->addWidget(line);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  rescan_ = new SecondaryButton(L("Analyser à nouveau"), std::nullopt, {}, [this] { cleaner_.scan(); }, inner);
  buttons->addWidget(rescan_, 0, Qt::AlignVCenter);
  // Read once, so the button, its count and the explanatory note further down agree.
  const qsizetype undoable = cleaner_.undoAvailable().size();
  if (undoable > 0) {
    undoButton_ = new SecondaryButton(undoTitle(undoable), std::nullopt, {}, [this] { cleaner_.revert(); }, inner);
    undoButton_->setObjectName(QStringLiteral("undoButton"));
    buttons->addWidget(undoButton_, 0, Qt::AlignVCenter);
  }
  buttons->addStretch(1);
  col->addSpacing(6);
  col->addLayout(buttons);
  if (undoable > 0) {
    QLabel* note = centred(Kit::label(
        L("« Annuler » remet ce qui est parti à la Corbeille. Les fichiers temporaires et journaux, eux, se recréent seuls."), 13,
        Theme::regular, Palette::textFaint, true));
    note->setObjectName(QStringLiteral("outcomeUndoNote"));
    col->addWidget(note);
  }
  card->addWidget(inner);
  return card;
}

void CleanupView::askEmptyTrash() {
  // One confirmation at a time: the QPointer turns null by itself when the sheet is deleted, and
  // until then further requests do nothing.
  if (confirmation_) return;
  const CleanCategory* t = cleaner_.trashCategory();
  // Without a Trash category the message is asked for 0 items and 0 bytes. The figures are those
  // of the moment the sheet opens.
  const int count = t ? int(t->items.size()) : 0;
  const qint64 size = t ? t->total() : 0;
  confirmEmptyTrash_ = true;
  // The engine acts only when the Trash category exists, may be read and holds something.
  Sheet* sheet = Kit::confirm(this, L("Vider la Corbeille définitivement ?"), Cleaner::emptyTrashMessage(count, size),
                              {{L("Annuler"), Kit::SheetButton::cancel, {}},
                               {L("Vider la Corbeille"), Kit::SheetButton::destructive, [this] { cleaner_.emptyTrash(); }}},
                              true);
  sheet->setObjectName(QStringLiteral("emptyTrashConfirmation"));
  // Closed in any way, nothing waits for an answer any more.
  connect(sheet, &Sheet::finished, this, [this] { confirmEmptyTrash_ = false; });
  confirmation_ = sheet;
}
