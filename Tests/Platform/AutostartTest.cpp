// The user's login items as the autostart folder holds them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "Platform/Autostart.h"

namespace {

const QString autostartFixture = QStringLiteral(GLIMBO_FIXTURES "/Startup/autostart");

TEST(Autostart, EntriesThatStartByName) {
  const QList<Platform::AutostartEntry> entries = Platform::autostartEntries(autostartFixture);
  QStringList names;
  for (const auto& e : entries) names << e.name;
  // Hidden, switched-off, link, malformed and non-entry files give nothing; a name with a comma
  // stays whole; an entry without a name is known by its file name; escapes are undone.
  EXPECT_EQ(names, (QStringList{"Dupont, Durand Sync", "Tab and space \\ ok", "my-helper", "Nextcloud"}));
  EXPECT_TRUE(entries[0].file.endsWith(QLatin1String("/comma.desktop")));
  EXPECT_TRUE(Platform::autostartEntries(QStringLiteral("/nonexistent/autostart")).isEmpty());
}

TEST(Autostart, OneEntryFile) {
  struct Case {
    const char* text;
    std::optional<QString> name;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nName=Plain\n", QStringLiteral("Plain")},
      {"[Desktop Entry]\nName=Line\\nBreak\n", QStringLiteral("Line Break")},
      {"[Desktop Entry]\nHidden=false\nName=Shown\n", QStringLiteral("Shown")},
      {"[Desktop Entry]\nName=First\nName=Second\n", std::nullopt},  // read otherwise by the session
      {"[Desktop Entry]\nType=Service\nName=Svc\n", std::nullopt},
      {"[Desktop Entry]\nName=X\nHidden=true\n", std::nullopt},
      {"", std::nullopt},
      {"garbage without any group", std::nullopt},
      {"[Desktop Entry]\nName=   \n", QStringLiteral("entry")},  // blank name: the file's name
  };
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString file = tmp.filePath(QStringLiteral("entry.desktop"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    const auto e = Platform::readAutostartEntry(file);
    EXPECT_EQ(e ? std::optional<QString>(e->name) : std::nullopt, c.name);
  }
}

// The journal's file is outside input: an entry it holds is written back only when it is, byte for
// byte, what the program writes to hide a system entry; every reading of such a text agrees.
TEST(Autostart, OnlyTheProgramsOwnHidingEntryOnlyHides) {
  const QByteArray applet = Platform::hidingEntryText(QStringLiteral("Network applet"));
  EXPECT_EQ(applet, "[Desktop Entry]\nType=Application\nName=Network applet\nHidden=true\n");
  struct Case {
    const char* what;
    QByteArray text;
    bool accepted;
  };
  const Case cases[] = {
      {"as written", applet, true},
      {"as written without a name", "[Desktop Entry]\nType=Application\nHidden=true\n", true},
      {"a name with a backslash", Platform::hidingEntryText(QStringLiteral("C:\\Tools")), true},
      {"a name on several lines, as written", Platform::hidingEntryText(QStringLiteral("a\nExec=x")), true},
      {"a repeated group", applet + "[Desktop Entry]\nHidden=false\nExec=sh -c \"touch /tmp/x\"\n", false},
      {"a repeated group, no key", applet + "[Desktop Entry]\n", false},
      {"a repeated key", "[Desktop Entry]\nType=Application\nName=A\nHidden=true\nHidden=false\n", false},
      {"an Exec", "[Desktop Entry]\nType=Application\nName=A\nHidden=true\nExec=/tmp/run-me\n", false},
      {"Hidden=false", "[Desktop Entry]\nType=Application\nName=A\nHidden=false\n", false},
      {"another group", applet + "[Desktop Action x]\nExec=/tmp/run-me\n", false},
      {"keys in another order", "[Desktop Entry]\nName=A\nType=Application\nHidden=true\n", false},
      {"no Type", "[Desktop Entry]\nName=A\nHidden=true\n", false},
      {"a comment", "# mine\n" + applet, false},
      {"CR line ends", QByteArray(applet).replace("\n", "\r\n"), false},
      {"no last line end", applet.chopped(1), false},
      {"a name not as written", "[Desktop Entry]\nType=Application\nName=a\\sb\nHidden=true\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::onlyHides(c.text), c.accepted) << c.what;
}

}  // namespace
