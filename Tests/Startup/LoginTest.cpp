#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Core/Disk.h"
#include "Core/Journal.h"
#include "Platform/Autostart.h"
#include "Platform/Platform.h"
#include "Startup/SystemEvents.h"
#include "Startup/StartupSupport.h"
#include "Startup/StartupView.h"
#include "Kit/HelpNote.h"
#include "Kit/SecondaryButton.h"

namespace {
using testsupport::read;

// A copy of the fixture autostart folder that a test may change.
QString copyAutostart(const QTemporaryDir& tmp) {
  const QString to = tmp.filePath(QStringLiteral("autostart"));
  QDir().mkpath(to);
  const QDir from(fixture(QStringLiteral("autostart")));
  for (const QString& name : from.entryList(QDir::Files)) QFile::copy(from.filePath(name), to + u'/' + name);
  return to;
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
  // Entries without a system counterpart, each with its own file.
  for (const LoginItem& i : model.loginItems()) EXPECT_TRUE(!i.system && !i.off && i.file.startsWith(fixture("autostart/")));
  EXPECT_FALSE(model.loginError());
  waitFor([&] { return !model.loading() && model.stallsScanned(); });
  drainPool();
}

TEST(LoginItemsOfThisSystem, RemovalGoesToTheTrashAndComesBack) {
  QTemporaryDir tmp;
  const QString folder = copyAutostart(tmp);
  // A second entry under the same name is a row of its own, and stays when the first goes.
  QFile::copy(folder + QStringLiteral("/nextcloud.desktop"), folder + QStringLiteral("/nextcloud-2.desktop"));
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(folder);
  StartupModel model(env);
  model.setLoginItems(env.logins.list().items);
  EXPECT_EQ(ids(model.loginItems()), (QStringList{"Dupont, Durand Sync", "Tab and space \\ ok", "my-helper", "Nextcloud", "Nextcloud"}));
  const qsizetype journalled = Journal::shared().entries().size();

  model.removeLogin(model.loginItems()[0]);
  EXPECT_FALSE(model.removeError());
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/comma.desktop")));
  const LoginItem second = model.loginItems().last();
  EXPECT_TRUE(second.file.endsWith(QLatin1String("/nextcloud.desktop")));
  model.removeLogin(second);
  EXPECT_FALSE(model.removeError());
  EXPECT_EQ(ids(model.loginItems()), (QStringList{"Tab and space \\ ok", "my-helper", "Nextcloud"}));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/nextcloud.desktop")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/nextcloud-2.desktop")));

  // Each removal is journalled with what went to the Trash, and can be put back from there.
  ASSERT_EQ(Journal::shared().entries().size(), journalled + 2);
  const JournalEntry& last = Journal::shared().entries().first();
  EXPECT_EQ(last.kind, JournalEntry::Kind::file);
  ASSERT_EQ(last.items.size(), 1);
  ASSERT_TRUE(last.items[0].inTrash);
  EXPECT_TRUE(Platform::isInTrash(*last.items[0].inTrash));
  EXPECT_EQ(Disk::restore({Moved{last.items[0].original, *last.items[0].inTrash}}), 1);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/nextcloud.desktop")));
}

