/*
 * Builds the applications screen once, then keeps it in step with the model: each `changed` signal
 * runs refresh(), which goes through the header, the banners, the search field, the order picker,
 * the list and the sheet. User actions travel the other way, into the model, and the page follows
 * when the model signals. Banners and list each live in a page body that compares a description of
 * its content, from bannerShape() or shown(), before running its builder. A builder replaces the
 * widgets, so it first resets the members that point at the old ones. What must outlast a rebuild,
 * such as which rows are open, is kept in the view.
 */
#include "Apps/AppsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Apps/AppRow.h"
#include "Apps/UninstallSheet.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"

namespace AppsUi {
namespace {

// The search box's rounded veil.
class SearchBox : public QWidget {
 public:
  explicit SearchBox(QWidget* parent = nullptr) : QWidget(parent) {
    // Only the veil is painted: the corners outside the rounded path let the page show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, Theme::white(0.07));
  }
};

}  // namespace
}  // namespace AppsUi

// The order of construction matters twice: widgets join the page from top to bottom as they are
// added, and refresh() uses the header label, the picker and the list holder without null checks,
// so it runs last.
AppsView::AppsView(AppsModel& model, Section s, QWidget* parent) : QWidget(parent), model_(model), s_(s) {
  setObjectName(QStringLiteral("appsView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this, 20);

  // 1. Header, with how many applications and when they were listed.
  scanLabel_ = Kit::label(QString(), 13, Theme::regular, Palette::textFaint);
  scanLabel_->setObjectName(QStringLiteral("appsScanned"));
  page_->addWidget(new SectionHeader(s_, scanLabel_));

  // 2. Explanation.
  page_->addWidget(new HelpNote(L("Glisser une app à la Corbeille laisse derrière elle ses réglages et ses fichiers cachés. Ici, Glimbo retrouve tout et le range dans la Corbeille : si tu te trompes, tu peux encore la récupérer."),
                                Palette::textSoft));

  // 3 to 7. Outcome banners: their first body goes here, the next ones where it was.
  banners_.setHolder(page_);
  // Built now rather than by the final refresh(), because a body added then would land below the
  // search row and the list.
  rebuildBanners();

  // 8. Search and order.
  auto* tools = new QHBoxLayout;
  tools->setSpacing(12);
  auto* box = new AppsUi::SearchBox;
  auto* inBox = new QHBoxLayout(box);
  inBox->setContentsMargins(12, 0, 12, 0);
  inBox->setSpacing(6);
  inBox->addWidget(new SymbolView("magnifyingglass"_sym, 13, Palette::textFaint), 0, Qt::AlignVCenter);
  if (Kit::picture()) {
    // A picture shows the placeholder, never a blinking caret.
    inBox->addWidget(Kit::label(L("Rechercher une app"), 13, Theme::regular, Palette::textFaint), 1, Qt::AlignVCenter);
  } else {
    // Stays null while pictures are taken, which is why refresh() tests the field before using it.
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("appsSearch"));
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(L("Rechercher une app"));
    searchField_->setAccessibleName(searchField_->placeholderText());
    searchField_->setFont(Theme::font(13));
    searchField_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = searchField_->palette();
    // A transparent base lets the veil of the search box show behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Palette::textFaint);
    searchField_->setPalette(pal);
    // Filled before the signal is connected, so that bringing back the model's search does not
    // send it to the model as a new one.
    searchField_->setText(model_.search());
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& t) { model_.setSearch(t); });
    inBox->addWidget(searchField_, 1, Qt::AlignVCenter);
  }
  tools->addWidget(box, 1);
  // The values carried by the two choices are the booleans setSortBySize() takes: true puts the
  // heaviest first, false sorts by name.
  sort_ = new PillPicker({{true, L("Les plus lourdes")}, {false, L("A à Z")}}, model_.sortBySize());
  sort_->setObjectName(QStringLiteral("appsSort"));
  // Alone on its line, the picker is named by what it does rather than by its choices.
  sort_->setAccessibleName(L("Trier les apps"));
  connect(sort_, &PillPicker::selectionChanged, this, [this](const QVariant& v) { model_.setSortBySize(v.toBool()); });
  tools->addWidget(sort_, 0, Qt::AlignVCenter);
  page_->addLayout(tools);

  // 9. Main area, then the room below. The list has an area of its own: while a reading shows
  // nothing to press there, the keyboard waits in it for the new list rather than going to the
  // search field.
  auto* main = new QWidget;
  main->setAttribute(Qt::WA_TranslucentBackground);
  auto* mainColumn = new QVBoxLayout(main);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  main_.setHolder(mainColumn);
  page_->addWidget(main);
  // The stretch absorbs spare height, so a short list stays under the search row instead of
  // spreading down the page.
  page_->addStretch(1);

  connect(&model_, &AppsModel::changed, this, [this] { refresh(); });
  refresh();
}

