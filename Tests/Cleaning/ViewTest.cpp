// The cleaning screen and its category cards, built offscreen from an engine in a given state.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

#include "Cleaning/CategoryCard.h"
#include "Cleaning/CleanupView.h"
#include "CleaningSupport.h"
#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Kit/Kit.h"
#include "SheetSupport.h"

using fixture::Home;

namespace {
// Checks what the cleaning screen shows and what its controls do. makeCategory invents categories
// whose paths need not exist, Screen puts them into a Cleaner through its setters together with a
// phase, and a CleanupView is built over that Cleaner. The tests then click real widgets and look
// at both ends: the labels on the page and the state held by the Cleaner, which the view and its
// cards share. The last test sets no state by hand: it fills a Home and waits for real scans,
// cleaning, undo and emptying to finish.
CleanCategory makeCategory(const char* id, CleanMode mode, int items, qint64 size = 2'000'000, bool needsAccess = false) {
  CleanCategory c;
  c.id = QString::fromUtf8(id);
  c.title = QStringLiteral("Titre %1").arg(c.id);
  c.explanation = QStringLiteral("Explication");
  c.mode = mode;
  // Ticked by default except for the Trash, which is emptied through its own button and has no
  // checkbox on its card.
  c.selected = mode != CleanMode::emptyTrash;
  c.needsAccess = needsAccess;
  // Every item has the full size, so a category totals items times size: 3 items of 1'000'000 show
  // 3,000,000 bytes.
  for (int i = 0; i < items; ++i) c.items << CleanItem(QStringLiteral("/home/u/.cache/item%1").arg(i), size);
  return c;
}

// An engine showing given categories, never touching the disk, and a screen over it.
struct Screen {
  // The order matters: the journal's path and the cleaner's env come from home, so home is built
  // first; view is last and therefore destroyed first, before the cleaner it works on.
  Home home;
  Journal journal{home / QStringLiteral("journal.json")};
  Cleaner cleaner{home.env, &journal};
  std::unique_ptr<CleanupView> view;

