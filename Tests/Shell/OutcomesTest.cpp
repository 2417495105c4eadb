// Outcomes told as they happened: what the optimisation's review says goes for good and what goes
// to the Trash, what an undo says came back, how a journal row reads once part of it could not
// come back, and the one put-back path that the journal screen and the undo buttons share.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include "App/JournalView.h"
#include "Cleaning/Cleaner.h"
#include "Cleaning/CleanupView.h"
#include "App/Store.h"
#include "Core/Changes.h"
#include "Core/Fmt.h"
#include "Core/PutBack.h"
#include "Files/CarteModel.h"
#include "Files/FilesSupport.h"
#include "Files/FilesUi.h"
#include "Files/FilesView.h"
#include "Kit/FocusRing.h"
#include "Kit/Sheet.h"
#include "Health/BoostSupport.h"
#include "Health/BoostView.h"
#include "Health/ActiviteVue.h"
#include "Health/ExamenVue.h"
#include "Kit/Kit.h"
#include "Privacy/PrivacyModel.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {

using healthtest::write;

// The engine's fixture, driven from plain tests of the OneTruth table.
struct Engine : healthtest::BoostFixture {
  Engine() { SetUp(); }
  ~Engine() override { TearDown(); }
  void TestBody() override {}
  using BoostFixture::boost;
  using BoostFixture::cleaner;
  using BoostFixture::files;
  using BoostFixture::home;
  using BoostFixture::journal;
  using BoostFixture::make;
  using BoostFixture::monitor;
  using BoostFixture::startup;
  using BoostFixture::ran;
  using BoostFixture::tick;
};

// A cleaning category with its own title and mode, holding the given items.
CleanCategory own(const char* id, const QList<CleanItem>& items) {
  CleanCategory c = Cleaner::category(id);
  c.items = items;
  return c;
}

QStringList partTexts(const QWidget& root) {
  QStringList out;
  for (QWidget* w : root.findChildren<QWidget*>(QStringLiteral("examenPart"))) out << w->accessibleName();
  return out;
}

QStringList lineTexts(const QWidget& root, const QString& name) {
  QStringList out;
  for (TextLine* t : root.findChildren<TextLine*>(name)) out << t->text();
  return out;
}

JournalEntry entry(int trashed, int restored, int deleted, const QDateTime& back) {
  JournalEntry e;
  e.id = QUuid::createUuid();
  e.date = back.addSecs(-600);
  for (int i = 0; i < trashed; ++i)
    e.items.append({QStringLiteral("/t/%1").arg(i), QStringLiteral("/trash/%1").arg(i), 10, std::nullopt,
                    i < restored ? std::optional<QDateTime>(back) : std::nullopt});
  for (int i = 0; i < deleted; ++i) e.items.append({QStringLiteral("/d/%1").arg(i), std::nullopt, 10, std::nullopt, std::nullopt});
  e.refreshRestored();
  return e;
}

}  // namespace

