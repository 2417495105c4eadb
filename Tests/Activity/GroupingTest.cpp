// Rows of a sample's text, memory figures, bundles of executables and the folding into groups.
#include <gtest/gtest.h>

#include <QHash>
#include <cstring>

#include "Activity/ProcessGroups.h"

namespace {
// Takes the length from the literal's type, so zero bytes inside it survive; building from a plain
// char pointer would stop at the first one. N counts the closing zero, hence the minus one.
template <size_t N>
QByteArray bytes(const char (&s)[N]) {
  return QByteArray(s, qsizetype(N - 1));
}

// One sample text with the rows expected from it; the label is printed on failure.
struct TopCase {
  const char* what;
  const char* text;
  QList<ProcSample> rows;
};
}  // namespace

// Rows count only after a header line. The first field is the identifier, the last three are
// processor, memory and power, and whatever lies between is the command, joined by single spaces.
// That is how "123 Google Chrome He 12.5 200M+ 3.1" keeps its three-word name, with 200 ×
// 1,048,576 = 209,715,200 bytes.
TEST(GroupingParse, FramesGiveTheirRows) {
  const QList<TopCase> cases{
      {"no header line", "123 Foo 1.0 10M 0.0\n", {}},
      {"rows too short", "PID COMMAND %CPU\n1 a 2 3\n", {}},
      {"command with spaces, memory with +",
       "Processes: 2 total\nPID    COMMAND          %CPU MEM    POWER\n123 Google Chrome He 12.5 200M+ 3.1\n",
       {{123, QStringLiteral("Google Chrome He"), 12.5, 209'715'200, 3.1}}},
      {"runs of spaces are one separator, a second header is skipped",
       "PID COMMAND %CPU MEM POWER\n  7   a    b   1.0  7   2\nPID again x y z\n-8 c 0 1K 0\n",
       {{7, QStringLiteral("a b"), 1.0, 7, 2.0}, {-8, QStringLiteral("c"), 0, 1024, 0}}},
      {"a non-numeric identifier drops the line, other figures fall to 0",
       "PID COMMAND %CPU MEM POWER\nabc x 1 1K 1\n5 proc n/a 3T -\n",
       {{5, QStringLiteral("proc"), 0, 0, 0}}},
      {"tabs are not separators", "PID COMMAND %CPU MEM POWER\n9 a\tb 1.5 2B 0\n", {{9, QStringLiteral("a\tb"), 1.5, 2, 0}}},
      {"not finite figures read as 0", "PID COMMAND %CPU MEM POWER\n3 x inf nanK nan\n", {{3, QStringLiteral("x"), 0, 0, 0}}},
      {"an identifier beyond 32 bits drops the line", "PID COMMAND %CPU MEM POWER\n4294967296 x 1 1 1\n", {}},
  };
  // Whole lists are compared, so an extra row, a missing one or a different order fails too.
  for (const TopCase& c : cases) EXPECT_EQ(ProcessGroups::parseTop(QString::fromUtf8(c.text)), c.rows) << c.what;
}

// Units are powers of 1024, so 1.5M is 1.5 × 1,048,576 = 1,572,864. Plus and minus signs around
// the figure are dropped, and a fraction of a byte is cut off, not rounded. An unknown unit,
// including a lowercase one, gives 0, as does a figure too large for 64 bits.
TEST(GroupingParse, MemoryFigures) {
  const QList<QPair<const char*, qint64>> cases{
      {"123K", 125'952},      {"1.5M", 1'572'864}, {"2G", 2'147'483'648}, {"512B", 512}, {"7", 7},
      {"12M+", 12'582'912},   {"+-3K-", 3072},     {"+", 0},               {"", 0},      {"3T", 0},
      {"4k", 0},              {"M", 0},            {"1e30G", 0},           {"2.9", 2},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ProcessGroups::parseMem(QString::fromUtf8(text)), bytes) << text;
}

