/*
 * Checks how application bundles are found, read, filtered, ordered and rescanned. Some tests scan
 * a fixture directory tree through the static AppsModel functions, while the filter and staleness
 * tests pass in hand-made records and need no disk. Each test builds its own fixture, so they
 * share no state and can run in any order. The last one drives a live model, where load() only
 * starts the work and the result has to be waited for.
 */
#include <gtest/gtest.h>

#include "Apps/AppInventory.h"
#include "AppsSupport.h"

using namespace appsfx;

// Scans the fixture once, then looks each name up in a hash. The hash would merge two applications
// of the same name, so order and total are checked on the list itself.
TEST(AppInventory, ListsWhatTheRulesKeep) {
  Tree t;
  const QList<InstalledApp> apps = AppsModel::scanApps(t.env);
  QHash<QString, InstalledApp> byName;
  for (const InstalledApp& a : apps) byName.insert(a.name, a);

  // The reason is printed when a case fails, so it should name the rule that decides the case.
  struct Case {
    const char* name;
    bool listed;
    const char* why;
  };
  const Case cases[] = {
      {"Editor", true, "plain application, XML information"},
      {"Capital", true, "com.Apple. in another case is not the system's"},
      {"Menu Tiny", true, "menu-bar utility at top level, binary information"},
      {"Stringy", true, "LSUIElement as text is not the Boolean"},
      {"NoInfo", true, "no information dictionary: listed without identifier"},
      {"Plain", true, "a file named .app does not open but is listed"},
      {"Nested", true, "one folder down"},
      {"Visual Studio Code", true, "second root"},
      {"Zed", true, "second root, binary information"},
      {"Notes", false, "com.apple. application"},
      {"Daemon", false, "background-only at top level"},
      {"Glimbo", false, "the running program's own bundle"},
      {"Caps", false, "extension in capitals"},
      {"Helper", false, "menu-bar utility inside a subfolder"},
      {"Hidden", false, "background-only inside a subfolder"},
      {"Deep", false, "two folders down"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(byName.contains(QString::fromUtf8(c.name)), c.listed) << c.name << ": " << c.why;
  // The nine cases marked as listed above. The table alone would miss an application it doesn't
  // name, or one listed twice, so a bundle added to the fixture that passes the rules changes this
  // number.
  EXPECT_EQ(apps.size(), 9);

  const InstalledApp editor = byName.value(QStringLiteral("Editor"));
  EXPECT_EQ(editor.id, t.app(QStringLiteral("Editor")));
  EXPECT_EQ(editor.url, editor.id);
  EXPECT_EQ(editor.bundleID, QStringLiteral("com.acme.Editor"));
  EXPECT_GT(editor.size, 0);
  EXPECT_EQ(byName.value(QStringLiteral("Capital")).bundleID, QStringLiteral("com.Apple.Capital"));
  EXPECT_EQ(byName.value(QStringLiteral("Zed")).bundleID, QStringLiteral("dev.zed.Zed"));
  EXPECT_FALSE(byName.value(QStringLiteral("NoInfo")).bundleID);
  EXPECT_FALSE(byName.value(QStringLiteral("Plain")).bundleID);
  EXPECT_EQ(byName.value(QStringLiteral("Nested")).id, t / QStringLiteral("Applications/Utilities/Nested.app"));
  // The first root's applications come before the second's.
  const QStringList order = names(apps);
  // indexOf gives -1 for an absent name, which would pass as "before"; the table above is what
  // proves that Nested and Editor are present.
  EXPECT_LT(order.indexOf(QStringLiteral("Nested")), order.indexOf(QStringLiteral("Zed")));
  EXPECT_LT(order.indexOf(QStringLiteral("Editor")), order.indexOf(QStringLiteral("Visual Studio Code")));
}

TEST(AppInventory, ReadsBothPropertyListForms) {
  Tree t;
  // Not opening and opening without an identifier are different results: the first gives no value
  // at all, the second a value whose identifier is empty.
  struct Case {
    const char* bundle;
    bool opens;
    std::optional<QString> id;
    bool ui, background;
  };
  const Case cases[] = {
      {"Applications/Editor.app", true, QStringLiteral("com.acme.Editor"), false, false},
      {"Applications/Menu Tiny.app", true, QStringLiteral("com.tiny.Menu"), true, false},
      {"Applications/Utilities/Hidden.app", true, QStringLiteral("com.acme.Hidden"), false, true},
      {"Applications/Stringy.app", true, QStringLiteral("com.stringy.App"), false, false},
      {"Applications/NoInfo.app", true, std::nullopt, false, false},
      {"Applications/Plain.app", false, std::nullopt, false, false},
      {"Applications/Missing.app", false, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const auto info = AppInventory::read(t / QString::fromUtf8(c.bundle));
    ASSERT_EQ(info.has_value(), c.opens) << c.bundle;
    // The assertion above has already stopped the test on a mismatch, so only bundles expected not
    // to open are skipped here.
    if (!info) continue;
    EXPECT_EQ(info->identifier, c.id) << c.bundle;
    EXPECT_EQ(info->uiElement, c.ui) << c.bundle;
    EXPECT_EQ(info->backgroundOnly, c.background) << c.bundle;
  }
  // A damaged dictionary reads as an empty one: the bundle still opens.
  file(t / QStringLiteral("Applications/Bad.app/Contents/Info.plist"), "<?xml version=\"1.0\"?><plist><dict><key>");
  const auto bad = AppInventory::read(t / QStringLiteral("Applications/Bad.app"));
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->identifier);
  // A NUL byte inside a string made the property-list reader abort the program.
  file(t / QStringLiteral("Applications/Nul.app/Contents/Info.plist"),
       QByteArray("<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key><string>com.acme") + '\0' +
           QByteArray("nul</string></dict></plist>"));
  const auto nul = AppInventory::read(t / QStringLiteral("Applications/Nul.app"));
  ASSERT_TRUE(nul);
  // The NUL counts as one character: 8 for "com.acme", 1 for the NUL and 3 for "nul" make 12. A
  // missing identifier falls back to an empty string, so it fails with size 0 instead of reading
  // an empty optional.
  EXPECT_EQ(nul->identifier.value_or(QString()).size(), 12);
}

TEST(AppInventory, NeverWalksLinksNorListsARootTwice) {
  QTemporaryDir tmp;
  const QString root = tmp.path() + QStringLiteral("/Apps");
  const QString elsewhere = tmp.path() + QStringLiteral("/Elsewhere");
  file(root + QStringLiteral("/One.app/Contents/MacOS/One"));
  file(elsewhere + QStringLiteral("/Far.app/Contents/MacOS/Far"));
  QFile::link(elsewhere, root + QStringLiteral("/Linked"));
  // A linked bundle is still an application where the user put it.
  QFile::link(elsewhere + QStringLiteral("/Far.app"), root + QStringLiteral("/Alias.app"));
  AppsEnv env;
  // The same folder three times, the last spelled with "/./", so comparing the raw path strings
  // would not be enough to list it once.
  env.roots = {root, root, tmp.path() + QStringLiteral("/./Apps")};
  // Far sits one folder down through Linked, a depth at which a real folder's bundles are listed,
  // so its absence shows that the link wasn't followed. The linked bundle takes the link's name,
  // Alias, not its target's.
  EXPECT_EQ(names(AppsModel::scanApps(env)), (QStringList{QStringLiteral("Alias"), QStringLiteral("One")}));
}

TEST(AppInventory, VisibleFiltersAndOrders) {
  const QList<InstalledApp> apps = {
      record(QStringLiteral("/A/apple Maps.app"), QStringLiteral("apple Maps"), std::nullopt, 10),
      record(QStringLiteral("/A/Banana.app"), QStringLiteral("Banana"), std::nullopt, 30),
      record(QStringLiteral("/A/cherry pie.app"), QStringLiteral("cherry pie"), std::nullopt, 30),
      record(QStringLiteral("/A/éclair.app"), QStringLiteral("éclair"), std::nullopt, 2),
      record(QStringLiteral("/A/Fig.app"), QStringLiteral("Fig"), std::nullopt, 5),
  };
  struct Case {
    const char* search;
    bool bySize;
    QStringList expected;
  };
  // The search text is matched without regard to case and isn't trimmed: one space finds the two
  // names that contain a space, three spaces find none.
  const Case cases[] = {
      // Equal sizes keep scan order.
      {"", true, {"Banana", "cherry pie", "apple Maps", "Fig", "éclair"}},
      // Localized order: lower case beside upper case, accented letters with their base letter.
      {"", false, {"apple Maps", "Banana", "cherry pie", "éclair", "Fig"}},
      {" ", true, {"cherry pie", "apple Maps"}},
      {"AN", false, {"Banana"}},
      {"   ", true, {}},
      {"zzz", true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names(AppsModel::visible(apps, QString::fromUtf8(c.search), c.bySize)), c.expected)
        << '"' << c.search << "\" bySize=" << c.bySize;
}

TEST(AppInventory, ScreenRescansOnlyAStaleOrEmptyList) {
  // One fixed time serves both the scan dates and the call, so the limit can be tested to the
  // second.
  const QDateTime now = QDateTime::currentDateTime();
  const QList<InstalledApp> one = {record(QStringLiteral("/A/X.app"), QStringLiteral("X"), std::nullopt)};
  struct Case {
    bool empty;
    std::optional<qint64> age;
    bool load;
  };
  // A list exactly 1800 seconds old is still fresh and one second more makes it stale. An empty
  // list loads even 10 seconds after a scan, and a list with no scan date loads too.
  const Case cases[] = {
      {true, 10, true}, {false, std::nullopt, true}, {false, 0, false},
      {false, 1799, false}, {false, 1800, false}, {false, 1801, true},
  };
  for (const Case& c : cases) {
    const std::optional<QDateTime> scanned = c.age ? std::optional<QDateTime>(now.addSecs(-*c.age)) : std::nullopt;
    EXPECT_EQ(AppsModel::needsLoad(c.empty ? QList<InstalledApp>() : one, scanned, now), c.load)
        << "empty=" << c.empty << " age=" << c.age.value_or(-1);
  }
}

TEST(AppInventory, LoadPublishesTheScan) {
  Tree t;
  AppsModel model(t.env);
  EXPECT_FALSE(model.loading());
  model.load();
  // Loading must already be true when load() returns; otherwise the wait below could end before
  // the scan had published anything.
  EXPECT_TRUE(model.loading());
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  EXPECT_EQ(model.apps().size(), 9);
  ASSERT_TRUE(model.lastScan());
  // Leaves a few seconds for a slow machine, since the scan's date is set before this line reads
  // the clock.
  EXPECT_LE(model.lastScan()->secsTo(QDateTime::currentDateTime()), 5);
}
