// One truth: after each change made through a model, every other model that shows the touched
// data is marked stale and reloads when its screen is on view; the freed totals have one source.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>

#include "Activity/SystemMonitor.h"
#include "App/ContentView.h"
#include "App/JournalView.h"
#include "App/Store.h"
#include "Apps/AppsModel.h"
#include "Apps/AppsView.h"
#include "Cleaning/Cleaner.h"
#include "Core/Changes.h"
#include "Core/Disk.h"
#include "Core/DiskWatch.h"
#include "Core/Freshness.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Permissions.h"
#include "Files/CarteModel.h"
#include "Files/FilesModel.h"
#include "Files/FilesView.h"
#include "Health/ActiviteVue.h"
#include "Privacy/BrowserCatalog.h"
#include "Privacy/PrivacyModel.h"
#include "Platform/Trash.h"
#include "Startup/StartupModel.h"
#include "Updates/UpdatesModel.h"
#include "Shell/ShellSupport.h"
#include "Support.h"
#include "Files/FilesSupport.h"

namespace {
using testsupport::waitFor;

// A login item of the user's.
void entry(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("[Desktop Entry]\nType=Application\nName=Syncer\nExec=syncer\n");
}

QString write(const QString& path, qint64 bytes = 8192) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(qsizetype(bytes), 'x'));
  return path;
}

// Lets queued announcements arrive.
void deliver() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The models of every screen over the test's own home, followed as the store follows them. Not a
// test fixture class: the suite also holds plain tests (the outcomes'), and a suite takes one kind.
class OneTruthWorld {
 public:
  OneTruthWorld() {
    // The test's own home: the Trash the removal gate uses is the one the cleaner lists.
    h = Disk::home();
    journal = std::make_unique<Journal>(h + QStringLiteral("/onetruth-journal.json"));
    cleaner = std::make_unique<Cleaner>(CleanEnv::under(h), journal.get());
    files = std::make_unique<FilesModel>(FilesPlaces::under(h), journal.get());
    apps = std::make_unique<AppsModel>(AppsEnv{}, journal.get());
    StartupEnv env;
    autostart = h + QStringLiteral("/.config/autostart");
    env.logins = LoginItems::autostart(autostart);
    startup = std::make_unique<StartupModel>(env);
    PrivacySources src;
    src.browsers = [] { return QList<BrowserData>{}; };
    src.journal = journal.get();
    privacy = std::make_unique<PrivacyModel>(src);
    models = {cleaner.get(), apps.get(), startup.get(), files.get(), privacy.get(), nullptr};
    link = Store::followChanges(models, cleaner.get());
  }
  ~OneTruthWorld() {
    QObject::disconnect(link);
    for (const char* made : {"/.cache/someapp", "/.local/state/someapp", "/Documents", "/Downloads", "/.config/autostart",
                             "/Applications", "/.cache/outil", "/system-autostart"})
      QDir(h + QLatin1String(made)).removeRecursively();
    QFile::remove(h + QStringLiteral("/onetruth-journal.json"));
  }

  // Follows the changes again with the models as they are now.
  void relink() {
    QObject::disconnect(link);
    models.apps = apps.get();
    models.startup = startup.get();
    link = Store::followChanges(models, cleaner.get());
  }