  explicit Screen(const QList<CleanCategory>& cats = {}, Cleaner::Phase phase = {Cleaner::Phase::ready, 0}) {
    // A static switch that outlives this Screen; it is set before the view is built because the
    // expected texts are French.
    I18n::english = false;
    cleaner.setCategories(cats);
    cleaner.setPhase(phase);
    cleaner.setLastScan(QDateTime::currentDateTime());
    view = std::make_unique<CleanupView>(cleaner);
    view->resize(900, 700);
  }
  // Returns null for an id without a card, and the tests use the result unchecked, so the id must
  // match a category given to Screen, in a phase that shows cards.
  CategoryCard* card(const QString& id) const {
    for (CategoryCard* c : view->cards())
      if (c->categoryId() == id) return c;
    return nullptr;
  }
  // Looks the labels up afresh at each call, so it reflects the page as it is now and not as it
  // was at construction.
  QStringList texts() const {
    QStringList out;
    for (QLabel* l : view->page()->findChildren<QLabel*>()) out << l->text();
    return out;
  }
  // Saves a picture of the screen when asked to (GLIMBO_RENDER_DIR), for a look at the layout.
  void render(const char* name) {
    const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
    if (dir.isEmpty()) return;
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, Palette::surface);
    view->setPalette(pal);
    view->show();
    // The condition is never met, so this waits out its full 600.
    fixture::waitFor([] { return false; }, 600);  // let the springs settle
    view->grab().save(dir + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
  }
};

TEST(CleanupView, ProgressWhileIdleScanningAndCleaning) {
  struct Case {
    Cleaner::Phase::Kind phase;
    const char* text;
  };
  const Case cases[] = {{Cleaner::Phase::idle, "Je fais le tour de ton Mac…"},
                        {Cleaner::Phase::scanning, "Je fais le tour de ton Mac…"},
                        {Cleaner::Phase::cleaning, "Nettoyage en cours…"}};
  for (const Case& c : cases) {
    // With a category supplied, the absence of cards below comes from the phase and not from an
    // empty list.
    Screen s({makeCategory("caches", CleanMode::delete_, 1)}, {c.phase, 0});
    EXPECT_TRUE(s.texts().contains(Lk(QString::fromUtf8(c.text)))) << c.text;
    EXPECT_FALSE(s.view->amountLabel());
    EXPECT_FALSE(s.view->scannedLabel());  // "Analysé" only on the list
    EXPECT_TRUE(s.view->cards().isEmpty());
  }
}

TEST(CleanupView, ReadyWithNothingSelected) {
  QList<CleanCategory> cats = {makeCategory("caches", CleanMode::delete_, 2), makeCategory("trash", CleanMode::emptyTrash, 1)};
  cats[0].selected = false;
  cats[1].selected = true;  // ticked, yet never part of a clean
  Screen s(cats);
  ASSERT_TRUE(s.view->amountLabel());
  EXPECT_EQ(s.view->amountLabel()->text(), Fmt::bytes(0));
  EXPECT_FALSE(s.view->cleanButton()->isEnabled());
  EXPECT_TRUE(s.view->rescanButton()->isEnabled());
  ASSERT_TRUE(s.view->scannedLabel());
  EXPECT_TRUE(s.view->scannedLabel()->text().startsWith(QStringLiteral("Analysé ")));

  // Ticking the category through its card updates the amount and the button at once.
  s.card("caches")->checkbox()->click();
  EXPECT_TRUE(s.cleaner.categories()[0].selected);
  // Two items of 2,000,000 bytes; with the Trash counted in it would be 6,000,000.
  EXPECT_EQ(s.view->amountLabel()->text(), Fmt::bytes(4'000'000));
  EXPECT_TRUE(s.view->cleanButton()->isEnabled());
}

TEST(CleanupView, EveryCategoryEmpty) {
  Screen s({makeCategory("caches", CleanMode::delete_, 0), makeCategory("trash", CleanMode::emptyTrash, 0),
            makeCategory("orphans", CleanMode::trash, 0)});
  s.render("cleanup-empty");
  ASSERT_EQ(s.view->cards().size(), 3);
  EXPECT_EQ(s.view->amountLabel()->text(), Fmt::bytes(0));
  EXPECT_FALSE(s.view->cleanButton()->isEnabled());
  CategoryCard* trash = s.card("trash");
  EXPECT_EQ(trash->sizeLabel()->text(), QStringLiteral("Déjà vide"));
  EXPECT_FALSE(trash->emptyButton());
  EXPECT_FALSE(trash->checkbox());
  EXPECT_FALSE(trash->listButton());
  for (const char* id : {"caches", "orphans"}) {
    EXPECT_EQ(s.card(id)->sizeLabel()->text(), QStringLiteral("Déjà propre"));
    // An empty category keeps its checkbox and loses its list button; the Trash above has neither.
    EXPECT_TRUE(s.card(id)->checkbox());
    EXPECT_FALSE(s.card(id)->listButton());
  }
  EXPECT_TRUE(s.view->page()->findChild<QWidget*>(QStringLiteral("maintenanceCard")));
}

TEST(CategoryCard, TrashThatMayNotBeReadSaysWhatToDo) {
  // No settings page grants that access here: the card names the Trash folder and what to check,
  // and offers no button that could not help (nor sends the other system's address anywhere).
  Screen s({makeCategory("trash", CleanMode::emptyTrash, 3, 1000, true)});
  // Missing access wins over content: the category was given 3 items, yet neither size, list nor
  // emptying is offered.
  CategoryCard* c = s.card("trash");
  // QFileInfo::path() drops the last part, so for a trash at /a/b/files the message names /a/b.
  EXPECT_EQ(c->explanationLabel()->text(),
            QStringLiteral("Glimbo ne peut pas lire ta Corbeille (%1). Vérifie que ce dossier t'appartient et que tu as le droit de le lire, puis analyse à nouveau.")
                .arg(QFileInfo(s.cleaner.env().trash).path()));
  // The message contains a path from the disk. QLabel's default format guesses, and could take a
  // folder name containing tags for rich text.
  EXPECT_EQ(c->explanationLabel()->textFormat(), Qt::PlainText);
  EXPECT_FALSE(Disk::hasFullDiskAccessSettings());
  EXPECT_FALSE(c->accessButton());
  s.render("cleanup-trash-unreadable");
  EXPECT_FALSE(c->sizeLabel());
  EXPECT_FALSE(c->emptyButton());
  EXPECT_FALSE(c->listButton());
  EXPECT_FALSE(c->checkbox());
}

TEST(CategoryCard, ListsOfEachMode) {
  struct Case {
    CleanMode mode;
    int items;
    int rows;
    int checkboxes;
    const char* more;  // "" when no last line
  };
  // Lists that cannot be ticked item by item stop at 15 rows and state the rest: 40 items give 15
  // rows and 25 others, 16 give 1 other, 15 give no last line. In trash mode the user picks single
  // items, so all 40 have a row and a checkbox.
  const Case cases[] = {
      {CleanMode::delete_, 40, 15, 0, "et 25 autres"}, {CleanMode::delete_, 16, 15, 0, "et 1 autres"},
      {CleanMode::delete_, 15, 15, 0, ""},             {CleanMode::emptyTrash, 20, 15, 0, "et 5 autres"},
      {CleanMode::trash, 40, 40, 40, ""},
  };
  for (const Case& k : cases) {
    Screen s({makeCategory("x", k.mode, k.items)});
    CategoryCard* c = s.card("x");
    EXPECT_EQ(c->rowCount(), k.rows);
    EXPECT_EQ(c->itemCheckboxes().size(), k.checkboxes);
    // A missing label becomes a null QString, which Qt compares as equal to an empty one, so one
    // check covers both presence and text.
    EXPECT_EQ(c->moreLabel() ? c->moreLabel()->text() : QString(), QString::fromUtf8(k.more));
    EXPECT_EQ(c->emptyButton() != nullptr, k.mode == CleanMode::emptyTrash);
  }
}

TEST(CategoryCard, UntickingItemsLowersTheSizeAtOnce) {
  Screen s({makeCategory("orphans", CleanMode::trash, 3, 1'000'000)});
  CategoryCard* c = s.card("orphans");
  EXPECT_EQ(c->sizeLabel()->text(), Fmt::bytes(3'000'000));
  c->itemCheckboxes()[1]->click();
  EXPECT_FALSE(s.cleaner.categories()[0].items[1].selected);
  EXPECT_EQ(c->sizeLabel()->text(), Fmt::bytes(2'000'000));
  c->itemCheckboxes()[0]->click();
  c->itemCheckboxes()[2]->click();
  EXPECT_EQ(c->sizeLabel()->text(), Fmt::bytes(0));
  // With nothing ticked the list must stay reachable, or the items could not be ticked again one
  // by one.
  EXPECT_TRUE(c->listButton());
  EXPECT_EQ(s.view->amountLabel()->text(), Fmt::bytes(0));
}

// A ticked box never stands beside "Rien": the category's box follows its items, and ticking it
// again over nothing ticks them all.
// A screen reader hears the category's box as its row: the category and its amount, then whether
// it is ticked, with the explanation as its hint.
TEST(CategoryCard, CategoryBoxIsNamedByItsCategory) {
  Screen s({makeCategory("caches", CleanMode::delete_, 2, 1'000'000)});
  s.view->show();
  CategoryCard* c = s.card("caches");
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(c->checkbox());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->role(), QAccessible::CheckBox);
  EXPECT_EQ(box->text(QAccessible::Name), L("%@, %@", QStringLiteral("Titre caches"), Fmt::bytes(2'000'000)));
  EXPECT_EQ(box->text(QAccessible::Description), QStringLiteral("Explication"));
  EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("Coché"));
  c->checkbox()->click();
  EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("Décoché"));
}

