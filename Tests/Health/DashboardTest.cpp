// The optimisation screen in each stage, its summary and review sheet, and the activity page,
// built offscreen from fake engine and model states.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include "BoostSupport.h"
#include "Core/Demo.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/Changes.h"
#include "Core/I18n.h"
#include "Core/Navigation.h"
#include "Core/ScanActivity.h"
#include "Health/ActiviteVue.h"
#include "Health/BilanParts.h"
#include "Health/BilanVue.h"
#include "Health/BoostView.h"
#include "Health/ExamenVue.h"
#include "Health/Famille.h"
#include "Kit/Decor.h"
#include "Kit/KitKeys.h"
#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Sheet.h"
#include "Kit/Symbols.h"
#include "Kit/TextLine.h"
#include "Kit/Theme.h"
#include "Updates/UpdatesModel.h"
#include "Updates/UpdatesTestSupport.h"

using namespace healthtest;

namespace {
constexpr qint64 MB = 1'000'000;

// Enabled as well as broken, since an agent already switched off would not be offered for
// switching off.
BackgroundAgent broken(const char* id) {
  BackgroundAgent a;
  a.id = QString::fromLatin1(id);
  a.plist = a.id + QStringLiteral(".plist");
  a.enabled = true;
  a.state = {BackgroundAgent::State::broken, 78};
  return a;
}

AppUpdate update(const char* name) {
  AppUpdate u;
  u.name = QString::fromLatin1(name);
  u.installed = QStringLiteral("1");
  u.available = QStringLiteral("2");
  return u;
}

// Records the screens asked for through glimboGo while it lives.
struct GoSpy {
  // The connection has no receiver object, so Qt would not end it when the spy is destroyed. The
  // handle is kept so that the destructor can do it.
  GoSpy() {
    c = QObject::connect(&Navigation::shared(), &Navigation::glimboGo, [this](Section s) { asked << Sections::raw(s); });
  }
  // The navigation object is shared and outlives the spy: without this, the next signal would
  // write into a list that no longer exists.
  ~GoSpy() { QObject::disconnect(c); }
  QStringList asked;
  QMetaObject::Connection c;
};

}  // namespace

// ---- Families ----

TEST(Famille, RawValuesAndMembership) {
  EXPECT_EQ(Familles::all(), (QList<Famille>{Famille::inutiles, Famille::doublons, Famille::vitesse, Famille::applications,
                                             Famille::gros}));
  // The raw text must lead back to the same family, so that a stored or transmitted value can be
  // read again.
  for (Famille f : Familles::all()) EXPECT_EQ(Familles::fromRaw(Familles::raw(f)), f);
  // Matching is exact: the visible title, another case, an empty text and a trailing space are
  // refused, not corrected.
  for (const char* other : {"Gros fichiers", "GROS", "", "gros "}) EXPECT_FALSE(Familles::fromRaw(QString::fromUtf8(other))) << other;

  // Every kind of line belongs to exactly one family, and applications holds none.
  using S = Boost::Simple;
  const QList<std::pair<Boost::Genre, Famille>> kinds = {
      {Boost::App{}, Famille::vitesse},        {Boost::Nav{}, Famille::inutiles},
      {Boost::Fichiers{}, Famille::inutiles},  {Boost::Machine{}, Famille::gros},
      {S::inutiles, Famille::inutiles},        {S::doublons, Famille::doublons},
      {S::dev, Famille::inutiles},             {S::ia, Famille::inutiles},
      {S::corbeille, Famille::inutiles},       {S::panne, Famille::vitesse},
      {S::acces, Famille::inutiles},           {S::regarder, Famille::gros},
  };
  // Twelve kinds against five families make 60 checks, so a kind claimed by two families fails
  // just as one claimed by none. No kind has applications as its home, which is how that family is
  // shown to stay empty.
  for (const auto& [genre, home] : kinds)
    for (Famille f : Familles::all()) EXPECT_EQ(Familles::contient(f, genre), f == home) << Familles::raw(f).toStdString();
}

// ---- The summary view ----

class Dashboard : public BoostFixture {
 protected:
  // The base set-up must come first: it creates the models whose addresses are gathered here. The
  // gathered pointers do not own anything.
  void SetUp() override {
    BoostFixture::SetUp();
    updates = std::make_unique<UpdatesModel>(UpdatesEnv{});
    models = BilanModeles{cleaner.get(), files.get(), startup.get(), updates.get()};
  }
  // The flag is global and several screen tests turn it on. Clearing it here also covers a test
  // that an ASSERT ends early.
  void TearDown() override { Snapshot::active = false; }

  // Scanners done, with junk of 150 + 10 MB (50 unticked), code caches of 7 MB, a broken agent,
  // an old download of 5 MB and a large file of 3 MB.
  void fill() {
    const QString c = home + QStringLiteral("/.cache/");
    cleaner->setCategories({
        category("caches", CleanMode::delete_, {item(write(c + "a"), 100 * MB), item(write(c + "b"), 50 * MB, false)}),
        category("logs", CleanMode::delete_, {item(write(c + "log"), 10 * MB)}),
        category("dev", CleanMode::delete_, {item(write(c + "dev"), 7 * MB)}),
    });
    // The phase has to be ready for the junk family to count as finished; setting categories alone
    // does not do that.
    cleaner->setPhase({Cleaner::Phase::ready});
    startup->setAgents({broken("a.broken")});
    startup->setLastScan(QDateTime::currentDateTime());
    // The limit of 1 MB keeps small.txt out of the large files. old.iso is above it too, so it
    // counts as a large file while the analysis is shown but moves to the junk family in the plan.
    files->setThreshold(MB);
    BigFile old = listed(home + "/Downloads/old.iso", 5 * MB);
    old.oldDownload = true;
    files->setFiles({listed(home + "/Videos/big.mkv", 3 * MB), old, listed(home + "/small.txt", 10)});
    files->setScanned(true);
  }

  // analyse chooses between the progress tiles and the summary cards. The view refers to the
  // engine and the models, so the caller has to drop it before they go.
  std::unique_ptr<BilanVue> view(bool analyse) {
    auto v = std::make_unique<BilanVue>(analyse, *boost, models, nullptr);
    v->resize(860, 640);
    v->show();
    return v;
  }

  std::unique_ptr<UpdatesModel> updates;
  BilanModeles models;
  testsupport::SourceWording french;
};