  // The startup model over a system folder with one login item ("Applet"), every model fresh.
  void withSystemLoginItem() {
    const QString system = h + QStringLiteral("/system-autostart");
    QDir().mkpath(system);
    QFile f(system + QStringLiteral("/applet.desktop"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=Applet\nExec=applet\n");
    f.close();
    StartupEnv env;
    env.logins = LoginItems::autostart(autostart, {system});
    startup = std::make_unique<StartupModel>(env);
    relink();
    settleAll();
  }

  // Every model fresh, as after its screen last loaded it.
  void settleAll() {
    deliver();  // what the preparation itself announced
    ASSERT_TRUE(cleaner->scan());
    ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
    files->scan();
    ASSERT_TRUE(waitFor([&] { return !files->scanning(); }));
    startup->load();
    ASSERT_TRUE(waitFor([&] { return !startup->loading() && !startup->stallsScanning(); }));
    apps->load();
    ASSERT_TRUE(waitFor([&] { return !apps->loading(); }));
    privacy->load();
    ASSERT_TRUE(waitFor([&] { return !privacy->measuring(); }));
    deliver();
    cleanerStaleBefore = cleaner->stale();
  }

  QString h;
  QString autostart;
  std::unique_ptr<Journal> journal;
  std::unique_ptr<Cleaner> cleaner;
  std::unique_ptr<FilesModel> files;
  std::unique_ptr<AppsModel> apps;
  std::unique_ptr<StartupModel> startup;
  std::unique_ptr<PrivacyModel> privacy;
  Store::Followers models;
  QMetaObject::Connection link;
  bool cleanerStaleBefore = false;
};

// A test of the suite run on a fresh OneTruthWorld, whose members its body uses directly.
#define ONE_TRUTH_TEST(name)                   \
  struct name##Body : OneTruthWorld {          \
    void run();                                \
  };                                           \
  TEST(OneTruth, name) { name##Body().run(); } \
  void name##Body::run()

// Which models must be stale after an action (the others keep what they show).
struct Stale {
  bool cleaner = false, files = false, apps = false, startup = false, privacy = false;
};

ONE_TRUTH_TEST(EveryScreenShowingTheTouchedDataFollowsTheChange) {
  const QString cache = h + QStringLiteral("/.cache/someapp/blob.bin");
  const QString doc = h + QStringLiteral("/Documents/report.pdf");
  const QString login = autostart + QStringLiteral("/syncer.desktop");
  auto trashed = [&](const QString& path) {
    const std::optional<Moved> m = Disk::trashKeepingTrace(path);
    EXPECT_TRUE(m) << path.toStdString();
    return m.value_or(Moved{});
  };

  struct Row {
    const char* action;
    std::function<void()> prepare;  // before the models settle
    std::function<void()> act;
    Stale expected;
  };
  const QList<Row> rows = {
      {"clean (logs to the Trash)", [&] { write(h + QStringLiteral("/.local/state/someapp/log/a.log")); },
       [&] {
         for (const CleanCategory& c : cleaner->categories()) cleaner->setSelected(c.id, c.id == QLatin1String("logs"));
         ASSERT_TRUE(cleaner->clean());
         ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
         ASSERT_EQ(cleaner->phase().kind, Cleaner::Phase::done);
       },
       {.files = true, .privacy = true}},
      {"put-back of a cleanup from the journal screen",
       [&] {
         write(cache);
         journal->add(JournalEntry::Kind::cleanup, QStringLiteral("Nettoyage"), 8192, {trashed(cache)}, {}, {{cache, 8192}});
       },
       [&] { ASSERT_EQ(journal->restore(journal->entries().first()), 1); },
       {.cleaner = true, .files = true, .apps = true, .startup = true, .privacy = true}},
      {"login item removed (to the Trash, journalled)",
       [&] { entry(login); },
       [&] {
         ASSERT_FALSE(startup->loginItems().isEmpty());
         startup->removeLogin(startup->loginItems().first());
         ASSERT_FALSE(startup->removeError());
       },
       {.cleaner = true, .files = true, .privacy = true}},
      {"put-back of a login item from the journal screen",
       [&] {
         entry(login);
         Journal::shared().add(JournalEntry::Kind::file, QStringLiteral("syncer"), 64, {trashed(login)}, {}, {{login, 64}});
       },
       [&] { ASSERT_EQ(Journal::shared().restore(Journal::shared().entries().first()), 1); },
       {.cleaner = true, .files = true, .apps = true, .startup = true, .privacy = true}},
      {"emptying the Trash",
       [&] { trashed(write(h + QStringLiteral("/old.bin"))); },
       [&] {
         ASSERT_TRUE(cleaner->emptyTrash());
         ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
       },
       {.files = true, .privacy = true}},
      {"uninstall recorded by the applications",
       [] {},
       [&] {
         // The record the uninstaller makes, from outside the applications model.
         write(doc);
         journal->add(JournalEntry::Kind::uninstall, QStringLiteral("App désinstallée"), 8192, {trashed(doc)}, {}, {{doc, 8192}});
       },
       {.cleaner = true, .files = true, .apps = true, .privacy = true}},
      {"completed cleaning scan", [] {}, [&] {
         ASSERT_TRUE(cleaner->scan());
         ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
       },
       {.privacy = true}},
  };

  for (const Row& r : rows) {
    SCOPED_TRACE(r.action);
    r.prepare();
    settleAll();
    ASSERT_FALSE(cleanerStaleBefore);
    r.act();
    deliver();
    EXPECT_EQ(cleaner->stale(), r.expected.cleaner);
    EXPECT_EQ(files->stale(), r.expected.files);
    EXPECT_EQ(apps->stale(), r.expected.apps);
    EXPECT_EQ(startup->stale(), r.expected.startup);
    EXPECT_EQ(privacy->stale(), r.expected.privacy);

    // The screen on view reloads a stale model at once.
    struct Shown {
      Section section;
      bool stale;
      std::function<bool()> reloading;
    };
    // A reload takes the mark away as it starts (an empty one may end before this looks).
    for (const Shown& s : {Shown{Section::cleanup, r.expected.cleaner, [&] { return !cleaner->stale(); }},
                           Shown{Section::files, r.expected.files, [&] { return !files->stale(); }},
                           Shown{Section::startup, r.expected.startup, [&] { return !startup->stale(); }},
                           Shown{Section::privacy, r.expected.privacy, [&] { return !privacy->stale(); }}}) {
      if (!s.stale) continue;
      Store::reloadShown(models, s.section);
      EXPECT_TRUE(s.reloading()) << Sections::raw(s.section).toStdString();
    }
    ASSERT_TRUE(waitFor([&] {
      return !cleaner->busy() && !files->scanning() && !startup->loading() && !privacy->measuring();
    }));
    deliver();
  }
}

ONE_TRUTH_TEST(UndoneCleanNoLongerSaysItsBytesAreInTheTrash) {
  // An installer (it goes to the Trash), marked as a download.
  const QString installer = write(h + QStringLiteral("/Downloads/tool.deb"), 16384);
  if (::lsetxattr(QFile::encodeName(installer).constData(), "user.xdg.origin.url", "x", 1, 0) != 0)
    GTEST_SKIP() << "no extended attributes here";
  settleAll();
  for (const CleanCategory& c : cleaner->categories()) cleaner->setSelected(c.id, c.id == QLatin1String("installers"));
  ASSERT_TRUE(cleaner->clean());
  ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
  ASSERT_GT(cleaner->lastTrashed(), 0);
  ASSERT_TRUE(cleaner->revert());
  ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
  EXPECT_EQ(cleaner->undoneCount(), std::optional<int>(1));
  EXPECT_TRUE(QFile::exists(installer));
  EXPECT_EQ(cleaner->lastTrashed(), 0) << "everything came back: nothing is in the Trash any more";
}

ONE_TRUTH_TEST(DuplicatePutBackFromTheJournalLeavesNoUndoOnTheFilesScreen) {
  fx::Scanned s;
  fx::copy(s / "Desktop/a.mov", 'a');
  fx::copy(s / "Movies/a.mov", 'a');
  FilesModel& m = s.scan(FileWalk::smallest);
  const QMetaObject::Connection follow = Store::followChanges({.files = &m}, &m);
  m.openDuplicates();
  m.setDupSelection({s / "Movies/a.mov"});
  m.trashDuplicates();
  ASSERT_TRUE(waitFor([&] { return !m.dupRunning(); }));
  ASSERT_TRUE(m.dupDone());
  ASSERT_FALSE(m.undo().isEmpty());
  deliver();
  ASSERT_TRUE(m.dupDone()) << "its own batch leaves its undo in place";

  ASSERT_EQ(s.journal.restore(s.journal.entries().first()), 1);
  deliver();
  EXPECT_FALSE(m.dupDone()) << "\"Annuler l'action\" has nothing left to put back";
  EXPECT_TRUE(m.undo().isEmpty()) << "\"Annuler le dernier\" has nothing left to put back";
  EXPECT_EQ(m.freed(), 0) << "what came back is no longer counted as freed";
  EXPECT_TRUE(m.stale());
  QObject::disconnect(follow);
  s.settle();
}

// The summary page and the journal screen read the same totals: an optimisation whose Trash part
// came back still removed its caches for good.
ONE_TRUTH_TEST(FreedTotalsHaveOneSource) {
  const QString log = write(h + QStringLiteral("/.cache/app/x.bin"), 4096);
  const Moved m = *Disk::trashKeepingTrace(log);
  journal->add(JournalEntry::Kind::cleanup, QStringLiteral("Optimisation"), 4096 + 27'900'000, {m},
               {{h + QStringLiteral("/.xsession-errors"), 27'900'000}}, {{log, 4096}});
  ASSERT_EQ(journal->restore(journal->entries().first()), 1);

  const JournalTotals t = JournalTotals::of(journal->entries());
  EXPECT_EQ(t.actions, 1) << "part of it is gone for good: it still counts as a cleaning";
  EXPECT_EQ(t.total(), 27'900'000);
  EXPECT_EQ(t.liberes(), 27'900'000);
  EXPECT_EQ(ActiviteVue::sommes(journal->entries()).total(), t.total());

  JournalView v(*journal);
  const auto labels = v.findChildren<QLabel*>(QStringLiteral("journalTotal"));
  ASSERT_EQ(labels.size(), 1);
  EXPECT_TRUE(labels.first()->text().contains(Fmt::bytes(t.liberes()))) << labels.first()->text().toStdString();
}

// The summary's "Libérés" row with "Dans la Corbeille" adds up to its headline; the journal's
// header counts what was deleted for good since the installation, "traités", never what only went
// to the Trash.
ONE_TRUTH_TEST(HandledAndFreedAreOneWordOneFigure) {
  const QString doc = write(h + QStringLiteral("/Documents/big.bin"), 44'700'000);
  journal->add(JournalEntry::Kind::file, QStringLiteral("Fichiers"), 44'700'000, {*Disk::trashKeepingTrace(doc)}, {},
               {{doc, 44'700'000}});
  journal->add(JournalEntry::Kind::cleanup, QStringLiteral("Nettoyage"), 62'300'000, {},
               {{h + QStringLiteral("/.cache/gone"), 62'300'000}});

  SystemMonitor monitor{MonitorSources{}};
  ActiviteVue summary(*journal, monitor, nullptr);
  JournalView v(*journal);
  const JournalTotals t = summary.affichees();
  ASSERT_EQ(t.total(), 107'000'000);
  EXPECT_EQ(summary.texte(QStringLiteral("activiteTitre")), QStringLiteral("%1 traités").arg(Fmt::bytes(t.total())));
  EXPECT_EQ(summary.texte(QStringLiteral("liberes")), Fmt::bytes(62'300'000));
  EXPECT_EQ(summary.texte(QStringLiteral("corbeille")), Fmt::bytes(44'700'000));
  EXPECT_EQ(t.liberes() + t.dansLaCorbeille(), t.total());

  const auto labels = v.findChildren<QLabel*>(QStringLiteral("journalTotal"));
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.first()->text(), QStringLiteral("%1 traités depuis l'installation").arg(Fmt::bytes(62'300'000)));
}

// What only went to the Trash frees nothing until the Trash is emptied: every text that reports
// such a move says where the bytes are, never that they were freed, in either language.
TEST(OneTruth, WhatWentToTheTrashIsNeverCalledFreed) {
  const QString app = QStringLiteral("Notes Pad");
  struct Case {
    const char* what;
    std::function<QString()> text;
    qint64 bytes;
  };
  const QList<Case> cases{
      {"one duplicate copy", [] { return FilesView::dupDoneText(1, 45'000'000); }, 45'000'000},
      {"a batch of copies", [] { return FilesView::dupDoneText(2, 60'000'000); }, 60'000'000},
      {"an uninstalled application", [&] { return AppsView::removedText(app, 9'000'000, 0, true); }, 9'000'000},
      {"one file left behind", [&] { return AppsView::removedText(app, 9'000'000, 1, true); }, 9'000'000},
      {"three files left behind", [&] { return AppsView::removedText(app, 9'000'000, 3, true); }, 9'000'000},
      {"a Flatpak application's files", [&] { return AppsView::removedText(app, 9'000'000, 0, false); }, 9'000'000},
  };
  const bool saved = I18n::english.exchange(false);
  for (const bool english : {false, true}) {
    I18n::english = english;
    const QString where = english ? QStringLiteral(" in the Trash") : QStringLiteral(" dans la Corbeille");
    const QString freed = english ? QStringLiteral("freed") : QStringLiteral("libér");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (english ? " (English)" : ""));
      const QString text = c.text();
      EXPECT_TRUE(text.contains(Fmt::bytes(c.bytes) + where)) << text.toStdString();
      EXPECT_FALSE(text.contains(freed, Qt::CaseInsensitive)) << text.toStdString();
    }
  }
  I18n::english = saved;
  // A Flatpak application takes nothing to the Trash when it had no files of its own.
  EXPECT_FALSE(AppsView::removedText(app, 0, 0, false).contains(Fmt::bytes(0)));
}
}  // namespace

