/*
 * Tests how available updates are found, merged and installed. The parsing and comparing functions
 * run on tables of small inputs, while UpdatesModel is driven as a whole over a World of temporary
 * folders, shell scripts and an in-memory feed fetch. The model's scan, scanSystem and upgrade
 * calls return with a busy flag set and finish later, so a test reads the flag at once, turns the
 * event loop with waitUntil and only then reads the results. A World is declared before the models
 * that use it, because the fetch function points back into it. Scripts and feed bodies must be in
 * place before the call that uses them.
 */
#include <gtest/gtest.h>


#include "Updates/AppcastParser.h"
#include "Updates/BrewReader.h"
#include "Updates/FeedReader.h"
#include "Updates/SoftwareUpdateReader.h"
#include "Updates/UpdatesModel.h"
#include "UpdatesTestSupport.h"

using namespace UpdatesTest;

namespace {

// The empty braces leave the source at its default, which counts as a feed. The versions default
// to 1 and 2, so the row reads as an available update, and tests that need to tell two rows apart
// pass other values.
AppUpdate feedRowNamed(const QString& name, const QString& installed = QStringLiteral("1"),
                       const QString& available = QStringLiteral("2")) {
  return AppUpdate{name, QStringLiteral("/Applications/") + name + QStringLiteral(".app"), installed, available, {}};
}
// The token serves as both name and cask identifier, and there is no path. Nothing is checked
// here, which lets a test build a row with a token such as "--force".
AppUpdate caskRow(const QString& token) {
  return AppUpdate{token, std::nullopt, QStringLiteral("1"), QStringLiteral("2"), AppUpdate::Source::cask(token)};
}
// Marks Homebrew rows with "(b)", so a list of strings shows the order and also which source a
// surviving row came from: a cask "arc" gives "arc(b)", a feed row "Arc" gives "Arc".
QStringList names(const QList<AppUpdate>& rows) {
  QStringList out;
  for (const AppUpdate& r : rows) out << r.name + (r.source.kind == AppUpdate::Source::brew ? QStringLiteral("(b)") : QString());
  return out;
}

// Ten bundles are made and two remain, Quill and Bare. Each of the others breaks one condition, so
// a rule that is loosened shows up as a third entry.
TEST(UpdatesFeeds, EntriesKeepOnlyTopLevelBundlesWithAnHttpsFeed) {
  World w;
  const QString key = QString::fromLatin1(FeedReader::feedKey());
  makeApp(w.apps, QStringLiteral("Quill.app"),
          {{key, QStringLiteral("https://quill.example/feed.xml")}, {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
           {QStringLiteral("CFBundleVersion"), QStringLiteral("210")}});
  makeApp(w.apps, QStringLiteral("Plain.app"), {{key, QStringLiteral("http://plain.example/feed.xml")}});
  // The scheme is matched in lower case only: an upper-case HTTPS is dropped just like http and
  // file.
  makeApp(w.apps, QStringLiteral("Shouting.app"), {{key, QStringLiteral("HTTPS://shout.example/feed.xml")}});
  makeApp(w.apps, QStringLiteral("Local.app"), {{key, QStringLiteral("file:///etc/passwd")}});
  makeApp(w.apps, QStringLiteral("NoFeed.app"), {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}});
  // The bundle suffix is matched by case too, so ".APP" is passed over although its feed address
  // would do.
  makeApp(w.apps, QStringLiteral("Upper.APP"), {{key, QStringLiteral("https://upper.example/feed.xml")}});
  // Only direct children of the given folders are read. This bundle lies one level down and must
  // stay out.
  makeApp(w.apps + QStringLiteral("/Folder"), QStringLiteral("Nested.app"), {{key, QStringLiteral("https://nested.example/f")}});
  // The returned path goes to feedEntries as its second argument, which leaves that one bundle out
  // of the result even though its feed is acceptable.
  const QString own = makeApp(w.homeApps, QStringLiteral("Glimbo.app"), {{key, QStringLiteral("https://own.example/f")}});
  makeApp(w.homeApps, QStringLiteral("Bare.app"), {{key, QStringLiteral("https://bare.example/f")}});
  // This property list has an array at its root instead of a dictionary. It holds an https
  // address, so a reader that picked up any string would wrongly produce an entry.
  QDir().mkpath(w.homeApps + QStringLiteral("/Broken.app/Contents"));
  QFile broken(w.homeApps + QStringLiteral("/Broken.app/Contents/Info.plist"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<plist><array><string>https://x.example</string></array></plist>");
  broken.close();

  // The missing folder sits between two real ones, to prove that it is skipped without ending the
  // walk: Bare, from the folder after it, is still found.
  const QList<FeedEntry> entries = FeedReader::feedEntries({w.apps, w.dir.filePath(QStringLiteral("missing")), w.homeApps}, own);
  // An assertion and not an expectation, since the lines below index both entries. Their order
  // follows the order of the folders passed in.
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], (FeedEntry{QStringLiteral("Quill"), w.apps + QStringLiteral("/Quill.app"), QStringLiteral("2.1"),
                                   QStringLiteral("210"), QUrl(QStringLiteral("https://quill.example/feed.xml"))}));
  EXPECT_EQ(entries[1].name, QStringLiteral("Bare"));
  // A version key absent from the property list reads as an empty string; the entry is kept.
  EXPECT_EQ(entries[1].installedShort, QString());
}

TEST(UpdatesFeeds, VersionHoldingANulByteIsReadNotFatal) {
  // The property-list reader's copying getter aborts the program on such a string.
  World w;
  QDir().mkpath(w.apps + QStringLiteral("/Nul.app/Contents"));
  QFile f(w.apps + QStringLiteral("/Nul.app/Contents/Info.plist"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The NUL is added as a char of its own because a C string would end at it. The QByteArray on
  // its left makes each plus a concatenation.
  f.write(QByteArray("<?xml version=\"1.0\"?><plist><dict><key>") + FeedReader::feedKey() +
          "</key><string>https://nul.example/f</string><key>CFBundleVersion</key><string>1" + '\0' +
          QByteArray("2</string></dict></plist>"));
  f.close();
  const QList<FeedEntry> entries = FeedReader::feedEntries({w.apps}, QString());
  ASSERT_EQ(entries.size(), 1);
  // Three characters are "1", the NUL and "2", so the value is neither cut at the NUL nor stripped
  // of it.
  EXPECT_EQ(entries[0].installedBuild.size(), 3);
}

// When both sides have a build, the builds decide; otherwise the display versions are compared if
// the release has one. No row means nothing newer was found.
TEST(UpdatesFeeds, RowDecision) {
  struct Case {
    const char* what;
    QString installedShort, installedBuild;
    std::optional<QString> releaseShort, releaseBuild;
    std::optional<std::pair<QString, QString>> row;  // installed, available
  };
  // A release field can be absent (nullopt) or present, while an installed version that is unknown
  // is an empty string. These helpers keep the table short without blurring that difference.
  const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
  const auto row = [](const char* i, const char* a) {
    return std::optional<std::pair<QString, QString>>({QString::fromUtf8(i), QString::fromUtf8(a)});
  };
  // In the third case build 101 beats 100, so a row appears although its display goes from 3.0 to
  // 2.0. In the fourth, display 1.0 is not measured against build 500, since the two are different
  // scales. In the fifth the builds 4 and 5 are also what the row shows, for lack of displays. In
  // the last, an empty installed version counts as older than 1.0.
  const Case cases[] = {
      {"no installed build: display versions decide", "1.0", "", s("1.1"), s("110"), row("1.0", "1.1")},
      {"builds decide over displays", "9.9", "200", s("9.0"), s("150"), std::nullopt},
      {"newer build with an older-looking display", "3.0", "100", s("2.0"), s("101"), row("3.0", "2.0")},
      {"release with only a build, app without one", "1.0", "", std::nullopt, s("500"), std::nullopt},
      {"release with only a build, newer", "", "4", std::nullopt, s("5"), row("4", "5")},
      {"equal is not newer", "2.0", "", s("2.0"), std::nullopt, std::nullopt},
      {"empty installed display against a release", "", "", s("1.0"), std::nullopt, row("", "1.0")},
  };
  for (const Case& c : cases) {
    FeedEntry e{QStringLiteral("App"), QStringLiteral("/A/App.app"), c.installedShort, c.installedBuild, QUrl()};
    const std::optional<AppUpdate> r = FeedReader::feedRow(e, FeedRelease{c.releaseShort, c.releaseBuild});
    // Stops the test on a mismatch, because the lines below read c.row. Once both sides agree, the
    // check on r alone covers the two.
    ASSERT_EQ(r.has_value(), c.row.has_value()) << c.what;
    if (!r) continue;
    EXPECT_EQ(r->installed, c.row->first) << c.what;
    EXPECT_EQ(r->available, c.row->second) << c.what;
    EXPECT_EQ(r->path, std::optional<QString>(QStringLiteral("/A/App.app"))) << c.what;
    EXPECT_EQ(r->source.kind, AppUpdate::Source::feed) << c.what;
  }
}

// The key is what lets a feed name and a cask token meet. Case, spaces, hyphens and "@" go, and so
// do digits at the end, but leading digits and accented letters stay: "1Password 7" gives
// "1password". A name made of digits alone loses them all and gives an empty key.
TEST(UpdatesMerge, DedupeKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"Visual Studio Code", "visualstudiocode"}, {"visual-studio-code", "visualstudiocode"},
      {"iTerm", "iterm"}, {"iterm2", "iterm"}, {"1Password 7", "1password"}, {"2048", ""},
      {"Café Crème", "cafécrème"}, {"font-fira-code@nightly", "fontfiracodenightly"}, {"", ""},
  };
  for (const auto& [name, key] : cases)
    EXPECT_EQ(UpdatesModel::dedupeKey(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;
}

// A feed row is dropped when its key equals that of a Homebrew row; what is left is sorted without
// regard to case.
TEST(UpdatesMerge, HomebrewCoversFeedRowsAndTheListIsSortedStably) {
  struct Case {
    const char* what;
    QList<AppUpdate> feed, brew;
    QStringList expected;
  };
  // In the third case the keys "zed" and "zedpreview" differ, so all three rows stay, and "Zed"
  // and "zed" tie in the sort and keep their feed order. In the last case both numbers have an
  // empty key: if empty keys could match, the "2048" row would vanish behind "4096".
  const Case cases[] = {
      {"one row for the same application, the Homebrew one",
       {feedRowNamed(QStringLiteral("Visual Studio Code"))}, {caskRow(QStringLiteral("visual-studio-code"))},
       {QStringLiteral("visual-studio-code(b)")}},
      {"sorted by name, case aside",
       {feedRowNamed(QStringLiteral("vlc")), feedRowNamed(QStringLiteral("Arc"))}, {caskRow(QStringLiteral("brave-browser"))},
       {QStringLiteral("Arc"), QStringLiteral("brave-browser(b)"), QStringLiteral("vlc")}},
      {"equal names keep Homebrew first, then feed order",
       {feedRowNamed(QStringLiteral("Zed"), QStringLiteral("a")), feedRowNamed(QStringLiteral("zed"), QStringLiteral("b"))},
       {caskRow(QStringLiteral("zed-preview"))},
       {QStringLiteral("Zed"), QStringLiteral("zed"), QStringLiteral("zed-preview(b)")}},
      {"rows of one source are never merged together",
       {feedRowNamed(QStringLiteral("Quill")), feedRowNamed(QStringLiteral("Quill"))}, {},
       {QStringLiteral("Quill"), QStringLiteral("Quill")}},
      {"a digits-only name matches nothing and drops nothing",
       {feedRowNamed(QStringLiteral("2048")), feedRowNamed(QStringLiteral("Arc"))}, {caskRow(QStringLiteral("4096"))},
       {QStringLiteral("2048"), QStringLiteral("4096(b)"), QStringLiteral("Arc")}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(UpdatesModel::merge(c.feed, c.brew)), c.expected) << c.what;
}

TEST(UpdatesBrew, ParsesOutdatedCasksAndKeepsOnlyTokens) {
  // The fixture folder comes in as a string literal from the build, which is why it can be joined
  // to the text after it.
  QFile f(QStringLiteral(GLIMBO_FIXTURES "/Updates/brew-outdated.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<AppUpdate> rows = BrewReader::parseBrew(f.readAll());
  ASSERT_EQ(rows.size(), 3);
  // The token fills both the name and the source, and the path is empty because Homebrew's answer
  // does not give one.
  EXPECT_EQ(rows[0], (AppUpdate{QStringLiteral("visual-studio-code"), std::nullopt, QStringLiteral("1.93.1"), QStringLiteral("1.94.0"),
                                AppUpdate::Source::cask(QStringLiteral("visual-studio-code"))}));
  EXPECT_EQ(rows[1].installed, QString());  // an empty installed list
  EXPECT_EQ(rows[1].available, QStringLiteral("131.0"));
  // Mixed installed versions and a non-text current version read as empty.
  EXPECT_EQ(rows[2], (AppUpdate{QStringLiteral("font-fira-code@nightly"), std::nullopt, QString(), QString(),
                                AppUpdate::Source::cask(QStringLiteral("font-fira-code@nightly"))}));

  // Covers input that is not JSON, a wrong root, a wrong type for casks and a missing list. In the
  // last one the number 3 among the casks discards the whole list, including the entry named "a";
  // a nameable cask without versions is otherwise accepted, as the outdated query test shows.
  const QByteArray empties[] = {"", "not json", "[]", "{\"casks\": {}}", "{\"formulae\": []}",
                                "{\"casks\": [{\"name\": \"a\"}, 3]}"};
  for (const QByteArray& e : empties) EXPECT_TRUE(BrewReader::parseBrew(e).isEmpty()) << e.constData();
}

// A token is made of lower-case ASCII letters, digits and "@", ".", "_", "+" or "-", and may not
// start with a hyphen. That last rule matters because the token becomes an argument of brew, where
// "--force" would be read as an option.
TEST(UpdatesBrew, CaskTokens) {
  for (const char* ok : {"firefox", "visual-studio-code", "font-fira-code@nightly", "a.b_c+d", "1password"})
    EXPECT_TRUE(BrewReader::isCaskToken(QString::fromUtf8(ok))) << ok;
  // The newline case guards against a pattern that would stop checking at the end of the first
  // line.
  for (const char* bad : {"", "-x", "--force", "Firefox", "a b", "a;b", "a/b", "caf\u00e9", "a\nb"})
    EXPECT_FALSE(BrewReader::isCaskToken(QString::fromUtf8(bad))) << bad;
}

TEST(UpdatesBrew, OutdatedQueryAndItsFailures) {
  QTemporaryDir dir;
  // One path is used throughout: each case overwrites the script there before it is run.
  const QString brew = dir.filePath(QStringLiteral("brew"));
  struct Case {
    const char* what;
    QByteArray script;
    QStringList expected;
  };
  // The first script exits silently when the arguments or variables differ, so a wrong call shows
  // up as a missing "arc". The 11 is two variables of value 1 side by side. Its noise on standard
  // error must not get into the JSON.
  const Case cases[] = {
      {"the arguments and environment asked for",
       "[ \"$*\" = 'outdated --cask --greedy --json=v2' ] && [ \"$HOMEBREW_NO_AUTO_UPDATE$HOMEBREW_NO_ANALYTICS\" = 11 ] || exit 0\n"
       "echo noise >&2\necho '{\"casks\":[{\"name\":\"arc\",\"installed_versions\":[\"1\"],\"current_version\":\"2\"}]}'\n",
       {QStringLiteral("arc")}},
      {"a failure status with an answer is still read",
       "echo '{\"casks\":[{\"name\":\"arc\"}]}'; exit 1\n", {QStringLiteral("arc")}},
      {"a failure status without output gives nothing", "exit 1\n", {}},
      {"a slow brew gives nothing", "sleep 10\n", {}},
  };
  for (const Case& c : cases) {
    writeScript(brew, c.script);
    QStringList got;
    // The limit of 0.5 is far below the script's sleep of 10, so the slow case ends by the time
    // limit and not by the script finishing.
    for (const AppUpdate& r : BrewReader::brewUpdates(brew, 0.5)) got << r.name;
    EXPECT_EQ(got, c.expected) << c.what;
  }
  EXPECT_TRUE(BrewReader::brewUpdates(std::nullopt).isEmpty());
  // The candidates are tried in order. The first does not exist and the second is a directory,
  // which must be passed over even though it exists; the third is the script left by the last case
  // above.
  EXPECT_EQ(BrewReader::brew({dir.filePath(QStringLiteral("none")), dir.path(), brew}), std::optional<QString>(brew));
  EXPECT_EQ(BrewReader::brew({dir.filePath(QStringLiteral("none"))}), std::nullopt);
}

TEST(UpdatesCheck, FeedsAndHomebrewMergeIntoTheRows) {
  World w;
  const QString key = QString::fromLatin1(FeedReader::feedKey());
  // Writes all three keys each time, so an empty build here is an entry with an empty value, not
  // an absent key.
  const auto app = [&](const QString& folder, const char* name, const char* feed, const char* shortV, const char* build) {
    makeApp(folder, QString::fromUtf8(name),
            {{key, QString::fromUtf8(feed)}, {QStringLiteral("CFBundleShortVersionString"), QString::fromUtf8(shortV)},
             {QStringLiteral("CFBundleVersion"), QString::fromUtf8(build)}});
  };
  // Each application has its own outcome: Quill gets a newer version from its feed, the second is
  // covered by both its feed and Homebrew, Gone gets no answer, Steady is already current and
  // Plain has an http feed.
  app(w.apps, "Quill.app", "https://quill.example/feed", "2.1", "210");
  app(w.apps, "Visual Studio Code.app", "https://vsc.example/feed", "1.93.1", "");
  app(w.apps, "Gone.app", "https://gone.example/feed", "1.0", "");
  app(w.homeApps, "Steady.app", "https://steady.example/feed", "3.0", "300");
  app(w.homeApps, "Plain.app", "http://plain.example/feed", "1.0", "");
  QFile three(QStringLiteral(GLIMBO_FIXTURES "/Updates/three-items.xml"));
  ASSERT_TRUE(three.open(QIODevice::ReadOnly));
  w.feeds.bodies[QStringLiteral("https://quill.example/feed")] = three.readAll();
  w.feeds.bodies[QStringLiteral("https://vsc.example/feed")] = feedOf(QStringLiteral("1.94.0"), QString());
  // The same version and build as installed, 3.0 and 300: the feed counts as checked but yields no
  // row.
  w.feeds.bodies[QStringLiteral("https://steady.example/feed")] = feedOf(QStringLiteral("3.0"), QStringLiteral("300"));
  w.fakeBrew("echo '{\"formulae\":[],\"casks\":[{\"name\":\"visual-studio-code\",\"installed_versions\":[\"1.93.1\"],\"current_version\":\"1.94.0\"}]}'\n");

  UpdatesModel model(w.env);
  model.scan();
  // Read before the event loop has turned, so scan must have set the flag and looked for Homebrew
  // before it returned.
  EXPECT_TRUE(model.scanning());
  EXPECT_TRUE(model.brewFound());
  model.scan();  // a second call while one runs starts nothing
  // An application check may start the system check too, so both flags must fall before the
  // results are read and the temporary folder goes away.
  ASSERT_TRUE(waitUntil([&] { return !model.scanning() && !model.systemScanning(); }));
  // Four addresses also proves that the second scan was ignored; a second round of fetches would
  // have made eight.
  EXPECT_EQ(w.feeds.asked.size(), 4);  // the http feed is never fetched
  EXPECT_EQ(model.feedCount(), 4);
  EXPECT_EQ(model.checkedCount(), 3);  // the feed that did not answer is not counted
  ASSERT_TRUE(model.lastScan());
  // Of the four https feeds, Gone and Steady give no row, and the cask replaces the feed row of
  // the same application. That leaves Quill and the cask, sorted by name.
  ASSERT_EQ(model.apps().size(), 2);
  EXPECT_EQ(model.apps()[0], (AppUpdate{QStringLiteral("Quill"), w.apps + QStringLiteral("/Quill.app"), QStringLiteral("2.1"),
                                        QStringLiteral("2.3"), {}}));
  EXPECT_EQ(model.apps()[1].source, AppUpdate::Source::cask(QStringLiteral("visual-studio-code")));
}

// First both checks are asked for with checks turned off, then a real check runs in a world
// without bundles or Homebrew.
TEST(UpdatesCheck, NoFeedsNoHomebrewEndsEmptyAndDemoChangesNothing) {
  World w;
  UpdatesModel model(w.env);
  // The demonstration's environment checks nothing.
  UpdatesEnv still = w.env;
  still.checks = false;
  model.setEnv(still);
  model.scan();
  model.scanSystem();
  // The usual environment is put back before the flags are read, so the false values below come
  // from nothing having started.
  model.setEnv(w.env);
  EXPECT_FALSE(model.scanning());
  EXPECT_FALSE(model.systemScanning());
  model.scan();
  ASSERT_TRUE(waitUntil([&] { return !model.scanning() && !model.systemScanning(); }));
  EXPECT_FALSE(model.brewFound());
  EXPECT_EQ(model.feedCount(), 0);
  EXPECT_EQ(model.checkedCount(), 0);
  EXPECT_TRUE(model.apps().isEmpty());
  // A check that found nothing to look at still counts as done and records its time.
  EXPECT_TRUE(model.lastScan());
}

TEST(UpdatesSystem, ReadsTitlesAndVersions) {
  QFile f(QStringLiteral(GLIMBO_FIXTURES "/Updates/softwareupdate.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<SystemUpdate> got = SoftwareUpdateReader::parseSoftwareUpdate(QString::fromUtf8(f.readAll()));
  // A title and its version are joined by a space. When there is no version to add, the title
  // stands alone, as in the third entry.
  const QList<SystemUpdate> expected{{QStringLiteral("macOS Sequoia 15.1")}, {QStringLiteral("Safari 18.1")},
                                     {QStringLiteral("Command Line Tools")}, {QStringLiteral("Empty 2.0")}};
  EXPECT_EQ(got, expected);
  // Only "Title:" lines make an update. The label line names one as well, but reading it would
  // list updates twice.
  EXPECT_TRUE(SoftwareUpdateReader::parseSoftwareUpdate(QStringLiteral("* Label: Safari\nNo new software available.\n")).isEmpty());
  // No line is skipped for an empty title.
  EXPECT_EQ(SoftwareUpdateReader::parseSoftwareUpdate(QStringLiteral("Title:\n")), QList<SystemUpdate>{{QString()}});
}

TEST(UpdatesSystem, FailureKeepsTheListAndTheNextScanChecksAgain) {
  World w;
  const QString tool = w.env.softwareUpdate;
  // The doubled backslashes reach the shell as \t and \n, and printf turns them into the tab and
  // line end of a softwareupdate listing.
  writeScript(tool, "printf '\\tTitle: Safari, Version: 18.1, Size: 1KiB,\\n'\n");
  UpdatesModel model(w.env);
  model.scanSystem();
  EXPECT_TRUE(model.systemScanning());
  ASSERT_TRUE(waitUntil([&] { return !model.systemScanning(); }));
  EXPECT_EQ(model.system(), QList<SystemUpdate>{{QStringLiteral("Safari 18.1")}});
  EXPECT_FALSE(model.systemError());
  EXPECT_TRUE(model.systemChecked());

  // Checked within the hour: a new application check does not ask the system again.
  model.scan();
  // The flag would be set before scan returns, so reading it here, with no events processed, is
  // enough to show that no system check began.
  EXPECT_FALSE(model.systemScanning());
  ASSERT_TRUE(waitUntil([&] { return !model.scanning(); }));

  // Replaces the script at the same path, which is possible here because the first model has
  // finished with it.
  writeScript(tool, "echo oops; exit 1\n");
  UpdatesModel failing(w.env);
  // Puts a known entry in the system list, so the test can tell a list that is kept from one that
  // is emptied.
  failing.loadDemo({}, {{QStringLiteral("Kept")}});
  failing.scanSystem();
  ASSERT_TRUE(waitUntil([&] { return !failing.systemScanning(); }));
  EXPECT_TRUE(failing.systemError());
  EXPECT_EQ(failing.system(), QList<SystemUpdate>{{QStringLiteral("Kept")}});
  // A failed check is retried by the next application check, hour or not.
  failing.scan();
  EXPECT_TRUE(failing.systemScanning());
  // The retry runs the failing tool again; waiting for it keeps it from overlapping with the next
  // part.
  ASSERT_TRUE(waitUntil([&] { return !failing.scanning() && !failing.systemScanning(); }));

  // A missing tool is the same failure.
  w.env.softwareUpdate = w.dir.filePath(QStringLiteral("absent"));
  UpdatesModel missing(w.env);
  missing.scanSystem();
  ASSERT_TRUE(waitUntil([&] { return !missing.systemScanning(); }));
  EXPECT_TRUE(missing.systemError());
  // Checked means that an attempt was completed, not that it succeeded. The error flag tells the
  // two apart.
  EXPECT_TRUE(missing.systemChecked());
}

// Googletest builds a new object for each test, so every one of them starts with its own World and
// no brew script. The rows stand in sorted order, and the feed row at index 2 shares a word with
// the cask at index 1, to catch a removal that goes by name instead of by token.
class UpdatesUpgrade : public ::testing::Test {
 protected:
  World w;
  QList<AppUpdate> rows{caskRow(QStringLiteral("arc")), caskRow(QStringLiteral("firefox")), feedRowNamed(QStringLiteral("Firefox Nightly")),
                        caskRow(QStringLiteral("vlc"))};
  // The log opens with the command itself, before any output of it.
  const QString first = QStringLiteral("$ brew upgrade --cask firefox\n");
};

TEST_F(UpdatesUpgrade, FeedRowsAndMissingHomebrewChangeNothing) {
  UpdatesModel model(w.env);
  model.loadDemo(rows, {});
  // The World names a path for brew, but no file exists there until fakeBrew writes one. Both
  // refusals are silent: no log text and no open sheet.
  model.upgrade(rows[1]);  // no Homebrew here yet
  model.upgrade(rows[2]);
  EXPECT_FALSE(model.upgrading());
  EXPECT_EQ(model.log(), QString());
  EXPECT_FALSE(model.showLog());
}

TEST_F(UpdatesUpgrade, SuccessLogsAndRemovesTheCaskRows) {
  // The exit codes 9 and 8 would appear in the log and tell a wrong argument from a wrong
  // environment. The sleep of 0.3 keeps the upgrade running while the second one is requested.
  w.fakeBrew("[ \"$*\" = 'upgrade --cask firefox' ] || exit 9\n"
             "[ \"$HOMEBREW_NO_AUTO_UPDATE$HOMEBREW_NO_ANALYTICS\" = 11 ] || exit 8\n"
             "echo '==> Upgrading firefox'; echo 'warning' >&2; sleep 0.3; echo done\n");
  UpdatesModel model(w.env);
  model.loadDemo(rows, {});
  model.upgrade(rows[1]);
  EXPECT_EQ(model.upgrading(), std::optional<QString>(QStringLiteral("firefox")));
  // No event has been processed yet, so the command line was logged by upgrade itself and not by
  // output arriving.
  EXPECT_EQ(model.log(), first);
  EXPECT_TRUE(model.showLog());
  model.setShowLog(false);
  model.upgrade(rows[0]);  // another while one runs: ignored
  ASSERT_TRUE(waitUntil([&] { return !model.upgrading(); }));
  // Standard output and standard error share one log, in the order they were written. No second
  // command line appears, which confirms that the other upgrade was ignored.
  EXPECT_EQ(model.log(), first + QStringLiteral("==> Upgrading firefox\nwarning\ndone\n"));
  EXPECT_FALSE(model.showLog());  // a success leaves the sheet as the user left it
  // Only the cask that was upgraded is gone; the feed row with a similar name is still there.
  EXPECT_EQ(names(model.apps()), (QStringList{QStringLiteral("arc(b)"), QStringLiteral("Firefox Nightly"), QStringLiteral("vlc(b)")}));
}

TEST_F(UpdatesUpgrade, FailureAddsTheSentenceOnItsOwnLine) {
  // The output has no line end, so the model has to add one before its own sentence. Without it
  // the two would run together.
  w.fakeBrew("printf 'Error: password needed'; exit 1\n");
  UpdatesModel model(w.env);
  model.loadDemo(rows, {});
  model.upgrade(rows[1]);
  ASSERT_TRUE(waitUntil([&] { return !model.upgrading(); }));
  EXPECT_EQ(model.log(), first + QStringLiteral("Error: password needed\n") + UpdatesModel::failureText(1, QStringLiteral("firefox")));
  EXPECT_TRUE(UpdatesModel::failureText(1, QStringLiteral("firefox")).contains(QStringLiteral("(code 1)")));
  EXPECT_TRUE(UpdatesModel::failureText(1, QStringLiteral("firefox")).contains(QStringLiteral("« brew upgrade --cask firefox »")));
  EXPECT_TRUE(model.showLog());
  // After a failure the row stays, so the upgrade can be asked for again.
  EXPECT_EQ(model.apps(), rows);
}

TEST_F(UpdatesUpgrade, TimeLimitShowsOnlyTheSentence) {
  // The script would sleep for 30 seconds, longer than the 15 that waitUntil allows, so this test
  // passes only if the model's own limit ends the wait.
  w.fakeBrew("echo partial; sleep 30\n");
  w.env.upgradeTimeout = 0.4;
  UpdatesModel model(w.env);
  model.loadDemo(rows, {});
  model.upgrade(rows[1]);
  ASSERT_TRUE(waitUntil([&] { return !model.upgrading(); }));
  // "partial" was printed before the limit but is missing from the log: the command line is
  // followed directly by the time limit sentence.
  EXPECT_EQ(model.log(), first + UpdatesModel::timeoutText());
  EXPECT_TRUE(model.showLog());
  EXPECT_EQ(model.apps(), rows);
}

TEST_F(UpdatesUpgrade, NothingButATokenReachesHomebrew) {
  // The fake brew leaves this file behind when it runs, which shows a start even if the model
  // reports none.
  const QString marker = w.dir.filePath(QStringLiteral("ran"));
  w.fakeBrew(QStringLiteral("touch '%1'\n").arg(marker).toUtf8());
  UpdatesModel model(w.env);
  AppUpdate odd = caskRow(QStringLiteral("--force"));
  // The row is in the model's list, so the refusal below is due to its token and not to an unknown
  // row.
  model.loadDemo({odd}, {});
  model.upgrade(odd);
  EXPECT_FALSE(model.upgrading());
  // A script started by mistake runs without the event loop; this pause gives it time to create
  // the marker before the check.
  QThread::msleep(100);
  EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
