// The one program runner: the time limit, the output kept so far, a program that is missing.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "Platform/Programs.h"

TEST(Programs, RunTimeLimit) {
  struct Case {
    const char* name;
    QStringList args;
    bool timedOut;
    int exitCode;
    QByteArray out;
  };
  // With exec, sleep takes over the shell's own process, so ending that process ends the sleep. An
  // ignored TERM stays ignored across exec, so the last row needs a stronger signal.
  const QList<Case> cases = {
      {"ends in time", {"-c", "echo hi; exit 3"}, false, 3, "hi\n"},
      {"stopped at the deadline, output so far kept", {"-c", "echo early; exec sleep 30"}, true, -1, "early\n"},
      {"a child ignoring the polite request is still ended", {"-c", "trap '' TERM; exec sleep 30"}, true, -1, ""},
  };
  for (const Case& c : cases) {
    QElapsedTimer t;
    t.start();
    const Platform::RunResult r = Platform::run("/bin/sh", c.args, 300);
    EXPECT_TRUE(r.started) << c.name;
    EXPECT_EQ(r.timedOut, c.timedOut) << c.name;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    // Half of the 30 seconds slept: a runner that waited for the sleep to finish would fail here.
    EXPECT_LT(t.elapsed(), 15000) << c.name;
  }
  // A program that cannot start must be told apart from one that ran out of time.
  const Platform::RunResult missing = Platform::run("/nonexistent/glimbo-tool", {}, 300);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.timedOut);
}