TEST_F(Dashboard, FamilyStatesFollowTheScanners) {
  make();
  struct Case {
    Cleaner::Phase::Kind phase;
    bool finished;
  };
  // Cleaning counts as unfinished just like scanning: the list of junk is still changing during
  // both.
  for (const Case& c : {Case{Cleaner::Phase::idle, false}, Case{Cleaner::Phase::scanning, false},
                        Case{Cleaner::Phase::cleaning, false}, Case{Cleaner::Phase::ready, true}, Case{Cleaner::Phase::done, true}}) {
    cleaner->setPhase({c.phase});
    EXPECT_EQ(BilanVue::fini(Famille::inutiles, models), c.finished) << int(c.phase);
  }
  // Nothing scanned yet: the updates check is not running, so applications counts as done.
  cleaner->setPhase({Cleaner::Phase::scanning});
  files->setScanning(true);
  startup->setLoading(true);
  // Several families are busy at once, but one is shown as being worked on: the first unfinished
  // one in the order of the families. The others, such as duplicates, are shown as waiting.
  EXPECT_EQ(BilanVue::enCours(true, models), Famille::inutiles);
  EXPECT_EQ(BilanVue::etat(Famille::doublons, true, models), BilanVue::Etat::attente);
  EXPECT_EQ(BilanVue::etat(Famille::applications, true, models), BilanVue::Etat::fini);
  // Outside the analysis the scanners no longer matter: the same busy models give a finished
  // state.
  EXPECT_EQ(BilanVue::etat(Famille::doublons, false, models), BilanVue::Etat::fini);
  EXPECT_FALSE(BilanVue::enCours(false, models));
  EXPECT_EQ(BilanVue::finies(models), 1);
}

TEST_F(Dashboard, AnalysisViewMovesOnAsFamiliesFinish) {
  make();
  cleaner->setPhase({Cleaner::Phase::scanning});
  files->setScanning(true);
  startup->setLoading(true);
  updates->loadDemo({}, {});  // a check that read every application and found nothing
  // The activity is shared by the whole program, so files recorded by an earlier test would change
  // the count expected below.
  ScanActivity::shared().reset();
  auto v = view(true);
  EXPECT_EQ(v->phrase()->text(), QStringLiteral("Je cherche les fichiers inutiles…"));
  EXPECT_EQ(v->chemin()->text(), QStringLiteral(" "));  // keeps the box's height
  // Applications is the one family already finished, since its check is not running.
  EXPECT_EQ(v->progres()->text(), QStringLiteral("1 recherches sur 5 terminées"));
  EXPECT_EQ(v->valeurPastille(Famille::inutiles)->text(), QStringLiteral("En cours"));
  EXPECT_EQ(v->valeurPastille(Famille::applications)->text(), QStringLiteral("À jour"));

  // The path and count are polled, not published.
  ScanActivity::shared().record(home + QStringLiteral("/Videos/big.mkv"));
  // The view picks this up on its own timer, so the test has to wait; reading the text straight
  // away would still show the old one.
  EXPECT_TRUE(testsupport::waitFor([&] { return v->compte()->text() == QStringLiteral("1 fichiers examinés"); }, 3000));
  EXPECT_TRUE(v->chemin()->text().endsWith(QStringLiteral("big.mkv")));

  fill();
  // fill() finished the junk scan and marked the files as scanned, but it leaves these two flags,
  // which would still hold back duplicates, large files and speed.
  files->setScanning(false);
  startup->setLoading(false);
  // Every family finished but the engine not ready yet.
  EXPECT_EQ(v->phrase()->text(), QStringLiteral("Je termine l'analyse…"));
  EXPECT_EQ(v->progres()->text(), QStringLiteral("5 recherches sur 5 terminées"));
  // The junk preview gives what the run would remove (the 50 MB left unticked stay), the figure
  // the summary's card then shows; large files count old downloads.
  EXPECT_EQ(v->valeurPastille(Famille::inutiles)->text(), Fmt::bytes(110 * MB));
  boost->construire();
  // The same family is worked out in two ways, from the scanner before the plan exists and from
  // the plan's lines afterwards. Both must give 110 MB, or the figure would jump when the summary
  // appears.
  EXPECT_EQ(BilanVue::resume(Famille::inutiles, Familles::lignes(Famille::inutiles, boost->lignes()), *boost, models).first,
            v->valeurPastille(Famille::inutiles)->text());
  EXPECT_EQ(v->valeurPastille(Famille::doublons)->text(), QStringLiteral("Aucun"));
  EXPECT_EQ(v->valeurPastille(Famille::vitesse)->text(), QStringLiteral("1 panne"));
  // 3 MB of film plus the 5 MB old download. The summary's card later shows 3 MB, because the plan
  // puts the download in the junk family.
  EXPECT_EQ(v->valeurPastille(Famille::gros)->text(), Fmt::bytes(8 * MB));
}

