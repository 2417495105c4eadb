/*
 * Checks how shutdown stall reports become a ranked list of culprits, from the text of one report
 * up to the model that scans in the background. The tests pin the clock to kNow and give each
 * report file a modification time relative to it, so which reports count as recent doesn't depend
 * on the day of the run. Most replace the decoder with a lambda that returns known text; one keeps
 * the system's own. The first two tests call the parser and the ranking directly, the next two go
 * through readStalls on a temporary folder, and the last drives StartupModel.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "Startup/StallReader.h"
#include "Startup/StartupSupport.h"

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// A report file modified `age` seconds before kNow.
void makeReport(const QDir& dir, const QString& name, qint64 age) {
  QFile f(dir.filePath(name));
  // A failed ASSERT leaves only this helper: the calling test is marked failed but runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("report");
  f.flush();  // a later flush would set the time again
  ASSERT_TRUE(f.setFileTime(kNow.addSecs(-age), QFileDevice::FileModificationTime));
}

TEST(ShutdownReport, NamesFoundInOneReport) {
  EXPECT_EQ(StallReader::culpritsIn(fixtureText("spindump/report-a.txt")),
            (QSet<QString>{"Renderer", "Foo", "backupd-agent", "Beta", "Tabbed"}));
  // A "Process:" line must start the line; a "Path:" without a pending process is ignored.
  EXPECT_EQ(StallReader::culpritsIn(fixtureText("spindump/report-b.txt")), (QSet<QString>{"Foo"}));

  struct Case {
    const char* text;
    QSet<QString> names;
  };
  // A name in closed brackets wins over the bundle, so "Foo Worker (Renderer)" gives Renderer.
  // Otherwise the outermost .app names the culprit (Foo, not the nested Foo Worker), and outside a
  // bundle the process name does. launchd and WindowServer are dropped by name, wherever they lie;
  // other processes are dropped by path, where /Library/Apple is excluded but /Library/Vendor
  // isn't. An unclosed bracket is no name, so "Foo (beta" falls back to Beta.
  const Case cases[] = {
      {"Process: Foo Worker (Renderer) [1]\nPath: /Applications/Foo.app/Contents/MacOS/x\n", {"Renderer"}},
      {"Process: Foo Worker [1]\nPath: /Applications/Foo.app/Contents/Frameworks/Foo Worker.app/Contents/MacOS/Foo Worker\n", {"Foo"}},
      {"Process: backupd-agent [1]\nPath: /opt/tools/backupd-agent\n", {"backupd-agent"}},
      {"Process: launchd [1]\nPath: /opt/launchd\n", {}},
      {"Process: WindowServer [1]\nPath: /opt/ws\n", {}},
      {"Process: helper [1]\nPath: /System/Library/helper\n", {}},
      {"Process: helper [1]\nPath: /private/var/folders/helper\n", {}},
      {"Process: helper [1]\nPath: /Library/Apple/helper\n", {}},
      {"Process: helper [1]\nPath: /Library/Vendor/helper\n", {"helper"}},
      // Only the second of two processes is judged.
      {"Process: First [1]\nProcess: Second [2]\nPath: /opt/second\n", {"Second"}},
      {"Process: Foo (beta [1]\nPath: /Applications/Beta.app/Contents/MacOS/b\n", {"Beta"}},
      {"Path: /opt/x\nProcess: Later [1]\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StallReader::culpritsIn(QString::fromUtf8(c.text)), c.names);
  }
}

TEST(ShutdownReport, RankTopFiveWithTies) {
  // Six equal counts for five places: "f" must go. QHash has no fixed order, so the result holds
  // only if the ranking itself orders ties.
  const QHash<QString, qint64> counts = {{"f", 1}, {"e", 1}, {"d", 1}, {"c", 1}, {"b", 1}, {"a", 1}};
  QStringList names;
  for (const ShutdownCulprit& c : StallReader::rankCulprits(counts)) names << c.name;
  EXPECT_EQ(names, (QStringList{"a", "b", "c", "d", "e"}));

  // Larger counts first; plain character order between equal counts (capitals before small letters).
  const QList<ShutdownCulprit> ranked = StallReader::rankCulprits({{"zed", 3}, {"beta", 1}, {"Alpha", 1}, {"mid", 2}});
  ASSERT_EQ(ranked.size(), 4);
  EXPECT_EQ(ranked[0], (ShutdownCulprit{"zed", "zed", 3, false}));
  EXPECT_EQ(ranked[1].name, QStringLiteral("mid"));
  EXPECT_EQ(ranked[2].name, QStringLiteral("Alpha"));
  EXPECT_EQ(ranked[3].name, QStringLiteral("beta"));
}

TEST(ShutdownReport, WindowNewestEightAndOncePerReport) {
  QTemporaryDir tmp;
  const QDir dir(tmp.path());
  // Twelve reports in the window, the newest named r00; one exactly 30 days old, and others of
  // the wrong kind.
  for (int i = 0; i < 12; ++i) makeReport(dir, QStringLiteral("r%1.shutdownStall").arg(i, 2, 10, QLatin1Char('0')), 60 + i * 3600);
  // 30 × 86,400 s. The count of 12 below leaves this one out, so the window excludes its own
  // limit.
  makeReport(dir, QStringLiteral("edge.shutdownStall"), 2'592'000);
  makeReport(dir, QStringLiteral("old.shutdownStall"), 3'000'000);
  makeReport(dir, QStringLiteral("r.spin"), 60);
  makeReport(dir, QStringLiteral("r.ips"), 60);
  // QDir name filters ignore case unless told otherwise, so this name checks that the suffix is
  // matched exactly.
  makeReport(dir, QStringLiteral("r.SHUTDOWNSTALL"), 60);

  StartupEnv env = fixtureEnv();
  env.reportsFolder = tmp.path();
  env.now = [] { return kNow; };
  QStringList decoded;
  env.decode = [&decoded](const QString& report) -> std::optional<QString> {
    const QString name = QFileInfo(report).completeBaseName();
    decoded << name;
    if (name == QLatin1String("r00")) return fixtureText("spindump/report-a.txt");
    if (name == QLatin1String("r01")) return fixtureText("spindump/report-b.txt");
    if (name == QLatin1String("r02")) return std::nullopt;  // could not be decoded
    return QStringLiteral("Process: Gamma [1]\nPath: /opt/gamma\n");
  };
  const StallReader::Stalls s = StallReader::readStalls(env);
  EXPECT_EQ(s.reports, 12);
  // Counts attempts, not successes: r02 gave no text and is still among the eight.
  EXPECT_EQ(s.decoded, 8);
  // Compared in order, so the decoder must be called newest first and never for r08 to r11.
  EXPECT_EQ(decoded, (QStringList{"r00", "r01", "r02", "r03", "r04", "r05", "r06", "r07"}));
  // Gamma in five reports; Foo three times in report a and twice in b, counted once for each.
  ASSERT_EQ(s.culprits.size(), 5);
  EXPECT_EQ(s.culprits[0], (ShutdownCulprit{"Gamma", "Gamma", 5, false}));
  EXPECT_EQ(s.culprits[1], (ShutdownCulprit{"Foo", "Foo", 2, false}));
  QStringList rest;
  // Report a also names backupd-agent once, but it is sixth: among equal counts its small letter
  // sorts after Beta, Renderer and Tabbed.
  for (qsizetype i = 2; i < s.culprits.size(); ++i) rest << s.culprits[i].name + u'=' + QString::number(s.culprits[i].count);
  EXPECT_EQ(rest, (QStringList{"Beta=1", "Renderer=1", "Tabbed=1"}));
}

TEST(ShutdownReport, NoFolderOrNoDecoder) {
  StartupEnv env = fixtureEnv();
  env.reportsFolder = QStringLiteral("/nonexistent/DiagnosticReports");
  const StallReader::Stalls none = StallReader::readStalls(env);
  EXPECT_EQ(none.reports, 0);
  EXPECT_EQ(none.decoded, 0);
  EXPECT_TRUE(none.culprits.isEmpty());

  // The system's decoder is absent here: reports count as decoded and name nobody.
  QTemporaryDir tmp;
  for (int i = 0; i < 3; ++i) makeReport(QDir(tmp.path()), QStringLiteral("s%1.shutdownStall").arg(i), 100);
  // Keeps the real decoder; only the folder and the clock are replaced.
  StartupEnv sys = StartupEnv::system();
  sys.reportsFolder = tmp.path();
  sys.now = [] { return kNow; };
  const StallReader::Stalls s = StallReader::readStalls(sys);
  EXPECT_EQ(s.reports, 3);
  EXPECT_EQ(s.decoded, 3);
  EXPECT_TRUE(s.culprits.isEmpty());
  // No decoding leaves a temporary file behind.
  EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("glimbo-stall-*")}).isEmpty());
}

TEST(ShutdownReport, ScanStallsOnceAtATime) {
  QTemporaryDir tmp;
  makeReport(QDir(tmp.path()), QStringLiteral("a.shutdownStall"), 100);
  StartupEnv env = fixtureEnv();
  env.reportsFolder = tmp.path();
  env.now = [] { return kNow; };
  // Atomic because the decoder may run on a pool thread while the test reads the count.
  std::atomic<int> runs{0};
  env.decode = [&runs](const QString&) -> std::optional<QString> {
    ++runs;
    return QStringLiteral("Process: Foo [1]\nPath: /Applications/Foo.app/Contents/MacOS/Foo\n");
  };
  StartupModel model(env);
  int changes = 0;
  QObject::connect(&model, &StartupModel::changed, [&] { ++changes; });
  model.scanStalls();
  model.scanStalls();
  // The second call was dropped, not queued. The result is delivered only once waitFor lets events
  // through, so the scan still shows as running here.
  EXPECT_TRUE(model.stallsScanning());
  ASSERT_TRUE(waitFor([&] { return model.stallsScanned(); }));
  EXPECT_FALSE(model.stallsScanning());
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(model.stalls(), 1);
  EXPECT_EQ(model.stallsDecoded(), 1);
  ASSERT_EQ(model.culprits().size(), 1);
  EXPECT_EQ(model.culprits()[0].name, QStringLiteral("Foo"));
  EXPECT_EQ(changes, 2);  // scanning, then the result

  // Once scanned, a load does not analyse again.
  model.load();
  ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
  EXPECT_FALSE(model.stallsScanning());
  EXPECT_EQ(runs.load(), 1);
  // The decoder holds a reference to runs and the scan reads tmp, so background work must end
  // before these locals are destroyed.
  drainPool();
}

}  // namespace