TEST(CategoryCard, CategoryBoxFollowsItsItems) {
  Screen s({makeCategory("installers", CleanMode::trash, 2, 1'000'000)});
  CategoryCard* c = s.card("installers");
  // Asks the cleaner again at each call and returns a copy; a copy kept from the start would miss
  // the clicks.
  auto category = [&] { return s.cleaner.categories()[0]; };
  c->itemCheckboxes()[0]->click();
  EXPECT_TRUE(c->checkbox()->isOn()) << "one item is still ticked";
  c->itemCheckboxes()[1]->click();
  EXPECT_FALSE(c->checkbox()->isOn()) << "its last item unticked";
  EXPECT_FALSE(category().selected);
  EXPECT_EQ(c->sizeLabel()->text(), Fmt::bytes(0));
  // No item is ticked at this point, so ticking the category ticks both; otherwise the box would
  // be on over an amount of zero.
  c->checkbox()->click();
  EXPECT_TRUE(c->checkbox()->isOn());
  EXPECT_TRUE(category().items[0].selected && category().items[1].selected);
  EXPECT_EQ(c->sizeLabel()->text(), Fmt::bytes(2'000'000));
  EXPECT_EQ(s.view->amountLabel()->text(), Fmt::bytes(2'000'000));
  // Unticked by its box, the category keeps its items' ticks for the next time.
  c->itemCheckboxes()[0]->click();
  c->checkbox()->click();
  EXPECT_FALSE(category().selected);
  // Unlike the click above that ticked both, one item is still ticked here, so the earlier choice
  // comes back: item 0 off, item 1 on.
  c->checkbox()->click();
  EXPECT_FALSE(category().items[0].selected);
  EXPECT_TRUE(category().items[1].selected);
}

