// The privacy screen: what it derives from its models, its states, and its renders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "Activity/ActivityModel.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Kit/TextLine.h"
#include "Privacy/BrowserCatalog.h"
#include "Privacy/FlowLayout.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyView.h"
#include "PrivacySupport.h"
#include "Support.h"

using privacytest::browser;
using testsupport::waitFor;

namespace {
using testsupport::press;

// The id is the name in lower case, so "quiet" and "Quiet" share one id while their names differ.
// The grouping test relies on that pair.
BrowserExtension ext(const QString& name, const QString& browser, bool broad, const QString& profile = "Default") {
  BrowserExtension e;
  e.extID = name.toLower();
  e.name = name;
  e.browser = browser;
  e.profile = profile;
  e.broad = broad;
  return e;
}

// What a test puts in running, grants and list is read through the sources at each call, so a test
// changes a field and then loads or redraws. The order of the members matters: journal needs dir,
// and model comes last because its sources point at the others. Destruction runs the other way, so
// the model goes before the data it reads.
struct Screen {
  QTemporaryDir dir;
  Journal journal{dir.filePath("journal.json")};
  QSet<QString> running;
  std::optional<QList<PrivacyGrant>> grants;
  QList<BrowserData> list;
  ActivityModel activity{ActivitySources{}};
  PrivacyModel model{sources()};

  PrivacySources sources() {
    PrivacySources s;
    s.browsers = [this] { return list; };
    // Left unset, grants means that nothing answered, which the access card shows differently from
    // an empty list.
    s.grants = [this] { return grants; };
    // No quit is given here; a test that presses the closing button supplies its own.
    s.running = [this] { return running; };
    s.moveToTrash = [](const QString& path, const Platform::FileIdentity& seen) { return Disk::trashKeepingTrace(path, seen); };
    s.journal = &journal;
    return s;
  }
  // The signal is connected before load() so that its end cannot be missed. A failed ASSERT leaves
  // this helper only, and the calling test goes on.
  void load() {
    bool done = false;
    QObject::connect(&model, &PrivacyModel::loadFinished, &model, [&] { done = true; }, Qt::SingleShotConnection);
    model.load();
    ASSERT_TRUE(waitFor([&] { return done; }));
  }
};

// Searches the whole tree below w and gives null when no widget has both the name and the type, so
// the tests use it to check absence as well as presence.
template <class T>
T* find(QWidget* w, const char* name) {
  return w->findChild<T*>(QString::fromLatin1(name));
}

// Labels hidden inside w are left out, and isVisibleTo() judges that even when the window itself
// was never shown. The TextLine widgets are taken without that test.
QStringList texts(QWidget* w) {
  QStringList out;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w)) out << l->text();
  for (TextLine* t : w->findChildren<TextLine*>()) out << t->text();
  return out;
}

}  // namespace

