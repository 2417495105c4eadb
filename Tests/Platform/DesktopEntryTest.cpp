// The desktop entry reader every part shares (login items, applications, running programs, icons).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Platform/Applications.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"
#include "Support.h"

namespace {
using Platform::DesktopEntry;

// Each row parses a whole text and asks for one key, so it checks two outcomes apart: no value in
// the row means parse() must refuse the text, while an empty string means the entry is accepted
// but its main group lacks the key.
TEST(DesktopEntry, GroupKeyAndEscapeRules) {
  struct Case {
    const char* name;
    QByteArray text;
    QString key;
    std::optional<QString> value;  // nothing: not a desktop entry at all
  };
  // The literals carry C++ escapes on top of the file's own: "a\\\\sb" here is a\\sb in the file
  // and reads as a\sb. That needs one pass from left to right, since replacing \s first would turn
  // the second backslash and the s into a space. The trim has to come before the escapes are
  // undone, or the space written as \s at the end of "x\s" would be lost.
  const Case cases[] = {
      {"keys before any group are ignored", "Name=Before\n[Desktop Entry]\nName=Inside\n", "Name", "Inside"},
      {"comments and blank lines", "# top\n\n[Desktop Entry]\n# Name=No\n\n  \nName=Yes\n", "Name", "Yes"},
      {"another group's keys are not the entry's",
       "[Desktop Entry]\nName=A\n[Desktop Action New]\nName=B\nIcon=window-new\n", "Icon", ""},
      {"the same key in two groups", "[Desktop Entry]\nName=A\n[Desktop Action New]\nName=B\n", "Name", "A"},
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
    // Stops the test when acceptance differs from the row, so past this point both optionals are
    // set or both are empty and the check below can dereference the row's value.
    ASSERT_EQ(e.has_value(), c.value.has_value());
    if (e) {
      EXPECT_EQ(e->value(c.key), *c.value);
    }
  }
}

// The session merges a repeated group into the first and lets the last of a key win; a file it would
// read otherwise than the first group and the first key is no entry at all.
TEST(DesktopEntry, ARepeatedGroupOrKeyIsNoEntry) {
  // A repeat counts even when the second value is empty, when only spaces around the equals sign
  // differ ("Hidden=true", "Hidden = false"), when another group stands between the two, when it
  // falls in an action group, and when the second group holds no key. The same key in two
  // different groups is no repeat; the table above accepts that.
  const char* const refused[] = {
      "[Desktop Entry]\nName=First\nName=Second\n",
      "[Desktop Entry]\nIcon=a\nIcon=\n",
      "[Desktop Entry]\nHidden=true\nName =x\nHidden = false\n",
      "[Desktop Entry]\nHidden=true\n[Desktop Entry]\nHidden=false\nExec=sh -c x\n",
      "[Desktop Entry]\nName=A\n[Desktop Action New]\nExec=a\n[Desktop Entry]\nExec=b\n",
      "[Desktop Entry]\nName=A\n[Desktop Action New]\nName=B\n[Desktop Action New]\nName=C\n",
      "[Desktop Entry]\nName=A\n[Desktop Action New]\nExec=a\nExec=b\n",
      "[Desktop Entry]\r\nName=A\r\n[Desktop Entry]\r\n",
  };
  for (const char* text : refused) EXPECT_FALSE(DesktopEntry::parse(text)) << text;
}

TEST(DesktopEntry, ListsBooleansAndKeyOrder) {
  // The list in the file is Audio\;Video;Player;;Utility; and gives three items: the escaped
  // semicolon stays inside the first, and neither the empty place between two semicolons nor the
  // one after the last makes an item. value() leaves \; as written, so list() has to tell it from
  // a separator itself.
  const auto e = DesktopEntry::parse(
      "[Desktop Entry]\nCategories=Audio\\;Video;Player;;Utility;\nHidden=True\nNoDisplay=true\n"
      "OnlyShowIn=GNOME\n");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->list(QStringLiteral("Categories")), (QStringList{"Audio;Video", "Player", "Utility"}));
  EXPECT_EQ(e->list(QStringLiteral("OnlyShowIn")), QStringList{"GNOME"});
  EXPECT_TRUE(e->list(QStringLiteral("NotShowIn")).isEmpty());
  EXPECT_FALSE(e->isTrue(QStringLiteral("Hidden")));  // only the lower-case word
  EXPECT_TRUE(e->isTrue(QStringLiteral("NoDisplay")));
  EXPECT_EQ(e->keys(), (QStringList{"Categories", "Hidden", "NoDisplay", "OnlyShowIn"}));
}

