// Leftovers of removed applications, judged against installed, running and known identifiers.
#include <gtest/gtest.h>

#include "Cleaning/Orphans.h"
#include "CleaningSupport.h"

using fixture::Home;

namespace {
// A fixture home whose installed, running and known applications are set by each test. The two
// callbacks hold `this`, so an object must stay where it was built: a copy would still consult the
// sets of the first one.
struct OrphansHome : Home {
  QString apps = *this / QStringLiteral("Applications");
  QSet<QString> running;
  QSet<QString> known;
  OrphansHome() {
    env.appFolders = {apps};
    // The set is read when the callback is called, so a test may fill `running` or `known` after
    // construction, as long as it does so before `found()`.
    env.runningKeys = [this] { return running; };
    env.knownApp = [this](const QString& id) { return known.contains(id); };
  }
  // Writes the smallest information list that names an identifier. `rel` may hold several folders,
  // which is how the tests place a bundle at a chosen depth or inside another bundle.
  void bundle(const QString& rel, const QString& identifier) {
    const QString path = apps + u'/' + rel + QStringLiteral("/Contents/Info.plist");
    fixture::dir(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    // The identifier goes in without XML escaping, so it must not hold `&` or `<`. Its bytes are
    // joined by length, which lets a NUL through.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
            identifier.toUtf8() + "</string></dict></plist>\n");
  }
  QString entry(const QString& rel) { return fixture::file(env.library + u'/' + rel); }
  // Gives paths relative to the library folder, the extra 1 dropping the slash, sorted so that
  // tests can compare whole lists. This holds only for results under the library; the Flatpak test
  // calls `Orphans::find` directly.
  QStringList found() {
    QStringList out;
    for (const QString& p : Orphans::find(env)) out << p.mid(env.library.size() + 1);
    out.sort();
    return out;
  }
};

TEST(Orphans, ReportsOnlyWhatNothingInstalledOrKnownShares) {
  struct Case {
    const char* what;
    std::function<void(OrphansHome&)> setUp;
    bool reported;
  };
  const Case cases[] = {
      {"nothing of the vendor anywhere", [](OrphansHome&) {}, true},
      {"another application of the vendor installed", [](OrphansHome& h) { h.bundle("Viewer.app", "com.acme.viewer"); }, false},
      {"installed one folder down", [](OrphansHome& h) { h.bundle("Acme/Viewer.app", "com.Acme.Viewer"); }, false},
      {"a helper inside another bundle", [](OrphansHome& h) {
         // The outer bundle has another vendor, so only the identifier of the helper inside it can
         // spare the entry.
         h.bundle("Suite.app", "org.other.suite");
         h.bundle("Suite.app/Contents/Helpers/Agent.app", "com.acme.agent");
       }, false},
      {"two folders down is not collected", [](OrphansHome& h) { h.bundle("A/B/Viewer.app", "com.acme.viewer"); }, true},
      {"two folders down but known to the system", [](OrphansHome& h) {
         // The bundle alone lies too deep to count, as the case before shows, so it is the known
         // identifier that spares the entry.
         h.bundle("A/B/Editor.app", "com.acme.editor");
         h.known.insert("com.acme.editor");
       }, false},
      {"known only by its vendor prefix", [](OrphansHome& h) { h.known.insert("com.acme"); }, false},
      {"running", [](OrphansHome& h) { h.running.insert("com.acme.tool"); }, false},
  };
  for (const Case& c : cases) {
    // A fresh home for each case, so no bundle or identifier carries over to the next. The entry
    // is the same throughout and only what surrounds it changes.
    OrphansHome h;
    h.entry("Preferences/com.acme.editor.plist");
    // The callback for known applications compares whole identifiers, so the case holding just
    // `com.acme` passes only if the search also asks about that prefix of `com.acme.editor`.
    c.setUp(h);
    EXPECT_EQ(h.found().contains("Preferences/com.acme.editor.plist"), c.reported) << c.what;
  }
}

// All entries share one home and the whole result is compared, so an entry wrongly reported fails
// the test as surely as one missed. The Apple, Mozilla, Sentry and glimbo entries stay out
// although nothing installed, running or known here shares their vendor.
TEST(Orphans, NamesAreReadThroughEndingsPrefixesAndExclusions) {
  OrphansHome h;
  for (const char* rel : {
           "Preferences/com.acme.editor.plist",                 // reported
           "Preferences/com.acme.plist",                        // two pieces only
           "Saved Application State/com.gone.app.savedState",   // reported, ending removed
           "Saved Application State/com.gone2.app.SAVEDSTATE",  // ending case counts: judged with it, still reported
           "Group Containers/ABCDE12345.com.team.app",          // team prefix removed: reported
           "Group Containers/group.com.team.app",               // "group" is no accepted first component
           "Caches/Com.Upper.Case",                             // letter case does not matter
           "Caches/com.apple.somethingelse",
           "Caches/fr.quellon.glimbo.helper",
           "Caches/org.mozilla.firefox",
           "Caches/io.sentry.cache",
           "Caches/xyz.unknown.thing",                          // first component not accepted
           "Cookies/com.gone3.web.binarycookies",
       })
    h.entry(QString::fromUtf8(rel));
  // Shares `com.upper` with the entry `Com.Upper.Case`, which is spared only if both are compared
  // without regard to letter case.
  h.bundle("Case.app", "com.upper.other");
  EXPECT_EQ(h.found(), (QStringList{"Cookies/com.gone3.web.binarycookies", "Group Containers/ABCDE12345.com.team.app",
                                    "Preferences/com.acme.editor.plist", "Saved Application State/com.gone.app.savedState",
                                    "Saved Application State/com.gone2.app.SAVEDSTATE"}));
}

TEST(Orphans, IdentifierHoldingANulByteIsReadNotFatal) {
  // The property-list reader's copying getter aborts the program on such a string.
  OrphansHome h;
  h.bundle(QStringLiteral("Nul.app"), QStringLiteral("com.acme") + QChar(0) + QStringLiteral("nul"));
  // Eight characters of `com.acme`, the NUL and three of `nul` make 12; a reader stopping at the
  // NUL would give 8.
  EXPECT_EQ(Orphans::bundleIdentifier(h.apps + QStringLiteral("/Nul.app")).size(), 12);
}

TEST(Orphans, DeepInformationListsAreRefusedNotFatal) {
  // Nested deeper than the property-list library can parse or free (its recursion overflows the
  // stack), large and small: the scan goes on, the list names nothing.
  OrphansHome h;
  // A leftover unrelated to the two bundles: finding it at the end shows that the scan got past
  // both.
  h.entry("Preferences/com.acme.editor.plist");
  for (const auto& [name, data] : {std::pair{"Deep.app", testsupport::nestedXmlPlist(200'000)},
                                   std::pair{"DeepBinary.app", testsupport::nestedBinaryPlist(140'000)}}) {
    SCOPED_TRACE(name);
    const QString bundle = h.apps + u'/' + QString::fromLatin1(name);
    ASSERT_TRUE(testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), data));
    EXPECT_EQ(Orphans::bundleIdentifier(bundle), QString());
  }
  EXPECT_EQ(h.found(), QStringList{"Preferences/com.acme.editor.plist"});
}

// The result is in lower case with a known ending removed. A team prefix goes only when `team` is
// set and it has the right length: the ten characters of `ABCDE12345` are dropped, the nine of
// `ABCDE1234` stay.
TEST(Orphans, IdentifierOfEntryNames) {
  struct Case {
    const char* name;
    bool team;
    const char* id;
  };
  const Case cases[] = {
      {"com.Acme.Editor.plist", false, "com.acme.editor"},
      {"com.acme.editor.savedState", false, "com.acme.editor"},
      {"com.acme.cookies.binarycookies", false, "com.acme.cookies"},
      {"ABCDE12345.com.acme.editor", true, "com.acme.editor"},
      {"ABCDE12345.com.acme.editor", false, "abcde12345.com.acme.editor"},
      {"ABCDE1234.com.acme", true, "abcde1234.com.acme"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Orphans::identifierOf(QString::fromUtf8(c.name), c.team), QString::fromUtf8(c.id)) << c.name;
}
}  // namespace

TEST(Orphans, FlatpakDataFoldersOfRemovedApplications) {
  OrphansHome h;
  // env.home is the fixture home: its user installation is under its own data folder.
  fixture::file(h / QStringLiteral(".local/share/flatpak/app/org.flat.Paint/current"));
  // Paint has data and an installation, so it is spared; Viewer has data alone and is reported.
  // `notanid` has no points, so it is not taken for an application's folder.
  fixture::file(h / QStringLiteral(".var/app/org.flat.Paint/config/x"));
  fixture::file(h / QStringLiteral(".var/app/org.gone.Viewer/cache/x"));
  fixture::file(h / QStringLiteral(".var/app/notanid/x"));
  QStringList found;
  for (const QString& p : Orphans::find(h.env))
    if (p.contains(QLatin1String("/.var/app/"))) found << QFileInfo(p).fileName();
  EXPECT_EQ(found, QStringList{QStringLiteral("org.gone.Viewer")});
}
