/*
 * Checks the optimisation engine in two stages: the plan it builds from the models, then what a
 * run does to the files, agents and apps behind the ticked lines. A test normally fills the
 * models, creates the engine with make(), builds the lines by an analysis or by construire(),
 * ticks lines by id and runs. Time does not really pass for the engine's waits: they add up in
 * elapsed, which the tests compare with exact durations. Questions, steps, quit apps and agent
 * commands are recorded by the shared fixture, so a test can check both what happened and what was
 * never asked.
 */
#include "BoostSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include "Core/I18n.h"
#include "Core/Stats.h"
#include "Kit/Sheet.h"

using namespace healthtest;

namespace {

// enabled and broken are set separately so that an agent can be broken yet already switched off,
// as a.off is in Run::fill(). With broken false the state keeps its default value.
BackgroundAgent agent(const char* id, bool enabled, bool broken) {
  BackgroundAgent a;
  a.id = QString::fromLatin1(id);
  a.plist = a.id + QStringLiteral(".plist");
  a.enabled = enabled;
  if (broken) a.state = {BackgroundAgent::State::broken, 78};
  return a;
}

// Without a bundle the path stays empty. That matters in the checklist: NoBundle uses the most
// memory, 1.5 GB, yet gets no line, while Editor with 1.2 GB and a bundle becomes "app-Editor".
AppUsage app(const char* name, qint64 memory, bool bundle) {
  AppUsage a;
  a.id = a.name = QString::fromLatin1(name);
  a.memory = memory;
  if (bundle) a.bundlePath = QStringLiteral("/opt/") + a.name;
  return a;
}

}  // namespace