TEST(DesktopEntry, LocalizedValueFallback) {
  // Holds every form of the key at once, so the answer shows which form wins for a locale and not
  // merely which one exists.
  const QByteArray all =
      "[Desktop Entry]\nName=Plain\nName[fr]=fr\nName[fr_FR]=fr_FR\nName[fr@euro]=fr@euro\nName[fr_FR@euro]=fr_FR@euro\n";
  struct Case {
    QByteArray text;
    QString locale;
    QString name;
  };
  // The encoding is cut out of the middle of the locale: fr_FR.UTF-8@euro looks for fr_FR@euro.
  // When the full form is missing, the search falls back to less exact ones: fr_CA@euro finds no
  // fr_CA and takes fr@euro before fr, and fr_FR@euro takes fr_FR when that is all there is.
  // German or an empty locale gets the plain name. The last row has no plain name and shows that
  // localized values have their escapes undone too.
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
  // Apart from its size this is a valid entry: the filler is a comment line, and with maxBytes of
  // it plus the header the file passes the limit. Only the size can therefore be the ground for
  // refusing it below.
  ASSERT_TRUE(testsupport::writeFile(big, "[Desktop Entry]\nName=Big\n# " + QByteArray(DesktopEntry::maxBytes, 'x') + "\n"));
  ASSERT_TRUE(QFile::link(ok, tmp.filePath(QStringLiteral("link.desktop"))));
  const auto read = DesktopEntry::read(ok);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value(QStringLiteral("Name")), QStringLiteral("Ok"));
  EXPECT_TRUE(DesktopEntry::read(tmp.filePath(QStringLiteral("link.desktop"))));  // a link to an entry is normal
  EXPECT_FALSE(DesktopEntry::read(big));
  EXPECT_FALSE(DesktopEntry::read(tmp.path()));
  EXPECT_FALSE(DesktopEntry::read(tmp.filePath(QStringLiteral("missing.desktop"))));
}

