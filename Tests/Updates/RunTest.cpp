/*
 * Runs real programs through Run::commandStatus and checks what comes back: output and status for
 * one that ended, nullopt for one that could not start or passed its deadline. Most tests go
 * through sh(), which hands a script to /bin/sh. The timing tests measure elapsed time against
 * Run's own limits plus a margin, so changing those constants moves the bounds with them. The last
 * test runs a command on Run's thread pool and receives the result through the event loop.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "Core/Background.h"
#include "Updates/Run.h"

namespace {

// By default a script has 10 seconds, the inherited environment, and its error stream kept out of
// the output.
std::optional<Run::Output> sh(const QString& script, double timeout = 10, const QHash<QString, QString>& env = {},
                              bool merge = false) {
  return Run::commandStatus(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeout, env, merge);
}

TEST(UpdatesRunner, OutputAndStatus) {
  struct Case {
    const char* script;
    bool merge;
    std::optional<Run::Output> expected;
  };
  // A non-zero status is still a result, with its output. In the byte case, octal 351 is followed
  // by a space and 377 is never valid in UTF-8, so each becomes one U+FFFD and the text around
  // them is kept.
  const Case cases[] = {
      {"printf x; exit 1", false, Run::Output{QStringLiteral("x"), 1}},
      {"printf 'out\\n'; printf 'err\\n' >&2", false, Run::Output{QStringLiteral("out\n"), 0}},
      {"printf 'a\\n'; printf 'b\\n' >&2; printf 'c\\n'", true, Run::Output{QStringLiteral("a\nb\nc\n"), 0}},
      // Bytes that are not UTF-8 come back replaced, never as nothing.
      {"printf 'caf\\351 \\377ok'", false, Run::Output{QStringLiteral("caf\uFFFD \uFFFDok"), 0}},
      // A program ended by a signal reports the signal's number.
      {"kill -9 $$", false, Run::Output{QString(), SIGKILL}},
      // Standard input is empty: a program that reads it does not wait.
      {"cat; printf done", false, Run::Output{QStringLiteral("done"), 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(sh(QString::fromUtf8(c.script), 10, {}, c.merge), c.expected) << c.script;
}

TEST(UpdatesRunner, MissingOrNotExecutableGivesNothingAtOnce) {
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("plain"));
  QFile f(plain);
  // A file created this way has no execute permission, so its script heading does not make it
  // runnable.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho hi\n");
  f.close();
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Run::commandStatus(dir.filePath(QStringLiteral("absent")), {}, 30), std::nullopt);
  EXPECT_EQ(Run::commandStatus(plain, {}, 30), std::nullopt);
  EXPECT_EQ(Run::commandStatus(dir.path(), {}, 30), std::nullopt);
  // The deadline is 30 seconds; ending within 2 shows that a failed start is noticed at once and
  // not waited out.
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(UpdatesRunner, EnvironmentEntriesOverrideAndTheRestIsInherited) {
  // These variables stay set in the test process afterwards, hence names that no other test uses.
  qputenv("GLIMBO_RUNNER_KEPT", "kept");
  qputenv("GLIMBO_RUNNER_SET", "old");
  const auto r = sh(QStringLiteral("printf '%s %s %s' \"$GLIMBO_RUNNER_KEPT\" \"$GLIMBO_RUNNER_SET\" \"$GLIMBO_RUNNER_NEW\""), 10,
                    {{QStringLiteral("GLIMBO_RUNNER_SET"), QStringLiteral("new")},
                     {QStringLiteral("GLIMBO_RUNNER_NEW"), QStringLiteral("a b;$(x)")}});
  ASSERT_TRUE(r);
  // The third value holds a space, a semicolon and "$(x)", and arrives unchanged.
  EXPECT_EQ(r->output, QStringLiteral("kept new a b;$(x)"));
}

TEST(UpdatesRunner, ArgumentsAreNeverReadByAShell) {
  const auto r = Run::commandStatus(QStringLiteral("/bin/echo"), {QStringLiteral("$(touch /tmp/x)"), QStringLiteral("a;b"), QStringLiteral("")}, 10);
  ASSERT_TRUE(r);
  // The space before the line end is the third, empty argument: echo separates it from "a;b", so
  // it was passed on and not dropped.
  EXPECT_EQ(r->output, QStringLiteral("$(touch /tmp/x) a;b \n"));
}

TEST(UpdatesRunner, DeadlineStopsTheProgramAndEverythingItStarted) {
  QTemporaryDir dir;
  const QString marker = dir.filePath(QStringLiteral("survived"));
  QElapsedTimer clock;
  clock.start();
  // The child and its own child both outlive the deadline; neither may survive it.
  const auto r = sh(QStringLiteral("(sleep 3; touch '%1') & printf early; sleep 30").arg(marker), 0.5);
  // "early" was printed before the deadline, but a program that was stopped gives no partial
  // output.
  EXPECT_EQ(r, std::nullopt);
  EXPECT_LT(clock.elapsed(), 2500);
  // The grandchild would create its file 3 seconds after starting. At least 0.5 + 3.5 = 4 seconds
  // have passed after this pause, so a missing file means that it was stopped.
  QThread::msleep(3500);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(UpdatesRunner, ProgramIgnoringTermIsKilledAfterTheGrace) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(sh(QStringLiteral("trap '' TERM; while :; do sleep 0.1; done"), 0.3), std::nullopt);
  // The bound is the deadline of 0.3 seconds, the grace between the polite signal and the kill,
  // and 1.5 seconds of margin.
  EXPECT_LT(clock.elapsed(), qint64((0.3 + Run::killGrace) * 1000) + 1500);
}

TEST(UpdatesRunner, FloodsNeverStallTheProgram) {
  // Far more than a pipe holds, on each stream: output is drained, errors go nowhere.
  const auto r = sh(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero | tr '\\0' o; exit 3"), 20);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 3);
  EXPECT_EQ(r->output.size(), 2000000);
  EXPECT_TRUE(r->output.startsWith(u'o'));
  EXPECT_FALSE(r->output.contains(u'e'));
}

TEST(UpdatesRunner, ProgramLeftBehindHoldingTheOutputDoesNotHoldTheResult) {
  QElapsedTimer clock;
  clock.start();
  // The shell ends at once; the sleep it leaves behind keeps the output open for 20 seconds.
  const auto r = sh(QStringLiteral("printf before; sleep 20 & exit 0"), 60);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->output, QStringLiteral("before"));
  EXPECT_EQ(r->status, 0);
  EXPECT_LT(clock.elapsed(), qint64(Run::drainAfterExit * 1000) + 2000);
}

TEST(UpdatesRunner, StartRunsOffTheCallingThread) {
  QObject owner;
  std::optional<Run::Output> got;
  QThread* ranOn = nullptr;
  Background::run(
      &Run::pool(), &owner,
      [&ranOn] {
        ranOn = QThread::currentThread();
        // The first argument after a "-c" script becomes $0, so this prints "zed".
        return Run::commandStatus(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf $0"), QStringLiteral("zed")}, 10);
      },
      [&got](std::optional<Run::Output> r) { got = std::move(r); });
  // Waiting for the pool makes ranOn ready to read, but the result is delivered as an event to the
  // owner's thread. Without processing events, got would still be empty.
  Run::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_NE(ranOn, QThread::currentThread());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->output, QStringLiteral("zed"));
}

}  // namespace