TEST(CategoryCard, ListButtonOpensAndClosesTheList) {
  Screen s({makeCategory("orphans", CleanMode::trash, 3), makeCategory("caches", CleanMode::delete_, 20)});
  s.cleaner.setExpanded(QStringLiteral("caches"), true);
  s.render("cleanup-ready");
  CategoryCard* c = s.card("orphans");
  EXPECT_FALSE(s.cleaner.categories()[0].expanded);
  c->listButton()->click();
  EXPECT_TRUE(s.cleaner.categories()[0].expanded);
  // isHidden() tells whether the widget itself was hidden, which is meaningful even if the view
  // was never shown; isVisible() would be false then.
  EXPECT_FALSE(c->itemList()->isHidden());
  c->listButton()->click();
  EXPECT_FALSE(s.cleaner.categories()[0].expanded);
  // The cleaner's flag flips at once, but the list may be hidden later, so this waits up to 3000
  // for it.
  EXPECT_TRUE(fixture::waitFor([c] { return c->itemList()->isHidden(); }, 3000));
}

TEST(CategoryCard, ItemLabels) {
  struct Case {
    const char* category;
    const char* path;
    const char* label;
  };
  // The category chooses the rule. Leftovers show parent and name; models lose the models-- prefix
  // and the -- after the owner becomes a slash, so models--org--model-name gives org/model-name,
  // while my--model has no such prefix and stays whole. A version folder is announced as an old
  // version, and application caches keep their bare name.
  const Case cases[] = {
      {"orphans", "/h/Library/Application Support/Foo", "Application Support \u203A Foo"},
      {"ia", "/h/.cache/huggingface/hub/models--org--model-name", "org/model-name"},
      {"ia", "/h/.ollama/models/manifests/registry/library/llama3", "library \u203A llama3"},
      {"ia", "/h/.lmstudio/models/pub/my--model", "my--model"},
      {"ai", "/h/.local/share/claude/versions/2.1.3", "Ancienne version 2.1.3"},
      {"ai", "/h/.config/Claude/Code Cache", "Claude \u203A Code Cache"},
      {"caches", "/h/.cache/com.foo.app", "com.foo.app"},
  };
  I18n::english = false;
  for (const Case& k : cases)
    EXPECT_EQ(CategoryCard::label(QString::fromUtf8(k.path), QString::fromUtf8(k.category)), QString::fromUtf8(k.label)) << k.path;
}

// A sandboxed browser's cache folder holds items named like the user's own ("mozilla"): they are
// named after the browser and its installation.
TEST(CategoryCard, SandboxedBrowserItemLabels) {
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  testsupport::writeSandboxedBrowsers(home, 10);
  // The user's own folder, with the same last name as the one inside the Firefox snap; the label
  // alone can tell the two apart in a list.
  QDir().mkpath(home + "/.cache/mozilla");
  I18n::english = false;
  const std::pair<QString, QString> cases[] = {
      {home + "/.cache/mozilla", "mozilla"},
      {home + "/snap/firefox/common/.cache/mozilla", "Firefox (Snap) \u203A mozilla"},
      {home + "/.var/app/com.google.Chrome/cache/google-chrome", "Google Chrome (Flatpak) \u203A google-chrome"},
      {home + "/.var/app/com.google.Chrome/config/google-chrome", "google-chrome"},  // not its cache folder
  };
  for (const auto& [path, label] : cases) EXPECT_EQ(CategoryCard::label(path, "caches", home), label) << path.toStdString();
  // The home argument is what lets label() recognise a browser's cache folder; left out, the last
  // part of the path is all that is shown.
  EXPECT_EQ(CategoryCard::label(home + "/snap/firefox/common/.cache/mozilla", "caches"), "mozilla") << "without the home";
}

