#include <gtest/gtest.h>

#include "Startup/StallReader.h"
#include "Startup/StartupSupport.h"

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
  qint64 last = 0;
  // A stop that ran out of time, and a stop job of 15 seconds at the end; a quick stop, and a
  // long stop an hour before the end, are no part of it.
  EXPECT_EQ(StallReader::shutdownCulprits(fixtureText("journal/boot-c.json"), &last),
            (QSet<QString>{"packagekit", "tracker-miner-fs-3"}));
  EXPECT_EQ(last, qint64(1797357600) * 1'000'000);
  // Several lines about one unit name it once; a login session's scope is named too.
  EXPECT_EQ(StallReader::shutdownCulprits(fixtureText("journal/boot-b.json")), (QSet<QString>{"packagekit", "session-2"}));
  EXPECT_TRUE(StallReader::shutdownCulprits(QStringLiteral("garbage\n{}\n[1,2]\n")).isEmpty());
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