TEST_F(Dashboard, SummaryFollowsTheTicksOfTheReviewSheet) {
  make();
  fill();
  boost->construire();
  // The stage is set by hand: the lines are already built and no analysis is needed to show the
  // summary.
  boost->setEtape(Boost::Etape::pret);
  auto v = view(false);
  // Ticked by default: junk (110 MB) and the broken agent; the family also holds code caches and
  // the old download, unticked.
  EXPECT_EQ(v->titre()->text(), QStringLiteral("%1 sélectionnés").arg(Fmt::bytes(110 * MB)));
  // Reads the card afresh at each call, so the same expression can be used before and after a
  // tick.
  auto card = [&](Famille f) { return std::make_pair(v->carte(f)->chiffre(), v->carte(f)->legende()); };
  // 110 MB of junk, 7 MB of code caches and 5 MB of old download make the 122 MB found. The 50 MB
  // left unticked in the cleaner are not part of it.
  const QString trouves = QStringLiteral("Sur %1 trouvés").arg(Fmt::bytes(122 * MB));
  EXPECT_EQ(card(Famille::inutiles), std::make_pair(Fmt::bytes(110 * MB), trouves));
  EXPECT_EQ(card(Famille::vitesse), std::make_pair(QStringLiteral("1 panne"), QStringLiteral("Seront coupées")));
  EXPECT_EQ(card(Famille::doublons), std::make_pair(QStringLiteral("Rien"), QStringLiteral("Tout va bien")));
  // Only the large file that is neither old nor unpacked counts on the card.
  EXPECT_EQ(card(Famille::gros), std::make_pair(Fmt::bytes(3 * MB), QStringLiteral("À examiner, hors sélection")));
  // With no duplicates and no updates there is nothing behind these two cards, so they must not
  // look as if they could be opened.
  EXPECT_FALSE(v->carte(Famille::doublons)->ouvrable());
  EXPECT_FALSE(v->carte(Famille::applications)->ouvrable());

  // A plain card does nothing when clicked.
  v->carte(Famille::doublons)->click();
  EXPECT_FALSE(v->examen());

  v->carte(Famille::inutiles)->click();
  ASSERT_EQ(v->examen(), Famille::inutiles);
  ExamenVue* sheet = v->feuille();
  ASSERT_TRUE(sheet);
  QStringList ids;
  for (LigneVue* l : sheet->lignes()) ids << l->id();
  EXPECT_EQ(ids, (QStringList{"inutiles", "dev", "vieux"}));
  LigneVue* dev = sheet->lignes().at(1);
  EXPECT_EQ(dev->valeurAccessible(), QStringLiteral("Décoché"));
  // One click has to reach the line, the card and the title together: 110 + 7 = 117 MB, while the
  // amount found stays at 122.
  dev->click();
  EXPECT_TRUE(dev->oui());
  EXPECT_EQ(dev->valeurAccessible(), QStringLiteral("Coché"));
  EXPECT_EQ(card(Famille::inutiles), std::make_pair(Fmt::bytes(117 * MB), trouves));
  EXPECT_EQ(v->titre()->text(), QStringLiteral("%1 sélectionnés").arg(Fmt::bytes(117 * MB)));
  // Adding the last 5 MB selects everything found, 122 of 122 MB, so the legend drops the
  // comparison.
  sheet->lignes().at(2)->click();
  EXPECT_EQ(card(Famille::inutiles), std::make_pair(Fmt::bytes(122 * MB), QStringLiteral("Sélectionnés")));
  // Twice leaves a line as it was.
  dev->click();
  EXPECT_FALSE(dev->oui());

  // Untick everything: nothing selected, the button off; the broken agent alone (0 bytes) turns it on.
  for (LigneVue* l : sheet->lignes())
    if (l->oui()) l->click();
  // The broken agent belongs to the speed family, so its line is not on this sheet and has to be
  // unticked through the engine.
  boost->setOui(QStringLiteral("panne"), false);
  EXPECT_EQ(v->titre()->text(), QStringLiteral("Rien de sélectionné"));
  EXPECT_EQ(v->sousTitre()->text(), QStringLiteral("Ouvre une carte pour choisir ce qui part."));
  EXPECT_EQ(card(Famille::inutiles), std::make_pair(Fmt::bytes(122 * MB), QStringLiteral("À examiner, hors sélection")));
  EXPECT_FALSE(v->boutonOptimiser()->isEnabled());
  // The title counts bytes and stays the same, but the button looks at whether any line is ticked.
  // Relying on bytes for both would make it impossible to run for the agent alone.
  boost->setOui(QStringLiteral("panne"), true);
  EXPECT_EQ(v->titre()->text(), QStringLiteral("Rien de sélectionné"));
  EXPECT_TRUE(v->boutonOptimiser()->isEnabled());

  sheet->boutonFermer()->click();
  EXPECT_FALSE(v->examen());
  // The closed sheet is destroyed later, through a posted event. Nothing runs the event loop here,
  // so those events are delivered by hand before checking that it is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(v->feuille());
}

TEST_F(Dashboard, LinkLinesCloseTheSheetAndOpen) {
  auto e = env();
  int shown = 0;
  // Counts the calls instead of opening a screen, so the test can tell that the link was followed
  // exactly once.
  e.showLargeFiles = [&shown] { ++shown; };
  make(e);
  fill();
  boost->construire();
  boost->setEtape(Boost::Etape::pret);
  auto v = view(false);
  v->carte(Famille::gros)->click();
  ASSERT_TRUE(v->feuille());
  ASSERT_EQ(v->feuille()->lignes().size(), 1);
  LigneVue* regarder = v->feuille()->lignes().first();
  EXPECT_TRUE(regarder->lien());
  // A link has no tick, so it must not be read out as ticked or unticked.
  EXPECT_TRUE(regarder->valeurAccessible().isEmpty());
  regarder->click();
  EXPECT_FALSE(v->examen());
  EXPECT_EQ(shown, 1);
}

// Opened from the keyboard, the review sheet starts on its button, Tab goes round its own
// controls only, and Escape gives the keyboard back to the card that opened it.
TEST_F(Dashboard, TheReviewSheetKeepsTheKeyboard) {
  KeyFocus::install();  // as the main window does
  make();
  fill();
  boost->construire();
  boost->setEtape(Boost::Etape::pret);
  auto v = view(false);
  v->activateWindow();
  QApplication::setActiveWindow(v.get());
  // Qt reports a focused widget only for the active window, so the focus checks below mean nothing
  // until this wait has succeeded.
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  CarteFamille* card = v->carte(Famille::inutiles);
  // Arriving by Tab and opening with Return keeps the whole path on the keyboard, which is what
  // gives the sheet a card to return to.
  card->setFocus(Qt::TabFocusReason);
  QTest::keyClick(card, Qt::Key_Return);
  ExamenVue* sheet = v->feuille();
  ASSERT_TRUE(sheet);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), sheet->boutonFermer());
  // The three lines plus the closing button make 4 stops. Eight presses go round twice, so a way
  // out after the last control would be noticed.
  const qsizetype stops = sheet->lignes().size() + 1;
  for (qsizetype i = 0; i < 2 * stops; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << "Tab left the sheet at press " << i + 1;
  }
  // The key goes to the control that has the focus, not to the sheet itself, so it must also work
  // from inside.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(v->examen());
  EXPECT_EQ(QApplication::focusWidget(), card);
}

TEST_F(Dashboard, ApplicationsCardGoesToTheUpdatesScreen) {
  make();
  fill();
  boost->construire();
  updates->loadDemo({update("Editor"), update("Viewer")}, {});
  auto v = view(false);
  CarteFamille* apps = v->carte(Famille::applications);
  EXPECT_TRUE(apps->ouvrable());
  EXPECT_EQ(apps->chiffre(), QStringLiteral("2 mises à jour"));
  EXPECT_EQ(apps->legende(), QStringLiteral("Hors sélection"));
  // The spy starts just before the click, so the list holds this request alone.
  GoSpy go;
  apps->click();
  EXPECT_EQ(go.asked, QStringList{"updates"});
  // This card leads to another screen, so it must not open the review sheet as the junk card does.
  EXPECT_FALSE(v->examen());
}