AppsView::~AppsView() {
  // A guarded pointer: it reads null if the sheet was destroyed earlier, so it is not deleted
  // twice.
  if (sheet_) {
    // The sheet belongs to the screen: it goes with it, without touching the model.
    sheet_->disconnect(this);
    delete sheet_;
  }
}

// Spontaneous events come from the window system, for instance when a minimised window returns.
// They are skipped here and in hideEvent() alike, so the timer starts and stops only when the
// application itself shows or hides the screen.
void AppsView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;
  // A full reading happens only when the list is out of date; otherwise the known list stays and
  // just the running state is read again.
  if (model_.stale() || AppsModel::needsLoad(model_.apps(), model_.lastScan(), Clock::now())) model_.load();
  else model_.readRunning();
  // An application opened or quit meanwhile shows so within the process list's pace.
  if (!runningPace_) {
    // Created on the first showing and kept afterwards; later showings only restart its three
    // seconds.
    runningPace_ = new QTimer(this);
    runningPace_->setInterval(3000);
    connect(runningPace_, &QTimer::timeout, this, [this] { model_.readRunning(); });
  }
  runningPace_->start();
}

void AppsView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (!e->spontaneous() && runningPace_) runningPace_->stop();
}

void AppsView::readAgain() {
  if (!model_.loading()) model_.load();
}

void AppsView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Once the page is laid out at its new size.
  if (Kit::picture()) QTimer::singleShot(0, this, [this] { fitRows(); });
}

// A picture is one screenful and never shows half a row: the rows its bottom edge would cut are
// left out, with the separator above them, so the list ends on a whole row and its card's margin.
void AppsView::fitRows() {
  // Also reached from delayed calls, by which time the list may have given way to the scanning
  // view or the empty state, leaving no card or rows to measure.
  if (!Kit::picture() || !listCard_ || rows_.isEmpty()) return;
  const int margin = listCard_->layout() ? listCard_->layout()->contentsMargins().bottom() : 0;
  bool cut = false;
  // Once one row is cut, `cut` stays true and all the following ones are hidden too. A row's
  // bottom is measured in the view's coordinates with the card's margin added: in a view 600 high
  // with a margin of 8, a row ending at 590 stays (598), one ending at 593 goes (601). The
  // separator at i - 1 is the one above row i.
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    AppRow* row = rows_[i];
    // The first row always stays: an empty card would say there is nothing installed.
    cut = cut || (i > 0 && row->mapTo(this, QPoint(0, row->height())).y() + margin > height());
    row->setVisible(!cut);
    if (i > 0) separators_[i - 1]->setVisible(!cut);
  }
}

QList<InstalledApp> AppsView::rowList(const QList<InstalledApp>& visible) {
  if (Kit::picture() && visible.size() > 11) return visible.mid(0, 11);
  return visible;
}

// The first entry with an id keeps the bare id as its key; repeats get a line break and their
// rank. Ids a, b, a give "a", "b" and "a\n1". The rank follows the order of the list, so two
// entries sharing an id swap keys if their order changes.
QStringList AppsView::rowKeys(const QList<InstalledApp>& apps) {
  QStringList keys;
  QHash<QString, int> seen;
  for (const InstalledApp& a : apps) {
    const int n = seen.value(a.id, 0);
    seen.insert(a.id, n + 1);
    keys << (n == 0 ? a.id : a.id + u'\n' + QString::number(n));
  }
  return keys;
}