TEST(CleanupView, OutcomeCard) {
  struct Case {
    const char* what;
    qint64 freed, trashed;
    int failures;
    // Empty means no undo has taken place, which differs from an undo that put back 0 items.
    std::optional<int> undone;
    int undo;
    QString headline;
    bool secondLine;
    QString failureLine;  // empty when absent
    QString undoTitle;    // empty when no button
  };
  const QString two = Fmt::bytes(2'000'000), five = Fmt::bytes(5'000'000);
  // The headline gives the freed amount when there is one and the trashed amount otherwise; with
  // both, the trashed amount moves to a second line, and with neither it reads as zero freed. The
  // undo title counts the entries in undo: 1 takes the singular and 12 the plural.
  const Case cases[] = {
      {"trashed only", 0, 2'000'000, 0, std::nullopt, 1, two + QStringLiteral(" mis à la Corbeille"), false, {}, QStringLiteral("Annuler (1 élément)")},
      {"both", 5'000'000, 2'000'000, 0, std::nullopt, 12, five + QStringLiteral(" libérés"), true, {}, QStringLiteral("Annuler (12 éléments)")},
      {"nothing", 0, 0, 0, std::nullopt, 0, Fmt::bytes(0) + QStringLiteral(" libérés"), false, {}, {}},
      {"Trash with two left", 5'000'000, 0, 2, std::nullopt, 0, five + QStringLiteral(" libérés"), false,
       Lk(QStringLiteral("%@ éléments de la Corbeille n'ont pas pu être supprimés (protégés ou verrouillés). Vide-la depuis le Finder."), {"2"}), {}},
      {"after an undo", 0, 2'000'000, 0, 4, 0, two + QStringLiteral(" mis à la Corbeille"), false, {}, {}},
  };
  for (const Case& k : cases) {
    Screen s({}, {Cleaner::Phase::done, k.freed});
    // The undo offers what is still in the Trash: each copy is there, each original place free.
    QTemporaryDir trash;
    QList<Moved> undo;
    // Moved takes the original path first and the Trash copy second: a0 is never created, t0 is,
    // and file() returns its path.
    for (int i = 0; i < k.undo; ++i)
      undo << Moved{trash.filePath(QStringLiteral("a%1").arg(i)), fixture::file(trash.filePath(QStringLiteral("t%1").arg(i)))};
    s.cleaner.setUndo(undo);
    s.cleaner.setLastTrashed(k.trashed);
    s.cleaner.setTrashFailures(k.failures);
    s.cleaner.setUndoneCount(k.undone);
    if (k.undo == 12) s.render("cleanup-done");
    // Fetched after the setters, so the lookups see the page that results from them.
    QWidget* page = s.view->page();
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("outcomeHeadline"))->text(), k.headline) << k.what;
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("outcomeTrashed")) != nullptr, k.secondLine) << k.what;
    QWidget* failures = page->findChild<QWidget*>(QStringLiteral("outcomeFailures"));
    EXPECT_EQ(failures ? failures->findChild<QLabel*>()->text() : QString(), k.failureLine) << k.what;
    QWidget* undone = page->findChild<QWidget*>(QStringLiteral("outcomeUndone"));
    EXPECT_EQ(undone ? undone->findChild<QLabel*>()->text() : QString(),
              k.undone ? QStringLiteral("%1 éléments remis à leur place.").arg(*k.undone) : QString()) << k.what;
    EXPECT_EQ(s.view->undoButton() ? s.view->undoButton()->title() : QString(), k.undoTitle) << k.what;
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("outcomeUndoNote")) != nullptr, k.undo > 0) << k.what;
    EXPECT_FALSE(s.view->scannedLabel()) << k.what;
  }
  EXPECT_EQ(CleanupView::failureText(1),
            Lk(QStringLiteral("1 élément de la Corbeille n'a pas pu être supprimé (protégé ou verrouillé). Vide-la depuis le Finder.")));
  EXPECT_EQ(CleanupView::undoneText(1), QStringLiteral("1 élément remis à sa place."));
  EXPECT_EQ(CleanupView::undoneText(0), QStringLiteral("0 éléments remis à leur place."));
}