namespace {
// What each screen showing the uninstalled program or its cache lists, after every stale one on
// view has reloaded.
struct Seen {
  bool app = false, bigFile = false, cache = false, update = false, onMap = false;
  bool operator==(const Seen&) const = default;
};
}  // namespace

// A program uninstalled from the applications screen with its cache, then put back from the
// journal screen: the applications, large files, cleaning, updates and disk map screens, the
// journal and the summary say the same after each step.
ONE_TRUTH_TEST(UninstallAndItsPutBackAgreeOnEveryScreen) {
  const qint64 bytes = 21'000'000;
  const QString program = write(h + QStringLiteral("/Applications/Outil.AppImage"), bytes);
  const QString cache = write(h + QStringLiteral("/.cache/outil/blob.bin"), 1'500'000);
  AppsEnv env;
  env.desktopApps = [program, bytes] {
    QList<InstalledApp> out;
    if (!QFile::exists(program)) return out;
    InstalledApp a;
    a.id = a.url = program;
    a.name = QStringLiteral("Outil");
    a.kind = AppKind::appImage;
    a.size = bytes;
    out << a;
    return out;
  };
  env.libraryFolders = {h + QStringLiteral("/.cache")};
  env.moveToTrash = [](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
    return seen ? Disk::trashKeepingTrace(path, *seen) : Disk::trashKeepingTrace(path);
  };
  apps = std::make_unique<AppsModel>(env, journal.get());
  UpdatesModel updates{UpdatesEnv{}};
  updates.loadDemo({AppUpdate{QStringLiteral("Outil"), program, QStringLiteral("1.0"), QStringLiteral("2.0"), {}}}, {});
  CarteModel carte(h);
  models.updates = &updates;
  models.carte = &carte;
  relink();
  files->setThreshold(FileWalk::smallest);
  settleAll();
  carte.ouvrir();
  ASSERT_TRUE(waitFor([&] { return !carte.enCours(); }));

  auto seen = [&] {
    // The screens on view reload what went stale; the map when it comes back on screen. (The
    // updates' own check is not run here: its rows are read as the change left them.)
    for (Section s : {Section::cleanup, Section::files, Section::apps}) Store::reloadShown(models, s);
    carte.ouvrir();
    EXPECT_TRUE(waitFor([&] { return !cleaner->busy() && !files->scanning() && !apps->loading() && !carte.enCours(); }));
    Seen out;
    for (const InstalledApp& a : apps->apps()) out.app = out.app || a.url == program;
    for (const BigFile& f : files->files()) out.bigFile = out.bigFile || f.url == program;
    for (const CleanCategory& c : cleaner->categories())
      for (const CleanItem& i : c.items) out.cache = out.cache || cache.startsWith(i.url);
    for (const AppUpdate& u : updates.apps()) out.update = out.update || u.path == program;
    for (const CarteModel::Bloc& b : carte.blocs()) out.onMap = out.onMap || b.url == h + QStringLiteral("/Applications");
    return out;
  };
  ASSERT_EQ(seen(), (Seen{true, true, true, true, true}));
  // The summary page and the journal screen read one total.
  auto agree = [&] {
    const JournalTotals t = JournalTotals::of(journal->entries());
    EXPECT_EQ(ActiviteVue::sommes(journal->entries()).total(), t.total());
    return t;
  };

  const InstalledApp app = apps->apps().first();
  apps->prepare(app);
  ASSERT_TRUE(waitFor([&] { return !apps->findingLeftovers(); }));
  ASSERT_FALSE(apps->leftovers().isEmpty());
  for (const Leftover& l : apps->leftovers()) apps->setLeftoverSelected(l.id, true);
  apps->uninstall();
  ASSERT_TRUE(waitFor([&] { return !apps->uninstalling(); }));
  ASSERT_TRUE(apps->lastRemoved().has_value());
  deliver();
  EXPECT_TRUE(carte.stale()) << "the map's reading of the home folder predates the uninstall";
  EXPECT_EQ(seen(), Seen{});
  ASSERT_FALSE(journal->entries().isEmpty());
  EXPECT_EQ(journal->entries().first().kind, JournalEntry::Kind::uninstall);
  EXPECT_GE(agree().appsEtFichiers, bytes);
  EXPECT_GE(agree().dansLaCorbeille(), bytes) << "all of it can still come back";

  ASSERT_EQ(journal->restore(journal->entries().first()), 2);
  deliver();
  EXPECT_FALSE(apps->lastRemoved().has_value()) << "\"Annuler\" has nothing left to put back";
  EXPECT_TRUE(apps->undo().isEmpty());
  EXPECT_TRUE(updates.stale()) << "the updates are checked again when shown";
  EXPECT_TRUE(carte.stale());
  EXPECT_EQ(seen(), (Seen{true, true, true, false, true}));
  EXPECT_EQ(agree().dansLaCorbeille(), 0);
}

