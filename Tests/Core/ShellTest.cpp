/*
 * Runs real programs through Shell and checks what comes back. Shell::run returns standard output
 * whatever the exit code, and empty text when the program cannot start. Shell::appleScript hands
 * the source to a runner and yields either a result or an error. Small scripts in a temporary
 * folder play the runner, so those cases do not depend on osascript.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Core/I18n.h"
#include "Core/Shell.h"

namespace {
struct RunCase {
  const char* name;
  QString program;
  QStringList args;
  QString expected;
};

// A small executable script standing in for a system program.
QString writeTool(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("#!/bin/sh\n" + body + "\n");
  // Closing writes out what QFile still buffers, and Linux can refuse to execute a file that is
  // open for writing.
  f.close();
  // A newly created file is not executable; the shell named in its first line also needs to read
  // it.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}
}  // namespace

TEST(Shell, RunGivesStandardOutputOnly) {
  const QString sh = QStringLiteral("/bin/sh");
  // A program that cannot start and one that prints nothing both give empty text, so a caller
  // cannot tell them apart. The byte \377 never occurs in UTF-8, hence the replacement character.
  // The "$HOME" and backquotes come back unexpanded because no shell stands between. With its
  // input left open, cat would wait forever.
  const QList<RunCase> cases = {
      {"missing program", "/nonexistent/glimbo-tool", {}, ""},
      {"a folder is no program", "/tmp", {}, ""},
      {"standard error only", sh, {"-c", "echo oops >&2; exit 2"}, ""},
      {"standard error is left out", sh, {"-c", "echo out; echo err >&2"}, "out\n"},
      {"invalid UTF-8 becomes a replacement character", sh, {"-c", "printf 'a\\377b'"}, QStringLiteral("a\uFFFDb")},
      {"nothing trimmed", sh, {"-c", "printf '  x  \\n\\n'"}, "  x  \n\n"},
      {"failing program still gives its output", sh, {"-c", "echo partial; exit 1"}, "partial\n"},
      {"arguments reach the program verbatim", "/bin/echo", {"a b", "$HOME", ";ls", "`id`"}, "a b $HOME ;ls `id`\n"},
      {"a reader of standard input sees its end at once", "/bin/cat", {}, ""},
  };
  for (const RunCase& c : cases) EXPECT_EQ(Shell::run(c.program, c.args), c.expected) << c.name;
}

// A pipe holds a limited amount, commonly 64 KiB, and its writer blocks once it is full. Waiting
// for the exit without draining or discarding both streams would hang here.
TEST(Shell, LargeOutputsNeverBlock) {
  // Megabytes on standard error must not stall the child; megabytes on standard output all arrive.
  EXPECT_EQ(Shell::run("/bin/sh", {"-c", "head -c 4000000 /dev/zero >&2; echo done"}), "done\n");
  // tr turns each zero byte into one ASCII letter, so the text has exactly as many characters as
  // bytes were sent.
  EXPECT_EQ(Shell::run("/bin/sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' x"}).size(), 3000000);
}

TEST(Shell, AppleScriptThroughItsRunner) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QString runner;
    QString source;
    std::optional<QString> result;
    std::optional<QString> error;
  };
  const QString erreur = L("Erreur");
  // The shell's printf repeats its format for each argument, so two source lines print four items,
  // each ended by a bar. An error loses its leading position, such as "0:4: ", but keeps the
  // number at its end. An empty result is still a value, unlike nullopt.
  const QList<Case> cases = {
      {"no runner on this system is an error, never an empty success", dir.filePath("absent"), "return 1",
       std::nullopt, erreur},
      {"each line is its own -e argument, passed verbatim",
       writeTool(dir, "echoargs", "printf '%s|' \"$@\""), "set x to \"a b\"\nreturn $x & `y`", "-e|set x to \"a b\"|-e|return $x & `y`|",
       std::nullopt},
      {"the final line feed of the result goes", writeTool(dir, "list", "echo 'Safari, Mail, Notes'"), "return l",
       "Safari, Mail, Notes", std::nullopt},
      {"a script without result gives the empty text", writeTool(dir, "quiet", "exit 0"), "beep", "", std::nullopt},
      {"a syntax error gives the runner's message",
       writeTool(dir, "syntax", "echo '0:4: syntax error: Expected end of line. (-2741)' >&2; exit 1"), "retur",
       std::nullopt, "syntax error: Expected end of line. (-2741)"},
      {"a refusal keeps its number for the callers",
       writeTool(dir, "refused", "echo '12:40: execution error: Not authorized to send Apple events. (-1743)' >&2; exit 1"),
       "tell application \"Safari\" to count tabs", std::nullopt,
       "execution error: Not authorized to send Apple events. (-1743)"},
      {"a failure without a message says Erreur", writeTool(dir, "mute", "exit 1"), "x", std::nullopt, erreur},
  };
  for (const Case& c : cases) {
    // The platform runs the script; the text of an unexplained failure is chosen above it.
    const Shell::ScriptResult r = Shell::appleScript(c.source, c.runner);
    // Both halves are compared in each case, so a result arriving together with an error fails
    // too.
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  // Without osascript the default runner cannot start, which must give an error with some text.
  // Where it exists, this script would succeed, so the check is skipped.
  if (!QFile::exists("/usr/bin/osascript")) {
    const Shell::ScriptResult r = Shell::appleScript("return 1");
    EXPECT_FALSE(r.result.has_value());
    // Stops the test here if there is no error, since the next line dereferences the optional.
    ASSERT_TRUE(r.error.has_value());
    EXPECT_FALSE(r.error->isEmpty());
  }
}