// The cases go from the most particular to the most general, and the first match wins. Files that
// could not be moved come before the plain success sentences, with one file worded apart for the
// singular. For example, nothing left behind, appInTrash false and 0 bytes trashed reaches the
// last sentence, while the same with 5000 bytes also mentions the hidden files. `files` counts
// only in the menu entry case.
QString AppsView::removedText(const QString& name, qint64 trashed, qsizetype notMoved, bool appInTrash, bool entryOnly,
                              qsizetype files) {
  // What went to the Trash is said as such: it frees nothing until the Trash is emptied.
  const QString bytes = Fmt::bytes(trashed);
  // Only the menu entry went: the program is still there, and the banner does not say otherwise.
  if (entryOnly && appInTrash) {
    if (notMoved == 1)
      return L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille, mais 1 fichier caché n'a pas pu y être mis.", name, bytes);
    if (notMoved > 1)
      return L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille, mais %@ fichiers cachés n'ont pas pu y être mis.",
               name, bytes, notMoved);
    if (files > 0)
      return L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu et ses fichiers cachés.",
               name, bytes);
    return L("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu.", name, bytes);
  }
  // A menu entry removal whose appInTrash is false also continues here and gets the general
  // wording.
  if (notMoved == 1)
    return L("%@ est désinstallée. %@ dans la Corbeille, mais 1 fichier caché n'a pas pu y être mis.", name, bytes);
  if (notMoved > 1)
    return L("%@ est désinstallée. %@ dans la Corbeille, mais %@ fichiers cachés n'ont pas pu y être mis.", name, bytes, notMoved);
  if (appInTrash) return L("%@ est désinstallée. %@ dans la Corbeille : l'app et tous ses fichiers.", name, bytes);
  // Flatpak removed the application itself: only its files are in the Trash.
  if (trashed > 0)
    return L("%@ est désinstallée, elle revient en la réinstallant. %@ dans la Corbeille : ses fichiers cachés.", name, bytes);
  return L("%@ est désinstallée, elle revient en la réinstallant.", name);
}

// Gives an empty string for a banner that is not shown, since the texts are cleared with each new
// set of banners.
QString AppsView::bannerText(const QString& name) const { return bannerTexts_.value(name); }

// Null both when no sheet is open and when the open one holds some other kind of content.
UninstallSheet* AppsView::sheet() const {
  return sheet_ ? qobject_cast<UninstallSheet*>(sheet_->content()) : nullptr;
}

void AppsView::refresh() {
  if (model_.lastScan()) {
    scanLabel_->setText(L("%@ apps · analysé %@", model_.apps().size(), Ago::text(*model_.lastScan())));
    scanLabel_->show();
  } else {
    scanLabel_->hide();
  }
  rebuildBanners();
  // Written only when it differs. Typing already went from the field to the model, so the texts
  // match here and the caret stays where the user left it; setting the text again would move it to
  // the end. The field changes only when the search was altered elsewhere, as by the button that
  // clears it.
  if (searchField_ && searchField_->text() != model_.search()) searchField_->setText(model_.search());
  if (sort_->selection() != QVariant(model_.sortBySize())) sort_->setSelection(model_.sortBySize());
  rebuildMain();
  syncSheet();
}

// Looks at the disk on every call, so the answer can change while the model's record does not. One
// remaining item is enough, and an empty undo list gives false.
bool AppsView::undoable() const {
  for (const Moved& m : model_.undo())
    if (Platform::existsNoFollow(m.inTrash)) return true;
  return false;
}

// Sums up the banners as one string to compare. The separator keeps each value in its place: a
// blocked "X" starts with X, a restored "X" with a separator. The undo flag is part of it, so once
// the Trash is emptied the 1 becomes 0 and the next refresh rebuilds the banner without its undo
// button.
QString AppsView::bannerShape() const {
  QStringList parts;
  parts << model_.blocked().value_or(QString()) << model_.restored().value_or(QString())
        << model_.notRemoved().value_or(QString()) << (model_.restoredFilesOnly() ? u"f"_qs : u"a"_qs)
        << model_.notClosed().value_or(QString()) << model_.undoFailed().value_or(QString());
  if (const auto& r = model_.lastRemoved()) {
    parts << r->name << QString::number(r->freed) << model_.notMoved().join(u'\n') << (undoable() ? u"1"_qs : u"0"_qs);
  }
  return parts.join(u'\x1f') + (model_.lastRemoved() ? u"+"_qs : u"-"_qs);
}