TEST(PrivacyView, DerivedValues) {
  Screen s;
  // Chromium's caches are empty, its cookies still there; the last one holds only a history the
  // screen may not clean.
  s.list = {browser("Safari", "com.apple.Safari", 900, 0, 0, true, true), browser("Google Chrome", "com.google.Chrome", 1000, 200, 300),
            browser("Chromium", "org.chromium.Chromium", 0, 50), browser("Firefox", "org.mozilla.firefox", 400, 100, 700, false),
            browser("Ancien", "org.example.old", 0, 0, 700, false)};
  s.load();
  // Ticked by hand, because a load does not tick a browser that needs access. Its 900 bytes must
  // stay out of each total below.
  s.model.setSelected("com.apple.Safari", true);  // never counts
  auto ids = [&] {
    QStringList out;
    for (const BrowserData& b : PrivacyView::shownBrowsers(s.model)) out << b.bundleID;
    return out;
  };
  // The list follows the options in force: a browser is listed while they would take something
  // of it, or while it needs access; a history that may not be cleaned never counts.
  const struct {
    // With caches alone the total is Chrome's 1000 plus Firefox's 400. With cookies alone it is
    // 200 + 100: Chromium is listed for its 50 but does not count, since the load left it unticked
    // for want of caches. With everything on, Chrome's 300 of history is added and Firefox's 700
    // is not.
    bool caches, cookies, history;
    QStringList listed;
    qint64 total;
  } cases[] = {
      {true, false, false, {"com.apple.Safari", "com.google.Chrome", "org.mozilla.firefox"}, 1400},
      {false, true, false, {"com.apple.Safari", "com.google.Chrome", "org.chromium.Chromium", "org.mozilla.firefox"}, 300},
      {true, true, true, {"com.apple.Safari", "com.google.Chrome", "org.chromium.Chromium", "org.mozilla.firefox"}, 1400 + 300 + 300},
      {false, false, true, {"com.apple.Safari", "com.google.Chrome"}, 300},  // Firefox's history never counts
      {false, false, false, {"com.apple.Safari"}, 0},
  };
  // One load serves all the cases: the options choose among sizes already read, so changing them
  // needs no new reading.
  for (const auto& c : cases) {
    s.model.setWipeCaches(c.caches);
    s.model.setWipeCookies(c.cookies);
    s.model.setWipeHistory(c.history);
    EXPECT_EQ(PrivacyView::selectedTotal(s.model), c.total);
    EXPECT_EQ(ids(), c.listed);
  }
  I18n::english = false;
  EXPECT_EQ(PrivacyView::cleanMessage(false),
            "Tout part à la Corbeille : tu peux le remettre depuis l'Historique tant qu'elle n'est pas vidée.");
  EXPECT_EQ(PrivacyView::cleanMessage(true), PrivacyView::cleanMessage(false) + " Tu seras déconnecté des sites.");
}

