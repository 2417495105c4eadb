#include "Files/FilesView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/PutBack.h"
#include "Kit/Kit.h"
#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Files/DuplicatesSheet.h"
#include "Files/FileRow.h"
#include "Files/FilesUi.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Sheet.h"
#include "Platform/Platform.h"

namespace {
QWidget* boxed(QWidget* content, qreal padding) {
  auto* card = new Card(padding);
  card->addWidget(content);
  return card;
}
}  // namespace

void FilesView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) model_.scanIfStale();
}

FilesView::FilesView(FilesModel& model, Section s, QWidget* parent) : QWidget(parent), model_(model), s_(s) {
  setObjectName(QStringLiteral("filesView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&model_, &FilesModel::changed, this, [this] {
    // Copies just moved while the keyboard was on this screen: it goes to the outcome's undo, as
    // after a cleaning (the button that opened the sheet waited disabled meanwhile).
    QWidget* focus = QApplication::focusWidget();
    const bool toUndo = dupRunning_ && !model_.dupRunning() && focus && isAncestorOf(focus) && KeyFocus::shown(focus);
    dupRunning_ = model_.dupRunning();
    // Taken off the old page first, so that the rebuild does not keep it where it was.
    if (toUndo) focus->clearFocus();
    // A sheet opening notes the control that opened it before the page is built anew.
    if (model_.showDuplicates()) syncSheet();
    rebuild();
    syncSheet();
    if (toUndo) {
      KeyFocus::Spot undo;
      undo.kind = &SecondaryButton::staticMetaObject;
      undo.objectName = QStringLiteral("filesDupUndo");
      undo.keyboard = true;
      KeyFocus::restoreLater(this, undo);
    }
  });
  dupRunning_ = model_.dupRunning();
  rebuild();
  // After the page's body: each new one takes its place before it.
  page_->addStretch(1);
  syncSheet();
}

FilesView::~FilesView() {
  // The sheet going with the screen tells the model so: this screen no longer listens.
  disconnect(&model_, nullptr, this, nullptr);
}