// ---- Large files: what the duplicates would free ----
#include "Files/DuplicatesSheet.h"
#include "Health/Boost.h"
#include "Kit/PrimaryButton.h"
#include "Kit/TextLine.h"

namespace {
// The visible undo buttons of the large-files screen.
QStringList undoButtons(const QWidget* v) {
  QStringList out;
  for (const QWidget* b : v->findChildren<QWidget*>())
    if ((b->objectName() == QLatin1String("filesUndoLast") || b->objectName() == QLatin1String("filesDupUndo")) &&
        b->isVisibleTo(v->window()))
      out << b->objectName();
  return out;
}
}  // namespace

// The large-files screen, the duplicates sheet and the summary page give one figure for what
// "Garder une seule copie" would move (a renamed copy is left to the user, and said so); once the
// copies went, both undos are offered.
TEST(OneTruth, DuplicatesFreeOneFigureEverywhereAndBothUndos) {
  fx::Scanned s;
  fx::copy(s / "Desktop/a.mov", 'a');
  const QString safe = fx::copy(s / "Movies/a.mov", 'a');
  fx::copy(s / "Desktop/b.mov", 'b', 2 * fx::big);
  const QString renamed = fx::copy(s / "Movies/b copie.mov", 'b', 2 * fx::big);
  FilesModel& m = s.scan(FileWalk::smallest);
  ASSERT_EQ(m.duplicates().size(), 2);
  const qint64 safeBytes = fx::allocated(safe);
  const QString figure = Fmt::bytes(safeBytes);
  ASSERT_NE(figure, Fmt::bytes(safeBytes + fx::allocated(renamed)));

  FilesView v(m, Section::files);
  v.resize(900, 900);
  v.show();
  QCoreApplication::processEvents();
  const QLabel* recover = nullptr;
  for (const QLabel* l : v.findChildren<QLabel*>())
    if (l->text().contains(QStringLiteral(" à récupérer."))) recover = l;
  ASSERT_NE(recover, nullptr);
  EXPECT_TRUE(recover->text().startsWith(figure + QStringLiteral(" à récupérer."))) << recover->text().toStdString();
  EXPECT_TRUE(recover->text().contains(Fmt::bytes(fx::allocated(renamed)) + QStringLiteral(" de plus en copies renommées")))
      << "what is left unticked is said apart: " << recover->text().toStdString();
  qint64 summary = 0;
  for (const BigFile& f : Boost::doublonsSurs(m)) summary += f.size;
  EXPECT_EQ(Fmt::bytes(summary), figure) << "the summary page";
  m.openDuplicates();
  QCoreApplication::processEvents();
  ASSERT_NE(v.sheet(), nullptr);
  EXPECT_EQ(v.sheet()->summaryText(), QStringLiteral("1 copie · ") + figure) << "the sheet";

  v.sheet()->trashButton()->click();
  s.settle();
  QCoreApplication::processEvents();
  ASSERT_TRUE(m.dupDone());
  // The batch's undo in its banner, and the last copy's beside the freed amount.
  const QStringList undos = undoButtons(&v);
  EXPECT_TRUE(undos.contains("filesDupUndo") && undos.contains("filesUndoLast")) << undos.join(u' ').toStdString();
  EXPECT_EQ(m.freed(), safeBytes);
  QCoreApplication::processEvents();
  // The banner and the running figure beside the search say where the copies are.
  const auto* moved = v.findChild<QLabel*>(QStringLiteral("filesFreed"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text(), figure + QStringLiteral(" dans la Corbeille"));
  const auto* banner = v.findChild<QLabel*>(QStringLiteral("filesDupDone"));
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->text().contains(FilesView::dupDoneText(1, safeBytes))) << banner->text().toStdString();
  s.settle();
}