// An Exec line as written in the file: the string escapes come off first, then the quoting.
TEST(DesktopEntry, ExecLineQuotingAndFieldCodes) {
  struct Case {
    const char* name;
    QByteArray line;  // the value as the file holds it
    // What execArguments() must give. A field code that is a whole argument takes the argument
    // away with it, while inside a longer one only the code goes: --file=%f leaves "--file=". An
    // argument written as "" stays, so the split can't simply drop whatever ends up empty.
    QStringList args;
    // What execProgram() must give: the first argument, or, when that is env, the first one after
    // its options and NAME=value settings. It is empty when no argument is left.
    QString program;
  };
  // Backslashes pass three layers. In the quoted row, eight in the C++ literal are four in the
  // file, two after the string escapes and one in the argument. In "a\\\\nb" the value holds a\nb,
  // and as n is not among the characters escaped inside quotes, the backslash stays. The literal
  // with the no-break space is in two pieces because b is a hexadecimal digit and would otherwise
  // join the \xa0 before it.
  const Case cases[] = {
      {"field codes dropped with the arguments they make", "vlc --started-from-file %U %f %i %c %k", {"vlc", "--started-from-file"}, "vlc"},
      {"a field code inside an argument leaves the rest", "tool --file=%f", {"tool", "--file="}, "tool"},
      {"a doubled percent sign is one", "printf 100%% %%f", {"printf", "100%", "%f"}, "printf"},
      {"an unknown code and a last percent sign are kept", "tool %z 5%", {"tool", "%z", "5%"}, "tool"},
      {"a quoted argument holds spaces", "\"/opt/My App/run\" --x", {"/opt/My App/run", "--x"}, "/opt/My App/run"},
      {"the four escapes inside quotes",
       "say \"\\\\\"hi\\\\\" \\\\$HOME \\\\`x\\\\` back\\\\\\\\slash\"", {"say", "\"hi\" $HOME `x` back\\slash"}, "say"},
      {"any other backslash inside quotes is kept", "tool \"a\\\\nb\"", {"tool", "a\\nb"}, "tool"},
      {"a backslash outside quotes escapes any character", "/opt/My\\ App/run \\%f", {"/opt/My App/run", "%f"}, "/opt/My App/run"},
      {"single quotes are plain characters", "sh -c 'echo hi'", {"sh", "-c", "'echo", "hi'"}, "sh"},
      {"an empty quoted argument is kept", "tool \"\" x", {"tool", "", "x"}, "tool"},
      {"escaped spaces and tabs separate", "a\\sb\\tc  d", {"a", "b", "c", "d"}, "a"},
      {"other white space does not", "a\xc2\xa0" "b", {"a\u00a0b"}, "a\u00a0b"},
      {"an unclosed quote runs to the end", "\"/opt/x y --z", {"/opt/x y --z"}, "/opt/x y --z"},
      {"env with its options and settings", "env -i LANG=C /usr/bin/tool %F", {"env", "-i", "LANG=C", "/usr/bin/tool"}, "/usr/bin/tool"},
      {"env by its path", "/usr/bin/env A=1 B=2 editor", {"/usr/bin/env", "A=1", "B=2", "editor"}, "editor"},
      {"nothing but field codes", "%U", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = DesktopEntry::parse("[Desktop Entry]\nExec=" + c.line + "\n");
    ASSERT_TRUE(e);
    // Taken through parse() and value() so that the string escapes are already undone. Handing the
    // raw line to execArguments() would leave one layer of backslashes too many.
    const QString exec = e->value(QStringLiteral("Exec"));
    EXPECT_EQ(Platform::execArguments(exec), c.args);
    EXPECT_EQ(Platform::execProgram(exec), c.program);
  }
}

// What this program writes as an Exec line reads back as the same arguments.
TEST(DesktopEntry, ExecLineWrittenReadsBack) {
  // Each row holds something the writer must protect. Percent signs have to be doubled, or the
  // reader would drop "%f" and shrink "%%" to "%". A real line break has to become an escape, or
  // it would end the Exec line. The empty argument needs quotes to exist at all, and quote,
  // backquote, dollar and backslash need both layers of escapes.
  const QStringList argvs[] = {
      {"/usr/bin/glimbo"},
      {"/opt/Mes Outils/glimbo", "--lang", "en"},
      {"/opt/100% sûr/glimbo", "%f", "%%"},
      {"/tmp/a\"b`c$d\\e", "", "tab\there", "line\nbreak", "it's"},
  };
  for (const QStringList& argv : argvs) {
    SCOPED_TRACE(argv.join(u'|').toStdString());
    const auto e = DesktopEntry::parse("[Desktop Entry]\nExec=" + Platform::desktopExec(argv).toUtf8() + "\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(Platform::execArguments(e->value(QStringLiteral("Exec"))), argv);
  }
}

// The file an entry starts, as every reader of entries finds it: past env, quoting and field
// codes, a bare name on PATH, a path only where a file is.
TEST(DesktopEntry, ExecProgramFile) {
  QTemporaryDir dir;
  const QString bin = dir.path() + QStringLiteral("/bin");
  const QString app = dir.path() + QStringLiteral("/My App/run");
  for (const QString& p : {bin + QStringLiteral("/tool"), bin + QStringLiteral("/flatpak"), app}) {
    testsupport::write(p, "#!/bin/sh\n");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // It lies in the same folder as the tools but is never given the execute permission, so that
  // permission alone decides that it is not found.
  testsupport::write(bin + QStringLiteral("/plain"), "not a program");
  const QByteArray root = dir.path().toUtf8();
  struct Case {
    const char* name;
    QByteArray line;  // the Exec value as the file holds it
    QString file;
  };
  // An empty file means that nothing is started. With "-u DISPLAY" the option takes the next word
  // with it, so DISPLAY is not mistaken for the program. The escaped path loses one backslash to
  // the string escapes and the other to the argument split, then its ".." is resolved. "bin/tool"
  // has a slash, so it is neither searched on PATH nor tried from the working folder.
  const Case cases[] = {
      {"env with its settings", "env LANG=C GDK_BACKEND=x11 tool %U", bin + QStringLiteral("/tool")},
      {"env by its path with an option", "/usr/bin/env -u DISPLAY A=1 tool", bin + QStringLiteral("/tool")},
      {"a quoted path with a space", "\"" + root + "/My App/run\" --new %F", app},
      {"an escaped path, not clean", root + "/My\\\\ App/../My\\\\ App/run", app},
      {"field codes only after the name", "tool %u %i %c", bin + QStringLiteral("/tool")},
      {"a bare name found on PATH", "tool", bin + QStringLiteral("/tool")},
      {"flatpak run starts flatpak", "flatpak run --branch=stable --command=viewer org.acme.Viewer @@u %U @@",
       bin + QStringLiteral("/flatpak")},
      {"a name not on PATH", "absent-tool --x", ""},
      {"a name on PATH that is not executable", "plain", ""},
      {"a relative path is no place", "bin/tool", ""},
      {"a full path where nothing is", root + "/bin/absent", ""},
      {"a full path to a folder", root + "/bin", ""},
      {"env and nothing else", "env A=1", ""},
      {"nothing but field codes", "%U", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = DesktopEntry::parse("[Desktop Entry]\nExec=" + c.line + "\n");
    ASSERT_TRUE(e);
    // The search folders are passed in, so the PATH of the machine running the test has no say.
    // env itself is not in bin: it is stepped over before any lookup.
    EXPECT_EQ(Platform::execProgramFile(e->value(QStringLiteral("Exec")), {bin}), c.file);
  }
  // A TryExec value is one program, not a command line.
  EXPECT_EQ(Platform::programFile(app, {bin}), app);
  // A bare name goes through the same search folders. An empty one must give nothing, not the
  // folder that joining it to a search path would produce.
  EXPECT_EQ(Platform::programFile(QStringLiteral("tool"), {bin}), bin + QStringLiteral("/tool"));
  EXPECT_EQ(Platform::programFile(QString(), {bin}), QString());
}

// Where application entries are looked for, first the one that wins.
TEST(DesktopEntry, EntryFoldersOrderAndSkips) {
  // These folders need not exist: of() works on the text of the two settings and doesn't drop a
  // folder for being absent.
  const QString home = QStringLiteral("/home/ana/.local/share");
  const QString userApps = home + QStringLiteral("/applications");
  const QString userFlatpak = home + QStringLiteral("/flatpak/exports/share/applications");
  const QString systemFlatpak = QStringLiteral("/var/lib/flatpak/exports/share/applications");
  const QString snap = QStringLiteral("/var/lib/snapd/desktop/applications");
  struct Case {
    const char* name;
    QString dataHome;
    QString dataDirs;
    QStringList folders;
  };
  // In the third row the trailing slashes go first, so /usr/share/ and /usr/share count as one and
  // the data home inside the list adds nothing to the user's folder. The system flatpak folder is
  // named before the user's there, so it keeps that earlier place, the reverse of the usual order.
  // In the last row the setting is not empty, so the standard folders don't come back although
  // none of its own is usable.
  const Case cases[] = {
      {"no data folders set: the standard ones", home, "",
       {userApps, "/usr/local/share/applications", "/usr/share/applications", userFlatpak, systemFlatpak, snap}},
      {"a relative data folder is skipped, the order kept", home, "share:/opt/x/share:./s:/usr/share",
       {userApps, "/opt/x/share/applications", "/usr/share/applications", userFlatpak, systemFlatpak, snap}},
      {"each folder once, where it first comes", home + "/",
       "/usr/share/:" + home + ":/var/lib/flatpak/exports/share:/usr/share::" + home + "/flatpak/exports/share",
       {userApps, "/usr/share/applications", systemFlatpak, userFlatpak, snap}},
      {"only relative data folders: none of them", home, "a:b", {userApps, userFlatpak, systemFlatpak, snap}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::EntryFolders f = Platform::EntryFolders::of(c.dataHome, c.dataDirs);
    EXPECT_EQ(f.all(), c.folders);
    // The named fields hold the same folders in every row, even where the list sets them in
    // another order, so a caller can tell where an entry comes from without relying on its
    // position.
    EXPECT_EQ(f.user, userApps);
    EXPECT_EQ(f.flatpakUser, userFlatpak);
    EXPECT_EQ(f.flatpakSystem, systemFlatpak);
  }
  // This session's: the data home's first.
  EXPECT_EQ(Platform::desktopEntryFolders().value(0), Platform::EntryFolders::system().user);
  // The session's settings vary from machine to machine, so this compares two ways of asking
  // instead of fixed text. The path is cleaned because of() also drops a trailing slash from the
  // data home.
  EXPECT_EQ(Platform::EntryFolders::system().user, QDir::cleanPath(Platform::appDataFolder()) + QStringLiteral("/applications"));
}

}  // namespace