TEST(CleanupView, EmptyingTheTrashAsksFirst) {
  // Escape and "Annuler" do nothing; the destructive button empties unless access went meanwhile.
  enum class Answer { cancel, escape, empty };
  struct Case {
    const char* what;
    bool needsAccessMeanwhile;
    Answer answer;
    bool empties;
  };
  // The last row confirms as the third does, but access was lost while the question stood open, so
  // nothing may start.
  const Case cases[] = {{"cancelled", false, Answer::cancel, false},
                        {"escaped", false, Answer::escape, false},
                        {"confirmed", false, Answer::empty, true},
                        {"lost access meanwhile", true, Answer::empty, false}};
  for (const Case& k : cases) {
    Screen s({makeCategory("trash", CleanMode::emptyTrash, 2, 1'000'000)});
    s.view->setAttribute(Qt::WA_DontShowOnScreen);
    s.view->show();
    // This click opens the question and nothing more; emptying starts from the sheet's button.
    s.card("trash")->emptyButton()->click();
    EXPECT_TRUE(s.view->confirmEmptyTrash()) << k.what;
    Sheet* sheet = Sheet::openIn(s.view.get());
    ASSERT_TRUE(sheet) << k.what;
    EXPECT_TRUE(sheets::coversWindow(sheet, s.view.get())) << k.what;
    EXPECT_EQ(sheets::text(sheet, "confirmationTitle"), QStringLiteral("Vider la Corbeille définitivement ?"));
    EXPECT_EQ(sheets::text(sheet, "confirmationText"), Cleaner::emptyTrashMessage(2, 2'000'000));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("confirmationWarning"))) << "a warning";
    // For good: the keyboard starts on "Annuler".
    EXPECT_EQ(sheet->window()->focusWidget(), sheets::button(sheet, QStringLiteral("Annuler"))) << k.what;
    // The button can be asked for again while the sheet shows: still one sheet.
    s.view->askEmptyTrash();
    EXPECT_EQ(Sheet::openIn(s.view.get()), sheet);
    if (k.needsAccessMeanwhile) {
      // The list is copied, changed and set back, since setCategories is how the cleaner learns of
      // the change; the sheet stays open meanwhile.
      QList<CleanCategory> cats = s.cleaner.categories();
      cats[0].needsAccess = true;
      s.cleaner.setCategories(cats);
    }
    if (k.answer == Answer::escape) sheets::escape(sheet);
    else sheets::button(sheet, k.answer == Answer::empty ? QStringLiteral("Vider la Corbeille") : QStringLiteral("Annuler"))->click();
    EXPECT_FALSE(s.view->confirmEmptyTrash()) << k.what;
    EXPECT_FALSE(Sheet::openIn(s.view.get())) << k.what;
    // Checked with no wait: a confirmed emptying enters the cleaning phase during the click
    // itself.
    EXPECT_EQ(s.cleaner.phase().kind == Cleaner::Phase::cleaning, k.empties) << k.what;
    // An emptying just started may still run; it must come to rest before the Screen, with its
    // cleaner and home, is destroyed at the end of this turn.
    ASSERT_TRUE(fixture::settle(s.cleaner));
  }
}
}  // namespace