void AppsView::rebuildBanners() {
  banners_.rebuildFor(bannerShape(), 20, [this](QVBoxLayout* col) {
    // Cleared before anything is added, so that a banner or button absent from the new set reads
    // as missing instead of pointing into the old body.
    bannerNames_.clear();
    bannerTexts_.clear();
    undoButton_ = nullptr;
    showNotMoved_ = nullptr;
    QWidget* body = banners_.widget();
    // Creates a banner and records its name and text for banners() and bannerText(). The caller
    // still has to place it in a layout, because the removal banner shares its line with buttons.
    const auto note = [this, body](const QString& name, const QString& text, const QColor& color) {
      auto* n = new HelpNote(text, color, body);
      n->setObjectName(QStringLiteral("banner-") + name);
      bannerNames_ << name;
      bannerTexts_.insert(name, text);
      return n;
    };

    if (const auto& b = model_.blocked())
      col->addWidget(note(QStringLiteral("blocked"),
                          L("macOS protège %@ : elle a été installée avec ton mot de passe. Le Finder vient de s'ouvrir dessus, glisse-la dans la Corbeille et tape ton mot de passe.", *b),
                          Palette::warn));
    if (const auto& r = model_.lastRemoved()) {
      auto* row = new QWidget(body);
      row->setAttribute(Qt::WA_TranslucentBackground);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(12);
      line->addWidget(note(QStringLiteral("removed"), removedText(r->name, r->trashed, model_.notMoved().size(), r->appInTrash, r->entryOnly, r->files),
                           Palette::good),
                      1, Qt::AlignVCenter);
      if (!model_.notMoved().isEmpty()) {
        // Copied into the button's action, which therefore does not depend on the model's list
        // staying the same. However many files stayed behind, only the first is revealed.
        const QString first = model_.notMoved().first();
        showNotMoved_ = new SecondaryButton(L("Voir"), "folder"_sym, {}, [this, first] {
          if (model_.env().reveal) model_.env().reveal(first);
        });
        line->addWidget(showNotMoved_, 0, Qt::AlignVCenter);
      }
      if (undoable()) {
        // An undo, not a cancel: its own words in every language.
        undoButton_ = new SecondaryButton(L("Annuler l'action"), "arrow.uturn.backward"_sym, {}, [this] { model_.revert(); });
        line->addWidget(undoButton_, 0, Qt::AlignVCenter);
      }
      col->addWidget(row);
    }
    if (const auto& r = model_.restored())
      col->addWidget(note(QStringLiteral("restored"),
                          model_.restoredFilesOnly()
                              ? L("Les fichiers cachés de %@ sont de retour. L'app revient en la réinstallant avec Flatpak.", *r)
                              : L("%@ est de retour, avec tous ses réglages.", *r),
                          Palette::good));
    if (const auto& n = model_.notRemoved())
      col->addWidget(note(QStringLiteral("notRemoved"), L("Flatpak n'a pas pu désinstaller %@ : rien n'a été déplacé.", *n),
                          Palette::warn));
    if (const auto& n = model_.notClosed())
      col->addWidget(note(QStringLiteral("notClosed"),
                          L("%@ ne s'est pas fermée. Enregistre ton travail, quitte-la, puis réessaie : rien n'a été déplacé.", *n),
                          Palette::warn));
    // The model has already composed and translated this one.
    if (const auto& f = model_.undoFailed()) col->addWidget(note(QStringLiteral("undoFailed"), *f, Palette::warn));
  });
  // An empty body is hidden so that the page layout gives it neither room nor spacing. This runs
  // even when nothing was rebuilt.
  banners_.widget()->setVisible(!bannerNames_.isEmpty());
}

// Tests the states in the same order as the builder in rebuildMain(): loading, then a search
// without result, then rows. The two must stay aligned, or the comparison would describe something
// other than what is built.
AppsView::Shown AppsView::shown(const QList<InstalledApp>& rows) const {
  Shown s;
  // The assignment inside the condition is intended: it stores the flag and tests it. Rows are
  // left out while loading, so changes to them do not restart the scanning view.
  if ((s.loading = model_.loading())) return s;
  if (rows.isEmpty() && !model_.search().isEmpty()) {
    s.nothingFound = model_.search();
    return s;
  }
  for (const InstalledApp& a : rows)
    s.rows << Row{a.id, a.name, a.url, a.size, a.lastUsed, model_.runsNow(a), model_.env().canUninstall(a)};
  return s;
}