// A user folder and two system folders, as a desktop session has them.
struct Session {
  // In the user's configuration folder, as the autostart folder is.
  static QString place() {
    QDir().mkpath(Platform::configFolder());
    return Platform::configFolder() + QStringLiteral("/session-XXXXXX");
  }
  QTemporaryDir tmp{place()};
  // The user's own autostart folder (of the test home): the journal undoes the program's files
  // only there. Emptied before and after.
  QString user = Platform::autostartFolder();
  QString sys1 = tmp.filePath(QStringLiteral("sys1"));
  QString sys2 = tmp.filePath(QStringLiteral("sys2"));
  Session() {
    QDir(user).removeRecursively();
    for (const QString& d : {user, sys1, sys2}) QDir().mkpath(d);
  }
  ~Session() { QDir(user).removeRecursively(); }
  void write(const QString& folder, const char* name, const char* text) const {
    QFile f(folder + u'/' + QString::fromUtf8(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
  }
  QList<Platform::MergedAutostartEntry> merged() const { return Platform::mergedAutostartEntries(user, {sys1, sys2}); }
};

TEST(AutostartMerge, UserEntriesOverrideSystemOnesByFileName) {
  Session s;
  s.write(s.sys1, "applet.desktop", "[Desktop Entry]\nName=Network applet\nIcon=network-wireless\n");
  s.write(s.sys2, "applet.desktop", "[Desktop Entry]\nName=Shadowed applet\n");
  s.write(s.sys2, "agent.desktop", "[Desktop Entry]\nName=Polkit agent\nIcon=/nonexistent/agent.png\n");
  s.write(s.sys1, "tweak.desktop", "[Desktop Entry]\nName=System tweak\n");
  s.write(s.user, "tweak.desktop", "[Desktop Entry]\nName=My tweak\nIcon=preferences-system\n");
  s.write(s.sys1, "keyring.desktop", "[Desktop Entry]\nName=Keyring\nIcon=seahorse\n");
  s.write(s.user, "keyring.desktop", "[Desktop Entry]\nHidden=true\n");
  s.write(s.user, "orphan.desktop", "[Desktop Entry]\nName=Orphan\nHidden=true\n");
  s.write(s.user, "mine.desktop", "[Desktop Entry]\nName=Mine\n");
  s.write(s.sys1, "gnome-only-off.desktop", "[Desktop Entry]\nName=Off\nX-GNOME-Autostart-enabled=false\n");

  using E = Platform::MergedAutostartEntry;
  EXPECT_EQ(s.merged(), (QList<E>{
                            {"Polkit agent", s.sys2 + "/agent.desktop", "/nonexistent/agent.png", true, false},
                            {"Network applet", s.sys1 + "/applet.desktop", "network-wireless", true, false},
                            {"Keyring", s.user + "/keyring.desktop", "seahorse", true, true},  // hidden by the user
                            {"Mine", s.user + "/mine.desktop", "", false, false},
                            {"My tweak", s.user + "/tweak.desktop", "preferences-system", true, false},
                        }));
  EXPECT_TRUE(Platform::mergedAutostartEntries(QStringLiteral("/nonexistent/a"), {QStringLiteral("/nonexistent/b")}).isEmpty());
}

TEST(AutostartMerge, SystemEntrySwitchedOffAndOnFromTheUsersFolder) {
  Session s;
  s.write(s.sys1, "applet.desktop", "[Desktop Entry]\nName=Network applet\nIcon=network-wireless\n");
  s.write(s.sys1, "tweak.desktop", "[Desktop Entry]\nName=System tweak\n");
  s.write(s.user, "tweak.desktop", "[Desktop Entry]\nName=My tweak\nExec=tweak --mine\n");
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(s.user, {s.sys1, s.sys2});
  StartupModel model(env);
  model.setLoginItems(env.logins.list().items);
  ASSERT_EQ(model.loginItems().size(), 2);

  // Off: the user's folder gets an entry that hides the system's; the row stays, switched off.
  model.removeLogin(model.loginItems()[0]);
  EXPECT_FALSE(model.removeError());
  const QString hiding = s.user + QStringLiteral("/applet.desktop");
  ASSERT_TRUE(QFile::exists(hiding));
  EXPECT_FALSE(Platform::readAutostartEntry(hiding));
  EXPECT_TRUE(QFile::exists(s.sys1 + QStringLiteral("/applet.desktop")));
  ASSERT_EQ(model.loginItems().size(), 2);
  EXPECT_TRUE(model.loginItems()[0].off);
  EXPECT_EQ(model.loginItems()[0].id, QStringLiteral("Network applet"));
  EXPECT_EQ(model.loginItems()[0].icon, QStringLiteral("network-wireless"));

  // On again: the hiding entry goes, nothing else.
  model.restoreLogin(model.loginItems()[0]);
  EXPECT_FALSE(model.removeError());
  EXPECT_FALSE(QFile::exists(hiding));
  EXPECT_FALSE(model.loginItems()[0].off);
  EXPECT_TRUE(QFile::exists(s.sys1 + QStringLiteral("/applet.desktop")));

  // A user's own copy over a system entry: the copy goes to the Trash (journalled), then the
  // system entry is hidden, so nothing of the user's is lost and nothing starts.
  const qsizetype journalled = Journal::shared().entries().size();
  model.removeLogin(model.loginItems()[1]);
  EXPECT_FALSE(model.removeError());
  EXPECT_EQ(Journal::shared().entries().size(), journalled + 1);
  EXPECT_TRUE(model.loginItems()[1].off);
  EXPECT_EQ(model.loginItems()[1].id, QStringLiteral("System tweak"));

  // A hiding entry holding more than the hiding is never deleted: it goes to the Trash.
  s.write(s.user, "applet.desktop", "[Desktop Entry]\nHidden=true\nExec=mine --keep\n");
  EXPECT_FALSE(Platform::unhideAutostartEntry(s.user, QStringLiteral("applet.desktop")));
  model.setLoginItems(env.logins.list().items);
  ASSERT_TRUE(model.loginItems()[0].off);
  model.restoreLogin(model.loginItems()[0]);
  EXPECT_FALSE(model.removeError());
  EXPECT_FALSE(QFile::exists(hiding));
  EXPECT_EQ(Journal::shared().entries().size(), journalled + 2);
  EXPECT_EQ(Journal::shared().entries().first().title, QStringLiteral("« Network applet » rouvert au démarrage"))
      << "a reopening, named as such";

  // Names from outside never become paths elsewhere.
  EXPECT_FALSE(Platform::hideAutostartEntry(s.user, QStringLiteral("../escape.desktop"), QStringLiteral("Escape")));
  EXPECT_FALSE(Platform::hideAutostartEntry(s.user, QStringLiteral("plain.txt"), QStringLiteral("Plain")));
}

// Whatever kind of entry it was, a removal says what happened on the screen and one undo brings
// the session back as it was, byte for byte; the journal names the entry it put in the Trash.
TEST(LoginItemsOfThisSystem, EveryRemovalSaysWhatHappenedAndIsUndoneAlike) {
  struct Case {
    const char* what;
    const char* userText;    // the user's entry, when there is one
    const char* systemText;  // the system's entry, when there is one
    const char* name;        // the row's name
    bool toTrash;            // the user's own entry goes to the Trash
  };
  const Case cases[] = {
      {"the user's own entry", "[Desktop Entry]\nName=Syncer\nExec=syncer\n", nullptr, "Syncer", true},
      {"a system entry", nullptr, "[Desktop Entry]\nName=Applet\n", "Applet", false},
      {"the user's copy over a system entry", "[Desktop Entry]\nName=My tweak\nExec=tweak --mine\n",
       "[Desktop Entry]\nName=Tweak\n", "My tweak", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    if (c.userText) s.write(s.user, "entry.desktop", c.userText);
    if (c.systemText) s.write(s.sys1, "entry.desktop", c.systemText);
    const QString userFile = s.user + QStringLiteral("/entry.desktop");
    StartupEnv env = fixtureEnv();
    env.logins = LoginItems::autostart(s.user, {s.sys1});
    StartupModel model(env);
    model.setLastScan(QDateTime::currentDateTime());
    model.setLoginItems(env.logins.list().items);
    const QList<LoginItem> before = model.loginItems();
    ASSERT_EQ(before.size(), 1);
    StartupView view(model);

    model.removeLogin(before[0]);
    ASSERT_FALSE(model.removeError());
    ASSERT_TRUE(model.lastRemoved());
    EXPECT_EQ(model.lastRemoved()->name, QString::fromUtf8(c.name));
    EXPECT_EQ(bool(model.lastRemoved()->moved), c.toTrash);
    if (c.toTrash) EXPECT_EQ(Journal::shared().entries().first().title, QStringLiteral("« %1 » retiré du démarrage").arg(QString::fromUtf8(c.name)));
    auto* outcome = view.page()->findChild<HelpNote*>(QStringLiteral("loginRemovedText"));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->text().startsWith(QString::fromUtf8(c.name) + QStringLiteral(" ne s'ouvrira plus au démarrage.")));
    auto* undo = view.page()->findChild<SecondaryButton*>(QStringLiteral("undoLogin"));
    ASSERT_TRUE(undo);
    // Every kind is journalled alike, and the undo puts that row back.
    const QUuid row = model.lastRemoved()->entry;
    ASSERT_FALSE(row.isNull());
    ASSERT_EQ(Journal::shared().entries().first().id, row);
    EXPECT_EQ(Journal::shared().entries().first().title, QStringLiteral("« %1 » retiré du démarrage").arg(QString::fromUtf8(c.name)));
    const qsizetype rows = Journal::shared().entries().size();

    undo->click();
    ASSERT_TRUE(waitFor([&] { return !model.undoing(); }));
    EXPECT_EQ(Journal::shared().entries().size(), rows) << "the undo adds no row of its own";
    EXPECT_TRUE(Journal::shared().entries().first().restoredAt) << "the removal's row reads as put back";
    EXPECT_EQ(model.loginBack(), std::optional<QString>(QString::fromUtf8(c.name)));
    EXPECT_FALSE(model.lastRemoved());
    EXPECT_EQ(model.loginItems(), before);
    if (c.userText) {
      QFile f(userFile);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), QByteArray(c.userText));
    } else {
      EXPECT_FALSE(QFile::exists(userFile)) << "the hiding entry is gone";
    }
    EXPECT_TRUE(view.page()->findChild<QWidget*>(QStringLiteral("loginBack")));
    EXPECT_FALSE(view.page()->findChild<QWidget*>(QStringLiteral("undoLogin")));
  }
}

