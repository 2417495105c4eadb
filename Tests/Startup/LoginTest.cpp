#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Core/Disk.h"
#include "Core/Journal.h"
#include "Platform/Platform.h"
#include "Startup/StartupSupport.h"

namespace {

// A copy of the fixture autostart folder that a test may change.
QString copyAutostart(const QTemporaryDir& tmp) {
  const QString to = tmp.filePath(QStringLiteral("autostart"));
  QDir().mkpath(to);
  const QDir from(fixture(QStringLiteral("autostart")));
  for (const QString& name : from.entryList(QDir::Files)) QFile::copy(from.filePath(name), to + u'/' + name);
  return to;
}

TEST(Autostart, EntriesThatStartByName) {
  const QList<Platform::AutostartEntry> entries = Platform::autostartEntries(fixture(QStringLiteral("autostart")));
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
      {"[Desktop Entry]\nName=First\nName=Second\n", QStringLiteral("First")},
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

TEST(LoginItemsOfThisSystem, LoadListsTheEntries) {
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(fixture(QStringLiteral("autostart")));
  StartupModel model(env);
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  QStringList names;
  for (const LoginItem& i : model.loginItems()) names << i.id;
  EXPECT_EQ(names, (QStringList{"Dupont, Durand Sync", "Tab and space \\ ok", "my-helper", "Nextcloud"}));
  EXPECT_FALSE(model.loginError());
  waitFor([&] { return !model.loading() && model.stallsScanned(); });
  drainPool();
}

TEST(LoginItemsOfThisSystem, RemovalGoesToTheTrashAndComesBack) {
  QTemporaryDir tmp;
  const QString folder = copyAutostart(tmp);
  // A second entry under the same name goes too: the name is what the user asked to stop.
  QFile::copy(folder + QStringLiteral("/nextcloud.desktop"), folder + QStringLiteral("/nextcloud-2.desktop"));
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(folder);
  StartupModel model(env);
  model.setLoginItems({{"Dupont, Durand Sync"}, {"Nextcloud"}, {"Nextcloud"}, {"my-helper"}});
  const qsizetype journalled = Journal::shared().entries().size();

  model.removeLogin({"Dupont, Durand Sync"});
  EXPECT_FALSE(model.removeError());
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/comma.desktop")));
  model.removeLogin({"Nextcloud"});
  EXPECT_FALSE(model.removeError());
  QStringList left;
  for (const LoginItem& i : model.loginItems()) left << i.id;
  EXPECT_EQ(left, QStringList{"my-helper"});
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/nextcloud.desktop")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/nextcloud-2.desktop")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/my-helper.desktop")));

  // Each removal is journalled with what went to the Trash, and can be put back from there.
  ASSERT_EQ(Journal::shared().entries().size(), journalled + 2);
  const JournalEntry& last = Journal::shared().entries().first();
  EXPECT_EQ(last.kind, JournalEntry::Kind::file);
  ASSERT_EQ(last.items.size(), 2);
  QList<Moved> moved;
  for (const JournalEntry::Item& i : last.items) {
    ASSERT_TRUE(i.inTrash);
    EXPECT_TRUE(Platform::isInTrash(*i.inTrash));
    moved << Moved{i.original, *i.inTrash};
  }
  EXPECT_EQ(Disk::restore(moved), 2);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/nextcloud.desktop")));
}

TEST(LoginItemsOfThisSystem, RemovingAnUnknownNameFailsAndKeepsTheList) {
  QTemporaryDir tmp;
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(copyAutostart(tmp));
  StartupModel model(env);
  model.setLoginItems({{"Gone"}, {"Nextcloud"}});
  model.removeLogin({"Gone"});
  EXPECT_TRUE(model.removeError());
  EXPECT_EQ(model.loginItems().size(), 2);
  // The next successful removal clears the error.
  model.removeLogin({"Nextcloud"});
  EXPECT_FALSE(model.removeError());
  EXPECT_EQ(model.loginItems().size(), 1);
}

TEST(LoginItemsOfThisSystem, TheProgramsOwnModelReadsTheUsersAutostartFolder) {
  // The test home stands in for the user's: one entry in its autostart folder.
  const QString folder = Platform::autostartFolder();
  ASSERT_TRUE(folder.startsWith(QDir::homePath()));
  QDir().mkpath(folder);
  QFile::copy(fixture(QStringLiteral("autostart/comma.desktop")), folder + QStringLiteral("/comma.desktop"));
  StartupModel model;
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  EXPECT_EQ(model.loginItems(), (QList<LoginItem>{{"Dupont, Durand Sync"}}));
  EXPECT_FALSE(model.loginError());
  ASSERT_TRUE(waitFor([&] { return !model.loading() && model.stallsScanned(); }));
  // No launch agents nor shutdown reports on this system.
  EXPECT_TRUE(model.agents().isEmpty());
  EXPECT_EQ(model.brokenCount(), 0);
  EXPECT_EQ(model.stalls(), 0);
  model.removeLogin({"Dupont, Durand Sync"});
  EXPECT_FALSE(model.removeError());
  EXPECT_TRUE(model.loginItems().isEmpty());
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/comma.desktop")));
  const JournalEntry& entry = Journal::shared().entries().first();
  ASSERT_EQ(entry.items.size(), 1);
  EXPECT_EQ(entry.items[0].original, folder + QStringLiteral("/comma.desktop"));
  ASSERT_TRUE(entry.items[0].inTrash);
  EXPECT_TRUE(entry.items[0].inTrash->startsWith(Platform::trashFilesFolder()));
  EXPECT_TRUE(QFile::exists(*entry.items[0].inTrash));
  drainPool();
}

TEST(LoginItemsModel, ListingErrorsAndLoadClearsRemoveError) {
  StartupEnv env = fixtureEnv();
  env.agentsFolder.clear();
  std::optional<QString> error = QStringLiteral("Not authorised to send Apple events to System Events. (-1743)");
  env.logins.list = [&error] { return LoginItems::Listing{{"Left over"}, error}; };
  env.logins.remove = [](const QString&) { return std::optional<QString>(QStringLiteral("Erreur")); };
  StartupModel model(env);
  model.removeLogin({"Anything"});
  EXPECT_TRUE(model.removeError());
  model.load();
  EXPECT_FALSE(model.removeError());
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  EXPECT_TRUE(model.loginItems().isEmpty());
  EXPECT_EQ(model.loginError(), error);
  EXPECT_FALSE(model.removeError());

  error.reset();
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  EXPECT_EQ(model.loginItems(), (QList<LoginItem>{{"Left over"}}));
  EXPECT_FALSE(model.loginError());
  drainPool();
}

TEST(LoginItemsScript, NamesOneALineAndEscapedDeletion) {
  struct Case {
    const char* result;
    QStringList names;
  };
  const Case cases[] = {
      {"", {}},
      {"Foo\n  Bar \t\nBaz", {"Foo", "Bar", "Baz"}},
      {"Dupont, Durand Sync\nFoo", {"Dupont, Durand Sync", "Foo"}},  // never split at commas
      {" \n\t\n\n", {}},
      {"Same\nSame\r\n", {"Same", "Same"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(StartupModel::loginItemNames(QString::fromUtf8(c.result)), c.names);
  }
  EXPECT_EQ(StartupModel::deleteLoginItemScript(QStringLiteral("My \"Best\" App\\Tool")),
            QStringLiteral("tell application \"System Events\" to delete login item \"My \\\"Best\\\" App\\\\Tool\""));
  EXPECT_EQ(StartupModel::deleteLoginItemScript(QStringLiteral("Plain")),
            QStringLiteral("tell application \"System Events\" to delete login item \"Plain\""));
  EXPECT_TRUE(StartupModel::listLoginItemsScript().contains(QLatin1String("linefeed")));

  // This system has no script runner: both operations take their failure path.
  const LoginItems events = LoginItems::systemEvents();
  EXPECT_TRUE(events.list().error);
  EXPECT_TRUE(events.remove(QStringLiteral("Foo")));
}

}  // namespace