// Covers the plan and its measures. No run is started from this fixture, so the ticks seen here
// are the engine's own defaults.
class Checklist : public BoostFixture {
 protected:
  // A fixture store with something for every line.
  void fill() {
    const QString c = home + QStringLiteral("/.cache/");
    // The byte counts are set by hand and are what the lines add up. "caches" and "logs" merge
    // into one junk line of 100 + 10 = 110, the empty "ia" category yields no line, and the Trash
    // counts its unticked item too, 30 + 20 = 50.
    cleaner->setCategories({
        category("caches", CleanMode::delete_, {item(write(c + "a"), 100), item(write(c + "b"), 50, false)}),
        category("logs", CleanMode::delete_, {item(write(c + "log"), 10)}),
        category("ia", CleanMode::delete_, {}),
        category("dev", CleanMode::delete_, {item(write(c + "dev"), 7)}),
        category("trash", CleanMode::emptyTrash, {item(write(c + "t1"), 30), item(write(c + "t2"), 20, false)}),
    });
    startup->setAgents({agent("a.broken", true, true), agent("a.fine", true, false)});
    state.apps = {app("NoBundle", 1'500'000'000, false), app("Editor", 1'200'000'000, true), app("Third", 1'100'000'000, true)};
    monitor->loadDemo(state);
    // The limit is inclusive: film.mkv at exactly 1000 bytes is announced as a large file and
    // clip.mkv at 999 is not, hence the single file in the expected title.
    files->setThreshold(1000);
    // Three duplicates of one kept file, of which one reaches the duplicates line. This one has
    // the kept file's name and lies under Documents like it; the next differs in its name and the
    // third in its location. The line's 40 bytes prove which one was taken, as the others have 41
    // and 42.
    BigFile dupSafe = listed(home + "/Documents/b/report.pdf", 40);
    dupSafe.duplicateOf = QStringLiteral("report.pdf");
    dupSafe.keepPath = home + QStringLiteral("/Documents/a/report.pdf");
    BigFile dupRenamed = listed(home + "/Documents/c/copy.pdf", 41);
    dupRenamed.duplicateOf = QStringLiteral("report.pdf");
    dupRenamed.keepPath = dupSafe.keepPath;
    BigFile dupElsewhere = listed(home + "/src/report.pdf", 42);
    dupElsewhere.duplicateOf = QStringLiteral("report.pdf");
    dupElsewhere.keepPath = dupSafe.keepPath;
    BigFile old = listed(home + "/Downloads/old.iso", 5);
    old.oldDownload = true;
    BigFile both = listed(home + "/Downloads/x.zip", 6);
    both.oldDownload = both.alreadyExtracted = true;
    BigFile large = listed(home + "/Videos/film.mkv", 1000);
    BigFile small = listed(home + "/Videos/clip.mkv", 999);
    files->setFiles({dupSafe, dupRenamed, dupElsewhere, old, both, large, small});
    // A browser running with a cache of 4096 bytes at least, and a machine image.
    chrome = {{4242, 1, QStringLiteral("/opt/google/chrome/chrome")}};
    write(home + "/.cache/google-chrome/Default/Cache/data", 4096);
    write(home + "/VirtualBox VMs/Win10/Win10.vdi", 8192);
  }
  // Lowers both size limits so that the small files written by fill() are enough to produce a
  // browser line and a virtual machine line.
  BoostEnv small() {
    BoostEnv e = env();
    e.seuilNavigateur = 4096;
    e.seuilMachine = 4096;
    return e;
  }
};

TEST_F(Checklist, FamiliesTicksBytesAndLinks) {
  fill();
  make(small());
  ASSERT_TRUE(analysed());
  EXPECT_EQ(fullScans, 1);
  QStringList ids;
  for (const Boost::Ligne& l : boost->lignes()) ids << l.id;
  // The id of a machine line is built from its full path, so it depends on the temporary home and
  // cannot be a constant.
  const QString vm = QStringLiteral("vm-") + home + QStringLiteral("/VirtualBox VMs/Win10");
  // The order of the lines is part of the contract, because the checks below reach them by index.
  EXPECT_EQ(ids, (QStringList{"inutiles", "doublons", "dev", "corbeille", "panne", "app-Editor", "nav-google-chrome", "vieux",
                              "archives", "gros", vm}));
  struct Want {
    const char* titre;
    qint64 octets;
    bool oui;
  };
  // The rows follow the order of the ids above. Lines that lead to a place or close an app carry 0
  // bytes, so they add nothing to the total. The browser's size is read back from the engine here
  // and held to a minimum separately below.
  const QList<Want> want = {
      {"Fichiers inutiles", 110, true},  // ticked items only: the unticked 50 are not announced
      {"1 fichier en double", 40, true},
      {"Caches de code", 7, false},
      {"Vider ta Corbeille", 50, false},  // emptying takes every listed item
      {"1 programme en panne", 0, true},
      {"Quitter Editor", 0, false},
      {"Fermer Google Chrome et vider son cache", boost->navigateurs().value(0).octets, false},
      {"Vieux téléchargements", 5, false},
      {"Archives déjà décompressées", 6, false},
      {"1 gros fichier à regarder", 0, false},
      {"Machine virtuelle Win10", 0, false},
  };
  // The sizes must match before the loop, which uses the same index in both lists.
  ASSERT_EQ(boost->lignes().size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    const Boost::Ligne& l = boost->lignes().at(i);
    SCOPED_TRACE(l.id.toStdString());
    EXPECT_EQ(l.titre, QString::fromUtf8(want[i].titre));
    EXPECT_EQ(l.octets, want[i].octets);
    EXPECT_EQ(l.oui, want[i].oui);
  }
  EXPECT_EQ(boost->lignes().at(4).valeur, QStringLiteral("Couper"));
  EXPECT_GE(boost->navigateurs().value(0).octets, 4096);
  // The total adds up the ticked lines: junk and duplicates. The broken agent is ticked as well
  // but weighs 0 bytes.
  EXPECT_EQ(boost->total(), 110 + 40);
  // Both an old download and an unpacked archive: counted once, as an archive.
  const auto* archives = std::get_if<Boost::Fichiers>(&boost->lignes().at(8).genre);
  // get_if gives null when the line holds another kind of content, so this check comes before the
  // pointer is used.
  ASSERT_NE(archives, nullptr);
  EXPECT_EQ(archives->fichiers.size(), 1);
}

TEST_F(Checklist, TrashNeedingAccessBecomesALinkAndEnglishTitles) {
  CleanCategory trash = category("trash", CleanMode::emptyTrash, {item(write(home + "/t"), 30)});
  // The category still lists an item of 30 bytes, yet neither plan below offers to empty the
  // Trash: lacking access takes precedence over the content.
  trash.needsAccess = true;
  cleaner->setCategories({trash});
  startup->setAgents({agent("a.broken", true, true)});
  // Without a settings page that grants the access (this platform), no line that would open nothing.
  make();
  // construire() builds the lines directly from the models, without the scans that an analysis
  // goes through.
  boost->construire();
  ASSERT_EQ(boost->lignes().size(), 1);
  EXPECT_EQ(boost->lignes()[0].id, QStringLiteral("panne"));

  BoostEnv e = env();
  e.openAccessSettings = [] {};
  make(e);
  // The flag is global and the titles are made inside construire(), so it is turned back off
  // before the first ASSERT, which could otherwise leave the test with English still on.
  I18n::english = true;
  boost->construire();
  I18n::english = false;
  ASSERT_EQ(boost->lignes().size(), 2);
  EXPECT_EQ(boost->lignes()[0].titre, QStringLiteral("1 broken program"));
  EXPECT_EQ(boost->lignes()[0].valeur, QStringLiteral("Turn off"));
  EXPECT_EQ(boost->lignes()[1].id, QStringLiteral("acces"));
  EXPECT_EQ(boost->lignes()[1].octets, 0);
  EXPECT_FALSE(boost->lignes()[1].oui);
}

TEST_F(Checklist, ScannerThatNeverEndsIsWaitedForNineHundredTimes) {
  // The scanner is left busy for good, so the analysis can finish only by giving up: 900 waits of
  // 200 ms, or 180,000 ms on the simulated clock. The analysis still counts as done afterwards.
  files->setScanning(true);
  make();
  ASSERT_TRUE(analysed());
  EXPECT_EQ(*elapsed, 900 * 200);
  files->setScanning(false);
  *elapsed = 0;
  ASSERT_TRUE(analysed());
  EXPECT_EQ(*elapsed, 0);  // idle scanners: no sleep at all
}

TEST_F(Checklist, MeasureTakesOneVolume) {
  make();
  // The free space and the used fraction come from the same reading: 250 free out of 1000 gives
  // (1000 - 250) / 1000 = 0.75. When no reading is available, further down, both fall back
  // together to the monitor's figures.
  volume = Platform::VolumeFacts{1000, 250};
  Mesure m = boost->mesure();
  EXPECT_EQ(m.libre, 250);
  EXPECT_DOUBLE_EQ(m.disque, 0.75);
  EXPECT_EQ(m.memoire, 25);
  volume.reset();
  m = boost->mesure();
  EXPECT_EQ(m.libre, state.diskFree);
  EXPECT_DOUBLE_EQ(m.disque, monitor->diskRatio());
  // A total of zero must not divide by zero. The expected 300 is what a total of 1 gives: 3 / 1 as
  // a percentage.
  state.memTotal = 0;
  state.memUsed = 3;
  monitor->loadDemo(state);
  EXPECT_EQ(boost->mesure().memoire, 300);
  EXPECT_EQ(boost->mesure(), boost->mesure());
}

// Runs work on files that really exist below the fixture home, so the outcome is judged by what is
// left on disk as well as by what the engine reports.
class Run : public BoostFixture {
 protected:
  // Lines for the Trash, junk, AI models, code caches and a broken agent.
  void fill() {
    const QString c = home + QStringLiteral("/.cache/");
    const QString t = home + QStringLiteral("/.local/share/Trash/files/");
    // The plan built from these has its lines in the order junk, AI models, code caches, Trash,
    // which is why the tests find the Trash line at index 3. "installers" belongs to the junk line
    // but uses the Trash mode, so it is the part of a cleaning that can be undone.
    cleaner->setCategories({
        category("caches", CleanMode::delete_, {item(write(c + "a"), 4096), item(write(c + "kept"), 4096, false)}),
        category("installers", CleanMode::trash, {item(write(home + "/Downloads/setup.run"), 4096)}),
        category("ia", CleanMode::delete_, {item(write(c + "model"), 4096)}),
        category("dev", CleanMode::delete_, {item(write(c + "dev"), 4096)}),
        category("trash", CleanMode::emptyTrash, {item(write(t + "t1"), 30), item(write(t + "t2"), 20, false)}),
    });
    // a.off is broken but not enabled: it must be left alone, since there is nothing to switch
    // off.
    startup->setAgents({agent("a.broken", true, true), agent("a.fine", true, false), agent("a.off", false, true)});
  }
};

TEST_F(Run, RefusedTrashUnticksItsLineAndSelectsTheCategories) {
  fill();
  make();
  boost->construire();
  // tick() leaves exactly the named lines ticked, whatever the defaults were. "dev" is left out on
  // purpose, and its file must survive the run.
  tick({"inutiles", "ia", "corbeille", "panne"});
  acceptTrash = false;
  ASSERT_TRUE(ran());
  // The question names everything that emptying would take.
  EXPECT_EQ(trashQuestions, (QList<std::pair<int, qint64>>{{2, 50}}));
  EXPECT_FALSE(boost->lignes()[3].oui);
  QSet<QString> selected;
  for (const CleanCategory& cat : cleaner->categories())
    if (cat.selected) selected.insert(cat.id);
  // A ticked line selects the categories behind it: junk brings "caches" and "installers", AI
  // models bring "ia". "dev" was not ticked and "trash" was refused.
  EXPECT_EQ(selected, (QSet<QString>{"caches", "installers", "ia"}));
  // Junk and AI models are cleaned in a single step, and the refused Trash leaves no step of its
  // own.
  EXPECT_EQ(steps(), (QStringList{"Je retire les fichiers inutiles", "Je coupe les programmes en panne", "Je mesure le résultat"}));
  // Cleaned: the ticked items only; the Trash was not emptied.
  EXPECT_FALSE(QFile::exists(home + "/.cache/a"));
  EXPECT_TRUE(QFile::exists(home + "/.cache/kept"));
  EXPECT_TRUE(QFile::exists(home + "/.cache/dev"));
  EXPECT_TRUE(QFile::exists(home + "/.local/share/Trash/files/t1"));
  // Only the enabled broken agent is switched off.
  EXPECT_EQ(launchctl, (QStringList{"launchctl bootout gui/1000/a.broken", "launchctl disable gui/1000/a.broken"}));
  ASSERT_EQ(boost->coupes().size(), 1);
  EXPECT_EQ(boost->deplaces().size(), 1);  // the installer went to the Trash
  EXPECT_TRUE(boost->annulable());
  // Bytes deleted for good and bytes moved to the Trash are kept apart: the installer counts in
  // the second figure because it still takes up space.
  EXPECT_GE(boost->libere(), 4096);
  EXPECT_GT(boost->enCorbeille(), 0);
  EXPECT_EQ(sounds, 1);
  ASSERT_TRUE(boost->avant().has_value());
  // What is stored as the first score is the one measured before the run, not the improved one.
  EXPECT_EQ(QSettings().value("premiereNote").toInt(), boost->avant()->note);
}

TEST_F(Run, OnlyTheTrashRefusedDoesNothing) {
  fill();
  make();
  boost->construire();
  tick({"corbeille"});
  acceptTrash = false;
  // The refusal unticks the one ticked line, which leaves nothing to run. The engine must then
  // stop before measuring, or a first score would be stored for a run that never took place.
  EXPECT_FALSE(boost->optimiser());
  EXPECT_EQ(boost->etape(), Boost::Etape::analyse);
  EXPECT_FALSE(boost->avant().has_value());
  EXPECT_FALSE(QSettings().contains("premiereNote"));
  // The refusal above unticked the line, so it has to be ticked again before the second try.
  tick({"corbeille"});
  acceptTrash = true;
  ASSERT_TRUE(ran());
  EXPECT_EQ(steps(), (QStringList{"Je vide la Corbeille", "Je mesure le résultat"}));
  EXPECT_FALSE(QFile::exists(home + "/.local/share/Trash/files/t1"));
  EXPECT_FALSE(QFile::exists(home + "/.local/share/Trash/files/t2"));
}

// The live questions are the kit's sheet over the window they are asked from: keeping the Trash,
// Escape, or a window to ask in that is missing all mean no; only the main button empties it.
TEST_F(Run, TrashAndRestartQuestionsAreAnsweredInTheSheet) {
  testsupport::SourceWording french;
  fill();
  BoostEnv e = env();
  // The fixture normally answers these two questions from a flag. Here the real functions take
  // over, so the answers arrive later, from a click or a key.
  e.confirmTrash = &BoostEnv::askTrash;
  e.confirmRestart = &BoostEnv::askRestart;
  make(e);
  boost->construire();
  QWidget window;
  window.resize(900, 700);
  window.show();
  // Gives an empty text when no sheet is open or the label is missing, so that a failed lookup
  // shows up as a failed comparison and not as a crash.
  auto text = [&window](const char* name) {
    const auto* l = Sheet::openIn(&window) ? Sheet::openIn(&window)->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return l ? l->text() : QString();
  };
  // Button 0 is the one that changes nothing and button 1 the one that acts. An ASSERT in here
  // leaves the lambda alone, not the test around it.
  auto press = [&window](int index) {
    Sheet* sheet = Sheet::openIn(&window);
    ASSERT_NE(sheet, nullptr);
    auto* b = sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton%1").arg(index));
    ASSERT_NE(b, nullptr);
    b->click();
  };
  auto corbeilleCochee = [this] {
    for (const Boost::Ligne& l : boost->lignes())
      if (l.simple() == Boost::Simple::corbeille) return l.oui;
    return false;
  };

  // Kept: the line is unticked and, being the only one, nothing runs.
  tick({"corbeille"});
  EXPECT_TRUE(boost->optimiser(&window));  // the question is open; the answer decides
  EXPECT_EQ(text("confirmationTitle"), QStringLiteral("Vider la Corbeille définitivement ?"));
  EXPECT_EQ(text("confirmationText"), Cleaner::emptyTrashMessage(2, 50));
  // For good: the keyboard starts on "Garder la Corbeille".
  EXPECT_EQ(window.focusWidget(), Sheet::openIn(&window)->findChild<QAbstractButton*>(QStringLiteral("confirmationButton0")));
  EXPECT_EQ(boost->etape(), Boost::Etape::analyse);
  press(0);
  EXPECT_FALSE(corbeilleCochee());
  EXPECT_EQ(boost->etape(), Boost::Etape::analyse);
  EXPECT_FALSE(boost->avant().has_value());

  // Escape is a refusal too; without a window to ask in, the answer is no at once.
  tick({"corbeille"});
  boost->optimiser(&window);
  ASSERT_NE(Sheet::openIn(&window), nullptr);
  // The key goes straight to the sheet, so the result does not depend on which of its buttons has
  // the focus.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Sheet::openIn(&window), &escape);
  EXPECT_FALSE(corbeilleCochee());
  tick({"corbeille"});
  // With no window the refusal comes before optimiser() returns, so the result is false at once,
  // unlike the open question above, which returns true.
  EXPECT_FALSE(boost->optimiser(nullptr));
  EXPECT_FALSE(corbeilleCochee());

  // Emptied: the run starts on the answer.
  tick({"corbeille"});
  boost->optimiser(&window);
  press(1);
  ASSERT_TRUE(testsupport::waitFor([this] { return boost->etape() == Boost::Etape::fini; }));
  EXPECT_FALSE(QFile::exists(home + "/.local/share/Trash/files/t1"));

  // The restart question: "Plus tard" does nothing, "Redémarrer" restarts.
  boost->redemarrer(&window);
  EXPECT_EQ(text("confirmationTitle"), QStringLiteral("Redémarrer ton Mac ?"));
  press(0);
  EXPECT_EQ(restarts, 0);
  boost->redemarrer(&window);
  press(1);
  EXPECT_EQ(restarts, 1);
}

TEST_F(Run, FirstScoreIsKeptAndNeverWrittenInDemonstration) {
  fill();
  state.apps = {app("Editor", 2 * GB, true)};
  monitor->loadDemo(state);
  // The demonstration's engine: the Trash emptied without asking, the first score kept nowhere.
  BoostEnv demo = env();
  // This answers yes by itself while acceptTrash is set to false below: had the engine asked
  // through the fixture's function, the Trash line would end up unticked and a question would be
  // recorded.
  demo.confirmTrash = [](QWidget*, int, qint64, std::function<void(bool)> answer) { answer(true); };
  demo.keepsFirstScore = false;
  make(demo);
  boost->construire();
  tick({"corbeille", "app-Editor"});
  acceptTrash = false;
  // The outcome is held back until the ordinary environment is in place again, because a failing
  // ASSERT would return before that.
  const bool demoRun = ran();
  boost->setEnv(env());
  ASSERT_TRUE(demoRun);
  EXPECT_TRUE(trashQuestions.isEmpty());
  EXPECT_FALSE(QSettings().contains("premiereNote"));
  EXPECT_TRUE(boost->lignes()[3].oui);

  // A score already stored must survive a later run that is allowed to write one.
  QSettings().setValue("premiereNote", 12);
  boost->construire();
  tick({"app-Editor"});
  ASSERT_TRUE(ran());
  EXPECT_EQ(QSettings().value("premiereNote").toInt(), 12);
}

TEST_F(Run, WaitsForTheProcessorToCalmDown) {
  struct Case {
    double cpu;
    qint64 ms;
  };
  // The load stays fixed during a case, so a busy processor is waited for until the limit. 0.6
  // already counts as busy and costs the same 9800 ms as 0.7, while 0.3 needs 2300 ms, so the
  // extra patience is 7500 ms.
  for (const Case c : {Case{0.7, 9800}, Case{0.6, 9800}, Case{0.3, 2300}}) {
    SCOPED_TRACE(c.cpu);
    state.cpu = c.cpu;
    state.apps = {app("Editor", 2 * GB, true)};
    monitor->loadDemo(state);
    make();
    boost->construire();
    tick({"app-Editor"});
    *elapsed = 0;
    ASSERT_TRUE(ran());
    EXPECT_EQ(*elapsed, c.ms);
    EXPECT_EQ(steps(), (QStringList{"Je ferme Editor", "Je mesure le résultat"}));
    // Closing an app moves no file and switches off no agent, so there is nothing to undo.
    EXPECT_FALSE(boost->annulable());
    EXPECT_EQ(boost->enCorbeille(), 0);
  }
  // The list is not cleared between the cases: one request for each of the three runs.
  EXPECT_EQ(quitApps, (QStringList{"Editor", "Editor", "Editor"}));
}

TEST_F(Run, NeverCleansWhileTheCleanerStillScans) {
  fill();
  make();
  boost->construire();
  tick({"inutiles", "corbeille"});
  // The scan starts after the plan was built, so the ticked lines exist but the cleaner is busy.
  // The run waits its full number of pauses, then skips the cleaning and still completes. Emptying
  // the Trash is skipped along with the junk.
  cleaner->setPhase({Cleaner::Phase::scanning, 0});
  ASSERT_TRUE(ran());
  EXPECT_TRUE(boost->nettoyageSaute());
  EXPECT_EQ(steps().value(0), QStringLiteral("Je laisse le nettoyage de côté : l'analyse des fichiers n'est pas finie"));
  EXPECT_TRUE(QFile::exists(home + "/.cache/a"));
  EXPECT_TRUE(QFile::exists(home + "/.local/share/Trash/files/t1"));
  EXPECT_GE(*elapsed, Boost::attentesScanNettoyage * Boost::pasRunMs);
}

TEST_F(Run, OwnFileMovesAreJournalledOnce) {
  const QString a = write(home + "/Downloads/old-a.iso");
  // This path is listed but never written. The run must carry on past it without counting it as
  // moved or putting it in the journal, and it stays in the list of files.
  const QString b = home + "/Downloads/missing.iso";
  BigFile fa = listed(a, 4096);
  fa.oldDownload = true;
  BigFile fb = listed(b, 4096);
  fb.oldDownload = true;
  files->setFiles({fa, fb});
  make();
  boost->construire();
  tick({"vieux"});
  ASSERT_TRUE(ran());
  EXPECT_FALSE(QFile::exists(a));
  ASSERT_EQ(boost->deplaces().size(), 1);
  ASSERT_EQ(journal->entries().size(), 1);
  EXPECT_EQ(journal->entries()[0].kind, JournalEntry::Kind::file);
  EXPECT_EQ(journal->entries()[0].title, QStringLiteral("Fichiers qui ne servent plus mis à la Corbeille"));
  EXPECT_EQ(journal->entries()[0].items.size(), 1);
  EXPECT_EQ(files->files().size(), 1);  // the moved one left the list
  EXPECT_EQ(steps().value(0), QStringLiteral("Je range les fichiers qui ne servent plus"));
}

TEST_F(Checklist, LinkLinesOpenWhatTheyPointTo) {
  QStringList opened;
  BoostEnv e = env();
  e.reveal = [&opened](const QString& p) { opened << "reveal " + p; };
  e.showLargeFiles = [&opened] { opened << "files"; };
  e.openAccessSettings = [&opened] { opened << "access"; };
  make(e);
  // The lines are made by hand because opening depends on what kind of content a line holds. The
  // last three are not links, and opening them must do nothing, so three actions are expected for
  // six lines.
  const QList<Boost::Ligne> lines = {
      {"vm-/m", "", "", 0, false, Boost::Machine{"/m"}}, {"gros", "", "", 0, false, Boost::Simple::regarder},
      {"acces", "", "", 0, false, Boost::Simple::acces}, {"inutiles", "", "", 5, true, Boost::Simple::inutiles},
      {"panne", "", "", 0, true, Boost::Simple::panne},   {"app-x", "", "", 0, false, Boost::App{}}};
  for (const Boost::Ligne& l : lines) boost->ouvrir(l);
  EXPECT_EQ(opened, (QStringList{"reveal /m", "files", "access"}));
}
