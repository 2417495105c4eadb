#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "Startup/StallReader.h"
#include "Startup/StartupSupport.h"
#include "Startup/StartupView.h"

namespace {

const QString A(32, u'a'), B(32, u'b'), C(32, u'c'), D(32, u'd');

// A journal that answers from the fixture files.
struct FakeJournal {
  bool readable = true;      // the service manager's own lines can be read
  QString boots = fixtureText("journal/list-boots.txt");
  QMutex lock;
  QStringList bootsRead;
  std::function<std::optional<QString>(const QStringList&)> journal() {
    return [this](const QStringList& args) -> std::optional<QString> {
      if (args.value(0) == QLatin1String("--list-boots")) return boots;
      if (args.contains(QStringLiteral("_PID=1"))) return readable ? QStringLiteral("Started Journal Service.\n") : QString();
      if (args.value(0) == QLatin1String("-b")) {
        QMutexLocker l(&lock);
        bootsRead << args.value(1);
        if (args.value(1) == A) return fixtureText("journal/boot-a.json");
        if (args.value(1) == B) return fixtureText("journal/boot-b.json");
        if (args.value(1) == C) return fixtureText("journal/boot-c.json");
      }
      return std::nullopt;
    };
  }
};

StartupEnv journalEnv(FakeJournal& j) {
  StartupEnv env = fixtureEnv();
  env.journal = j.journal();
  env.bootId = D;
  env.now = [] { return QDateTime::fromSecsSinceEpoch(1797422400); };  // 2026-12-16 12:00 UTC
  return env;
}

TEST(JournalShutdowns, CulpritsOfOneBoot) {
  // A stop that ran out of time, and a stop job of 15 seconds at the end; a quick stop, and a
  // long stop an hour before the end, are no part of it.
  const StallReader::Shutdown c = StallReader::readShutdown(fixtureText("journal/boot-c.json"));
  EXPECT_EQ(c.culprits, (QSet<QString>{"packagekit", "tracker-miner-fs-3"}));
  EXPECT_EQ(c.lastEntry, qint64(1797357600) * 1'000'000);
  // Several lines about one unit name it once; a login session's scope is named too.
  EXPECT_EQ(StallReader::readShutdown(fixtureText("journal/boot-b.json")).culprits, (QSet<QString>{"packagekit", "session-2"}));
  EXPECT_TRUE(StallReader::readShutdown(QStringLiteral("garbage\n{}\n[1,2]\n")).culprits.isEmpty());
  EXPECT_EQ(StallReader::bootIds(fixtureText("journal/list-boots.txt")), (QStringList{A, B, C, D}));
  EXPECT_EQ(StallReader::bootIds(QStringLiteral(" -1 notanid Mon\n x aaaa\n")), QStringList{});
}

TEST(JournalShutdowns, WindowCountsAndCulprits) {
  FakeJournal j;
  const StallReader::Stalls s = StallReader::readJournalStalls(journalEnv(j));
  EXPECT_FALSE(s.unreadable);
  // Two slow shutdowns in the window; the boot of October is older and ends the reading.
  EXPECT_EQ(s.reports, 2);
  EXPECT_EQ(s.decoded, 2);
  EXPECT_EQ(s.culprits, (QList<ShutdownCulprit>{{"packagekit", "packagekit", 2, false},
                                                 {"session-2", "session-2", 1, false},
                                                 {"tracker-miner-fs-3", "tracker-miner-fs-3", 1, false}}));
  // Newest first, the running boot never.
  EXPECT_EQ(j.bootsRead, (QStringList{C, B, A}));
}

// A shutdown is slow when a unit held it up, or when it took long from the login manager's start
// with nobody to blame; the screen then says that no app is at fault.
TEST(JournalShutdowns, SlowWithOrWithoutAUnitAndFast) {
  const QString begins = QStringLiteral("98268866d1d54a499c4e98921d93bc40");
  struct Case {
    const char* what;
    const char* file;
    bool startKept;  // the journal still holds the line of its start
    qint64 slow;
    QList<ShutdownCulprit> culprits;
    QStringList shown;
  };
  const Case cases[] = {
      {"slow, a unit named", "shutdown-slow-unit.json", true, 1, {{"packagekit", "packagekit", 1, false}},
       {"1 arrêt lent ces 30 derniers jours.", "Quitte ces apps avant d'éteindre, ou retire-les du démarrage."}},
      {"slow, nobody named", "shutdown-slow-nobody.json", true, 1, {},
       {"1 arrêt lent ces 30 derniers jours.", "Aucune app précise n'est en cause."}},
      {"fast", "shutdown-fast.json", true, 0, {}, {"Aucun arrêt lent ces 30 derniers jours."}},
      // Without its start nothing tells how long it took: only a unit could say it was slow.
      {"slow, its start not kept", "shutdown-slow-nobody.json", false, 0, {}, {"Aucun arrêt lent ces 30 derniers jours."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString boot = fixtureText(QStringLiteral("journal/") + QString::fromUtf8(c.file));
    ASSERT_FALSE(boot.isEmpty());
    if (!c.startKept) boot.remove(QRegularExpression(QStringLiteral("^.*%1.*\n").arg(begins), QRegularExpression::MultilineOption));
    StartupEnv env = fixtureEnv();
    env.bootId = D;
    env.now = [] { return QDateTime::fromSecsSinceEpoch(1797422400); };
    env.journal = [boot, begins](const QStringList& args) -> std::optional<QString> {
      if (args.value(0) == QLatin1String("--list-boots"))
        return QStringLiteral(" -1 %1 Tue 2026-12-15 08:00:00 UTC Tue 2026-12-15 18:00:00 UTC\n"
                              "  0 %2 Wed 2026-12-16 08:00:00 UTC Wed 2026-12-16 11:00:00 UTC\n").arg(C, D);
      if (args.contains(QStringLiteral("_PID=1"))) return QStringLiteral("Started Journal Service.\n");
      if (args.value(0) != QLatin1String("-b") || args.value(1) != C) return std::nullopt;
      // As journalctl filters: the login manager's line only when it is asked for besides the
      // service manager's.
      QString out = boot;
      if (!args.contains(QStringLiteral("MESSAGE_ID=") + begins))
        out.remove(QRegularExpression(QStringLiteral("^.*%1.*\n").arg(begins), QRegularExpression::MultilineOption));
      return out;
    };
    StartupModel model(env);
    model.scanStalls();
    ASSERT_TRUE(waitFor([&] { return model.stallsScanned(); }));
    EXPECT_FALSE(model.stallsUnreadable());
    EXPECT_EQ(model.stalls(), c.slow);
    EXPECT_EQ(model.culprits(), c.culprits);
    StartupView view(model);
    QStringList shown;
    for (QLabel* l : view.page()->findChildren<QLabel*>()) shown << l->text();
    for (const QString& t : c.shown) EXPECT_TRUE(shown.contains(Lk(t))) << t.toStdString();
    EXPECT_EQ(view.page()->findChildren<QWidget*>(QStringLiteral("culpritRow")).size(), c.culprits.size());
  }
  drainPool();
}

TEST(JournalShutdowns, UnreadableJournalSaysSo) {
  struct Case {
    const char* what;
    std::function<void(FakeJournal&)> edit;
  };
  const Case cases[] = {
      {"no right to read the system's lines", [](FakeJournal& j) { j.readable = false; }},
      {"only this boot is kept", [](FakeJournal& j) { j.boots = QStringLiteral("  0 %1 Wed 2026-12-16 08:00:00 UTC Wed 2026-12-16 11:00:00 UTC\n").arg(D); }},
      {"journalctl fails", [](FakeJournal& j) { j.boots.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeJournal j;
    c.edit(j);
    StartupEnv env = journalEnv(j);
    if (j.boots.isEmpty()) env.journal = [](const QStringList&) { return std::optional<QString>(); };
    const StallReader::Stalls s = StallReader::readJournalStalls(env);
    EXPECT_TRUE(s.unreadable);
    EXPECT_EQ(s.reports, 0);
    EXPECT_TRUE(s.culprits.isEmpty());
  }
}

TEST(JournalShutdowns, ModelPublishesTheReading) {
  FakeJournal j;
  StartupModel model(journalEnv(j));
  model.scanStalls();
  ASSERT_TRUE(waitFor([&] { return model.stallsScanned(); }));
  EXPECT_FALSE(model.stallsUnreadable());
  EXPECT_EQ(model.stalls(), 2);
  ASSERT_FALSE(model.culprits().isEmpty());
  EXPECT_EQ(model.culprits()[0].name, QStringLiteral("packagekit"));
  drainPool();
}

}  // namespace