// ---- The browsers' data, read by the privacy screen and the cleaning screen ----
namespace {
// The store's privacy model reading fake lists, on a clock the test moves, while it lives.
struct StorePrivacyScope {
  PrivacyModel& model = *Store::shared().privacy;
  const PrivacySources saved = model.sources();
  std::atomic<int> reads{0};
  QDateTime now = QDateTime::currentDateTime();
  explicit StorePrivacyScope(Journal* journal) {
    PrivacySources s;
    s.browsers = [this] {
      ++reads;
      return QList<BrowserData>{};
    };
    s.journal = journal;
    model.setSources(s);
    model.setClock([this] { return now; });
  }
  ~StorePrivacyScope() {
    model.setSources(saved);
    model.setClock([] { return QDateTime::currentDateTime(); });
  }
};
}  // namespace

// Browsers write their caches again: the privacy screen reads again on F5, and when it comes back
// after the cleaning screen's staleness limit.
TEST(OneTruth, PrivacyReadsAgainOnF5AndWhenShownPastItsAge) {
  QTemporaryDir dir;
  Journal journal(dir.filePath(QStringLiteral("journal.json")));
  StorePrivacyScope p(&journal);
  auto settled = [&](int reads) { return waitFor([&] { return p.reads == reads && !p.model.measuring(); }); };
  QSettings().setValue(QStringLiteral("accueilVu2"), true);
  ContentView w(Section::privacy);
  w.resize(ContentView::minWidth, ContentView::minHeight);
  w.show();
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  (void)QTest::qWaitForWindowActive(&w);
  ASSERT_TRUE(settled(1)) << "shown the first time, it reads";

  deliver();  // the page built after the reading shows
  QTest::keyClick(&w, Qt::Key_F5);
  EXPECT_TRUE(settled(2)) << "F5 reads again";

  w.setSelection(Section::journal);
  w.setSelection(Section::privacy);
  deliver();
  EXPECT_TRUE(settled(2)) << "back within the limit, the reading stands";
  p.now = p.now.addSecs(Cleaner::staleAfterSeconds + 1);
  w.setSelection(Section::journal);
  w.setSelection(Section::privacy);
  EXPECT_TRUE(settled(3)) << "back past the limit, it reads again";
}