void AppsView::rebuildMain() {
  const QList<InstalledApp> rows = rowList(model_.visible());
  // `rows` is a local captured by reference, so the builder may only run during this call;
  // anything a row keeps for later is captured by value.
  const bool built = main_.rebuildFor(shown(rows), 0, [this, &rows](QVBoxLayout* col) {
    rows_.clear();
    separators_.clear();
    empty_ = nullptr;
    listCard_ = nullptr;
    scanning_ = nullptr;
    QWidget* body = main_.widget();
    if (model_.loading()) {
      auto* card = new Card(20, false, body);
      scanning_ = new ScanningView(L("Je liste tes applications…"));
      card->addWidget(scanning_);
      col->addWidget(card);
      return;
    }
    if (rows.isEmpty() && !model_.search().isEmpty()) {
      empty_ = new EmptyState(L("Aucun résultat"), L("Aucune app ne correspond à « %@ ».", model_.search()),
                              L("Effacer la recherche"), [this] { model_.setSearch(QString()); }, body);
      col->addWidget(empty_);
      return;
    }
    auto* card = new Card(8, false, body);
    card->setObjectName(QStringLiteral("appsList"));
    listCard_ = card;
    const QStringList keys = rowKeys(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
      const InstalledApp& app = rows[i];
      const QString key = keys[i];
      std::function<void()> uninstall;
      // Left empty when the application cannot be uninstalled, so the row receives no action.
      if (model_.env().canUninstall(app)) uninstall = [this, app] { model_.prepare(app); };
      // The last argument reopens a row the user had opened before the rebuild; `open_` is not
      // cleared with the rows.
      auto* row = new AppRow(app, model_.runsNow(app), std::move(uninstall), model_.env().reveal,
                             open_.value(key, false));
      // Named after the application, so that the keyboard finds its row again wherever the new
      // list puts it.
      row->identify(key);
      connect(row, &AppRow::openChanged, this, [this, key](bool open) { open_.insert(key, open); });
      rows_ << row;
      card->addWidget(row);
      // One separator fewer than rows: entry i sits below row i, which fitRows() counts on when it
      // hides i - 1.
      if (i + 1 < rows.size()) {
        auto* divider = new Divider;
        divider->setObjectName(QStringLiteral("appSeparator"));
        separators_ << divider;
        card->addWidget(divider);
      }
    }
    col->addWidget(card);
  });
  // Delayed until the event loop has laid out the new rows, whose positions mean nothing yet.
  if (built && Kit::picture()) QTimer::singleShot(0, this, [this] { fitRows(); });
}

// Closes first, then opens, so a target going from one application to another swaps the sheets in
// a single call. A sheet already open for the same id is left alone.
void AppsView::syncSheet() {
  const std::optional<InstalledApp>& target = model_.target();
  if (sheet_ && (!target || target->id != sheetFor_)) {
    Sheet* old = sheet_;
    // Forgotten and disconnected before it is closed: otherwise its finished signal would reach
    // the handler below, which would drop the new target.
    sheet_ = nullptr;
    sheetFor_.clear();
    old->disconnect(this);
    old->done(0);
  }
  if (!target || sheet_) return;
  // The sheet's buttons call the model before this. If that already closed the sheet through
  // syncSheet(), `sheet_` is null here and nothing is closed twice.
  auto* content = new UninstallSheet(model_, *target, [this] {
    if (sheet_) sheet_->done(0);
  });
  auto* sheet = new Sheet(this, content);
  sheet->setDefaultButton(content->uninstallButton());
  sheet_ = sheet;
  sheetFor_ = target->id;
  // Closed by its buttons or by Escape: the choice is dropped, nothing else.
  connect(sheet, &Sheet::finished, this, [this, sheet] {
    // A late signal from a sheet that has since been replaced must not clear the current one.
    if (sheet_ != sheet) return;
    sheet_ = nullptr;
    sheetFor_.clear();
    // Comes after `sheet_` is cleared, because a change of target can lead back into syncSheet(),
    // which must find no sheet left to close. Skipped when the target is already gone.
    if (model_.target()) model_.setTarget(std::nullopt);
  });
}