// A helper nested in another application belongs to the outer one, so its usage is counted there.
// The system and /usr cases contain a ".app" and still have no bundle: the location decides before
// the name does.
TEST(GroupingBundles, OutermostApplicationOutsideTheSystem) {
  const QList<QPair<const char*, std::optional<QString>>> cases{
      {"/Applications/Foo.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper", QStringLiteral("/Applications/Foo.app")},
      {"/Applications/Foo.app", QStringLiteral("/Applications/Foo.app")},
      {"/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder", std::nullopt},
      {"/Library/Apple/System/Foo.app/Contents/MacOS/Foo", std::nullopt},
      {"/usr/sbin/foo", std::nullopt},
      {"/usr/local/Bar.app/x", std::nullopt},
      {"/opt/tool", std::nullopt},
  };
  for (const auto& [path, bundle] : cases) EXPECT_EQ(ProcessGroups::appBundle(QString::fromUtf8(path)), bundle) << path;
}

// Rows with the same bundle fold together; the others fold by name. Processes 5 and 6 have no
// known path, so the name in the sample has to serve.
TEST(GroupingFold, ApplicationsAndSystemProcesses) {
  const QHash<qint32, QString> paths{
      {1, QStringLiteral("/Applications/Foo.app/Contents/MacOS/Foo")},
      {2, QStringLiteral("/Applications/Foo.app/Contents/Frameworks/Foo Helper (Renderer).app/Contents/MacOS/Foo Helper (Renderer)")},
      {3, QStringLiteral("/System/Library/Frameworks/WebKit.framework/XPCServices/Web.app/Contents/MacOS/Web Helper (Renderer)")},
      {4, QStringLiteral("/usr/libexec/Foo")},
  };
  // Some names here are cut short, such as "Foo Helper (Ren". The full name, and with it the
  // renderer mark, can come only from the executable's path.
  const QList<ProcSample> rows{
      {1, QStringLiteral("Foo"), 10, 100, 1},
      {2, QStringLiteral("Foo Helper (Ren"), 5, 50, 2},
      {3, QStringLiteral("Web"), 1, 10, 0},
      {4, QStringLiteral("Foo"), 2, 20, 0},
      {5, QStringLiteral("no path here"), 3, 30, 0.5},
      {6, QStringLiteral("no path here"), 1, 1, 0.5},
  };
  const QList<ProcessGroup> groups = ProcessGroups::group(
      rows, [&](qint32 pid) -> std::optional<QString> { return paths.contains(pid) ? std::optional(paths[pid]) : std::nullopt; },
      [](const QString& bundle) { return QStringLiteral("Name of ") + bundle; });
  // Indexing by name makes the checks independent of the order of the groups. Inserting a repeated
  // name would replace the earlier group, so the size of 4 also shows that the names are distinct.
  QHash<QString, ProcessGroup> byName;
  for (const ProcessGroup& g : groups) byName.insert(g.name, g);
  ASSERT_EQ(byName.size(), 4);
  const ProcessGroup app = byName.value(QStringLiteral("Name of /Applications/Foo.app"));
  EXPECT_EQ(app.bundlePath, QStringLiteral("/Applications/Foo.app"));
  EXPECT_EQ(app.count, 2);
  EXPECT_EQ(app.pids, (QList<qint32>{1, 2}));
  // Only process 2 counts, recognized by the "(Renderer)" in its path.
  EXPECT_EQ(app.renderers, 1);
  // The figures are sums over processes 1 and 2: 10 + 5 here, 100 + 50 for memory and 1 + 2 for
  // power.
  EXPECT_DOUBLE_EQ(app.cpu, 15);
  EXPECT_EQ(app.mem, 150);
  EXPECT_DOUBLE_EQ(app.power, 3);
  // Under /System/Library, even a renderer inside a ".app" is a system process, never counted as one.
  const ProcessGroup web = byName.value(QStringLiteral("Web Helper (Renderer)"));
  EXPECT_FALSE(web.bundlePath);
  EXPECT_EQ(web.renderers, 0);
  // Same display name as the application, kept apart because it is a system process.
  const ProcessGroup sys = byName.value(QStringLiteral("Foo"));
  EXPECT_FALSE(sys.bundlePath);
  EXPECT_EQ(sys.pids, QList<qint32>{4});
  const ProcessGroup unnamed = byName.value(QStringLiteral("no path here"));
  EXPECT_EQ(unnamed.count, 2);
  EXPECT_DOUBLE_EQ(unnamed.power, 1.0);

  // Garbled rows claiming absurd sizes sum to the largest figure, never a negative one.
  const qint64 huge = 7'000'000'000'000'000'000;
  // Twice 7e18 is 1.4e19, above the 64-bit limit of about 9.22e18. A plain signed addition would
  // overflow, which is undefined, so the sum has to be limited as it is built. With no path, both
  // rows fold under "x".
  const QList<ProcessGroup> garbled = ProcessGroups::group(
      {{7, QStringLiteral("x"), 0, huge, 0}, {8, QStringLiteral("x"), 0, huge, 0}},
      [](qint32) { return std::optional<QString>(); }, [](const QString& b) { return b; });
  ASSERT_EQ(garbled.size(), 1);
  EXPECT_EQ(garbled[0].mem, std::numeric_limits<qint64>::max());
}