// A browser installed as a Flatpak: privacy lists it as a browser, and the cleaning screen counts
// its cache once, among the applications' temporary files, never as an uninstalled application's
// leftovers.
ONE_TRUTH_TEST(FlatpakBrowserIsOneThingOnEveryScreen) {
  struct Tidy {
    QString h;
    ~Tidy() {
      QDir(h + QStringLiteral("/.var")).removeRecursively();
      QDir(h + QStringLiteral("/snap")).removeRecursively();
    }
  } tidy{h};
  testsupport::writeSandboxedBrowsers(h);
  const QString sandbox = h + QStringLiteral("/.var/app/com.google.Chrome");
  BrowserPlaces places;
  places.home = h;
  places.config = h + QStringLiteral("/.config");
  places.cache = h + QStringLiteral("/.cache");
  places.app = [](const QString&, const QString&) { return std::optional<QString>{}; };
  QStringList browsers;
  for (const BrowserData& b : BrowserCatalog::detect(places)) browsers << b.bundleID;
  ASSERT_TRUE(browsers.contains(QStringLiteral("com.google.Chrome")));

  ASSERT_TRUE(cleaner->scan());
  ASSERT_TRUE(waitFor([&] { return !cleaner->busy(); }));
  QList<std::pair<QString, QString>> items;  // category, path
  for (const CleanCategory& c : cleaner->categories())
    for (const CleanItem& i : c.items) items.append({c.id, i.url});
  EXPECT_TRUE(std::any_of(items.cbegin(), items.cend(), [&](const auto& i) {
    return i.first == QLatin1String("caches") && i.second.startsWith(sandbox + QStringLiteral("/cache/"));
  })) << "its cache is an application cache";
  for (const auto& [category, path] : items) {
    EXPECT_FALSE(category == QLatin1String("orphans") && (path == sandbox || path.startsWith(sandbox + u'/')))
        << "a leftover: " << path.toStdString();
    for (const auto& [other, within] : items)
      EXPECT_FALSE(category != other && within.startsWith(path + u'/'))
          << path.toStdString() << " (" << category.toStdString() << ") holds " << within.toStdString() << " ("
          << other.toStdString() << ")";
  }
}

// Glimbo's own entry is a login item: the settings' switch and the startup screen follow each
// other, whichever of them changes it.
ONE_TRUTH_TEST(OpenAtLoginSwitchAndStartupScreenFollowEachOther) {
  LaunchAtLogin& launch = LaunchAtLogin::shared();
  launch.set(false);
  settleAll();
  auto listsGlimbo = [&] {
    return std::any_of(startup->loginItems().cbegin(), startup->loginItems().cend(),
                       [](const LoginItem& i) { return i.id == QLatin1String("Glimbo"); });
  };
  ASSERT_FALSE(listsGlimbo());

  launch.set(true);
  ASSERT_EQ(launch.status(), LaunchAtLogin::Status::enabled);
  deliver();
  EXPECT_TRUE(startup->stale()) << "switched on in the settings";
  Store::reloadShown(models, Section::startup);
  ASSERT_TRUE(waitFor([&] { return !startup->loading(); }));
  ASSERT_TRUE(listsGlimbo()) << "the startup screen lists it without Actualiser";

  for (const LoginItem& i : startup->loginItems())
    if (i.id == QLatin1String("Glimbo")) {
      startup->removeLogin(i);
      break;
    }
  ASSERT_FALSE(startup->removeError());
  deliver();
  EXPECT_EQ(launch.status(), LaunchAtLogin::Status::notRegistered) << "removed on the startup screen";

  // Put back from the journal: the switch is on again.
  ASSERT_FALSE(Journal::shared().entries().isEmpty());
  ASSERT_EQ(Journal::shared().restore(Journal::shared().entries().first()), 1);
  deliver();
  EXPECT_EQ(launch.status(), LaunchAtLogin::Status::enabled);
  launch.set(false);
}

