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

}  // namespace