TEST(GroupingFold, PlatformOwnerAndRendererRule) {
  // This platform names applications by install folder and tells renderers by their arguments.
  const QList<ProcSample> rows{{10, QStringLiteral("chrome"), 1, 1, 0}, {11, QStringLiteral("chrome"), 1, 1, 0},
                               {12, QStringLiteral("bash"), 1, 1, 0}};
  // The two extra callbacks take over the choice of owner and the test for renderers. The returned
  // owner serves as the group's bundle path, although it is no ".app".
  const QList<ProcessGroup> groups = ProcessGroups::group(
      rows,
      [](qint32 pid) { return pid == 12 ? QStringLiteral("/usr/bin/bash") : QStringLiteral("/opt/google/chrome/chrome"); },
      [](const QString&) { return QStringLiteral("Google Chrome"); },
      [](const QString& exe) -> std::optional<QString> {
        // The closing slash in the prefix keeps out a neighbouring folder such as
        // /opt/google/chrome-beta; the owner is returned without it.
        return exe.startsWith(QLatin1String("/opt/google/chrome/")) ? std::optional(QStringLiteral("/opt/google/chrome")) : std::nullopt;
      },
      [](qint32 pid, const QString&) { return pid == 11; });
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].bundlePath, QStringLiteral("/opt/google/chrome"));
  EXPECT_EQ(groups[0].count, 2);
  // Both processes share a name and a path, so only the callback's answer for process 11 can tell
  // them apart.
  EXPECT_EQ(groups[0].renderers, 1);
  // Without an owner, bash stays outside the application and forms its own group.
  EXPECT_EQ(groups[1].name, QStringLiteral("bash"));
}

TEST(GroupingArguments, KernelArgumentArea) {
  auto area = [](qint32 argc, const QByteArray& rest) {
    // The count in native byte order, then the executable path and the strings.
    QByteArray a(sizeof argc, '\0');
    // Copying the raw bytes keeps the count in the machine's own order, as the parser expects to
    // read it.
    std::memcpy(a.data(), &argc, sizeof argc);
    return a + rest;
  };
  // In the first case the count is 3: the path and its zero padding are skipped, three strings are
  // read, and "ENV=1" is left out because it lies beyond the count. A last string with no closing
  // zero is dropped, even if the count includes it. Padding alone, a count with no path after it,
  // or a count of 0 gives an empty list.
  const QList<QPair<QByteArray, QStringList>> cases{
      {area(3, bytes("/bin/exe\0\0\0\0exe\0--type=renderer\0--extension-process\0ENV=1\0")),
       {QStringLiteral("exe"), QStringLiteral("--type=renderer"), QStringLiteral("--extension-process")}},
      {area(2, bytes("/bin/exe\0exe\0unterminated")), {QStringLiteral("exe")}},
      {area(1, bytes("/bin/exe\0\0\0")), {}},
      {bytes("\1\0\0\0"), {}},
      {area(0, bytes("/x\0y\0")), {}},
  };
  // Inside this loop, "bytes" is the area being parsed and hides the helper of that name.
  for (const auto& [bytes, args] : cases) EXPECT_EQ(ProcessGroups::parseArgumentArea(bytes), args);
  // These two ask the running system instead of a prepared area; an identifier that can't be
  // looked up must give an empty list.
  EXPECT_TRUE(ProcessGroups::arguments(-1).isEmpty());
  EXPECT_TRUE(ProcessGroups::arguments(0x7ffffff0).isEmpty());  // no such process
}