TEST_F(Dashboard, SpeedCardTable) {
  make();
  auto ligne = [](const char* id, Boost::Genre g, bool oui) { return Boost::Ligne{id, id, id, 0, oui, g}; };
  const Boost::Ligne app = ligne("app-x", Boost::App{}, true);
  const Boost::Ligne panne = ligne("panne", Boost::Simple::panne, false);
  using R = std::pair<QString, QString>;
  EXPECT_EQ(BilanVue::resume(Famille::vitesse, {}, *boost, models), R("Rien", "Tout va bien"));
  // The wording for an app does not follow the tick: the line passed in is ticked, and the legend
  // still says it is outside the selection.
  EXPECT_EQ(BilanVue::resume(Famille::vitesse, {app}, *boost, models), R("1 app", "À fermer, hors sélection"));
  // The number of broken programs is read from the startup model. One line stands for both agents,
  // so counting lines would give 1 instead of the expected 2.
  startup->setAgents({broken("a"), broken("b")});
  // With both kinds present the broken programs take precedence, and the app is not mentioned.
  EXPECT_EQ(BilanVue::resume(Famille::vitesse, {panne, app}, *boost, models), R("2 pannes", "À vérifier, hors sélection"));
  Boost::Ligne ticked = panne;
  ticked.oui = true;
  EXPECT_EQ(BilanVue::resume(Famille::vitesse, {ticked}, *boost, models), R("2 pannes", "Seront coupées"));
  // A virtual machine no longer among the engine's finds adds nothing.
  EXPECT_EQ(BilanVue::resume(Famille::gros, {ligne("vm-/gone", Boost::Machine{"/gone"}, false)}, *boost, models),
            R(Fmt::bytes(0), "À examiner, hors sélection"));
}

// The applications card says "up to date" only for a check that read something.
TEST_F(Dashboard, ApplicationsCardNeverClaimsWhatNothingRead) {
  make();
  using R = std::pair<QString, QString>;
  const R nonVerifie{"Non vérifié", "Rien n'a pu être vérifié"};
  const R aJour{"À jour", "Tout va bien"};
  // Works on a copy of the pointers with the updates model replaced, so that the models shared by
  // the test stay as they are.
  auto card = [this](UpdatesModel* u) {
    BilanModeles m = models;
    m.updates = u;
    return BilanVue::resume(Famille::applications, {}, *boost, m);
  };
  auto tile = [this](UpdatesModel* u) {
    BilanModeles m = models;
    m.updates = u;
    return BilanVue::apercu(Famille::applications, m);
  };
  EXPECT_EQ(card(nullptr), nonVerifie);
  // A model that exists but has never scanned is treated like no model at all: having found no
  // update is not the same as having looked.
  UpdatesModel never{UpdatesEnv{}};
  EXPECT_EQ(card(&never), nonVerifie);
  EXPECT_EQ(tile(&never), QStringLiteral("Non vérifié"));

  const QString feed = QStringLiteral("https://feeds.example.org/editor.xml");
  struct Case {
    const char* name;
    std::function<void(UpdatesTest::World&)> setUp;
    R shown;
  };
  // The feed that answers offers the installed version, 1.0, so there is no update but something
  // was read. Homebrew's empty list counts in the same way. The first two rows also find no
  // update, but nothing answered, so they must not claim that the apps are up to date.
  const QList<Case> cases = {
      {"no source at all", [](UpdatesTest::World&) {}, nonVerifie},
      {"a feed that never answers",
       [&](UpdatesTest::World& w) { UpdatesTest::makeApp(w.apps, "Editor.app", {{"SUFeedURL", feed}}); }, nonVerifie},
      {"a feed that answers",
       [&](UpdatesTest::World& w) {
         UpdatesTest::makeApp(w.apps, "Editor.app", {{"SUFeedURL", feed}, {"CFBundleShortVersionString", "1.0"}});
         w.feeds.bodies.insert(feed, UpdatesTest::feedOf("1.0", {}));
       },
       aJour},
      {"Homebrew alone", [](UpdatesTest::World& w) { w.fakeBrew("echo '{\"casks\":[]}'\n"); }, aJour},
  };
  for (const Case& c : cases) {
    // Each case gets a new set of folders and feeds, or the application made for one row would
    // still be there in the next.
    UpdatesTest::World w;
    // The system's updates are counted too: here they cannot be read.
    w.env.softwareUpdate = w.dir.filePath(QStringLiteral("missing-tool"));
    c.setUp(w);
    UpdatesModel u(w.env);
    u.scan();
    // The applications and the system are checked separately and can end in either order, so both
    // have to be over before the texts are read.
    ASSERT_TRUE(UpdatesTest::waitUntil([&] { return !u.scanning() && !u.systemScanning(); })) << c.name;
    EXPECT_EQ(card(&u), c.shown) << c.name;
    EXPECT_EQ(tile(&u), c.shown.first) << c.name;
  }

  // While the first check runs, the card says so.
  UpdatesTest::World w;
  w.env.softwareUpdate = w.dir.filePath(QStringLiteral("missing-tool"));
  UpdatesTest::makeApp(w.apps, "Editor.app", {{"SUFeedURL", feed}});
  std::function<void(std::optional<QByteArray>)> pending;
  // Keeps the callback instead of calling it, which holds the check open for as long as the test
  // needs to look at the card.
  w.env.fetch = [&pending](const QUrl&, QObject*, std::function<void(std::optional<QByteArray>)> done) { pending = done; };
  UpdatesModel u(w.env);
  u.scan();
  // The request is not made before scan() returns for certain, so calling pending without this
  // wait could call an empty function.
  ASSERT_TRUE(UpdatesTest::waitUntil([&] { return bool(pending); }));
  EXPECT_EQ(card(&u), R("En cours", "Je vérifie tes apps…"));
  // An empty reply ends the check without anything having been read, so the card falls back to
  // "not checked" and not to "up to date".
  pending(std::nullopt);
  ASSERT_TRUE(UpdatesTest::waitUntil([&] { return !u.scanning() && !u.systemScanning(); }));
  EXPECT_EQ(card(&u), nonVerifie);
}

TEST(CarteFamille, VeilFollowsHoverAndPress) {
  // The first argument outweighs the second: 0.08 applies with or without it, and the two values
  // are not added together.
  EXPECT_EQ(CarteFamille::voile(false, false), 0);
  EXPECT_EQ(CarteFamille::voile(false, true), 0.04);
  EXPECT_EQ(CarteFamille::voile(true, true), 0.08);
  EXPECT_EQ(CarteFamille::voile(true, false), 0.08);
}