QList<PillPicker::Option> FilesView::thresholdOptions() {
  QList<PillPicker::Option> out;
  for (qint64 v : {qint64(100'000'000), qint64(500'000'000), qint64(1'000'000'000)})
    out.append({QVariant::fromValue(v), Fmt::bytes(v)});
  return out;
}

QList<PillPicker::Option> FilesView::filterOptions(const FilesModel& m) {
  struct Candidate {
    FileFilter value;
    QString label;
    int number;
  };
  const QList<Candidate> candidates = {
      {FileFilter::all, L("Tous · %@", m.files().size()), int(m.files().size())},
      {FileFilter::duplicates, L("Doublons · %@", m.count(FileFilter::duplicates)), m.count(FileFilter::duplicates)},
      {FileFilter::extracted, L("Déjà décompressés · %@", m.count(FileFilter::extracted)), m.count(FileFilter::extracted)},
      {FileFilter::old, L("Vieux téléchargements · %@", m.count(FileFilter::old)), m.count(FileFilter::old)},
  };
  QList<PillPicker::Option> out;
  for (const Candidate& c : candidates)
    if (c.value == FileFilter::all || c.number > 0 || c.value == m.filter())
      out.append({QVariant::fromValue(int(c.value)), c.label});
  return out;
}

QList<BigFile> FilesView::rows(const FilesModel& m) {
  QList<BigFile> v = m.visible();
  if (Kit::picture() && v.size() >= 10) v.resize(9);
  return v;
}

QList<FileRow*> FilesView::fileRows() const {
  QList<FileRow*> out;
  if (!list_ || !body_.widget() || !body_.widget()->isAncestorOf(list_)) return out;
  const QLayout* l = list_->layout();
  for (int i = 0; i < l->count(); ++i)
    if (auto* row = qobject_cast<FileRow*>(l->itemAt(i)->widget())) out.append(row);
  return out;
}

QWidget* FilesView::controlCard() {
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(18);
  auto* pick = new QVBoxLayout;
  pick->setSpacing(6);
  pick->addWidget(Kit::label(L("Taille minimum"), 13, Theme::semibold, Palette::textSoft));
  auto* threshold = new PillPicker(thresholdOptions(), QVariant::fromValue(model_.threshold()));
  threshold->setObjectName(QStringLiteral("filesThreshold"));
  connect(threshold, &PillPicker::selectionChanged, this, [this](const QVariant& v) { model_.setThreshold(v.toLongLong()); });
  pick->addWidget(threshold, 0, Qt::AlignLeft);
  row->addLayout(pick);
  row->addStretch(1);
  if (model_.freed() > 0) {
    auto* freed = new QVBoxLayout;
    freed->setSpacing(6);
    // What this screen moves only goes to the Trash: nothing is freed until the Trash is emptied.
    auto* amount = Kit::label(L("%@ dans la Corbeille", Fmt::bytes(model_.freed())), 13, Theme::semibold, Qt::white);
    amount->setObjectName(QStringLiteral("filesFreed"));
    freed->addWidget(amount, 0, Qt::AlignRight);
    // After a batch of copies too: it puts them back one at a time, last first, and the banner's
    // count shrinks with each.
    if (!model_.undo().isEmpty()) {
      auto* undo = new SecondaryButton(L("Annuler le dernier"), "arrow.uturn.backward"_sym, {}, [this] { model_.revertLast(); });
      undo->setObjectName(QStringLiteral("filesUndoLast"));
      freed->addWidget(undo, 0, Qt::AlignRight);
    }
    row->addLayout(freed);
  }
  if (model_.scanned()) {
    search_ = new SecondaryButton(L("Relancer la recherche"), "magnifyingglass"_sym,
                                  {.disabled = model_.scanning() || model_.dupRunning()}, [this] { model_.scan(); });
  } else {
    search_ = new PrimaryButton(L("Chercher"), {.disabled = model_.scanning()}, [this] { model_.scan(); });
  }
  search_->setObjectName(QStringLiteral("filesSearch"));
  row->addWidget(search_, 0, Qt::AlignVCenter);
  return boxed(inner, 20);
}

QString FilesView::dupDoneText(int count, qint64 bytes) {
  // The copies only went to the Trash: they free nothing until it is emptied.
  if (count < 2) return L("1 copie en double, %@ dans la Corbeille. L'original est intact.", Fmt::bytes(bytes));
  return L("%@ copies en double, %@ dans la Corbeille. Les originaux sont intacts.", count, Fmt::bytes(bytes));
}

QWidget* FilesView::outcome() {
  // What the copies' move says and its undo: shown whether or not any file is left listed, so the
  // last copies moved still have their undo here.
  if (!model_.dupRunning() && !model_.dupNote() && !model_.dupDone() && !model_.dupReverted()) return nullptr;
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(20);
  if (model_.dupRunning())
    col->addWidget(new HelpNote(L("Je compare chaque copie à son original, octet par octet, avant de la jeter…"),
                                Palette::textSoft));
  if (model_.dupNote()) {
    auto* note = new HelpNote(*model_.dupNote(), Palette::warn);
    note->setObjectName(QStringLiteral("filesDupNote"));
    col->addWidget(note);
  }
  if (const auto& done = model_.dupDone()) {
    auto* banner = new QHBoxLayout;
    banner->setSpacing(12);
    auto* note = new HelpNote(dupDoneText(done->count, done->bytes), Palette::good);
    note->setObjectName(QStringLiteral("filesDupDone"));
    banner->addWidget(note, 1, Qt::AlignVCenter);
    auto* undo = new SecondaryButton(L("Annuler l'action"), "arrow.uturn.backward"_sym, {}, [this] { model_.revertDuplicates(); });
    undo->setObjectName(QStringLiteral("filesDupUndo"));
    banner->addWidget(undo, 0, Qt::AlignVCenter);
    col->addLayout(banner);
  }
  if (const auto& r = model_.dupReverted()) {
    auto* note = new HelpNote(PutBack::outcomeText(r->back, r->left), r->left > 0 ? Palette::warn : Palette::good);
    note->setObjectName(QStringLiteral("filesDupReverted"));
    col->addWidget(note);
  }
  return w;
}

QWidget* FilesView::results() {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(20);
  if (QWidget* o = outcome()) col->addWidget(o);
  if (const QList<BigFile> dups = model_.duplicates(); !dups.isEmpty()) {
    // The figure is what "Garder une seule copie" would move; copies it leaves to the user's
    // choice are told apart, so the sheet and the summary page say the same.
    qint64 all = 0, safe = 0;
    for (const BigFile& f : dups) all += f.size;
    for (const BigFile& f : model_.safeDuplicates()) safe += f.size;
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* icon = new SymbolView("doc.on.doc"_sym, 17, Palette::textSoft);
    icon->setBox({26, 22});
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Copies, counted as the sheet and the banner count them (a set of three is two copies).
    auto* title = Kit::label(dups.size() < 2 ? L("1 copie en double") : L("%@ copies en double", dups.size()),
                             13, Theme::semibold, Qt::white);
    title->setObjectName(QStringLiteral("filesDupTitle"));
    texts->addWidget(title);
    QString recover;
    if (safe == 0)
      recover = L("%@ en copies renommées ou synchronisées, à cocher toi-même dans « Garder une seule copie ».", Fmt::bytes(all));
    else
      recover = L("%@ à récupérer. Glimbo garde la copie rangée là où tu travailles.", Fmt::bytes(safe));
    if (safe > 0 && all > safe)
      recover += u' ' + L("%@ de plus en copies renommées ou synchronisées, à cocher toi-même dans « Garder une seule copie ».", Fmt::bytes(all - safe));
    auto* recoverLine = Kit::label(recover, 13, Theme::regular, Palette::textSoft, true);
    recoverLine->setObjectName(QStringLiteral("filesDupRecover"));
    texts->addWidget(recoverLine);
    row->addLayout(texts, 1);
    auto* keep = new PrimaryButton(L("Garder une seule copie"), {.disabled = model_.dupRunning()},
                                   [this] { model_.openDuplicates(); });
    keep->setObjectName(QStringLiteral("filesKeepOne"));
    row->addWidget(keep, 0, Qt::AlignVCenter);
    col->addWidget(boxed(inner, 16));
  }
  auto* pills = new PillPicker(filterOptions(model_), QVariant::fromValue(int(model_.filter())));
  pills->setObjectName(QStringLiteral("filesFilter"));
  connect(pills, &PillPicker::selectionChanged, this,
          [this](const QVariant& v) { model_.setFilter(FileFilter(v.toInt())); });
  col->addWidget(pills, 0, Qt::AlignLeft);

  const QList<BigFile> shown = rows(model_);
  if (shown.isEmpty()) {
    col->addWidget(boxed(new EmptyState(L("Rien ici"), L("Aucun fichier dans cette catégorie.")), 20));
  } else {
    col->addWidget(boxed(rowList(shown), 8));
    list_->show();
  }
  return w;
}

FileRow* FilesView::makeRow(const BigFile& f) {
  const QString path = f.url;
  auto* row = new FileRow(
      f, [path] { return Platform::revealInFileManager(path); }, [this, f] { model_.trash(f); }, open_.contains(f.id), list_);
  const QString id = f.id;
  connect(row, &FileRow::toggled, this, [this, id](bool on) {
    if (on) open_.insert(id);
    else open_.remove(id);
  });
  return row;
}

QWidget* FilesView::rowList(const QList<BigFile>& shown) {
  if (!list_) {
    list_ = new QWidget(this);
    auto* l = new QVBoxLayout(list_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    rows_.clear();
  }
  auto* l = static_cast<QVBoxLayout*>(list_->layout());
  while (QLayoutItem* item = l->takeAt(0)) delete item;  // the rows themselves stay
  const bool english = I18n::english.load(std::memory_order_relaxed);
  QHash<QString, FileRow*> kept;
  QList<FileRow*> gone;
  for (const BigFile& f : shown) {
    FileRow* row = rows_.take(f.id);
    if (row && (!(row->file() == f) || english != rowsEnglish_)) {
      gone.append(row);
      row = nullptr;
    }
    if (!row) row = makeRow(f);
    l->addWidget(row);
    kept.insert(f.id, row);
  }
  gone.append(rows_.values());
  // A row whose button was just pressed goes once its click has finished.
  for (FileRow* row : std::as_const(gone)) {
    row->hide();
    row->deleteLater();
  }
  rows_ = kept;
  rowsEnglish_ = english;
  return list_;
}

void FilesView::rebuild() {
  // The row list outlives the page around it.
  if (list_) {
    list_->hide();
    list_->setParent(this);
  }
  search_ = nullptr;
  body_.rebuild(20, [this](QVBoxLayout* col) {
    QLabel* analysed = nullptr;
    if (model_.lastScan()) {
      analysed = Kit::label(L("Analysé %@", Ago::text(*model_.lastScan())), 13, Theme::regular, Palette::textFaint);
      analysed->setObjectName(QStringLiteral("filesAnalysed"));
    }
    col->addWidget(new SectionHeader(s_, analysed));
    col->addWidget(new HelpNote(L("Rien n'est supprimé sans ton clic, et tout passe par la Corbeille."), Palette::textSoft));
    col->addWidget(controlCard());
    if (model_.scanning()) {
      col->addWidget(boxed(new ScanningView(L("Je fouille ton dossier personnel… ça peut prendre une minute.")), 20));
    } else if (model_.scanned() && model_.files().isEmpty()) {
      if (QWidget* o = outcome()) col->addWidget(o);
      col->addWidget(boxed(new EmptyState(L("Rien de gros"), L("Aucun fichier au-dessus de cette taille. Essaie un seuil plus bas.")), 20));
    } else if (!model_.files().isEmpty()) {
      col->addWidget(results());
    } else {
      col->addWidget(boxed(new EmptyState(L("Prêt à chercher"), L("Choisis une taille et clique sur « Chercher ».")), 20));
    }
  });
}

void FilesView::syncSheet() {
  if (model_.showDuplicates() && !sheet_) {
    sheet_ = new DuplicatesSheet(model_, s_);
    frame_ = new Sheet(this, sheet_);
    frame_->setObjectName(QStringLiteral("duplicatesFrame"));
    // However the sheet goes (Escape, or this screen leaving the window), the model hears that
    // it is closed, so coming back to the screen does not show it again.
    connect(frame_, &QObject::destroyed, &model_, [m = &model_] {
      if (m->showDuplicates()) m->setShowDuplicates(false);
    });
    frame_->setOnEscape([m = &model_] { m->setShowDuplicates(false); });
    frame_->setDefaultButton(sheet_->trashButton());
  } else if (!model_.showDuplicates() && frame_) {
    frame_->done(0);
    frame_ = nullptr;
    sheet_ = nullptr;
  }
}
