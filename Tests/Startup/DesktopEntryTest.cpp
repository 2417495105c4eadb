// The desktop entry reader every part shares (login items, applications, running programs, icons).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Platform/DesktopEntry.h"
#include "Support.h"

namespace {
using Platform::DesktopEntry;

// An absent optional means the text was refused as an entry, whereas an empty string means a valid
// entry whose key is missing, empty or in a part that is not read. The rows keep the two apart.
TEST(DesktopEntry, GroupKeyAndEscapeRules) {
  struct Case {
    const char* name;
    QByteArray text;
    QString key;
    std::optional<QString> value;  // nothing: not a desktop entry at all
  };
  // Escapes are undone in one pass from left to right. The file text a\\sb therefore gives a\sb:
  // the first backslash uses up the second, and the s is left as a plain letter. Undoing the
  // doubled backslashes first and \s afterwards would wrongly produce a space.
  const Case cases[] = {
      {"the first occurrence of a key wins", "[Desktop Entry]\nName=First\nName=Second\n", "Name", "First"},
      {"a later empty duplicate does not clear it", "[Desktop Entry]\nIcon=a\nIcon=\n", "Icon", "a"},
      {"keys before any group are ignored", "Name=Before\n[Desktop Entry]\nName=Inside\n", "Name", "Inside"},
      {"comments and blank lines", "# top\n\n[Desktop Entry]\n# Name=No\n\n  \nName=Yes\n", "Name", "Yes"},
      {"another group's keys are not the entry's",
       "[Desktop Entry]\nName=A\n[Desktop Action New]\nName=B\nIcon=window-new\n", "Icon", ""},
      {"a second main group is not read", "[Desktop Entry]\nName=A\n[Desktop Entry]\nIcon=x\n", "Icon", ""},
      {"the first group must be the main one", "[Other]\nIcon=folder\n[Desktop Entry]\nName=A\n", "Name", std::nullopt},
      {"no group at all", "Name=Loose\n", "Name", std::nullopt},
      {"empty file", "", "Name", std::nullopt},
      {"CR line ends", "[Desktop Entry]\r\nName=Windows\r\nType=Application\r\n", "Name", "Windows"},
      {"spaces around the equals sign", "[Desktop Entry]\nName  =  Spaced  \n", "Name", "Spaced"},
      {"an equals sign inside the value", "[Desktop Entry]\nExec=env A=1 tool\n", "Exec", "env A=1 tool"},
      {"escapes undone", "[Desktop Entry]\nName=a\\sb\\nc\\td\\re\\\\f\n", "Name", "a b\nc\td\re\\f"},
      {"an escaped space at the end survives the trim", "[Desktop Entry]\nName=x\\s\n", "Name", "x "},
      {"an escaped backslash before s", "[Desktop Entry]\nName=a\\\\sb\n", "Name", "a\\sb"},
      {"other backslashes kept as written", "[Desktop Entry]\nExec=/opt/My\\ App/run \\;\n", "Exec", "/opt/My\\ App/run \\;"},
      {"a lone backslash at the end", "[Desktop Entry]\nName=end\\\n", "Name", "end\\"},
      {"keys are case-sensitive", "[Desktop Entry]\nname=lower\n", "Name", ""},
      {"a line without an equals sign", "[Desktop Entry]\nName\nIcon=i\n", "Icon", "i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DesktopEntry> e = DesktopEntry::parse(c.text);
    // Stops on a mismatch, so the value below is read only when both sides hold one.
    ASSERT_EQ(e.has_value(), c.value.has_value());
    if (e) {
      EXPECT_EQ(e->value(c.key), *c.value);
    }
  }
}

TEST(DesktopEntry, ListsBooleansAndKeyOrder) {
  const auto e = DesktopEntry::parse(
      "[Desktop Entry]\nCategories=Audio\\;Video;Player;;Utility;\nHidden=True\nNoDisplay=true\n"
      "OnlyShowIn=GNOME\nCategories=Ignored;\n");
  ASSERT_TRUE(e);
  // The file holds Audio\;Video;Player;;Utility; and the escaped semicolon joins instead of
  // splitting. The empty piece between two semicolons and the one after the last are dropped, and
  // the second Categories line is ignored because the first wins.
  EXPECT_EQ(e->list(QStringLiteral("Categories")), (QStringList{"Audio;Video", "Player", "Utility"}));
  EXPECT_EQ(e->list(QStringLiteral("OnlyShowIn")), QStringList{"GNOME"});
  EXPECT_TRUE(e->list(QStringLiteral("NotShowIn")).isEmpty());
  EXPECT_FALSE(e->isTrue(QStringLiteral("Hidden")));  // only the lower-case word
  EXPECT_TRUE(e->isTrue(QStringLiteral("NoDisplay")));
  // Keys come in the order of their first appearance, and the repeated Categories is listed once.
  EXPECT_EQ(e->keys(), (QStringList{"Categories", "Hidden", "NoDisplay", "OnlyShowIn"}));
}

TEST(DesktopEntry, LocalizedValueFallback) {
  // Each value repeats the locale of its own key, so a failure shows directly which line was
  // chosen.
  const QByteArray all =
      "[Desktop Entry]\nName=Plain\nName[fr]=fr\nName[fr_FR]=fr_FR\nName[fr@euro]=fr@euro\nName[fr_FR@euro]=fr_FR@euro\n";
  struct Case {
    QByteArray text;
    QString locale;
    QString name;
  };
  // The encoding is left out of the lookup: fr_FR.UTF-8@euro finds fr_FR@euro. Missing variants
  // then fall back to wider ones, so fr_CA@euro gets fr@euro, fr_BE gets fr, and de_DE ends at the
  // plain key. The last row shows that escapes are undone in localized values too.
  const Case cases[] = {
      {all, "fr_FR.UTF-8@euro", "fr_FR@euro"},
      {all, "fr_FR.UTF-8", "fr_FR"},
      {all, "fr_CA@euro", "fr@euro"},
      {all, "fr_BE", "fr"},
      {all, "fr", "fr"},
      {all, "de_DE.UTF-8", "Plain"},
      {all, "", "Plain"},
      {"[Desktop Entry]\nName=Plain\nName[fr]=fr\nName[fr@euro]=fr@euro\n", "fr_FR@euro", "fr@euro"},
      {"[Desktop Entry]\nName=Plain\nName[fr_FR]=fr_FR\n", "fr_FR@euro", "fr_FR"},
      {"[Desktop Entry]\nName=Plain\nName[fr_FR]=fr_FR\n", "fr", "Plain"},  // a country is never guessed
      {"[Desktop Entry]\nName[fr]=Caf\\sé\n", "fr_FR", "Caf é"},
  };
  for (const Case& c : cases) {
    // The same locale appears in several rows, so the trace needs the text as well to tell them
    // apart.
    SCOPED_TRACE(c.locale.toStdString() + " in " + c.text.toStdString());
    const auto e = DesktopEntry::parse(c.text);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->localized(QStringLiteral("Name"), c.locale), c.name);
  }
}

TEST(DesktopEntry, ReadsOnlyWhatAnEntryCanBe) {
  QTemporaryDir tmp;
  const QString ok = tmp.filePath(QStringLiteral("ok.desktop"));
  const QString big = tmp.filePath(QStringLiteral("big.desktop"));
  ASSERT_TRUE(testsupport::writeFile(ok, "[Desktop Entry]\nName=Ok\n"));
  // The file begins as a valid entry and passes the limit through a comment of maxBytes
  // characters, so size is the sole reason to refuse it. The write is asserted because a file that
  // was never created would be refused as well, for another reason.
  ASSERT_TRUE(testsupport::writeFile(big, "[Desktop Entry]\nName=Big\n# " + QByteArray(DesktopEntry::maxBytes, 'x') + "\n"));
  ASSERT_TRUE(QFile::link(ok, tmp.filePath(QStringLiteral("link.desktop"))));
  const auto read = DesktopEntry::read(ok);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value(QStringLiteral("Name")), QStringLiteral("Ok"));
  EXPECT_TRUE(DesktopEntry::read(tmp.filePath(QStringLiteral("link.desktop"))));  // a link to an entry is normal
  EXPECT_FALSE(DesktopEntry::read(big));
  // A folder and a missing path both give an empty result, so callers have one failure case to
  // handle.
  EXPECT_FALSE(DesktopEntry::read(tmp.path()));
  EXPECT_FALSE(DesktopEntry::read(tmp.filePath(QStringLiteral("missing.desktop"))));
}

}  // namespace