// ---- The optimisation screen ----

TEST(BoostViewLevel, FromUsedFraction) {
  struct Case {
    double used, y;
  };
  // The height is flat at 0.6125 up to 0.35 used, then falls in a straight line to 0.27 for a full
  // disk. 0.675 is halfway between 0.35 and 1, hence (0.6125 + 0.27) / 2 = 0.44125. Values above 1
  // are held at the full level, and so is a fraction that is not a number.
  for (const Case& c : {Case{0, 0.6125}, Case{0.35, 0.6125}, Case{0.675, 0.44125}, Case{1, 0.27}, Case{1.3, 0.27},
                        Case{std::nan(""), 0.27}})
    EXPECT_NEAR(BoostView::niveau(c.used), c.y, 1e-9) << c.used;
  // A disk used at about 35.9 % or less draws no level.
  EXPECT_GE(BoostView::niveau(0.359), 0.6075);
  // From 0.37 used the level is past the limit: 0.6125 - 0.02 × 0.3425 / 0.65 is about 0.602,
  // below 0.6075.
  EXPECT_LT(BoostView::niveau(0.37), 0.6075);
}

// Adds the whole screen around the models of the summary tests, with helpers that read it through
// the object names of its widgets.
class Screen : public Dashboard {
 protected:
  std::unique_ptr<BoostView> screen() {
    auto s = std::make_unique<BoostView>(*boost, *monitor, models);
    s->resize(1000, 800);
    s->show();
    return s;
  }
  static QString text(QWidget* w, const char* name) {
    const auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  }
  // Turns each comparison row into one line of text, its labels joined by a bar, so that order,
  // wording and number of rows are checked in one comparison.
  static QStringList rows(QWidget* w) {
    QStringList out;
    for (QWidget* row : w->findChildren<QWidget*>(QStringLiteral("comparaison"))) {
      QStringList cells;
      for (QLabel* l : row->findChildren<QLabel*>()) cells << l->text();
      out << cells.join(u'|');
    }
    return out;
  }
};

TEST_F(Screen, FirstShowingAnalysesOnceOutsideScreenshots) {
  make();
  // While pictures are being taken, showing the screen must not start an analysis, or it would
  // replace the state that a test or a picture has set up.
  Snapshot::active = true;
  {
    auto s = screen();
    EXPECT_EQ(fullScans, 0);
    EXPECT_FALSE(boost->lance());
  }
  Snapshot::active = false;
  auto s = screen();
  // The analysis has begun as soon as the screen is shown; only its end has to be waited for.
  EXPECT_EQ(fullScans, 1);
  ASSERT_TRUE(s->bilan());
  EXPECT_TRUE(s->bilan()->analyse());
  EXPECT_TRUE(testsupport::waitFor([&] { return boost->etape() == Boost::Etape::pret; }));
  EXPECT_FALSE(s->bilan()->analyse());
  s->hide();
  s->show();
  // A second screen on the same engine does not analyse again: the engine, not the screen,
  // remembers that it was started.
  auto again = screen();
  EXPECT_EQ(fullScans, 1);
}

TEST_F(Screen, WorkViewShowsTheStepAndWhatIsDone) {
  make();
  // Keeps the screen from launching an analysis over the stage set by hand.
  Snapshot::active = true;
  boost->setEtapes({L("Fichiers inutiles"), L("Doublons")}, QStringLiteral("Je coupe les programmes en panne"));
  boost->setEtape(Boost::Etape::travail);
  auto s = screen();
  EXPECT_EQ(s->etapeMontree(), Boost::Etape::travail);
  EXPECT_TRUE(s->niveauVue()->isVisible());
  // During the work the level rests at its lowest position, whatever the disk holds.
  EXPECT_DOUBLE_EQ(s->niveauVue()->y(), 0.6125);
  EXPECT_EQ(text(s->etage(), "boostGeste"), QStringLiteral("Je coupe les programmes en panne"));
  EXPECT_EQ(s->etage()->findChild<QWidget*>(QStringLiteral("boostFaits"))->findChildren<SymbolView*>().size(), 2);
  // passer() moves the current step to the finished ones before showing the new one, so the list
  // grows from 2 symbols to 3.
  boost->passer(QStringLiteral("Je mesure"));
  EXPECT_EQ(text(s->etage(), "boostGeste"), QStringLiteral("Je mesure"));
  EXPECT_EQ(s->etage()->findChild<QWidget*>(QStringLiteral("boostFaits"))->findChildren<SymbolView*>().size(), 3);
}

