/*
 * Runs argument lists through LaunchMode::parse and compares the kind, folder and English flag it
 * returns with a table of expected values. The rows fix the precedence --missing-translations,
 * --selftest, --snapshot-demo, --snapshot, whatever the order on the command line. A folder flag
 * with no usable folder after it counts as not given, so the choice falls to the next mode or to
 * Normal.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "Core/LaunchMode.h"

namespace {
struct Case {
  const char* name;
  QStringList args;
  LaunchMode::Kind kind;
  QString folder;
  // Rows that leave this out expect false, as do "--lang" with nothing after it and "EN" in
  // capitals.
  bool english = false;
};
}  // namespace

TEST(LaunchMode, PrecedenceAndFolders) {
  // A relative folder must come back resolved against the working directory, while absolute ones
  // come back unchanged.
  const QString cwd = QDir::currentPath();
  const QList<Case> cases = {
      {"audit before selftest", {"g", "--selftest", "--missing-translations"}, LaunchMode::MissingTranslations, {}},
      {"selftest before snapshot", {"g", "--snapshot", "/a", "--selftest"}, LaunchMode::Selftest, {}},
      {"demo before snapshot", {"g", "--snapshot", "/b", "--snapshot-demo", "/a"}, LaunchMode::SnapshotDemo, "/a"},
      {"demo followed by --lang has no folder", {"g", "--snapshot-demo", "--lang", "en"}, LaunchMode::Normal, {}},
      {"demo without folder falls to snapshot", {"g", "--snapshot-demo", "-x", "--snapshot", "/b"}, LaunchMode::Snapshot, "/b"},
      {"first snapshot wins", {"g", "--snapshot", "/a", "--snapshot", "/b"}, LaunchMode::Snapshot, "/a"},
      {"only the first occurrence counts", {"g", "--snapshot", "-v", "--snapshot", "/b"}, LaunchMode::Normal, {}},
      {"--lang last", {"g", "--snapshot-demo", "/a", "--lang"}, LaunchMode::SnapshotDemo, "/a", false},
      {"--lang EN upper case", {"g", "--snapshot-demo", "/a", "--lang", "EN"}, LaunchMode::SnapshotDemo, "/a", false},
      {"--lang en before the flag", {"g", "--lang", "en", "--snapshot-demo", "/a"}, LaunchMode::SnapshotDemo, "/a", true},
      {"relative folder", {"g", "--snapshot", "shots"}, LaunchMode::Snapshot, cwd + "/shots"},
      {"unrecognised arguments", {"g", "-NSDocumentRevisionsDebugMode", "YES"}, LaunchMode::Normal, {}},
      {"--snapshot is not --snapshot-demo", {"g", "--snapshot-demo"}, LaunchMode::Normal, {}},
  };
  for (const Case& c : cases) {
    const LaunchMode m = LaunchMode::parse(c.args);
    EXPECT_EQ(m.kind, c.kind) << c.name;
    EXPECT_EQ(m.folder, c.folder) << c.name;
    EXPECT_EQ(m.english, c.english) << c.name;
  }
}