// A journal row whose Trash items all came back but some of whose items were deleted for good does
// not read as restored in full.
TEST(OneTruth, OutcomeJournalRowReadsRestoredInPart) {
  LanguageScope fr;
  const QDateTime back(QDate(2025, 3, 14), QTime(22, 11));
  const QString at = JournalView::timeText(back);
  struct Case {
    const char* name;
    JournalEntry e;
    QString tail;
  };
  const QList<Case> cases = {
      {"all in the Trash, all back", entry(2, 2, 0, back), QStringLiteral("2 éléments · restauré à ") + at},
      {"4 back, 7 deleted for good", entry(4, 4, 7, back),
       QStringLiteral("11 éléments · 4 sur 11 restaurés à ") + at + QStringLiteral(", le reste supprimé pour de bon")},
      {"1 back, 2 deleted for good", entry(1, 1, 2, back),
       QStringLiteral("3 éléments · 1 sur 3 restauré à ") + at + QStringLiteral(", le reste supprimé pour de bon")},
      {"some still in the Trash", entry(3, 1, 2, back), QStringLiteral("5 éléments · 2 restaurables")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JournalView::subtitle(c.e, QStringLiteral("T"), c.e.restoredAt ? 0 : 2), QStringLiteral("T · ") + c.tail)
        << c.name;
  LanguageScope en(AppLanguage::en);
  EXPECT_EQ(JournalView::subtitle(entry(4, 4, 7, back), QStringLiteral("T"), 0),
            QStringLiteral("T · 11 items · 4 of 11 restored at ") + at + QStringLiteral(", the rest deleted for good"));
}

// The undo's outcome: what came back, what could not, and what the run removed for good.
TEST(OneTruth, OutcomeUndoMessageSaysWhatCameBackAndWhatCouldNot) {
  LanguageScope fr;
  const QString mo = Fmt::bytes(27'900'000);
  struct Case {
    const char* name;
    Boost::Retour r;
    QString text;
  };
  const QList<Case> cases = {
      {"all back", {4, 0, 0}, QStringLiteral("4 éléments remis à leur place.")},
      {"some removed for good", {4, 0, 27'900'000},
       QStringLiteral("4 éléments remis à leur place. ") + mo + QStringLiteral(" supprimés pour de bon ne reviennent pas.")},
      {"one could not come back", {1, 1, 0},
       QStringLiteral("1 élément remis à sa place. 1 élément n'a pas pu revenir : sa place est prise ou il n'est plus dans la Corbeille.")},
      {"none back", {0, 3, 27'900'000},
       QStringLiteral("0 éléments remis à leur place. 3 éléments n'ont pas pu revenir : leur place est prise ou ils ne sont plus dans la Corbeille. ") +
           mo + QStringLiteral(" supprimés pour de bon ne reviennent pas.")},
  };
  for (const Case& c : cases) EXPECT_EQ(BoostView::texteRetour(c.r), c.text) << c.name;
}

// The useless-files line says, in the cleaning categories' own titles, what is deleted for good and
// what goes to the Trash, each with its bytes; a run of it then undone says the same.
TEST(OneTruth, OutcomeReviewAndUndoTellForGoodFromTrash) {
  LanguageScope fr;
  Engine f;
  const QString c = f.home + QStringLiteral("/.cache/");
  const QString installer = write(f.home + QStringLiteral("/Downloads/setup.run"), 6000);
  f.cleaner->setCategories({
      own("caches", {healthtest::item(write(c + "app/blob"), 20'000)}),
      own("logs", {healthtest::item(write(f.home + "/.xsession-errors"), 7'900)}),
      own("installers", {healthtest::item(installer, 6'000)}),
  });
  f.make();
  f.boost->construire();
  const auto& lignes = f.boost->lignes();
  ASSERT_FALSE(lignes.isEmpty());
  ASSERT_EQ(lignes.first().id, QStringLiteral("inutiles"));
  const QList<Boost::Ligne::Part> expected = {
      {true, QStringLiteral("Supprimé pour de bon : Fichiers temporaires des apps, Journaux des apps"), 27'900},
      {false, QStringLiteral("Mis à la Corbeille, restaurable : Fichiers d'installation"), 6'000},
  };
  EXPECT_EQ(lignes.first().parts, expected);

  // The review sheet shows one row per part, and the journal's legend of the two ways.
  ExamenVue sheet(Famille::inutiles, [] {}, *f.boost);
  EXPECT_EQ(partTexts(sheet), (QStringList{expected[0].texte, expected[1].texte}));
  EXPECT_NE(sheet.findChild<QWidget*>(QStringLiteral("examenLegende")), nullptr);

  // Run, then undo: the installer comes back, the caches and logs do not, and the screen says so.
  f.tick({"inutiles"});
  ASSERT_TRUE(f.ran());
  ASSERT_FALSE(QFile::exists(installer));
  const qint64 forGood = f.boost->libere();
  ASSERT_GE(forGood, 1);
  ASSERT_TRUE(f.boost->annuler());
  ASSERT_TRUE(testsupport::waitFor([&f] { return f.boost->etape() == Boost::Etape::pret && !f.boost->occupe(); }));
  EXPECT_TRUE(QFile::exists(installer));
  ASSERT_TRUE(f.boost->retour().has_value());
  EXPECT_EQ(*f.boost->retour(), (Boost::Retour{1, 0, forGood}));

  BoostView view(*f.boost, *f.monitor, BilanModeles{f.cleaner.get(), f.files.get(), f.startup.get(), nullptr});
  const auto* note = view.findChild<HelpNote*>(QStringLiteral("boostRetour"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), BoostView::texteRetour(*f.boost->retour()));

  // The journal row of that cleaning does not read as restored in full.
  const auto it = std::find_if(f.journal->entries().begin(), f.journal->entries().end(),
                               [](const JournalEntry& e) { return e.kind == JournalEntry::Kind::cleanup; });
  ASSERT_NE(it, f.journal->entries().end());
  ASSERT_TRUE(it->restoredAt.has_value());
  EXPECT_TRUE(JournalView::subtitle(*it, QStringLiteral("T"), 0).endsWith(QStringLiteral(", le reste supprimé pour de bon")))
      << JournalView::subtitle(*it, QStringLiteral("T"), 0).toStdString();
}

// The duplicates line names, for each copy that goes, the copy kept, with the large-files sheet's
// own rows.
TEST(OneTruth, OutcomeDuplicatesReviewNamesTheCopyThatGoesAndTheOneKept) {
  LanguageScope fr;
  Engine f;
  BigFile copy;
  copy.id = copy.url = f.home + QStringLiteral("/Documents/b/report.pdf");
  copy.size = 45'000'000;
  copy.duplicateOf = QStringLiteral("report.pdf");
  copy.keepPath = f.home + QStringLiteral("/Documents/a/report.pdf");
  f.files->setFiles({copy});
  f.make();
  f.boost->construire();
  ASSERT_FALSE(f.boost->lignes().isEmpty());
  ASSERT_EQ(f.boost->lignes().first().id, QStringLiteral("doublons"));
  ExamenVue sheet(Famille::doublons, [] {}, *f.boost);
  EXPECT_EQ(lineTexts(sheet, QStringLiteral("dupKeep")), QStringList{FilesUi::shortened(*copy.keepPath)});
  EXPECT_EQ(lineTexts(sheet, QStringLiteral("dupPath")), QStringList{FilesUi::shortened(copy.url)});
  EXPECT_EQ(sheet.findChildren<Checkbox*>().size(), 0) << "the copies go with their line, not one by one";
}

// The journal screen's "Restaurer" and an undo button take one path: the moves run off the
// window's thread, and the journal records both put-backs alike.
TEST(OneTruth, OutcomePutBackIsOnePathOffTheWindowThread) {
  LanguageScope fr;
  QTemporaryDir dir(Disk::home() + QStringLiteral("/put-back-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  Journal journal(dir.filePath(QStringLiteral("journal.json")));
  const auto trashed = [&dir](const QString& name) {
    const QString path = write(dir.filePath(name), 100);
    const std::optional<Moved> m = Disk::trashKeepingTrace(path);
    EXPECT_TRUE(m.has_value());
    return m.value_or(Moved{});
  };
  const Moved fromScreen = trashed(QStringLiteral("screen.txt"));
  const Moved fromUndo = trashed(QStringLiteral("undo.txt"));
  journal.add(JournalEntry::Kind::cleanup, QStringLiteral("Nettoyage"), 100, {fromUndo}, {}, {{fromUndo.original, 100}});
  journal.add(JournalEntry::Kind::file, QStringLiteral("Fichier"), 100, {fromScreen}, {}, {{fromScreen.original, 100}});

  QMutex lock;
  QList<bool> onWindowThread;
  PutBack::setMoveHookForTesting([&] {
    QMutexLocker l(&lock);
    onWindowThread << (QThread::currentThread() == qApp->thread());
  });

  JournalView screen(journal);
  ASSERT_TRUE(screen.restore(journal.entries().first().id));
  ASSERT_TRUE(testsupport::waitFor([&screen] { return screen.message().has_value(); }));

  Cleaner cleaner(CleanEnv::under(dir.path()), &journal);
  cleaner.setUndo({fromUndo});
  ASSERT_TRUE(cleaner.revert());
  ASSERT_TRUE(testsupport::waitFor([&cleaner] { return !cleaner.busy(); }));
  PutBack::setMoveHookForTesting({});

  EXPECT_TRUE(QFile::exists(fromScreen.original));
  EXPECT_TRUE(QFile::exists(fromUndo.original));
  EXPECT_EQ(onWindowThread, (QList<bool>{false, false}));
  for (const JournalEntry& e : journal.entries()) {
    ASSERT_EQ(e.items.size(), 1) << e.title.toStdString();
    EXPECT_TRUE(e.items.first().restoredAt.has_value()) << e.title.toStdString();
    EXPECT_EQ(e.restoredAt, e.items.first().restoredAt) << e.title.toStdString();
  }
  // What the file keeps is what the screen showed.
  Journal reread(journal.file());
  EXPECT_EQ(reread.entries(), journal.entries());
}

// The one-click optimisation run, then undone: the cleaning, large files, privacy and disk map
// screens follow each step, and the summary reads the journal's totals.
TEST(OneTruth, OptimisationRunAndUndoAgreeOnEveryScreen) {
  Engine f;
  const QString c = f.home + QStringLiteral("/.cache/");
  const QString installer = write(f.home + QStringLiteral("/Downloads/setup.run"), 6000);
  const QString blob = write(c + "app/blob", 2'000'000);
  f.cleaner->setCategories({own("caches", {healthtest::item(blob, 2'000'000)}), own("installers", {healthtest::item(installer, 6'000)})});
  PrivacySources sources;
  sources.browsers = [] { return QList<BrowserData>{}; };
  sources.journal = f.journal.get();
  PrivacyModel privacy(sources);
  CarteModel map(f.home);
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  settle();  // changes announced before this test are none of its models' concern
  f.make();
  const QMetaObject::Connection follow = Store::followChanges(
      {.cleaner = f.cleaner.get(), .files = f.files.get(), .privacy = &privacy, .carte = &map}, &map);
  map.ouvrir();
  ASSERT_TRUE(testsupport::waitFor([&] { return !map.enCours(); }));
  f.files->setScanned(true);
  struct Marks {
    bool cleaner, files, privacy, map;
    bool operator==(const Marks&) const = default;
  };
  auto marks = [&] { return Marks{f.cleaner->stale(), f.files->stale(), privacy.stale(), map.stale()}; };
  auto agree = [&] {
    const JournalTotals t = JournalTotals::of(f.journal->entries());
    EXPECT_EQ(ActiviteVue::sommes(f.journal->entries()).total(), t.total());
    return t;
  };

  f.boost->construire();
  f.tick({"inutiles"});
  ASSERT_TRUE(f.ran());
  settle();
  // The cleaner ran it and shows its own outcome; the others read again.
  EXPECT_EQ(marks(), (Marks{false, true, true, true}));
  EXPECT_EQ(agree().total(), 2'006'000);

  // Whatever read again meanwhile, the undo marks every screen showing those files once more.
  f.files->scanIfStale();
  map.ouvrir();
  privacy.load();
  ASSERT_TRUE(testsupport::waitFor([&] { return !map.enCours() && !f.files->scanning() && !privacy.measuring(); }));
  ASSERT_EQ(marks(), (Marks{false, false, false, false}));
  ASSERT_TRUE(f.boost->annuler());
  ASSERT_TRUE(testsupport::waitFor([&f] { return f.boost->etape() == Boost::Etape::pret && !f.boost->occupe(); }));
  settle();
  EXPECT_TRUE(QFile::exists(installer));
  EXPECT_EQ(marks(), (Marks{true, true, true, true}));
  EXPECT_EQ(agree().dansLaCorbeille(), 0);
  EXPECT_EQ(agree().liberes(), f.boost->retour()->definitif);
  QObject::disconnect(follow);
}

// "Nettoyer" leaves with the page it was on: the keyboard stays on the screen, on the outcome's
// undo button, never thrown to the sidebar.
TEST(OneTruth, OutcomeOfACleaningKeepsTheKeyboardOnItsScreen) {
  Engine f;
  const QString installer = write(f.home + QStringLiteral("/Downloads/setup.run"), 6000);
  f.cleaner->setCategories({own("installers", {healthtest::item(installer, 6'000)})});
  f.cleaner->setPhase({Cleaner::Phase::ready, 0});
  f.cleaner->setLastScan(QDateTime::currentDateTime());
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* sidebar = new QPushButton(QStringLiteral("sidebar"), &window);
  row->addWidget(sidebar);
  auto* view = new CleanupView(*f.cleaner, Section::cleanup, &window);
  row->addWidget(view);
  window.resize(900, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_NE(view->cleanButton(), nullptr);
  view->cleanButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(view->cleanButton()->hasFocus());
  QTest::keyClick(view->cleanButton(), Qt::Key_Space);
  ASSERT_TRUE(testsupport::waitFor([&] { return f.cleaner->phase().kind == Cleaner::Phase::done && !f.cleaner->busy(); }));
  QCoreApplication::processEvents();
  ASSERT_NE(view->undoButton(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view->undoButton())
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// The duplicates sheet, opened and used with the keyboard alone, gives the keyboard back to its
// screen when it closes, though the screen built its page anew under it twice meanwhile: on the
// outcome's undo, whether the original stays listed or the list is left empty (the original is
// below the size asked, and only its copy was listed).
TEST(OneTruth, OutcomeOfTrashingDuplicatesKeepsTheKeyboardOnItsScreen) {
  for (const qint64 threshold : {FileWalk::smallest, qint64(1) << 30}) {
  SCOPED_TRACE(threshold);
  LanguageScope fr;
  fx::Scanned s;
  fx::copy(s / "Desktop/a.mov", 'a');
  fx::copy(s / "Movies/a.mov", 'a');
  FilesModel& m = s.scan(threshold);
  ASSERT_FALSE(m.duplicates().isEmpty());
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* sidebar = new QPushButton(QStringLiteral("sidebar"), &window);
  row->addWidget(sidebar);
  auto* view = new FilesView(m, Section::files, &window);
  row->addWidget(view);
  window.resize(1000, 760);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto settle = [] {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  };
  const auto focusName = [] {
    QWidget* f = QApplication::focusWidget();
    return f ? QStringLiteral("%1 %2").arg(QString::fromLatin1(f->metaObject()->className()), f->objectName()).toStdString()
             : std::string("nothing");
  };
  auto* keep = view->findChild<QAbstractButton*>(QStringLiteral("filesKeepOne"));
  ASSERT_NE(keep, nullptr);
  keep->setFocus(Qt::TabFocusReason);
  QTest::keyClick(keep, Qt::Key_Return);
  settle();
  Sheet* sheet = Sheet::openIn(view);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << focusName();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return !m.dupRunning(); }));
  settle();
  EXPECT_EQ(Sheet::openIn(view), nullptr);
  QWidget* now = QApplication::focusWidget();
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(view->isAncestorOf(now)) << focusName();
  EXPECT_TRUE(KeyFocus::shown(now)) << focusName();
  // As after a cleaning, on the outcome's undo.
  EXPECT_EQ(now->objectName().toStdString(), "filesDupUndo") << focusName();
  s.settle();
  }
}