// Switching a system entry off writes a hiding entry in the user's folder, switching it on again
// removes that entry: each is a row of the journal, and putting the row back from the journal
// undoes it, the other way round.
TEST(LoginItemsOfThisSystem, ASystemEntrySwitchedOffOrOnIsUndoneFromTheJournal) {
  struct Case {
    const char* what;
    bool startsOff;      // hidden by the user's folder before the change
    const char* title;   // the journal's row
    bool removed;        // the row records a hiding entry removed (else written)
  };
  const Case cases[] = {
      {"off: \"Ne plus ouvrir\"", false, "« Applet » retiré du démarrage", false},
      {"on again: \"Rouvrir au démarrage\"", true, "« Applet » rouvert au démarrage", true},
  };
  const QByteArray hidingText = Platform::hidingEntryText(QStringLiteral("Applet"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.write(s.sys1, "applet.desktop", "[Desktop Entry]\nName=Applet\nExec=applet\n");
    const QString hiding = s.user + QStringLiteral("/applet.desktop");
    if (c.startsOff) {
      ASSERT_TRUE(Platform::hideAutostartEntry(s.user, QStringLiteral("applet.desktop"), QStringLiteral("Applet")));
    }
    StartupEnv env = fixtureEnv();
    env.logins = LoginItems::autostart(s.user, {s.sys1});
    StartupModel model(env);
    model.setLoginItems(env.logins.list().items);
    ASSERT_EQ(model.loginItems().size(), 1);
    ASSERT_EQ(model.loginItems()[0].off, c.startsOff);
    const qsizetype rows = Journal::shared().entries().size();

    if (c.startsOff) model.restoreLogin(model.loginItems()[0]);
    else model.removeLogin(model.loginItems()[0]);
    ASSERT_FALSE(model.removeError());
    ASSERT_EQ(model.loginItems()[0].off, !c.startsOff);
    ASSERT_EQ(Journal::shared().entries().size(), rows + 1);
    const JournalEntry row = Journal::shared().entries().first();
    EXPECT_EQ(row.kind, JournalEntry::Kind::file);
    EXPECT_EQ(row.title, QString::fromUtf8(c.title));
    ASSERT_EQ(row.items.size(), 1);
    EXPECT_EQ(row.items[0].original, hiding);
    EXPECT_EQ(row.items[0].made, (JournalEntry::Made{hidingText, c.removed}));
    EXPECT_EQ(row.restorable().size(), 1);

    // Put back from the journal: the entry opens (or is hidden) again, as before the change.
    EXPECT_EQ(Journal::shared().restore(row), 1);
    model.setLoginItems(env.logins.list().items);
    EXPECT_EQ(model.loginItems()[0].off, c.startsOff);
    EXPECT_EQ(read(hiding), c.startsOff ? hidingText : QByteArray("<missing>"));
    EXPECT_TRUE(Journal::shared().entries().first().restoredAt);
    EXPECT_TRUE(Journal::shared().entries().first().restorable().isEmpty());
  }
}

TEST(LoginItemsOfThisSystem, RemovingAnUnknownNameFailsAndKeepsTheList) {
  QTemporaryDir tmp;
  StartupEnv env = fixtureEnv();
  env.logins = LoginItems::autostart(copyAutostart(tmp));
  StartupModel model(env);
  const QList<LoginItem> listed = env.logins.list().items;
  model.setLoginItems(listed);
  model.removeLogin({"Gone", tmp.filePath(QStringLiteral("autostart/gone.desktop"))});
  EXPECT_TRUE(model.removeError());
  EXPECT_EQ(model.loginItems(), listed);
  // An entry outside the user's folder is never touched.
  model.removeLogin({"Elsewhere", fixture(QStringLiteral("autostart/nextcloud.desktop"))});
  EXPECT_TRUE(model.removeError());
  EXPECT_TRUE(QFile::exists(fixture(QStringLiteral("autostart/nextcloud.desktop"))));
  // The next successful removal clears the error.
  model.removeLogin(listed.last());
  EXPECT_FALSE(model.removeError());
  EXPECT_EQ(model.loginItems().size(), listed.size() - 1);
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
  // The system's entries come too; the user's is among them.
  ASSERT_TRUE(ids(model.loginItems()).contains(QStringLiteral("Dupont, Durand Sync")));
  EXPECT_FALSE(model.loginError());
  ASSERT_TRUE(waitFor([&] { return !model.loading() && model.stallsScanned(); }));
  // No user manager answers here, and no journal of previous boots can be read: both say so.
  EXPECT_TRUE(model.agents().isEmpty());
  EXPECT_TRUE(model.agentsError());
  EXPECT_EQ(model.brokenCount(), 0);
  EXPECT_EQ(model.stalls(), 0);
  EXPECT_TRUE(model.stallsUnreadable());
  const qsizetype before = model.loginItems().size();
  for (const LoginItem& i : QList<LoginItem>(model.loginItems()))
    if (i.id == QLatin1String("Dupont, Durand Sync")) model.removeLogin(i);
  EXPECT_FALSE(model.removeError());
  EXPECT_EQ(model.loginItems().size(), before - 1);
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
  env.logins.list = [&error] { return LoginItems::Listing{{{"Left over"}}, error}; };
  env.logins.remove = [](const LoginItem&) { return std::optional<QString>(QStringLiteral("Erreur")); };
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
    EXPECT_EQ(SystemEvents::loginItemNames(QString::fromUtf8(c.result)), c.names);
  }
  EXPECT_EQ(SystemEvents::deleteLoginItemScript(QStringLiteral("My \"Best\" App\\Tool")),
            QStringLiteral("tell application \"System Events\" to delete login item \"My \\\"Best\\\" App\\\\Tool\""));
  EXPECT_EQ(SystemEvents::deleteLoginItemScript(QStringLiteral("Plain")),
            QStringLiteral("tell application \"System Events\" to delete login item \"Plain\""));
  EXPECT_TRUE(SystemEvents::listLoginItemsScript().contains(QLatin1String("linefeed")));

  // This system has no script runner: both operations take their failure path.
  const LoginItems events = LoginItems::systemEvents();
  EXPECT_TRUE(events.list().error);
  EXPECT_TRUE(events.remove({"Foo"}));
}

}  // namespace