// The cases fix the rules. A dotted identifier gives its last part that is not empty, so "a.b."
// gives "B"; a name with a space or without a dot stays whole, and so does "..." where no part is
// left. "-setapp" is dropped, runs of dashes and underscores become one space, and each word gets
// a capital while its other letters stay: "iTerm2" gives "ITerm2".
TEST(PrivacyView, ReadableNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"x.y.photo_editor-setapp", "Photo Editor"}, {"x.y.mail", "Mail"},       {"x.y.iTerm2", "ITerm2"},
      {"x.y.my--app", "My App"},                   {"Zoom", "Zoom"},           {"Visual Studio.Code", "Visual Studio.Code"},
      {"a.b", "B"},                                {"x.y.foo-setapp-bar", "Foo Bar"}, {"...", "..."},
      {"a.b.", "B"},                               {"x.-setapp", ""},          {"org.gnome.Évince", "Évince"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(PrivacyView::lisible(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST(PrivacyView, ExtensionReview) {
  QList<BrowserExtension> list;
  // The names are made from H down to A, so the alphabetical order expected below has to come from
  // groups() and not from the input.
  for (int i = 0; i < 8; ++i) list << ext(QStringLiteral("Broad %1").arg(QChar(u'H' - i)), "Google Chrome", true);
  list << ext("quiet", "Google Chrome", false) << ext("Quiet", "Chromium", false);
  // This copy is not broad, yet the group still counts among the 8 that read pages: one broad copy
  // is enough. The same holds for "Broad A" on the next line.
  list << ext("Broad H", "Google Chrome", false, "Profile 1");  // the same extension in a second profile
  list << ext("Broad A", "Chromium", false);
  const QList<PrivacyView::ExtGroup> groups = PrivacyView::groups(list);
  QStringList order;
  for (const auto& g : groups) order << g.nom;
  // Groups that can read pages come first, then the others, by name within each part. The 12
  // records make 10 groups, and "quiet" and "Quiet" stay apart although their ids are equal.
  EXPECT_EQ(order, (QStringList{"Broad A", "Broad B", "Broad C", "Broad D", "Broad E", "Broad F", "Broad G", "Broad H", "quiet", "Quiet"}));
  // Folded, the list stops at six and keeps to the groups that read pages, which is why a list
  // with none of them comes out empty further down.
  EXPECT_EQ(PrivacyView::shownGroups(groups, false).size(), 6);
  EXPECT_EQ(PrivacyView::shownGroups(groups, true).size(), 10);
  // Two profiles of one browser are told as a count after its name. An extension found in two
  // browsers names both in alphabetical order, though the Chrome record came first.
  EXPECT_EQ(PrivacyView::detail(groups[7]), "Google Chrome · 2 profils");
  EXPECT_EQ(PrivacyView::detail(groups[0]), "Chromium, Google Chrome");
  I18n::english = false;
  EXPECT_EQ(PrivacyView::summary(groups),
            "10 extensions, dont 8 qui peuvent lire les pages que tu visites. Garde seulement celles que tu reconnais.");
  EXPECT_EQ(PrivacyView::summary({}), "Aucune extension trouvée.");
  // Neither extension is broad, so the sentence changes form instead of announcing zero.
  const QList<PrivacyView::ExtGroup> quiet = PrivacyView::groups({ext("a", "Chromium", false), ext("b", "Chromium", false)});
  EXPECT_EQ(PrivacyView::summary(quiet), "2 extensions, aucune ne lit tes pages.");
  // One extension, or one that reads the pages, is told in the singular.
  const QList<PrivacyView::ExtGroup> oneBroad = PrivacyView::groups({ext("a", "Chromium", true), ext("b", "Chromium", false)});
  EXPECT_EQ(PrivacyView::summary(oneBroad),
            "2 extensions, dont 1 qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.");
  EXPECT_EQ(PrivacyView::summary(PrivacyView::groups({ext("a", "Chromium", true)})),
            "1 extension, qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.");
  EXPECT_EQ(PrivacyView::summary(PrivacyView::groups({ext("a", "Chromium", false)})), "1 extension, qui ne lit pas tes pages.");
  EXPECT_TRUE(PrivacyView::shownGroups(quiet, false).isEmpty());
  // A page that is not an address opens nothing.
  ChromiumBrowser bad = ChromiumBrowser::all().first();
  // bad is a copy, so the spoiled page does not reach the list that all() gives to other callers.
  bad.extensionsPage = "not an address";
  EXPECT_FALSE(PrivacyView::canOpenExtensions(bad));
  EXPECT_FALSE(PrivacyView::openExtensions(bad));
}

TEST(PrivacyView, BrowsersCardStates) {
  Screen s;
  PrivacyView view(s.model, s.activity);
  view.resize(1040, 700);
  // Before any reading: an empty list while measuring shows the in-progress view.
  s.list = {browser("Google Chrome", "com.google.Chrome", 2'000'000), browser("Firefox", "org.mozilla.firefox", 1'000'000),
            browser("Chromium", "org.chromium.Chromium", 0, 0)};
  view.show();  // the first appearance starts the reading
  // The reading must already be under way when show() returns; otherwise the card would first be
  // drawn as if it had found nothing.
  EXPECT_TRUE(s.model.measuring());
  EXPECT_TRUE(find<QWidget>(view.page(), "browsersScanning"));
  ASSERT_TRUE(waitFor([&] { return !s.model.measuring(); }));
  // Chromium has nothing in its caches and gets no row.
  ASSERT_EQ(view.page()->findChildren<QWidget*>("browserRow").size(), 2);
  // The checks after a redraw look the button up again instead of keeping this pointer, since a
  // redraw may replace the card's widgets.
  auto* clean = find<PrimaryButton>(view.page(), "cleanButton");
  ASSERT_TRUE(clean);
  EXPECT_TRUE(clean->isEnabled());
  // The amount is the sum of the ticked browsers, 2,000,000 + 1,000,000 bytes, told in decimal
  // units.
  EXPECT_EQ(clean->title(), "Nettoyer 3 Mo");
  EXPECT_FALSE(find<QWidget>(view.page(), "openWarning"));

  // One selected browser open: named, "Fermer", clean disabled; an unselected one only says "Ouvert".
  s.running = {"com.google.Chrome"};
  view.setShowOptions(false);  // redraws, as the model's next change would
  EXPECT_EQ(find<QLabel>(view.page(), "openWarningText")->text(), "Google Chrome est ouvert : ferme-le pour nettoyer.");
  EXPECT_EQ(find<SecondaryButton>(view.page(), "closeBrowsers")->title(), "Fermer");
  EXPECT_FALSE(find<PrimaryButton>(view.page(), "cleanButton")->isEnabled());
  // From two open browsers on, the warning gives their number instead of a name, and the button
  // closes them together.
  s.running = {"com.google.Chrome", "org.mozilla.firefox"};
  view.setShowOptions(false);
  EXPECT_EQ(find<QLabel>(view.page(), "openWarningText")->text(), "2 navigateurs sont ouverts : ferme-les pour nettoyer.");
  EXPECT_EQ(find<SecondaryButton>(view.page(), "closeBrowsers")->title(), "Tout fermer");
  // Unticking redraws the card by itself. The warning is about ticked browsers and goes away,
  // while both rows still say they are open; with nothing chosen the button loses its amount and
  // cannot be pressed.
  s.model.setSelected("com.google.Chrome", false);
  s.model.setSelected("org.mozilla.firefox", false);
  EXPECT_FALSE(find<QWidget>(view.page(), "openWarning"));
  EXPECT_EQ(view.page()->findChildren<QLabel*>("openLabel").size(), 2);
  EXPECT_EQ(find<PrimaryButton>(view.page(), "cleanButton")->title(), "Nettoyer");
  EXPECT_FALSE(find<PrimaryButton>(view.page(), "cleanButton")->isEnabled());
  s.running.clear();

  // The options fold out.
  EXPECT_TRUE(view.page()->findChildren<QWidget*>("optionRow").isEmpty());
  view.setShowOptions(true);
  EXPECT_EQ(view.page()->findChildren<QWidget*>("optionRow").size(), 3);
}

// Under each set of options the card lists the browsers those options would take something of,
// each with its amount and its box; with nothing to take it says they are clean.
TEST(PrivacyView, BrowserListFollowsTheOptions) {
  Screen s;
  // The view is never shown here, so it starts no reading of its own: s.load() does, and the view
  // follows the model's changes.
  PrivacyView view(s.model, s.activity);
  view.resize(1040, 700);
  s.list = {browser("Google Chrome", "com.google.Chrome", 2'000'000, 1'000'000), browser("Chromium", "org.chromium.Chromium", 0, 500'000),
            browser("Firefox", "org.mozilla.firefox", 0, 0, 300'000, false), browser("Brave", "com.brave.Browser", 0, 0, 300'000)};
  s.load();
  I18n::english = false;
  const struct {
    bool caches, cookies, history;
    QStringList rows;  // "name amount"
  } cases[] = {
      // The default options: a browser with only cookies or history has nothing to show.
      {true, false, false, {"Google Chrome 2 Mo"}},
      {false, true, false, {"Google Chrome 1 Mo", "Chromium 500 Ko"}},
      {false, false, true, {"Brave 300 Ko"}},
      {true, true, true, {"Google Chrome 3 Mo", "Chromium 500 Ko", "Brave 300 Ko"}},
      {false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.join(" | ").toStdString());
    s.model.setWipeCaches(c.caches);
    s.model.setWipeCookies(c.cookies);
    s.model.setWipeHistory(c.history);
    // Name and amount are looked up inside the same row, so an amount shown beside the wrong
    // browser would fail. Firefox appears in no case, because its 300,000 bytes are a history that
    // may not be cleaned.
    QStringList rows;
    for (QWidget* row : view.page()->findChildren<QWidget*>("browserRow")) {
      rows << find<QLabel>(row, "browserName")->text() + " " + find<QLabel>(row, "browserAmount")->text();
      EXPECT_TRUE(find<QWidget>(row, "browserCheck")) << "a listed browser can be chosen";
    }
    EXPECT_EQ(rows, c.rows);
    auto* allClean = find<QLabel>(view.page(), "browsersClean");
    // The sentence and the rows exclude each other: it has to be there in the last case, where no
    // option is on, and in no other.
    EXPECT_EQ(allClean != nullptr, c.rows.isEmpty());
    if (allClean) EXPECT_EQ(allClean->text(), "Tes navigateurs sont déjà propres.");
  }
}

// A Flatpak Firefox that runs (its program under the sandbox's "/app", its control group the
// Flatpak's scope, in a fixture process folder) is open: its row says so, the warning names that
// installation, and neither the button nor the model cleans while it is selected. The user's own
// Firefox beside it is a row of its own, chosen and cleaned on its own.
TEST(PrivacyView, RunningFlatpakBrowserIsNotCleaned) {
  Screen s;
  QTemporaryDir tree{QDir::homePath() + QStringLiteral("/privacy-XXXXXX")};  // the Trash of the home's volume
  const QString home = tree.filePath("home"), proc = tree.filePath("proc");
  const QString own = home + "/.cache/mozilla/firefox", sandbox = home + "/.var/app/org.mozilla.firefox";
  privacytest::write(home + "/.mozilla/firefox/a.default/cookies.sqlite");
  privacytest::write(own + "/a.default/cache2/entry", 8192);
  privacytest::write(sandbox + "/.mozilla/firefox/b.default/cookies.sqlite");
  privacytest::write(sandbox + "/cache/mozilla/firefox/b.default/cache2/entry", 8192);
  QDir().mkpath(proc + "/4242");
  // The link's target need not exist on the test machine: what matters is the path it names, as a
  // program inside the sandbox would show it.
  ASSERT_TRUE(QFile::link("/app/lib/firefox/firefox", proc + "/4242/exe"));
  ASSERT_TRUE(testsupport::writeFile(proc + "/4242/stat", "4242 (firefox) S 1 4242 4242 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 1 1 1\n"));
  // The scope's name carries the application's id, which ties the process to the Flatpak and not
  // to the user's own Firefox.
  ASSERT_TRUE(testsupport::writeFile(
      proc + "/4242/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.firefox-4242.scope\n"));

  // Starts from the fixture's sources so that the journal and the move to the Trash stay real; the
  // browsers, the running set and the quitting are replaced.
  PrivacySources sources = s.sources();
  sources.browsers = [home] {
    BrowserPlaces places;
    places.home = home;
    places.config = home + "/.config";
    places.cache = home + "/.cache";
    QList<BrowserData> out;
    for (const BrowserData& b : BrowserCatalog::detect(places)) out << BrowserCatalog::measure(b);
    return out;
  };
  // The process folder is read again at each call, so process 4242 counts as open for as long as
  // its folder stands.
  sources.running = [proc] { return BrowserApps::running(proc); };
  QStringList quits;
  // The request is noted and nothing is closed, so the Flatpak is still open after the click
  // below.
  sources.quit = [&quits](const QString& key) { quits << key; };
  s.model.setSources(sources);
  PrivacyView view(s.model, s.activity);
  view.resize(1040, 700);
  s.load();
  I18n::english = false;

  // The two lists are filled row by row, so equal positions speak of the same browser.
  QStringList names, open;
  for (QWidget* row : view.page()->findChildren<QWidget*>("browserRow")) {
    names << find<QLabel>(row, "browserName")->text();
    open << (find<QLabel>(row, "openLabel") ? "Ouvert" : "");
  }
  EXPECT_EQ(names, (QStringList{"Firefox", "Firefox (Flatpak)"}));
  EXPECT_EQ(open, (QStringList{"", "Ouvert"}));
  // The load ticked it for its caches although it runs: being open blocks the cleaning, not the
  // choice.
  EXPECT_TRUE(s.model.selected().contains("org.mozilla.firefox:flatpak"));
  ASSERT_TRUE(find<QLabel>(view.page(), "openWarningText"));
  EXPECT_EQ(find<QLabel>(view.page(), "openWarningText")->text(), "Firefox (Flatpak) est ouvert : ferme-le pour nettoyer.");
  EXPECT_FALSE(find<PrimaryButton>(view.page(), "cleanButton")->isEnabled());
  // Called past the disabled button, to check that the model refuses on its own. The refusal is
  // immediate, nothing moves and the journal gets no entry, not even for the user's own Firefox,
  // which is ticked too.
  s.model.clean();
  EXPECT_FALSE(s.model.cleaning());
  EXPECT_TRUE(testsupport::exists(sandbox + "/cache/mozilla/firefox"));
  EXPECT_TRUE(testsupport::exists(own));
  EXPECT_TRUE(s.journal.entries().isEmpty());
  // "Fermer" asks that installation, and only it, to quit.
  find<SecondaryButton>(view.page(), "closeBrowsers")->click();
  EXPECT_EQ(quits, QStringList{"org.mozilla.firefox:flatpak"});

  // Chosen apart from it, the user's own Firefox is cleaned; the open one keeps its files.
  s.model.setSelected("org.mozilla.firefox:flatpak", false);
  EXPECT_FALSE(find<QWidget>(view.page(), "openWarning"));
  ASSERT_TRUE(find<PrimaryButton>(view.page(), "cleanButton")->isEnabled());
  bool done = false;
  QObject::connect(&s.model, &PrivacyModel::cleanFinished, &s.model, [&] { done = true; }, Qt::SingleShotConnection);
  s.model.clean();
  // A cleaning starts a new reading, so the test waits for both to end before it looks at the
  // files.
  ASSERT_TRUE(waitFor([&] { return done && !s.model.measuring(); }));
  EXPECT_FALSE(testsupport::exists(own));
  EXPECT_TRUE(testsupport::exists(sandbox + "/cache/mozilla/firefox"));
}

TEST(PrivacyView, ConfirmationCleansAndShowsTheResult) {
  Screen s;
  const QString file = s.dir.filePath("cache/data");
  privacytest::write(file, 8192);
  BrowserData c = browser("Chromium", "org.chromium.Chromium", 8192);
  // The record names the folder, not the file in it, so the cleaning moves "cache" with its
  // contents.
  c.caches = {QFileInfo(file).path()};
  s.list = {c};
  PrivacyView view(s.model, s.activity);
  view.resize(1040, 700);
  view.show();
  ASSERT_TRUE(waitFor([&] { return !s.model.measuring(); }));
  // Cookies are turned on so that the sheet must show the longer text, with the sentence about
  // being signed out.
  s.model.setWipeCookies(true);
  s.list.clear();  // what the reading after the cleaning finds
  // The kit's sheet asks first; Escape leaves everything in place.
  view.askClean();
  ASSERT_TRUE(view.confirmation());
  EXPECT_EQ(Sheet::openIn(&view), view.confirmation());
  EXPECT_EQ(find<QLabel>(view.confirmation(), "confirmationTitle")->text(), "Nettoyer les navigateurs ?");
  EXPECT_EQ(find<QLabel>(view.confirmation(), "confirmationText")->text(), PrivacyView::cleanMessage(true));
  press(view.confirmation(), Qt::Key_Escape);
  // Deferred deletions wait for the event loop, so they are run by hand here; the sheet has to be
  // gone before confirmation() is asked again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(view.confirmation());
  EXPECT_FALSE(s.model.cleaning());
  EXPECT_TRUE(QFileInfo::exists(file));
  // Asked again, "Nettoyer" (the main button, which Return presses) cleans.
  view.askClean();
  ASSERT_TRUE(view.confirmation());
  auto* go = view.confirmation()->findChild<QAbstractButton*>("confirmationButton1");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), "Nettoyer");
  // Return goes to the default button, so this check is what gives the key press below its
  // meaning.
  EXPECT_EQ(view.confirmation()->defaultButton(), go);
  press(view.confirmation(), Qt::Key_Return);
  // The result comes before the reading that follows a cleaning has ended. Waiting for both shows
  // that the sentence outlives that reading, while the separate load at the end removes it.
  ASSERT_TRUE(waitFor([&] { return s.model.result().has_value() && !s.model.measuring(); }));
  auto* note = find<QLabel>(view.page(), "resultNote");
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->text().endsWith("Tu peux tout remettre depuis l'Historique.")) << note->text().toStdString();
  EXPECT_EQ(s.journal.entries().size(), 1);
  // Everything went: the card says its browsers are clean and still reports the cleaning.
  EXPECT_TRUE(find<QLabel>(view.page(), "browsersClean"));
  s.load();
  EXPECT_FALSE(find<QLabel>(view.page(), "resultNote"));  // a new reading clears the sentence
}

TEST(PrivacyView, AccessCard) {
  Screen s;
  PrivacyView view(s.model, s.activity);
  // Nothing answered for the permissions: one note, no button.
  s.load();
  EXPECT_TRUE(find<QWidget>(view.page(), "grantsUnavailable"));
  EXPECT_TRUE(view.page()->findChildren<QWidget*>("serviceRow").isEmpty());

  // An empty list is an answer, unlike the unset value before it: the card then names the three
  // services as held by no app.
  s.grants = QList<PrivacyGrant>{};
  s.load();
  ASSERT_TRUE(find<QLabel>(view.page(), "unheldServices"));
  EXPECT_EQ(find<QLabel>(view.page(), "unheldServices")->text(), "Aucune app pour : caméra, micro, enregistrement de l'écran.");
  EXPECT_TRUE(view.page()->findChildren<QWidget*>("serviceRow").isEmpty());

  // The last field marks a limited access, which puts "(limité)" after Zoom's name. Cheese comes
  // with its identifier as its name, and the card shortens it.
  s.grants = QList<PrivacyGrant>{{"kTCCServiceCamera", "org.gnome.Cheese", "org.gnome.Cheese", std::nullopt, false},
                                 {"kTCCServiceCamera", "us.zoom.Zoom", "Zoom", std::nullopt, true},
                                 {"kTCCServiceMicrophone", "us.zoom.Zoom", "Zoom", std::nullopt, false}};
  s.load();
  const auto rows = view.page()->findChildren<QWidget*>("serviceRow");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(find<QLabel>(rows[0], "serviceCount")->text(), "2 apps");
  EXPECT_EQ(find<QLabel>(rows[1], "serviceCount")->text(), "1 app");
  // Camera and microphone now have rows of their own, so one service is left in the sentence.
  EXPECT_EQ(find<QLabel>(view.page(), "unheldServices")->text(), "Aucune app pour : enregistrement de l'écran.");
  EXPECT_FALSE(find<FlowRow>(view.page(), "flowRow"));
  view.toggleService("kTCCServiceCamera");
  FlowRow* chips = find<FlowRow>(view.page(), "flowRow");
  ASSERT_TRUE(chips);
  QStringList names;
  for (const FlowItem& i : chips->items()) names << i.name;
  EXPECT_EQ(names, (QStringList{"Cheese", "Zoom (limité)"}));
  // A reading keeps the unfolded row unfolded.
  s.load();
  EXPECT_TRUE(find<FlowRow>(view.page(), "flowRow"));
  view.toggleService("kTCCServiceCamera");
  EXPECT_FALSE(find<FlowRow>(view.page(), "flowRow"));
}

TEST(PrivacyView, ReviewCardButtons) {
  Screen s;
  PrivacyView view(s.model, s.activity);
  // Neither a load nor show() is needed: the card is drawn when the view is built, here with no
  // extension to tell of.
  ASSERT_TRUE(find<QWidget>(view.page(), "reviewHeader"));
  EXPECT_TRUE(texts(find<QWidget>(view.page(), "reviewHeader")).contains("Aucune extension trouvée."));
  EXPECT_FALSE(find<QWidget>(view.page(), "reviewButtons"));
  QList<BrowserExtension> list;
  for (int i = 0; i < 4; ++i) list << ext(QStringLiteral("Reader %1").arg(i), "Chromium", true);
  // Setting the extensions redraws the card at once. Four that read pages fit under the folded
  // limit of six, so nothing is hidden and there is no button.
  s.activity.setExtensions(list);
  EXPECT_EQ(view.page()->findChildren<QWidget*>("extensionRow").size(), 4);
  EXPECT_FALSE(find<QWidget>(view.page(), "extensionsFold"));
  // The fifth reads no pages and is hidden while folded, even though there is room for it. That is
  // what brings the button, whose number counts all the extensions and not the hidden ones.
  list << ext("Quiet", "Chromium", false);
  s.activity.setExtensions(list);
  auto* fold = find<SecondaryButton>(view.page(), "extensionsFold");
  ASSERT_TRUE(fold);
  EXPECT_EQ(fold->title(), "Voir les 5");
  view.setShowAllExt(true);
  EXPECT_EQ(view.page()->findChildren<QWidget*>("extensionRow").size(), 5);
  // Unfolded, the button stays, now to fold the list again.
  EXPECT_EQ(find<SecondaryButton>(view.page(), "extensionsFold")->title(), "Réduire");
}