TEST_F(Screen, ResultTitleComparisonAndFollowUps) {
  make();
  Snapshot::active = true;
  // Exactly at the limit of 1 GB, which does not yet suggest a restart; one byte more does,
  // further down.
  state.swapUsed = 1'000'000'000;
  monitor->loadDemo(state);
  const Mesure avant{70, 100 * GB, 80, 2, 0.8};
  // The free space grows by 999,999 bytes, one short of 1 MB. That is too little to announce as a
  // gain, so the title stays neutral although the row still shows both amounts.
  Mesure apres{85, 100 * GB + 999'999, 60, 0, 0.7};
  boost->setMesures(avant, apres);
  boost->setResultats(0, 0, false);
  boost->setEtape(Boost::Etape::fini);
  auto s = screen();
  EXPECT_EQ(text(s->etage(), "boostTitreFin"), QStringLiteral("C'est fait"));
  EXPECT_EQ(text(s->etage(), "boostLibre"), QStringLiteral("Espace libre maintenant : %1").arg(Fmt::bytes(apres.libre)));
  EXPECT_EQ(rows(s->etage()),
            (QStringList{QStringLiteral("Espace libre|%1|%2").arg(Fmt::bytes(avant.libre), Fmt::bytes(apres.libre)),
                         "Disque rempli|80 %|70 %", "Note de santé|70 sur 100|85 sur 100", "Programmes en panne|2|0",
                         "Mémoire utilisée|80 %|60 %"}));
  // No gain to undo or empty, swap at exactly 1 GB: only "analyse again".
  EXPECT_FALSE(s->bouton("boostVider"));
  EXPECT_FALSE(s->bouton("boostRestaurer"));
  EXPECT_FALSE(s->bouton("boostRedemarrer"));
  // The way back to a new analysis stays whatever the run achieved.
  ASSERT_TRUE(s->bouton("boostAnalyser"));

  // One byte more than before reaches the full megabyte, and the title changes on the screen
  // already shown, without building a new one.
  apres.libre = 100 * GB + 1'000'000;
  boost->setMesures(avant, apres);
  boost->setResultats(1'000'000, 0, false);
  EXPECT_EQ(text(s->etage(), "boostTitreFin"), QStringLiteral("%1 libérés").arg(Fmt::bytes(1'000'000)));
  state.swapUsed = 1'000'000'001;
  // Loading the state again is what lets the screen learn of the new swap value; changing state
  // alone does not reach the monitor.
  monitor->loadDemo(state);
  EXPECT_TRUE(s->bouton("boostRedemarrer"));

  // No measures: the title still tells what was freed, and the card goes.
  boost->setMesures(std::nullopt, std::nullopt);
  boost->setResultats(2 * GB, GB, true);
  EXPECT_EQ(text(s->etage(), "boostTitreFin"), QStringLiteral("%1 libérés").arg(Fmt::bytes(2 * GB)));
  EXPECT_TRUE(rows(s->etage()).isEmpty());
  EXPECT_TRUE(s->bouton("boostVider"));
  EXPECT_TRUE(s->bouton("boostRestaurer"));
}

TEST_F(Screen, ComparisonRowsAndPercentages) {
  // Free space went down: no gain, a faint arrow; memory not down and no broken programs: no rows.
  const QList<BoostView::Comparaison> rows =
      BoostView::comparaisons(Mesure{80, 10 * GB, 50, 0, 0.72}, Mesure{80, 9 * GB, 55, 0, 0.725});
  // Free space, disk and score are always compared. The memory went up from 50 to 55 and there
  // were no broken programs before or after, so these two rows are left out.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_FALSE(rows[0].mieux);
  EXPECT_EQ(rows[1].avant, QStringLiteral("72 %"));
  EXPECT_EQ(rows[1].apres, QStringLiteral("73 %"));  // halves away from zero
  I18n::english = true;
  // The space before the percent sign belongs to the French form. Index 1 is the disk row.
  EXPECT_EQ(BoostView::comparaisons(Mesure{}, Mesure{0, 0, 0, 0, 0.72})[1].apres, QStringLiteral("72%"));
  I18n::english = false;
  make();
  boost->setMesures(Mesure{80, 10 * GB, 50, 0, 0.7}, Mesure{80, 9 * GB, 55, 0, 0.7});
  // 10 GB fell to 9 GB and the run removed nothing: a loss is shown as no gain, not as a negative
  // amount.
  EXPECT_EQ(BoostView::gain(*boost), 0);
  // Other programs wrote meanwhile: the gain is what the run removed, whatever the free space did.
  boost->setResultats(2 * GB, 0, false);
  EXPECT_EQ(BoostView::gain(*boost), 2 * GB);
  // The free space rose by 5 GB, but 2 GB were removed by the run. The rest came from elsewhere
  // and must not be claimed.
  boost->setMesures(Mesure{80, 10 * GB, 50, 0, 0.7}, Mesure{80, 15 * GB, 55, 0, 0.7});
  EXPECT_EQ(BoostView::gain(*boost), 2 * GB);
}

TEST_F(Screen, LevelCountsWhatTheRunLeftInTheTrash) {
  make();
  state.diskTotal = 500 * GB;
  monitor->loadDemo(state);
  boost->setMesures(Mesure{}, Mesure{80, 50 * GB, 50, 0, 0.9});
  // A disk of 500 GB with 50 GB free is 0.9 full. The 50 GB that the run moved to the Trash are
  // taken off as well, (450 - 50) / 500 = 0.8, because emptying it would free them.
  boost->setResultats(0, 50 * GB, true);
  boost->setEtape(Boost::Etape::fini);
  EXPECT_NEAR(BoostView::y(*boost, *monitor), BoostView::niveau(0.8), 1e-9);
  boost->setEtape(Boost::Etape::travail);
  EXPECT_DOUBLE_EQ(BoostView::y(*boost, *monitor), 0.6125);
}

TEST_F(Screen, EmptyingAsksAndUndoAnalysesAgain) {
  make();
  boost->setLance();  // the screen must not start an analysis of its own here
  boost->setMesures(Mesure{}, Mesure{});
  boost->setResultats(0, GB, true);
  boost->setEtape(Boost::Etape::fini);
  auto s = screen();
  QList<qint64> asked;
  bool answer = false;
  // Replaces the sheet with an immediate answer that the test can change between clicks, and notes
  // the amount each question announced.
  s->setDemande([&](qint64 bytes, std::function<void(bool)> reply) {
    asked << bytes;
    reply(answer);
  });
  s->bouton("boostVider")->click();
  EXPECT_EQ(asked, QList<qint64>{GB});
  EXPECT_FALSE(boost->occupe());  // "Garder" changes nothing
  EXPECT_EQ(boost->enCorbeille(), GB);
  answer = true;
  s->bouton("boostVider")->click();
  // Emptying goes on after the click, so the test waits until the engine is free and the amount
  // left is zero.
  EXPECT_TRUE(testsupport::waitFor([&] { return !boost->occupe() && boost->enCorbeille() == 0; }));
  EXPECT_FALSE(s->bouton("boostVider"));

  // Nothing is left in the Trash, but the result is still marked as undoable, which is enough for
  // the restore button to be offered.
  boost->setResultats(0, 0, true);
  s->bouton("boostRestaurer")->click();
  EXPECT_TRUE(testsupport::waitFor([&] { return s->bilan() != nullptr; }));
  // The undo changes what is on disk, so the old plan is dropped and one new analysis takes its
  // place.
  EXPECT_EQ(fullScans, 1);
}

TEST_F(Screen, EmptyingMovedItemsIsAskedInTheSheet) {
  make();
  boost->setLance();
  boost->setMesures(Mesure{}, Mesure{});
  boost->setResultats(0, GB, true);
  boost->setEtape(Boost::Etape::fini);
  auto s = screen();
  // Checks the open sheet before pressing, so both the refusal and the acceptance verify its title
  // and its first focus. An ASSERT here ends the lambda, not the test.
  auto press = [&s](int index) {
    Sheet* sheet = Sheet::openIn(s.get());
    ASSERT_NE(sheet, nullptr);
    auto* title = sheet->findChild<QLabel*>(QStringLiteral("confirmationTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Vider les éléments rangés ?"));
    // For good: the keyboard starts on "Garder".
    EXPECT_EQ(sheet->window()->focusWidget(), sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton0")));
    sheet->findChild<QAbstractButton*>(QStringLiteral("confirmationButton%1").arg(index))->click();
  };
  s->bouton("boostVider")->click();
  press(0);  // "Garder"
  EXPECT_FALSE(boost->occupe());
  EXPECT_EQ(boost->enCorbeille(), GB);
  s->bouton("boostVider")->click();
  press(1);  // "Vider"
  // The answer starts an emptying that finishes later, hence the wait, whereas the refusal above
  // can be checked straight away.
  EXPECT_TRUE(testsupport::waitFor([&] { return !boost->occupe() && boost->enCorbeille() == 0; }));
}

// ---- The activity page ----

class Activite : public BoostFixture {
 protected:
  void SetUp() override {
    BoostFixture::SetUp();
    // The stored score outlives a single test, and the tests that expect "right now" need it to be
    // absent.
    QSettings().remove(QStringLiteral("premiereNote"));
  }
  std::unique_ptr<ActiviteVue> page() {
    auto p = std::make_unique<ActiviteVue>(*journal, *monitor, startup.get());
    p->resize(900, 700);
    p->show();
    return p;
  }
  // Each entry gets its own id, so that two entries made in the same moment remain distinct.
  // Without items there is nothing that could be put back.
  static JournalEntry entry(JournalEntry::Kind kind, qint64 freed, QList<JournalEntry::Item> items = {}) {
    JournalEntry e;
    e.id = QUuid::createUuid();
    e.date = QDateTime::currentDateTime();
    e.kind = kind;
    e.freed = freed;
    e.items = items;
    return e;
  }
  testsupport::SourceWording french;
};

TEST_F(Activite, EmptyJournal) {
  auto p = page();
  EXPECT_EQ(p->titre()->text(), QStringLiteral("Rien de traité pour l'instant"));
  ASSERT_TRUE(p->bouton());
  EXPECT_EQ(p->texte("nettoyagesValeur"), QStringLiteral("0"));
  EXPECT_EQ(p->texte("santeDetail"), QStringLiteral("En ce moment"));
  EXPECT_TRUE(p->texte("liberes").isEmpty());  // no breakdown
  GoSpy go;
  p->bouton()->click();
  // With an empty journal the button sends the user to the optimisation screen; a filled journal
  // shows no button.
  EXPECT_EQ(go.asked, QStringList{"dashboard"});
}

TEST_F(Activite, FilledJournalSplitsWhatCanStillComeBack) {
  // 1 GB of duplicates still restorable from the Trash, 2 GB of cleanups gone for good, and two
  // entries that do not count: one put back as a whole and one of kind "restore".
  // Put back only goes into the home folder: the copy lives in the test's own home.
  const QString original = write(Disk::home() + QStringLiteral("/Documents/copy.bin"), 8192);
  // The file really goes to the Trash, because the page checks whether it can still come back. The
  // place it received there is needed for the item below.
  const std::optional<Moved> moved = Disk::trashKeepingTrace(original);
  ASSERT_TRUE(moved);
  // The size is declared as 1 GB while the file holds 8192 bytes: the page adds up what the
  // journal says. The identifier is taken from the file in the Trash, the one that would be put
  // back.
  JournalEntry::Item inTrash{original, moved->inTrash, GB, Journal::fileID(moved->inTrash), std::nullopt};
  JournalEntry restored = entry(JournalEntry::Kind::file, 5 * GB);
  // Being put back as a whole takes the entry out of the sums, so its 5 GB must not appear
  // anywhere.
  restored.restoredAt = QDateTime::currentDateTime();
  journal->setEntries({entry(JournalEntry::Kind::duplicates, GB, {inTrash}), entry(JournalEntry::Kind::cleanup, 2 * GB),
                       restored, entry(JournalEntry::Kind::restore, 7 * GB)});
  QSettings().setValue(QStringLiteral("premiereNote"), 61);
  auto p = page();
  // 1 GB of duplicates and 2 GB of cleanup make 3 GB. The 5 GB put back and the 7 GB of the
  // "restore" entry are left out, which also gives the count of 2.
  EXPECT_EQ(p->titre()->text(), QStringLiteral("%1 traités").arg(Fmt::bytes(3 * GB)));
  EXPECT_FALSE(p->bouton());
  EXPECT_EQ(p->texte("nettoyagesValeur"), QStringLiteral("2"));
  EXPECT_EQ(p->texte("santeDetail"), QStringLiteral("Au début : 61"));
  // The 3 GB are split in two ways: by whether they can come back, 2 GB gone and 1 GB in the
  // Trash, and by origin, 2 GB of junk and 1 GB of duplicates.
  EXPECT_EQ(p->texte("liberes"), Fmt::bytes(2 * GB));
  EXPECT_EQ(p->texte("corbeille"), Fmt::bytes(GB));
  EXPECT_EQ(p->texte("inutiles"), Fmt::bytes(2 * GB));
  EXPECT_EQ(p->texte("doublons"), Fmt::bytes(GB));
  EXPECT_EQ(p->texte("appsEtFichiers"), QStringLiteral("Rien"));

  // The Trash emptied: nothing can come back, which the page sees when it appears again.
  ASSERT_TRUE(QFile::remove(moved->inTrash));
  // Deleting the file sends the page no signal; hiding and showing it makes it look again.
  p->hide();
  p->show();
  EXPECT_EQ(p->texte("corbeille"), QStringLiteral("Rien"));
  // The duplicates can no longer come back, so their 1 GB moves to the freed side: 2 + 1 = 3 GB.
  // The total treated does not change.
  EXPECT_EQ(p->texte("liberes"), Fmt::bytes(3 * GB));
}

TEST_F(Activite, FirstScoreMustBeAnInteger) {
  // 61.5 is the delicate case: a plain conversion to an integer would accept it and show a score
  // that was never stored.
  for (const QVariant& v : {QVariant(QStringLiteral("abc")), QVariant(61.5)}) {
    QSettings().setValue(QStringLiteral("premiereNote"), v);
    EXPECT_FALSE(ActiviteVue::premiereNote()) << v.toString().toStdString();
  }
  QSettings().setValue(QStringLiteral("premiereNote"), 42);
  EXPECT_EQ(ActiviteVue::premiereNote(), 42);
}

TEST_F(Activite, LevelFollowsTheDisk) {
  struct Case {
    qint64 free;
    double y;
  };
  // 500 GB disk: 80 % free shows no level, full fills up to 27 %.
  for (const Case& c : {Case{400 * GB, 0.6125}, Case{0, 0.27}}) {
    // With 400 GB free out of 500, a fraction of 0.2 is used, below the 0.35 where the level
    // begins to rise. With nothing free the fraction is 1, the full level.
    state.diskFree = c.free;
    monitor->loadDemo(state);
    auto p = page();
    EXPECT_NEAR(p->niveauVue()->y(), c.y, 1e-9);
  }
}

// The applications' figure reads whole, in both languages, on the narrowest window: on a summary
// card at its 28-point size (a little smaller at most), and on an analysis tile.
TEST(CarteFamille, UpdateCountsReadWholeOnTheNarrowestWindow) {
  // The smallest window less the sidebar and the stage's margins.
  constexpr int narrowest = 1040 - 232 - 2 * 24;
  // The narrowest content is 1040 - 232 - 48 = 760 pixels wide. Less 24 pixels of gaps, shared by
  // three cards, that leaves 245 each.
  const int card = (narrowest - 24) / 3;
  // Five tiles with four gaps of 12: (760 - 48) / 5 = 142, and 118 once the margins on both sides
  // are taken off. This is the tightest place the figure has to fit.
  const int tileText = (narrowest - 4 * 12) / 5 - 2 * 12;
  for (const bool english : {false, true}) {
    I18n::english = english;
    for (const qint64 n : {qint64(157), qint64(1234)}) {
      const QString figure = L("%@ mises à jour", n);
      SCOPED_TRACE(figure.toStdString());
      const auto [font, shown] = CarteFamille::chiffreAffiche(figure, card);
      // An elided text would differ from the original, so equality proves that the figure is shown
      // whole.
      EXPECT_EQ(shown, figure) << "card";
      // The text may shrink to 0.8 of its 28 pixels, 22.4, rounded to 22; one pixel of tolerance
      // makes 21 the smallest size accepted.
      EXPECT_GE(font.pixelSize(), qRound(0.8 * 28) - 1);
      EXPECT_EQ(TexteAjuste::fit(figure, Theme::font(17, Theme::semibold), 0.8, tileText).second, figure) << "tile";
    }
  }
  I18n::english = false;
  // Draws the card to a picture only when a folder is given through the environment. It is for
  // looking at and checks nothing.
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    CarteFamille c(Familles::titre(Famille::applications), Familles::image(Famille::applications));
    c.set(L("%@ mises à jour", 157), L("Hors sélection"), true);
    c.resize(card, CarteFamille::hauteur);
    // Twice the size in pixels with a matching ratio, so the card keeps its layout but is drawn in
    // finer detail.
    QPixmap pm(c.size() * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::black);
    c.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    pm.save(dir + QStringLiteral("/dashboard-apps-card.png"));
  }
}

// Coming back to the screen never analyses: after a change announced elsewhere and past the age
// of every reading, a plan keeps its ticks and runs as ticked (what changed since stays), and a
// run's result keeps its comparison and its undo. Only F5 ("Analyser à nouveau") or an undo
// analyses again.
TEST_F(Screen, APlanAndAResultStayUntilTheUserAnalysesAgain) {
  fill();
  make();
  // Releases the clock when the test ends, including when an ASSERT returns early; a clock left
  // fixed would affect the tests that follow.
  struct Released {
    ~Released() { Clock::release(); }
  } released;
  auto s = screen();
  ASSERT_TRUE(testsupport::waitFor([&] { return boost->etape() == Boost::Etape::pret && !boost->occupe(); }));
  ASSERT_EQ(fullScans, 1);
  int minutes = 0;
  // Imitates a visit to another screen that changed things. The minutes add up, so the second
  // visit is set 62 minutes ahead and not 31 again, which keeps the clock moving forward. Events
  // are processed while hidden and after returning, so that a delayed new analysis would have its
  // chance to start.
  auto elsewhereThenBack = [&] {
    s->hide();
    Changes::announce(Changes::files | Changes::trash | Changes::apps | Changes::startup);
    minutes += 31;
    Clock::fix({QDateTime::currentDateTime().addSecs(minutes * 60), {}});
    QCoreApplication::processEvents();
    s->show();
    QCoreApplication::processEvents();
  };
  auto ticked = [&] {
    QStringList out;
    for (const Boost::Ligne& l : boost->lignes())
      if (l.oui) out << l.id;
    return out;
  };

  tick({"inutiles", "dev", "panne"});
  // The code cache is replaced by another program after the analysis; the junk is not.
  const QString c = home + QStringLiteral("/.cache/");
  // Writing under another name and renaming leaves a different file at the same path. The path
  // alone would not reveal the change, so this shows that the run compares more than that.
  write(c + "dev.new", 8192);
  ASSERT_TRUE(QFile::remove(c + "dev"));
  ASSERT_TRUE(QFile::rename(c + "dev.new", c + "dev"));
  elsewhereThenBack();
  EXPECT_EQ(fullScans, 1) << "the plan is not analysed again";
  EXPECT_EQ(boost->etape(), Boost::Etape::pret);
  EXPECT_EQ(ticked(), (QStringList{"inutiles", "dev", "panne"})) << "the user's ticks stay";

  // The age of the plan does not stop the run. Its protection works file by file instead: the
  // unchanged junk goes, and the replaced cache stays even though its line is ticked.
  ASSERT_TRUE(ran()) << "the old plan runs as ticked";
  EXPECT_EQ(fullScans, 1);
  EXPECT_FALSE(QFile::exists(c + "a"));
  EXPECT_TRUE(QFile::exists(c + "dev")) << "what changed since the scan is left";
  ASSERT_TRUE(boost->annulable()) << "the broken agent was switched off";

  elsewhereThenBack();
  EXPECT_EQ(fullScans, 1) << "the result is not analysed again";
  ASSERT_EQ(s->etapeMontree(), Boost::Etape::fini);
  EXPECT_NE(s->etage()->findChild<QWidget*>(QStringLiteral("boostComparaison")), nullptr);
  // The button must still be there after the second visit, since a new analysis would have
  // replaced the result and taken the undo with it.
  SecondaryButton* restaurer = s->bouton(QStringLiteral("boostRestaurer"));
  ASSERT_NE(restaurer, nullptr);
  EXPECT_EQ(restaurer->title(), QStringLiteral("Restaurer les fichiers"));

  QMetaObject::invokeMethod(s.get(), "readAgain");  // what F5 calls
  EXPECT_EQ(fullScans, 2) << "F5 analyses anew";
  // The request takes effect immediately: the result is left and the engine is analysing again
  // before any event is processed.
  EXPECT_EQ(boost->etape(), Boost::Etape::analyse);
}
