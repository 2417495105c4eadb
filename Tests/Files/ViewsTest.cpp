// The large-files screen, its rows and sheet, and the disk map screen, built offscreen from a model.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include "Core/Fmt.h"
#include "Kit/Kit.h"
#include "Core/Demo.h"
#include "Files/CarteVue.h"
#include "Files/DuplicatesSheet.h"
#include "Files/FileRow.h"
#include "Files/FilesUi.h"
#include "Files/FilesView.h"
#include "FilesSupport.h"
#include "Support.h"

namespace {
using testsupport::flush;

// Every text a widget shows, once widgets added to a shown page have appeared.
QStringList texts(const QWidget* w, bool settle = true) {
  if (settle) QCoreApplication::processEvents();
  QStringList out;
  for (const QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w->window())) out << l->text();
  for (const FilesUi::TextLine* t : w->findChildren<FilesUi::TextLine*>())
    if (t->isVisibleTo(w->window())) out << t->text();
  for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(w->window()) && !b->text().isEmpty()) out << b->text();
  return out;
}

BigFile rec(const QString& path, qint64 size, const char* keep = nullptr, bool extracted = false, bool old = false) {
  BigFile f{path, path, size, std::nullopt, std::nullopt, std::nullopt, extracted, old};
  if (keep) {
    f.keepPath = QString::fromUtf8(keep);
    f.duplicateOf = QFileInfo(f.keepPath.value()).fileName();
  }
  return f;
}

struct SnapshotScope {
  SnapshotScope() { Snapshot::active = true; }
  ~SnapshotScope() { Snapshot::active = false; }
};
}  // namespace