// ---- Outcomes that what they report no longer holds ----

// A system login item switched off, then on again by hand with "Rouvrir au démarrage": the banner
// saying it will no longer open goes with its "Annuler l'action", which had nothing left to undo.
ONE_TRUTH_TEST(StartupUndoGoesOnceReversedByHand) {
  withSystemLoginItem();
  ASSERT_EQ(startup->loginItems().size(), 1);

  startup->removeLogin(startup->loginItems().first());
  ASSERT_FALSE(startup->removeError());
  ASSERT_TRUE(startup->lastRemoved()) << "\"… ne s'ouvrira plus au démarrage\" and its undo";
  ASSERT_TRUE(startup->loginItems().first().off);

  startup->restoreLogin(startup->loginItems().first());
  ASSERT_FALSE(startup->removeError());
  ASSERT_FALSE(startup->loginItems().first().off);
  EXPECT_FALSE(startup->lastRemoved()) << "what the banner reported no longer holds";
  startup->undoRemoveLogin();
  EXPECT_FALSE(startup->undoError()) << "no undo is offered that can only fail";
}

// A system login item switched off is a row of the journal like a removal: its "Restaurer" on the
// journal screen opens it at startup again, the startup screen follows, and its banner, which
// reported the opposite, goes with its undo.
ONE_TRUTH_TEST(SystemLoginItemSwitchedOffComesBackFromTheJournalScreen) {
  LanguageScope fr;
  withSystemLoginItem();
  ASSERT_EQ(startup->loginItems().size(), 1);

  startup->removeLogin(startup->loginItems().first());
  ASSERT_FALSE(startup->removeError());
  ASSERT_TRUE(startup->loginItems().first().off);
  ASSERT_TRUE(startup->lastRemoved());
  deliver();

  JournalView v(Journal::shared());
  const JournalEntry row = Journal::shared().entries().first();
  EXPECT_EQ(row.title, QStringLiteral("« Applet » retiré du démarrage"));
  EXPECT_EQ(v.restorable(row.id).size(), 1);
  ASSERT_TRUE(v.restore(row.id));
  ASSERT_TRUE(waitFor([&] { return v.message().has_value(); }));
  EXPECT_EQ(*v.message(), QStringLiteral("1 élément remis à sa place."));
  EXPECT_FALSE(QFile::exists(autostart + QStringLiteral("/applet.desktop"))) << "the hiding entry is gone";
  EXPECT_TRUE(v.restorable(row.id).isEmpty());

  deliver();
  EXPECT_TRUE(startup->stale()) << "the startup screen follows the journal's put-back";
  startup->loadIfStale();
  ASSERT_TRUE(waitFor([&] { return !startup->loading(); }));
  ASSERT_EQ(startup->loginItems().size(), 1);
  EXPECT_FALSE(startup->loginItems().first().off);
  EXPECT_FALSE(startup->lastRemoved()) << "the banner reported what no longer holds";
}

// Three copies kept in one journal row; another program then removes two of them from the Trash
// with their records, one after the other. The row on view follows each removal without leaving
// the screen (a Trash the program made after it started included), and the put-back of the last
// copy says that the rest is gone for good, as a cleaning's row does.
ONE_TRUTH_TEST(JournalFollowsTheTrashAndSaysWhatCouldNotComeBack) {
  LanguageScope fr;
  const QString trash = Platform::trashFolders().first().files;
  const QString info = Platform::trashFolders().first().info;
  QDir(QFileInfo(trash).path()).removeRecursively();  // no Trash yet when the program starts
  DiskWatch watch(100, 1500);
  watch.watchTrash([trash] { return QStringList{trash}; });

  QList<Moved> moved;
  QHash<QString, qint64> sizes;
  for (const char* name : {"/Documents/a.mov", "/Documents/a copie.mov", "/Documents/a 2.mov"}) {
    const QString copy = write(h + QLatin1String(name), 4096);
    moved << *Disk::trashKeepingTrace(copy);
    sizes.insert(copy, 4096);
  }
  journal->add(JournalEntry::Kind::duplicates, QStringLiteral("Doublons"), 3 * 4096, moved, {}, sizes);
  ASSERT_TRUE(waitFor([&] { return watch.watching(trash); })) << "the Trash the first move made is watched";
  QTest::qWait(1600);  // past the echo of the program's own moves

  JournalView v(*journal);
  v.show();
  const QUuid id = journal->entries().first().id;
  auto subtitle = [&] {
    const QList<TextLine*> lines = v.findChildren<TextLine*>(QStringLiteral("journalSubtitle"));
    return lines.isEmpty() ? QString() : lines.first()->text();
  };
  ASSERT_TRUE(subtitle().endsWith(QStringLiteral("3 éléments · 3 restaurables"))) << subtitle().toStdString();

  auto removeByAnotherProgram = [&](const Moved& m) {
    ASSERT_TRUE(QFile::remove(m.inTrash));
    QFile::remove(info + u'/' + QFileInfo(m.inTrash).fileName() + QStringLiteral(".trashinfo"));
  };
  removeByAnotherProgram(moved[0]);
  EXPECT_TRUE(waitFor([&] { return v.restorable(id).size() == 2; }, 5000)) << "the row follows the Trash";
  removeByAnotherProgram(moved[1]);  // soon after the first: not taken for the program's own
  EXPECT_TRUE(waitFor([&] { return v.restorable(id).size() == 1; }, 5000)) << "and again";
  EXPECT_TRUE(subtitle().endsWith(QStringLiteral("3 éléments · 1 restaurable"))) << subtitle().toStdString();

  ASSERT_TRUE(v.restore(id));
  ASSERT_TRUE(waitFor([&] { return v.message().has_value(); }));
  EXPECT_TRUE(QFile::exists(moved[2].original));
  const QDateTime at = *journal->entries().first().items[2].restoredAt;
  EXPECT_TRUE(subtitle().endsWith(QStringLiteral("3 éléments · 1 sur 3 restauré à ") + JournalView::timeText(at) +
                                  QStringLiteral(", le reste supprimé pour de bon")))
      << subtitle().toStdString();
  const QList<TextLine*> bytes = v.findChildren<TextLine*>(QStringLiteral("journalBytes"));
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_EQ(bytes.first()->text(), Fmt::bytes(2 * 4096)) << "what is gone for good";
}

