/*
 * Drives the application model through choosing an application, removing it and undoing the
 * removal, and checks the disk, the Trash, the journal and the state the model publishes. The
 * steps run in that order and work in the background, so the Flow fixture starts each one and
 * waits until the model is idle. Failures come from the fake system, from a replaced move function
 * or from files changed between two steps. The last two tests call the static wait and quit
 * functions directly, one of them on a real process.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "AppsSupport.h"
#include "Core/I18n.h"
#include "Core/Journal.h"

using namespace appsfx;

namespace {

// A fixture tree with its model listed, and a journal of its own.
struct Flow {
  // The order of these members matters. The journal's path comes from data, and the model keeps
  // using the tree and the journal, so it is declared last and destroyed first.
  Tree t;
  QTemporaryDir data;
  Journal journal{data.path() + QStringLiteral("/journal.json")};
  std::unique_ptr<AppsModel> model;

  // The environment is adjusted before the model is built from it, so a test can replace a
  // function such as moveToTrash. Later changes go through t.sys, which the running model still
  // consults.
  explicit Flow(std::function<void(AppsEnv&)> adjust = {}) {
    if (adjust) adjust(t.env);
    model = std::make_unique<AppsModel>(t.env, &journal);
    model->load();
    waitFor([&] { return !model->loading(); });
  }
  InstalledApp app(const QString& name) const { return named(*model, name); }
  bool searched() { return waitFor([&] { return !model->findingLeftovers(); }); }
  // Both flags are needed because an uninstall is followed by a new reading of the list. Waiting
  // for the first alone could return while the list is still old.
  bool settled() { return waitFor([&] { return !model->uninstalling() && !model->loading(); }); }
  // Chooses the application, waits for its files, leaves ticked only those named.
  void prepare(const QString& name, std::optional<QStringList> keep = std::nullopt) {
    // Without keep, the ticks stay as the search set them. An empty list is different: it unticks
    // every file.
    model->prepare(app(name));
    searched();
    if (!keep) return;
    // Compares the last part of the path only, so entries of the same name in two folders would
    // both stay ticked.
    for (const Leftover& l : model->leftovers()) model->setLeftoverSelected(l.id, keep->contains(QFileInfo(l.url).fileName()));
  }
  void uninstall() {
    model->uninstall();
    settled();
  }
  void revert() {
    model->revert();
    // Neither flag read by settled() shows an undo that has not yet reached its new reading of the
    // list. Waiting for loading to begin first keeps settled() from returning too early.
    waitFor([&] { return model->loading(); }, 5000);
    settled();
  }
};

// Keeps the order of the moves, so tests can check that the bundle comes first.
QStringList originals(const QList<Moved>& moved) {
  QStringList out;
  for (const Moved& m : moved) out << QFileInfo(m.original).fileName();
  return out;
}

}  // namespace

TEST(Uninstall, SearchIsPublishedOnlyForTheCurrentChoice) {
  Flow f;
  // A second choice made before the first search ends: only the second one's files appear.
  QStringList owners;
  // Notes the owner at every change, so results shown briefly for Editor are caught even if those
  // for Zed replace them at once.
  QObject::connect(f.model.get(), &AppsModel::changed, [&] {
    if (f.model->leftoversOwner()) owners << *f.model->leftoversOwner();
  });
  f.model->prepare(f.app(QStringLiteral("Editor")));
  EXPECT_TRUE(f.model->findingLeftovers());
  f.model->prepare(f.app(QStringLiteral("Zed")));
  ASSERT_TRUE(f.searched());
  // The condition is never true, so this is a plain pause of 200 ms. It gives the abandoned search
  // time to deliver its result, which must then be ignored.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(f.model->target()->name, QStringLiteral("Zed"));
  EXPECT_EQ(shown(f.model->leftovers()), QStringList{QStringLiteral("Preferences/dev.zed.Zed.plist +")});
  EXPECT_FALSE(owners.contains(f.app(QStringLiteral("Editor")).id));

  // Cancelled during the search: cleared at once, and the late result is dropped.
  f.model->prepare(f.app(QStringLiteral("Editor")));
  f.model->cancelUninstall();
  // Read without waiting, because cancelling has to clear the target and the search flag before it
  // returns.
  EXPECT_FALSE(f.model->target());
  EXPECT_FALSE(f.model->findingLeftovers());
  waitFor([] { return false; }, 200);
  EXPECT_TRUE(f.model->leftovers().isEmpty());
  EXPECT_FALSE(f.model->leftoversOwner());

  // The sheet closed by the system clears the target only: a running search then publishes nothing.
  f.model->prepare(f.app(QStringLiteral("Editor")));
  // Unlike cancelUninstall, this leaves the search itself alone. Its result must be dropped
  // because there is no target any more.
  f.model->setTarget(std::nullopt);
  waitFor([] { return false; }, 200);
  EXPECT_TRUE(f.model->leftovers().isEmpty());
}

TEST(Uninstall, RefusedWhileSearchingOrUninstalling) {
  Flow f;
  f.model->prepare(f.app(QStringLiteral("Editor")));
  // The file list is not complete yet, so the request is refused. The flag can be read at once,
  // since an accepted request sets it before returning, as the second half shows.
  f.model->uninstall();
  EXPECT_FALSE(f.model->uninstalling());
  ASSERT_TRUE(f.searched());

  // An application slow to quit keeps the first uninstall running while a second is asked for.
  f.t.sys->endOnQuit = false;
  f.t.sys->run(42, f.app(QStringLiteral("Editor")).url, QStringLiteral("com.acme.Editor"));
  f.model->uninstall();
  EXPECT_TRUE(f.model->uninstalling());
  f.model->uninstall();
  ASSERT_TRUE(f.settled());
  EXPECT_EQ(f.t.sys->quitAsked, QSet<qint64>{42});
  // The process never ended, so the bundle must not have been moved.
  EXPECT_TRUE(exists(f.t.app(QStringLiteral("Editor"))));
}

TEST(Uninstall, MovesTheBundleAndTickedFilesAndJournalsThem) {
  Flow f;
  // Copied before the uninstall, because the entry is gone from the list afterwards while its path
  // and size are still needed.
  const InstalledApp editor = f.app(QStringLiteral("Editor"));
  f.prepare(QStringLiteral("Editor"), QStringList{QStringLiteral("com.acme.Editor.plist"), QStringLiteral("Containers")});
  // "Containers" names no entry: only the preferences stay ticked.
  qint64 ticked = 0;
  // Summed before the uninstall, while the list and its ticks are still there.
  for (const Leftover& l : f.model->leftovers())
    if (l.selected) ticked += l.size;
  f.uninstall();

  EXPECT_FALSE(exists(editor.url));
  EXPECT_FALSE(exists(f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist"))));
  EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Containers/com.acme.Editor"))));
  // The bundle is moved first and the ticked files after it. The undo list and the journal both
  // keep that order.
  EXPECT_EQ(originals(f.model->undo()), (QStringList{QStringLiteral("Editor.app"), QStringLiteral("com.acme.Editor.plist")}));
  for (const Moved& m : f.model->undo()) {
    EXPECT_TRUE(Platform::isInTrash(m.inTrash)) << m.inTrash.toStdString();
    // The identity of each Trash copy is kept with its path, so an undo can tell the moved file
    // from another one put at the same path.
    EXPECT_EQ(f.model->undoIDs().value(m.inTrash), Journal::fileID(m.inTrash));
  }
  ASSERT_TRUE(f.model->lastRemoved());
  // Compares the whole record at once. Both byte counts are the bundle plus the ticked files, so
  // the unticked containers must not be included.
  EXPECT_EQ(*f.model->lastRemoved(), (AppsModel::Removed{QStringLiteral("Editor"), editor.size + ticked, true, editor.size + ticked, false, 1}));
  EXPECT_FALSE(f.model->apps().contains(editor));
  EXPECT_FALSE(f.model->target());
  EXPECT_TRUE(f.model->notMoved().isEmpty());

  ASSERT_EQ(f.journal.entries().size(), 1);
  const JournalEntry& e = f.journal.entries().first();
  EXPECT_EQ(e.kind, JournalEntry::Kind::uninstall);
  // The expected title goes through the same translation call as the model's, so the check does
  // not depend on the language in use.
  EXPECT_EQ(e.title, L("%@ désinstallée", QStringLiteral("Editor")));
  EXPECT_EQ(e.freed, editor.size + ticked);
  // The bundle and the preferences, the only file left ticked.
  ASSERT_EQ(e.items.size(), 2);
  EXPECT_EQ(e.items[0].original, editor.url);
  EXPECT_EQ(e.items[0].size, editor.size);
  EXPECT_EQ(e.items[0].inTrash, f.model->undo()[0].inTrash);
  EXPECT_TRUE(e.items[0].trashID);
}

TEST(Uninstall, EveryFileUntickedMovesTheBundleAlone) {
  Flow f;
  f.prepare(QStringLiteral("Editor"), QStringList{});
  // Makes sure there were files to untick. With an empty list the checks below would prove
  // nothing.
  ASSERT_FALSE(f.model->leftovers().isEmpty());
  f.uninstall();
  EXPECT_EQ(originals(f.model->undo()), QStringList{QStringLiteral("Editor.app")});
  EXPECT_EQ(f.model->lastRemoved()->freed, f.journal.entries().first().freed);
  EXPECT_EQ(f.journal.entries().first().items.size(), 1);
  EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Containers/com.acme.Editor"))));
}

TEST(Uninstall, ApplicationsThatRunAreAskedToQuitFirst) {
  struct Case {
    const char* what;
    bool ends;
    int instances;
    bool uninstalled;
  };
  const Case cases[] = {
      {"not running", true, 0, true},
      {"two instances that quit", true, 2, true},
      {"one that will not quit", false, 1, false},
  };
  for (const Case& c : cases) {
    Flow f;
    // A previous uninstall whose undo must survive a failed one.
    f.prepare(QStringLiteral("Zed"), QStringList{});
    // Leaves one journal entry and an undo list for Zed, which the failing case compares with what
    // remains after Editor's uninstall.
    f.uninstall();
    const auto before = f.model->lastRemoved();
    const QList<Moved> undoBefore = f.model->undo();
    ASSERT_TRUE(before);

    const InstalledApp editor = f.app(QStringLiteral("Editor"));
    f.t.sys->endOnQuit = c.ends;
    // The processes get the numbers 100 and 101 and run from the same bundle, so each one has to
    // be asked.
    for (int i = 0; i < c.instances; ++i) f.t.sys->run(100 + i, editor.url, editor.bundleID);
    f.prepare(QStringLiteral("Editor"));
    f.uninstall();
    // Zed was not running, so only Editor's processes can be in the set: none, two and one for the
    // three cases.
    EXPECT_EQ(f.t.sys->quitAsked.size(), c.instances) << c.what;
    EXPECT_EQ(exists(editor.url), !c.uninstalled) << c.what;
    EXPECT_FALSE(f.model->target()) << c.what;
    EXPECT_FALSE(f.model->uninstalling()) << c.what;
    if (c.uninstalled) {
      EXPECT_FALSE(f.model->notClosed()) << c.what;
      EXPECT_EQ(f.model->lastRemoved()->name, QStringLiteral("Editor")) << c.what;
    } else {
      EXPECT_EQ(f.model->notClosed(), QStringLiteral("Editor")) << c.what;
      // Quitting comes before any move, so a refusal leaves the ticked files in place along with
      // the bundle.
      EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist")))) << c.what;
      EXPECT_EQ(f.model->lastRemoved(), before) << c.what;
      EXPECT_EQ(f.model->undo(), undoBefore) << c.what;
      // The one entry is Zed's. An uninstall that moved nothing adds none.
      EXPECT_EQ(f.journal.entries().size(), 1) << c.what;
    }
  }
}

TEST(Uninstall, ABundleThatCannotMoveMovesNothing) {
  Flow f([](AppsEnv& env) {
    // The original function is copied first, because the replacement still calls it for everything
    // it does not refuse.
    auto real = env.moveToTrash;
    env.moveToTrash = [real](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
      // An empty result means that the move failed.
      if (path.endsWith(QLatin1String(".app"))) return std::optional<Moved>();
      return real(path, seen);
    };
  });
  const InstalledApp editor = f.app(QStringLiteral("Editor"));
  f.prepare(QStringLiteral("Editor"));
  f.uninstall();
  EXPECT_EQ(f.model->blocked(), QStringLiteral("Editor"));
  // The model shows the bundle in the file manager so that the user can deal with it there.
  EXPECT_EQ(*f.t.revealed, QStringList{editor.url});
  EXPECT_TRUE(exists(editor.url));
  // Files are moved only once the bundle has gone, so none of them is taken from an application
  // that is still installed.
  EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist"))));
  EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Containers/com.acme.Editor"))));
  EXPECT_TRUE(f.journal.entries().isEmpty());
  EXPECT_FALSE(f.model->lastRemoved());
  EXPECT_TRUE(f.model->apps().contains(editor));
  EXPECT_FALSE(f.model->target());
}

TEST(Uninstall, FilesThatFailAreListedAndNotCounted) {
  Flow f([](AppsEnv& env) {
    auto real = env.moveToTrash;
    env.moveToTrash = [real](const QString& path, const std::optional<Platform::FileIdentity>& seen) {
      // Matches both "Containers/" and "Group Containers/", so three of the entries fail while the
      // bundle and the other files go through.
      if (path.contains(QLatin1String("Containers"))) return std::optional<Moved>();
      return real(path, seen);
    };
  });
  const InstalledApp editor = f.app(QStringLiteral("Editor"));
  f.prepare(QStringLiteral("Editor"));
  // Starts from the bundle's size and adds the ticked files that can move. Those that will fail
  // are gathered by path and left out of the sum.
  qint64 expected = editor.size;
  QStringList failing;
  for (const Leftover& l : f.model->leftovers()) {
    if (!l.selected) continue;
    if (l.url.contains(QLatin1String("Containers"))) failing << l.url;
    else expected += l.size;
  }
  ASSERT_EQ(failing.size(), 3);  // Containers and the two group containers
  f.uninstall();
  // The lists are compared in order, so failures are reported in the order in which the files were
  // listed.
  EXPECT_EQ(f.model->notMoved(), failing);
  EXPECT_EQ(f.model->lastRemoved()->freed, expected);
  EXPECT_EQ(f.journal.entries().first().freed, expected);
  EXPECT_FALSE(exists(editor.url));
  for (const QString& p : failing) EXPECT_TRUE(exists(p));
}

TEST(Uninstall, AFileReplacedSinceTheSearchStaysPut) {
  Flow f;
  f.prepare(QStringLiteral("Editor"));
  const QString prefs = f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist"));
  // Same path, different file. The move is given the identity seen during the search and refuses a
  // file that no longer has it, so the new one stays where it is.
  replace(prefs, "another file now\n");
  f.uninstall();
  EXPECT_TRUE(exists(prefs));
  EXPECT_TRUE(f.model->notMoved().contains(prefs));
}

TEST(Uninstall, UndoPutsBackWhatTheTrashStillHolds) {
  struct Case {
    const char* what;
    // Runs between the uninstall and the undo, when the moved files are in the Trash. An empty
    // function changes nothing.
    std::function<void(Flow&)> meanwhile;
    bool appBack;
    const char* message;  // nullptr: complete
    // True when something in the Trash can still be put back later, so the model keeps offering
    // the undo.
    bool undoStays;
  };
  // Finds the Trash path from the original file name, since a copy may have another name in the
  // Trash. Gives an empty string if nothing matches.
  const auto trashOf = [](Flow& f, const QString& name) {
    for (const Moved& m : f.model->undo())
      if (QFileInfo(m.original).fileName() == name) return m.inTrash;
    return QString();
  };
  const Case cases[] = {
      {"complete", {}, true, nullptr, false},
      {"trash emptied",
       [](Flow& f) {
         for (const Moved& m : f.model->undo()) Disk::remove(m.inTrash);
       },
       false, "La Corbeille a été vidée : impossible de remettre %@.", false},
      {"installed again at the same place", [](Flow& f) { file(f.t.app(QStringLiteral("Editor")) + QStringLiteral("/Contents/new")); },
       false, "%@ n'a pas pu être remise en entier : un élément du même nom est déjà à sa place. Le reste est toujours dans la Corbeille.",
       true},
      {"a file removed from the Trash by hand",
       [trashOf](Flow& f) { Disk::remove(trashOf(f, QStringLiteral("com.acme.Editor.plist"))); }, true,
       "%@ n'a été remise qu'en partie : une partie de ses fichiers n'est plus dans la Corbeille.", false},
      {"a Trash copy replaced by another file",
       [trashOf](Flow& f) {
         replace(trashOf(f, QStringLiteral("com.acme.Editor.plist")), "impostor\n");
       },
       true, "%@ n'a été remise qu'en partie : une partie de ses fichiers n'est plus dans la Corbeille.", false},
  };
  for (const Case& c : cases) {
    Flow f;
    const InstalledApp editor = f.app(QStringLiteral("Editor"));
    f.prepare(QStringLiteral("Editor"));
    f.uninstall();
    // Copied before the undo, which shortens or clears the model's own list.
    const QList<Moved> moved = f.model->undo();
    ASSERT_GE(moved.size(), 3) << c.what;
    if (c.meanwhile) c.meanwhile(f);
    // Drops whatever the uninstall recorded, so the check at the end sees only what the undo
    // revealed.
    f.t.revealed->clear();
    f.revert();

    // Looks inside the bundle and not at its folder. In the "installed again" case Editor.app
    // exists but holds only Contents/new, so testing the folder would wrongly report the old
    // bundle as restored.
    EXPECT_EQ(exists(editor.url + QStringLiteral("/Contents/Info.plist")), c.appBack) << c.what;
    if (!c.message) {
      EXPECT_EQ(f.model->restored(), QStringLiteral("Editor")) << c.what;
      EXPECT_FALSE(f.model->undoFailed()) << c.what;
      for (const Moved& m : moved) EXPECT_TRUE(exists(m.original)) << c.what;
      for (const JournalEntry::Item& i : f.journal.entries().first().items) EXPECT_TRUE(i.restoredAt) << c.what;
    } else {
      EXPECT_FALSE(f.model->restored()) << c.what;
      // The text is translated first and "%@" is then replaced by the name, as the model does, so
      // the whole sentence is compared.
      EXPECT_EQ(f.model->undoFailed(), I18n::fill(L(c.message), {QStringLiteral("Editor")})) << c.what;
    }
    EXPECT_EQ(f.model->lastRemoved().has_value(), c.undoStays) << c.what;
    EXPECT_TRUE(f.model->notMoved().isEmpty()) << c.what;
    // The list is scanned again whatever happened.
    EXPECT_TRUE(f.model->lastScan()) << c.what;
    // Listed again when it came back, or when another copy took its place.
    EXPECT_EQ(f.model->apps().contains(editor), c.appBack || c.undoStays) << c.what;
    if (c.undoStays) {
      // The bundle waits in the Trash, shown in the file manager; the rest came back.
      ASSERT_EQ(f.model->undo().size(), 1) << c.what;
      EXPECT_EQ(f.model->undo().first().original, editor.url) << c.what;
      EXPECT_EQ(*f.t.revealed, QStringList{f.model->undo().first().inTrash}) << c.what;
      EXPECT_TRUE(exists(f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist")))) << c.what;
    }
  }
}

TEST(Uninstall, ReplacedTrashCopyIsNeverPutInPlace) {
  Flow f;
  f.prepare(QStringLiteral("Editor"));
  f.uninstall();
  QString copy;
  for (const Moved& m : f.model->undo())
    if (m.original.endsWith(QLatin1String("com.acme.Editor.plist"))) copy = m.inTrash;
  ASSERT_FALSE(copy.isEmpty());
  replace(copy, "impostor\n");
  f.revert();
  const QString prefs = f.t.lib(QStringLiteral("Preferences/com.acme.Editor.plist"));
  // The preferences stay missing, because putting another file in their place would be worse than
  // leaving them out. That file is not deleted from the Trash either.
  EXPECT_FALSE(exists(prefs));
  EXPECT_TRUE(exists(copy));
}

TEST(Uninstall, ASecondUndoWhileTheFirstRunsChangesNothing) {
  Flow f;
  f.prepare(QStringLiteral("Editor"));
  f.uninstall();
  f.model->revert();
  // Called before the first undo can finish. If it ran too, it would find the Trash copies gone
  // and replace the success with a failure message.
  f.model->revert();
  waitFor([&] { return f.model->loading(); }, 5000);
  f.settled();
  // Leaves time for a late result of the second call to show up before the outcome is read.
  waitFor([] { return false; }, 200);
  EXPECT_EQ(f.model->restored(), QStringLiteral("Editor"));
  EXPECT_FALSE(f.model->undoFailed());
}

// "… est de retour" stays while it is true, and goes once what it reports has changed: a change
// announced for the applications, or a reading after the one the undo started.
TEST(Uninstall, UndoOutcomeGoesOnceWhatItReportsChanged) {
  for (const bool announced : {true, false}) {
    Flow f;
    f.prepare(QStringLiteral("Editor"));
    f.uninstall();
    f.revert();
    ASSERT_EQ(f.model->restored(), QStringLiteral("Editor")) << announced;
    if (announced) {
      // Needs no wait, because the announcement drops the outcome before it returns.
      f.model->markStale();
    } else {
      // The reading started by the undo ended inside revert(), so this is the next one, and the
      // outcome must not outlast it.
      f.model->load();
      f.settled();
    }
    EXPECT_FALSE(f.model->restored()) << announced;
    EXPECT_FALSE(f.model->undoFailed()) << announced;
  }
}

TEST(Uninstall, WaitAndCloseKeepTheirTimeLimits) {
  QElapsedTimer clock;
  clock.start();
  // The limit is 5 seconds and the pause between checks 1 second. Returning within 500 ms shows
  // that the condition is tested before the first pause.
  EXPECT_TRUE(AppsModel::wait(5, 1, [] { return true; }));
  EXPECT_LT(clock.elapsed(), 500);

  clock.restart();
  int checks = 0;
  // The count is never negative, so the wait runs to its limit while counting the checks. 0.3 s in
  // steps of 0.05 s allows about six, and asking for three leaves room for a slow machine.
  EXPECT_FALSE(AppsModel::wait(0.3, 0.05, [&] { return ++checks < 0; }));
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_GE(checks, 3);

  Tree t;
  const InstalledApp editor = record(t.app(QStringLiteral("Editor")), QStringLiteral("Editor"), QStringLiteral("com.acme.Editor"));
  t.sys->endOnQuit = false;
  t.sys->run(5, editor.url, editor.bundleID);
  // A link to the bundle is the same application; one running from inside it is not.
  QFile::link(editor.url, t / QStringLiteral("Linked.app"));
  t.sys->run(6, t / QStringLiteral("Linked.app"), editor.bundleID);
  t.sys->run(7, editor.url + QStringLiteral("/Contents/Helpers/Tool.app"), QStringLiteral("com.acme.Tool"));
  // Processes 5 and 6 count, the second through the link. Process 7 runs from a bundle inside
  // Editor.app and is left out.
  EXPECT_EQ(AppsModel::running(editor, t.env).size(), 2);
  clock.restart();
  // With a limit of zero the processes are still asked to quit and checked once, but nothing is
  // waited for.
  EXPECT_FALSE(AppsModel::closeAndWait(editor, 0, t.env));
  EXPECT_LT(clock.elapsed(), 90);  // no sleep at a limit of zero
  EXPECT_EQ(t.sys->quitAsked, (QSet<qint64>{5, 6}));
  // The same two processes now obey, so a second attempt ends them within its limit.
  t.sys->endOnQuit = true;
  EXPECT_TRUE(AppsModel::closeAndWait(editor, 2, t.env));
  EXPECT_TRUE(AppsModel::running(editor, t.env).isEmpty());
}

TEST(Uninstall, ThisMachineSeesAndPolitelyQuitsABundleProcess) {
  QTemporaryDir tmp;
  const QString bundle = tmp.path() + QStringLiteral("/Sleeper.app");
  file(bundle + QStringLiteral("/Contents/Info.plist"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
       "<key>CFBundleIdentifier</key><string>org.example.Sleeper</string></dict></plist>\n");
  const QString exe = bundle + QStringLiteral("/Contents/MacOS/Sleeper");
  QDir().mkpath(QFileInfo(exe).path());
  // A copy of a real program inside the bundle gives a process whose executable path leads back to
  // Sleeper.app.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcess p;
  // Thirty seconds outlasts the checks, so an earlier end can only come from the quit request.
  p.start(exe, {QStringLiteral("30")});
  // Some systems forbid running programs from the temporary folder. The test is then skipped and
  // not counted as a failure.
  if (!p.waitForStarted(5000)) GTEST_SKIP() << "cannot run programs from the temporary folder";

  const AppsEnv env = AppsEnv::system();
  const InstalledApp app = record(bundle, QStringLiteral("Sleeper"), QStringLiteral("org.example.Sleeper"));
  const QList<RunningApp> found = AppsModel::running(app, env);
  // Stops unless exactly one process was found, since the checks below read the first element.
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.first().pid, p.processId());
  EXPECT_EQ(found.first().bundleID, QStringLiteral("org.example.Sleeper"));
  EXPECT_FALSE(env.hasEnded(found.first()));
  // The quit request is SIGTERM; the child left as a zombie counts as ended.
  EXPECT_TRUE(AppsModel::closeAndWait(app, 5, env));
  p.waitForFinished(5000);
  // QProcess reports a death by signal as CrashExit, so this shows that the signal ended the
  // program and not its own thirty seconds.
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
  EXPECT_TRUE(AppsModel::running(app, env).isEmpty());
}