namespace {
// A home holding something for every category, taken through scan, clean, undo and emptying.
TEST(CleanupView, WholeRoundOnAFilledHome) {
  using fixture::block;
  Home h;
  fixture::file(h.env.caches + QStringLiteral("/com.example.player/data"), 400 * block);
  fixture::file(h.env.logs + QStringLiteral("/Player/player.log"), 2 * block);
  fixture::file(h.env.trash + QStringLiteral("/Old photos/p1.jpg"), 30 * block);
  // The record that goes with Old photos; it has to disappear together with the folder when the
  // Trash is emptied.
  fixture::file(h.env.trashInfo + QStringLiteral("/Old photos.trashinfo"), 1);
  fixture::mark(fixture::file(h.env.downloads + QStringLiteral("/Player.dmg"), 90 * block));
  fixture::file(h.env.library + QStringLiteral("/Preferences/com.gone.editor.plist"));
  fixture::file(h / QStringLiteral(".npm/_cacache/index"), 10 * block);
  fixture::file(h.env.appSupport + QStringLiteral("/Claude/Cache/c"), 300 * block);
  fixture::file(h / QStringLiteral(".cache/huggingface/hub/models--org--small-model/w"), 500 * block);
  Journal journal(h / QStringLiteral("journal.json"));
  Cleaner cleaner(h.env, &journal);
  CleanupView view(cleaner);
  view.resize(1000, 1400);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setAutoFillBackground(true);
  QPalette pal = view.palette();
  pal.setColor(QPalette::Window, Palette::surface);
  view.setPalette(pal);
  view.show();  // appearing asks for a scan
  ASSERT_TRUE(fixture::waitFor([&] { return cleaner.phase().kind == Cleaner::Phase::ready; }));
  QStringList ids;
  for (CategoryCard* c : view.cards()) ids << c->categoryId();
  EXPECT_EQ(ids, (QStringList{"caches", "logs", "trash", "installers", "orphans", "ai", "ia", "dev"}));
  const QString render = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  auto shot = [&](const char* name) {
    if (render.isEmpty()) return;
    fixture::waitFor([] { return false; }, 600);
    view.grab().save(render + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
  };
  shot("round-1-ready");

  // Nothing is ticked or unticked first, so the default choices decide: caches, logs, installers
  // and ai are cleaned; orphans, ia and dev start unticked, and the Trash is not part of a clean.
  view.cleanButton()->click();
  ASSERT_TRUE(fixture::waitFor([&] { return cleaner.phase().kind == Cleaner::Phase::done; }));
  // Caches, logs and the Claude cache are deleted: 702 blocks, or 2,875,392 bytes. The installer
  // is moved and counted apart, since its 90 blocks still take up space.
  EXPECT_EQ(cleaner.phase().freed, (400 + 2 + 300) * block);
  EXPECT_EQ(cleaner.lastTrashed(), 90 * block);
  shot("round-2-done");
  ASSERT_TRUE(view.undoButton());
  view.undoButton()->click();
  // The count is empty until the undo has finished, so its arrival serves as the signal.
  ASSERT_TRUE(fixture::waitFor([&] { return cleaner.undoneCount().has_value(); }));
  EXPECT_EQ(*cleaner.undoneCount(), 1);
  EXPECT_TRUE(fixture::exists(h.env.downloads + QStringLiteral("/Player.dmg")));
  shot("round-3-undone");

  view.rescanButton()->click();
  // Phase and cards are both awaited, because the loop below needs cards that are already built.
  ASSERT_TRUE(fixture::waitFor([&] { return cleaner.phase().kind == Cleaner::Phase::ready && !view.cards().isEmpty(); }));
  CategoryCard* trash = nullptr;
  for (CategoryCard* c : view.cards())
    if (c->categoryId() == QLatin1String("trash")) trash = c;
  ASSERT_TRUE(trash && trash->emptyButton());
  trash->emptyButton()->click();
  Sheet* confirmation = Sheet::openIn(&view);
  ASSERT_TRUE(confirmation);
  shot("round-4-confirm");
  sheets::button(confirmation, L("Vider la Corbeille"))->click();
  ASSERT_TRUE(fixture::waitFor([&] { return cleaner.phase().kind == Cleaner::Phase::done; }));
  // 30 blocks are Old photos alone; had the undo left Player.dmg in the Trash, this would be 120.
  EXPECT_EQ(cleaner.phase().freed, 30 * block);
  EXPECT_FALSE(fixture::exists(h.env.trash + QStringLiteral("/Old photos")));
  EXPECT_FALSE(fixture::exists(h.env.trashInfo + QStringLiteral("/Old photos.trashinfo")));

  QStringList titles;
  for (const JournalEntry& e : journal.entries()) titles << e.title;
  // Newest first. Two entries are all there is: the scans and the undo leave none of their own,
  // and the cleaning names the four categories it acted on, not the ones left alone.
  EXPECT_EQ(titles, (QStringList{"Corbeille vidée", "Nettoyage (fichiers temporaires des apps, journaux des apps, fichiers "
                                                    "d'installation, fichiers temporaires des outils ia)"}));
}
}  // namespace