// ---- Readings that started before a change ----

// A reading is as old as its start: a change seen while it runs marks it stale, and it never
// reads as newer than its start, on the cleaning screen as on the privacy screen; both read again
// when shown on one rule.
ONE_TRUTH_TEST(AReadingStartedBeforeAChangeNeverShowsAsFresh) {
  settleAll();
  QDateTime now = QDateTime::currentDateTime();
  cleaner->setClock([&] { return now; });
  privacy->setClock([&] { return now; });
  const QDateTime started = now;
  struct Reading {
    const char* screen;
    Section section;
    std::function<void()> start;
    std::function<bool()> busy;
    std::function<std::optional<QDateTime>()> readAt;
    std::function<bool()> stale;
  };
  const QList<Reading> readings = {
      {"cleaning", Section::cleanup, [&] { ASSERT_TRUE(cleaner->scan()); }, [&] { return cleaner->busy(); },
       [&] { return cleaner->lastScan(); }, [&] { return cleaner->stale(); }},
      {"privacy", Section::privacy, [&] { privacy->load(); }, [&] { return privacy->measuring(); },
       [&] { return privacy->lastScan(); }, [&] { return privacy->stale(); }},
  };
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.screen);
    now = started;
    r.start();
    // Caches written by another program while it reads, seen a minute later.
    now = started.addSecs(60);
    Changes::announce(Changes::files);
    ASSERT_TRUE(waitFor([&] { return !r.busy(); }));
    deliver();
    EXPECT_EQ(r.readAt(), std::optional<QDateTime>(started)) << "dated when it started";
    EXPECT_TRUE(r.stale()) << "the change came after it started";
    Store::reloadShown(models, r.section);
    EXPECT_TRUE(r.busy() || !r.stale()) << "shown again, it reads again";
    ASSERT_TRUE(waitFor([&] { return !r.busy(); }));
    deliver();
    // Past the one limit, each reads again when shown; within it, neither does.
    now = now.addSecs(Freshness::staleAfterSeconds - 1);
    Store::reloadShown(models, r.section);
    EXPECT_FALSE(r.busy());
    now = now.addSecs(120);
    Store::reloadShown(models, r.section);
    EXPECT_TRUE(r.busy()) << "past the limit";
    ASSERT_TRUE(waitFor([&] { return !r.busy(); }));
    deliver();
  }
}

// The privacy screen reads the browsers' caches that the cleaning lists too: a reading that finds
// them refilled makes the cleaning's older one stale; one that finds them as they were does not.
TEST(OneTruth, ARefilledBrowserCacheMakesTheCleaningStale) {
  QTemporaryDir dir;
  Journal journal(dir.filePath(QStringLiteral("journal.json")));
  Cleaner cleaner(CleanEnv::under(dir.path()), &journal);
  ASSERT_TRUE(cleaner.scan());
  ASSERT_TRUE(waitFor([&] { return !cleaner.busy(); }));
  std::atomic<qint64> cache = 0;
  PrivacySources src;
  src.browsers = [&cache] {
    BrowserData b;
    b.bundleID = QStringLiteral("org.mozilla.firefox");
    b.cacheSize = cache;
    return QList<BrowserData>{b};
  };
  src.journal = &journal;
  PrivacyModel privacy(src);
  const QMetaObject::Connection follow = Store::followChanges({.cleaner = &cleaner, .privacy = &privacy}, &cleaner);
  const auto read = [&] {
    privacy.load();
    EXPECT_TRUE(waitFor([&] { return !privacy.measuring(); }));
    deliver();
  };
  read();
  EXPECT_FALSE(cleaner.stale()) << "a first reading has nothing to differ from";
  read();
  EXPECT_FALSE(cleaner.stale()) << "the same caches";
  cache = 25'300'000;
  read();
  EXPECT_TRUE(cleaner.stale()) << "refilled";
  QObject::disconnect(follow);
}