TEST(FileRowTexts, KindSubtitleAndAge) {
  const QString home = Disk::home();
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  struct Case {
    const char* name;
    BigFile file;
    std::optional<qint64> openedSecondsAgo;
    QString type, subtitle;
  };
  const QList<Case> cases = {
      {"never opened", rec(home + "/Movies/a.mov", 1), std::nullopt, "Gros fichier", "Jamais ouvert"},
      {"a few hours ago", rec(home + "/a", 1), 5 * 3600, "Gros fichier", "Ouvert aujourd'hui"},
      {"in the future", rec(home + "/a", 1), -86'400 * 3, "Gros fichier", "Ouvert aujourd'hui"},
      {"59 days", rec(home + "/a", 1), 59 * 86'400, "Gros fichier", "Ouvert il y a 59 j"},
      {"60 days", rec(home + "/a", 1), 60 * 86'400, "Gros fichier", "Pas ouvert depuis 2 mois"},
      {"90 days old download", rec(home + "/Downloads/a", 1, nullptr, false, true), 90 * 86'400, "Vieux téléchargement",
       "Pas ouvert depuis 3 mois"},
      {"unpacked archive", rec(home + "/Downloads/photos.zip", 1, nullptr, true, true), std::nullopt, "Déjà décompressé",
       "Le dossier « photos » existe déjà à côté · ~/Downloads"},
      {"duplicate that is also old", rec(home + "/Downloads/x/film.mov", 1, "/elsewhere/film.mov", false, true), 1,
       "Doublon", "Copie identique de « film.mov » · ~/Downloads/x"},
  };
  for (Case c : cases) {
    if (c.openedSecondsAgo) c.file.lastOpened = now.addSecs(-*c.openedSecondsAgo);
    EXPECT_EQ(FileRow::type(c.file), c.type) << c.name;
    EXPECT_EQ(FileRow::subtitle(c.file, now), c.subtitle) << c.name;
  }
  EXPECT_EQ(FileRow::folder(rec(home + "/top.iso", 1)), "~");
}

// Narrow, a row's subtitle shortens the quoted name in the middle, never the sentence around it.
TEST(FileRowView, TheSubtitleShortensTheNameNotTheFact) {
  const QString home = Disk::home();
  const char* longName = "Vacances-en-famille-dans-les-Alpes-juillet-2024.mov";
  struct Case {
    const char* name;
    BigFile file;
    QString before, after;  // what must read whole on each side of the name
  };
  const QList<Case> cases = {
      {"a copy", rec(home + "/Downloads/" + QString::fromUtf8(longName), 1, longName, false, true), "Copie identique de « ", " » · ~/Downloads"},
      {"an unpacked archive", rec(home + "/Downloads/Photos-de-vacances-en-famille-2023-tous-les-albums.zip", 1, nullptr, true, true),
       "Le dossier « ", " » existe déjà à côté · ~/Downloads"},
  };
  for (const Case& c : cases) {
    FileRow row(c.file, [] { return true; }, [] {}, false);
    row.resize(760, row.sizeHint().height());
    row.show();
    flush();
    const auto* sub = row.findChild<TextLine*>(QStringLiteral("fileSubtitle"));
    ASSERT_TRUE(sub) << c.name;
    const QString shown = sub->shown();
    EXPECT_TRUE(shown.startsWith(c.before) && shown.endsWith(c.after) && shown.contains(u'…')) << c.name << ": " << qPrintable(shown);
  }
}

TEST(FileRowView, UnfoldsAndCallsItsActions) {
  int revealed = 0, trashed = 0;
  bool answers = false;
  FileRow row(
      rec(Disk::home() + "/Movies/a.mov", 2'500'000'000),
      [&] {
        ++revealed;
        return answers;
      },
      [&] { ++trashed; });
  row.resize(700, 60);
  row.show();
  EXPECT_FALSE(row.details()->isVisibleTo(&row));
  row.toggle();
  EXPECT_TRUE(row.details()->isVisibleTo(&row));
  EXPECT_TRUE(texts(&row).contains("~/Movies"));
  EXPECT_TRUE(texts(&row).contains("2,5 Go"));
  EXPECT_FALSE(row.revealFailedNote()->isVisibleTo(&row));
  row.revealButton()->click();
  // No file manager answered: the row says so, until one does.
  EXPECT_TRUE(row.revealFailedNote()->isVisibleTo(&row));
  EXPECT_TRUE(texts(&row).contains(L("Aucun gestionnaire de fichiers n'a répondu.")));
  answers = true;
  row.revealButton()->click();
  EXPECT_FALSE(row.revealFailedNote()->isVisibleTo(&row));
  row.trashButton()->click();
  EXPECT_EQ(revealed, 2);
  EXPECT_EQ(trashed, 1);
  row.toggle();
  EXPECT_TRUE(fx::waitFor([&] { return !row.details()->isVisibleTo(&row); }, 2000)) << "folds away";
}

TEST(FileRowView, UnfoldsOverAFewFramesWithItsChevronTurning) {
  FileRow row(rec(Disk::home() + "/Movies/a.mov", 2'500'000'000), [] { return true; }, [] {});
  row.resize(700, 60);
  row.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(row.chevronAngle(), 0);
  row.toggle();
  // It starts from nothing and ends at the details' full height, the chevron half a turn round.
  EXPECT_LT(row.details()->maximumHeight(), 10);
  EXPECT_LT(row.chevronAngle(), 90);
  ASSERT_TRUE(fx::waitFor([&] { return row.details()->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
  EXPECT_EQ(row.chevronAngle(), 180);
  // Folded back before the end: it ends folded, whatever the first animation does meanwhile.
  row.toggle();
  row.toggle();
  row.toggle();
  ASSERT_TRUE(fx::waitFor([&] { return !row.details()->isVisibleTo(&row) && row.chevronAngle() == 0; }, 2000));
  EXPECT_EQ(row.details()->maximumHeight(), QWIDGETSIZE_MAX);

  // A still picture shows the end state at once.
  SnapshotScope still;
  row.toggle();
  EXPECT_TRUE(row.details()->isVisibleTo(&row));
  EXPECT_EQ(row.details()->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(row.chevronAngle(), 180);
}

TEST(FilesViewStates, BodyFollowsTheModel) {
  fx::Scanned s;
  FilesModel m(s.places, &s.journal);
  FilesView v(m);
  v.resize(900, 700);
  EXPECT_TRUE(texts(&v).contains("Prêt à chercher"));
  EXPECT_EQ(v.searchButton()->text(), "Chercher");
  EXPECT_TRUE(qobject_cast<PrimaryButton*>(v.searchButton()));

  m.scan();
  EXPECT_TRUE(texts(&v, false).contains("Je fouille ton dossier personnel… ça peut prendre une minute."));
  EXPECT_FALSE(v.searchButton()->isEnabled());
  fx::waitFor([&] { return !m.scanning(); });
  EXPECT_TRUE(texts(&v).contains("Rien de gros"));
  EXPECT_EQ(v.searchButton()->text(), "Relancer la recherche");
  EXPECT_TRUE(qobject_cast<SecondaryButton*>(v.searchButton()));
  EXPECT_FALSE(texts(&v).contains("Annuler le dernier"));

  // Files set without a search still show, with "Chercher" offered.
  FilesModel fresh(s.places, &s.journal);
  fresh.setFiles({rec(s / "a", 50), rec(s / "b", 40, "/k/b")});
  FilesView w(fresh);
  EXPECT_EQ(w.searchButton()->text(), "Chercher");
  EXPECT_EQ(w.fileRows().size(), 2);
  EXPECT_TRUE(texts(&w).contains("1 copie en double"));
  fresh.setThreshold(100'000'000);  // a new minimum size changes nothing listed
  EXPECT_EQ(w.fileRows().size(), 2);
}

TEST(FilesViewStates, AChangeKeepsTheRowsOfTheOtherFiles) {
  fx::Scanned s;
  FilesModel m(s.places, &s.journal);
  m.setFiles({rec(s / "a", 50), rec(s / "b", 40), rec(s / "c", 30)});
  FilesView v(m);
  v.resize(900, 700);
  v.show();
  QList<FileRow*> before = v.fileRows();
  ASSERT_EQ(before.size(), 3);
  before.at(1)->toggle();

  // One file's facts change: its row alone is made again; the others, the open one too, stay.
  QPointer<FileRow> oldC = before.at(2);
  m.setFiles({rec(s / "a", 50), rec(s / "b", 40), rec(s / "c", 35, "/k/c")});
  flush();
  QList<FileRow*> after = v.fileRows();
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after.at(0), before.at(0));
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_TRUE(after.at(1)->isOpen());
  EXPECT_TRUE(oldC.isNull());
  EXPECT_EQ(after.at(2)->file().size, 35);

  // One goes, one comes in first: the rows left keep their widgets, in the list's order.
  m.setFiles({rec(s / "d", 90), rec(s / "a", 50), rec(s / "c", 35, "/k/c")});
  flush();
  const QList<FileRow*> third = v.fileRows();
  ASSERT_EQ(third.size(), 3);
  EXPECT_EQ(third.at(0)->file().id, s / "d");
  EXPECT_EQ(third.at(1), after.at(0));
  EXPECT_EQ(third.at(2), after.at(2));
  for (FileRow* r : third) EXPECT_TRUE(r->isVisibleTo(&v));

  // Through a page without the list (a search under way) and back, the rows are still kept.
  m.setScanning(true);
  flush();
  EXPECT_TRUE(v.fileRows().isEmpty());
  m.setScanning(false);
  flush();
  EXPECT_EQ(v.fileRows(), third);
}

TEST(FilesViewStates, FilterPillsAndEmptyCategory) {
  fx::Scanned s;
  FilesModel m(s.places, &s.journal);
  m.setFiles({rec(s / "a", 50), rec(s / "dup", 40, "/k/dup"), rec(s / "z.zip", 30, nullptr, true)});
  QStringList labels;
  for (const PillPicker::Option& o : FilesView::filterOptions(m)) labels << o.second;
  EXPECT_EQ(labels, (QStringList{"Tous · 3", "Doublons · 1", "Déjà décompressés · 1"}));
  m.setFilter(FileFilter::duplicates);
  FilesView v(m);
  EXPECT_EQ(v.fileRows().size(), 1);
  // The last duplicate leaves: its pill stays while chosen, and the list says so.
  m.setFiles({rec(s / "a", 50), rec(s / "z.zip", 30, nullptr, true)});
  labels.clear();
  for (const PillPicker::Option& o : FilesView::filterOptions(m)) labels << o.second;
  EXPECT_EQ(labels, (QStringList{"Tous · 2", "Doublons · 0", "Déjà décompressés · 1"}));
  flush();
  EXPECT_TRUE(texts(&v).contains("Rien ici"));
  EXPECT_TRUE(v.fileRows().isEmpty());
}

TEST(FilesViewStates, ScreenshotsShowNineRowsAtMost) {
  fx::Home h;
  SnapshotScope snap;
  for (int n : {25, 10, 9}) {
    FilesModel m(h.places, &h.journal);
    QList<BigFile> files;
    for (int i = 0; i < n; ++i) files << rec(h / QString::number(i), 1000 - i);
    m.setFiles(files);
    EXPECT_EQ(FilesView::rows(m).size(), std::min(n, 9)) << n;
  }
}

TEST(FilesViewStates, BannersAfterABatch) {
  fx::Scanned s;
  for (const char* p : {"Desktop/a.mov", "Movies/a.mov"}) fx::copy(s / p, 'a');
  fx::unique(s / "Movies/big.iso", 40'000'000);  // keeps the results on screen after the batch
  FilesModel& m = s.scan();
  FilesView v(m);
  v.resize(900, 700);
  v.show();
  m.openDuplicates();
  ASSERT_TRUE(v.sheet());
  EXPECT_EQ(v.sheet()->summaryText(), "1 copie · " + Fmt::bytes(fx::allocated(s / "Movies/a.mov")));
  v.sheet()->trashButton()->click();
  EXPECT_FALSE(m.showDuplicates());
  EXPECT_TRUE(texts(&v).contains("Je compare chaque copie à son original, octet par octet, avant de la jeter…"));
  s.settle();
  flush();
  EXPECT_FALSE(v.sheet());
  const QStringList shown = texts(&v);
  EXPECT_TRUE(shown.contains("1 copie en double, " + Fmt::bytes(fx::allocated(s / "Desktop/a.mov")) +
                             " dans la Corbeille. L'original est intact."));
  // Both undos: the last move alone beside the amount, the whole batch in its banner.
  EXPECT_TRUE(shown.contains("Annuler le dernier"));
  EXPECT_TRUE(shown.contains("Annuler l'action"));
}

namespace {
// Three copies of two files and a file of its own moved before them, on screen.
struct Batch : fx::Scanned {
  FilesView* view = nullptr;
  QString lone;
  QStringList copies;  // the batch's moves, in the order they were made
  Batch() {
    for (const char* p : {"Desktop/a.mov", "Movies/a.mov", "Stuff/a.mov"}) fx::copy(*this / p, 'a');
    for (const char* p : {"Desktop/b.mov", "Movies/b.mov"}) fx::copy(*this / p, 'b');
    lone = fx::unique(*this / "Movies/big.iso", 40'000'000);
  }
  ~Batch() { delete view; }
  void run() {
    FilesModel& m = scan();
    view = new FilesView(m);
    view->resize(900, 900);
    view->show();
    const BigFile* f = fx::byPath(m.files(), lone);
    ASSERT_TRUE(f);
    ASSERT_TRUE(testsupport::waitForSignal(&m, &FilesModel::trashFinished, [&] { m.trash(*f); }));
    m.openDuplicates();
    ASSERT_EQ(m.dupSelection().size(), 3);
    m.trashDuplicates();
    settle();
    flush();
    for (const Moved& moved : m.undo())
      if (moved.original != lone) copies << moved.original;
    ASSERT_EQ(copies.size(), 3);
  }
  // The visible button of that name, pressed, and its put-back waited for.
  bool press(const char* name) {
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
      if (b->isVisibleTo(view)) button = b;
    if (!button) return false;
    const bool done = testsupport::waitForSignal(model.get(), &FilesModel::revertFinished, [button] { button->click(); });
    settle();
    flush();
    return done;
  }
  QStringList back() const {
    QStringList out;
    for (const QString& c : copies)
      if (fx::exists(c)) out << c;
    return out;
  }
  QString shown(const char* name) const {
    for (const QLabel* note : view->findChildren<QLabel*>(QString::fromLatin1(name)))
      if (note->isVisibleTo(view)) return note->text();
    return {};
  }
  QString banner() const { return shown("filesDupDone"); }
};
}  // namespace

// After a batch of copies, "Annuler le dernier" puts them back one at a time, last first, and
// the banner counts what is left; the banner's undo puts back that rest, and nothing moved before.
TEST(FilesViewStates, BothUndosAfterABatchInEitherOrder) {
  {
    Batch b;
    b.run();
    EXPECT_TRUE(b.banner().startsWith("3 copies en double")) << b.banner().toStdString();
    ASSERT_TRUE(b.press("filesUndoLast"));
    EXPECT_EQ(b.back(), QStringList{b.copies[2]});
    EXPECT_TRUE(b.banner().startsWith("2 copies en double")) << b.banner().toStdString();
    ASSERT_TRUE(b.press("filesUndoLast"));
    EXPECT_EQ(b.back(), (QStringList{b.copies[1], b.copies[2]}));
    EXPECT_TRUE(b.banner().startsWith("1 copie en double")) << b.banner().toStdString();
    ASSERT_TRUE(b.press("filesDupUndo"));
    EXPECT_EQ(b.back(), b.copies);
    EXPECT_FALSE(b.model->dupDone());
    EXPECT_FALSE(fx::exists(b.lone)) << "the file moved on its own stays in the Trash";
    EXPECT_EQ(b.model->undo().size(), 1);
  }
  {
    Batch b;
    b.run();
    ASSERT_TRUE(b.press("filesDupUndo"));
    EXPECT_EQ(b.back(), b.copies);
    EXPECT_FALSE(fx::exists(b.lone));
    EXPECT_TRUE(b.banner().isEmpty());
    // What is left to undo is the file moved on its own.
    ASSERT_TRUE(b.press("filesUndoLast"));
    EXPECT_TRUE(fx::exists(b.lone));
    EXPECT_TRUE(b.model->undo().isEmpty());
    EXPECT_FALSE(b.view->findChild<QWidget*>(QStringLiteral("filesUndoLast")) &&
                 b.view->findChild<QWidget*>(QStringLiteral("filesUndoLast"))->isVisibleTo(b.view));
  }
}

// A copy that left the Trash since the batch cannot come back: after the banner's undo the screen
// says what came back and what did not, whether the Trash's watch saw the copy go before or not.
TEST(FilesViewStates, TheBatchUndoSaysWhatCameBackAndWhatDidNot) {
  const QString all = "3 éléments remis à leur place.";
  const QString part =
      "2 éléments remis à leur place. 1 élément n'a pas pu revenir : sa place est prise ou il n'est plus dans la Corbeille.";
  const struct {
    const char* what;
    bool emptied;  // one copy removed from the Trash by another program, with its record
    bool noticed;  // and the watch told the screen before the undo
    QString line;
  } cases[] = {
      {"nothing removed", false, false, all},
      {"removed, found by the undo", true, false, part},
      {"removed, noticed before the undo", true, true, part},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Batch b;
    b.run();
    if (c.emptied) {
      const QFileInfo copy(b.model->dupUndo().first().inTrash);
      ASSERT_TRUE(QFile::remove(copy.filePath()));
      ASSERT_TRUE(QFile::remove(copy.path() + "/../info/" + copy.fileName() + ".trashinfo"));
    }
    if (c.noticed) {
      b.model->markStale();
      b.model->scanIfStale();  // as the screen on view does
      b.settle();
      flush();
      ASSERT_TRUE(b.banner().startsWith("2 copies en double")) << b.banner().toStdString();
    }
    EXPECT_TRUE(b.shown("filesDupReverted").isEmpty());
    ASSERT_TRUE(b.press("filesDupUndo"));
    EXPECT_EQ(b.back().size(), c.emptied ? 2 : 3);
    EXPECT_TRUE(b.banner().isEmpty());
    EXPECT_EQ(b.shown("filesDupReverted"), c.line);
    // A new search says nothing more of it.
    b.model->scan();
    b.settle();
    flush();
    EXPECT_TRUE(b.shown("filesDupReverted").isEmpty());
  }
}

TEST(DuplicatesSheetView, SummaryTagsAndTicks) {
  fx::Home h;
  FilesModel m(h.places, &h.journal);
  const QString keep = h / "Desktop/film.mov";
  m.setFiles({rec(h / "Movies/film.mov", 2'000'000'000, keep.toUtf8().constData()),
              rec(h / "Stuff/film copie.mov", 1'000'000'000, keep.toUtf8().constData()),
              rec(h / "Dropbox/autre.mov", 500'000'000, keep.toUtf8().constData())});
  m.openDuplicates();
  DuplicatesSheet sheet(m);
  EXPECT_EQ(sheet.summaryText(), "1 copie · 2 Go");
  EXPECT_TRUE(sheet.trashButton()->isEnabled());
  const QStringList shown = texts(&sheet);
  EXPECT_EQ(shown.count("renommée"), 2);
  EXPECT_EQ(shown.count("synchronisée"), 1);
  EXPECT_EQ(shown.count("Conserver"), 1);

  // Ticking by hand; ids of copies no longer listed count for nothing.
  sheet.checkbox(h / "Stuff/film copie.mov")->click();
  EXPECT_TRUE(m.dupSelection().contains(h / "Stuff/film copie.mov"));
  EXPECT_EQ(sheet.summaryText(), "2 copies · 3 Go");
  m.setDupSelection({h / "gone.mov"});
  EXPECT_EQ(sheet.summaryText(), "0 copies · Rien");
  EXPECT_FALSE(sheet.trashButton()->isEnabled());
  sheet.cancelButton()->click();
  EXPECT_FALSE(m.showDuplicates());
}

TEST(DuplicatesSheetView, ScreenshotsShowFourGroups) {
  fx::Home h;
  SnapshotScope snap;
  FilesModel m(h.places, &h.journal);
  QList<BigFile> files;
  for (int i = 0; i < 6; ++i)
    files << rec(h / QStringLiteral("c%1").arg(i), 100 - i, QStringLiteral("/k/%1").arg(i).toUtf8().constData());
  m.setFiles(files);
  EXPECT_EQ(DuplicatesSheet::groups(m).size(), 4);
  DuplicatesSheet sheet(m);
  EXPECT_EQ(sheet.findChildren<QWidget*>("dupGroup").size(), 4);
}

TEST(CarteVueView, CellsListTotalAndBreadcrumb) {
  CarteModel m(QStringLiteral("/home/someone"));
  QList<CarteModel::Bloc> blocs;
  qint64 total = 0;
  for (int i = 0; i < 40; ++i) {
    const qint64 size = (40 - i) * 1'000'000'000LL;
    blocs << CarteModel::Bloc{QStringLiteral("/home/someone/d%1").arg(i), size, i % 2 == 0};
    total += size;
  }
  m.setBlocs(blocs);
  SnapshotScope snap;  // no reading when shown
  CarteVue v(m);
  v.resize(1000, 720);
  v.show();
  flush();
  EXPECT_EQ(v.cells().size(), 30);
  EXPECT_EQ(v.listRows().size(), 5);
  EXPECT_EQ(v.totalText(), Fmt::bytes(total));
  ASSERT_EQ(v.crumbs().size(), 1);
  EXPECT_EQ(v.crumbs().first()->text(), "Dossier personnel");
  // Every cell inside the map, with its 2-point gap.
  for (BlocVue* c : v.cells()) EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry())) << c->bloc().url.toStdString();
  // A folder cell enters the folder.
  v.cells().first()->click();
  EXPECT_EQ(m.chemin().size(), 2);
  EXPECT_EQ(v.crumbs().last()->text(), "d0");
}

// The real-data screenshots start no reading of the home: a map never read shows bare, without
// calling the folder empty; a folder read and found empty says so.
TEST(CarteVueView, NeverReadIsBareReadEmptyIsSaid) {
  QTemporaryDir home;
  fx::file(home.path() + "/big", 2'000'000, {});
  {
    CarteModel m(home.path());
    SnapshotScope snap;
    CarteVue v(m);
    v.resize(1000, 720);
    v.show();
    flush();
    EXPECT_FALSE(m.enCours()) << "no reading started";
    EXPECT_TRUE(m.jamaisLu());
    EXPECT_FALSE(texts(&v).contains(L("Ce dossier est vide, ou ce qu'il contient pèse moins de 1 Mo.")));
    EXPECT_TRUE(v.cells().isEmpty());
  }
  QTemporaryDir empty;
  CarteModel m(empty.path());
  CarteVue v(m);
  v.resize(1000, 720);
  ASSERT_TRUE(testsupport::waitForSignal(&m, &CarteModel::lu, [&] { v.show(); }));
  flush();
  EXPECT_TRUE(texts(&v).contains(L("Ce dossier est vide, ou ce qu'il contient pèse moins de 1 Mo.")));
}

TEST(CarteVueView, TintsAndText) {
  EXPECT_DOUBLE_EQ(BlocVue::teinte(0, 1), 0.22);
  EXPECT_DOUBLE_EQ(BlocVue::teinte(0, 30), 0.22);
  EXPECT_NEAR(BlocVue::teinte(29, 30), 0.06, 1e-12);
  EXPECT_NEAR(BlocVue::teinte(1, 3), 0.14, 1e-12);
  EXPECT_FALSE(BlocVue::montreTexte({70, 100}));
  EXPECT_FALSE(BlocVue::montreTexte({100, 40}));
  EXPECT_TRUE(BlocVue::montreTexte({71, 41}));
}
