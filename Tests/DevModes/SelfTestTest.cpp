// The self-test's runner: its lines and summary, its clean-up, and the checks that compare French
// texts whatever language the user chose.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Core/Disk.h"
#include "DevModes/SelfTest.h"
#include "Support.h"

namespace {

struct Line {
  QString label;
  std::optional<bool> ok;  // none: the subject is absent, the check skipped
};

struct ReportCase {
  const char* name;
  QList<Line> lines;
  QString printed;
  int failed;
};

TEST(SelfTestReport, PrintsEachCheckAndTheSummary) {
  const QList<ReportCase> cases = {
      {"all passed", {{"a", true}, {"b", true}}, "OK   a\nOK   b\n\n2 réussis, 0 échoués\n", 0},
      {"one failed", {{"a", true}, {"b", false}, {"c", true}}, "OK   a\nÉCHEC b\nOK   c\n\n2 réussis, 1 échoués\n", 1},
      {"some skipped", {{"a", true}, {"sonde", std::nullopt}, {"b", false}, {"sources", std::nullopt}},
       "OK   a\nIGNORÉ sonde (absent)\nÉCHEC b\nIGNORÉ sources (absent)\n\n1 réussis, 1 échoués, 2 ignorés\n", 1},
      {"skipped, none failed", {{"a", true}, {"sonde", std::nullopt}},
       "OK   a\nIGNORÉ sonde (absent)\n\n1 réussis, 0 échoués, 1 ignorés\n", 0},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    QString text;
    QTextStream out(&text);
    SelfTest::Report report(out);
    for (const Line& l : c.lines) {
      if (l.ok) report.check(l.label, *l.ok);
      else report.skip(l.label, QStringLiteral("absent"));
    }
    report.summary();
    EXPECT_EQ(text, c.printed);
    EXPECT_EQ(report.failed(), c.failed);
  }
}

// The temporary folder holds a symbolic link on purpose: removing the folder takes the link, never
// what it points to.
TEST(SelfTestCleanUp, RemovesTheFolderWithoutFollowingLinks) {
  QTemporaryDir base;
  const QString outside = base.path() + "/dehors";
  ASSERT_TRUE(testsupport::writeFile(outside + "/garde.txt", "garde"));
  const QString folder = base.path() + "/Glimbo-autotest-ABC123";
  ASSERT_TRUE(testsupport::writeFile(folder + "/maison-ia/.local/bin/x", "x"));
  ASSERT_TRUE(QFile::link(outside, folder + "/maison-ia/.local/bin/lien"));
  ASSERT_TRUE(QFile::link(outside + "/garde.txt", folder + "/lien-fichier"));

  EXPECT_TRUE(SelfTest::removeFolder(folder));
  EXPECT_FALSE(testsupport::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(outside + "/garde.txt"));
  EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"garde.txt"});
}

// With English chosen, the checks that compare French texts still pass, and English is the
// language again afterwards (also after the language checks, which switch it themselves).
TEST(SelfTestLanguage, FrenchChecksPassWithEnglishChosenAndEnglishComesBack) {
  testsupport::ScopedFlag english(I18n::english, true);
  QTemporaryDir dir(Disk::home() + "/Glimbo-autotest-XXXXXX");
  QString text;
  QTextStream out(&text);
  SelfTest::Report report(out);
  {
    SelfTest::Run run(report, dir.path());
    SelfTest::measureChecks(run);
    EXPECT_TRUE(I18n::english);
    SelfTest::toolChecks(run);
    SelfTest::quitChecks(run);
  }
  EXPECT_TRUE(I18n::english);
  EXPECT_EQ(report.failed(), 0) << text.toStdString();
  for (const char* label : {"OK   anglais actif", "OK   français actif", "OK   F01 : singulier",
                            "OK   F02 : message quand l'app reste ouverte"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
}

// Two whole runs: each its own folder, none left, and the user's journal neither changed nor
// created.
TEST(SelfTestRun, TwoRunsLeaveNoFolderAndTheRealJournalAsItWas) {
  QTemporaryDir home(Disk::home() + "/selftest-home-XXXXXX");
  const QString journal = home.path() + "/data/journal.json";
  const QByteArray bytes = R"([{"id":"x"}])";
  ASSERT_TRUE(testsupport::writeFile(journal, bytes));
  const QString absent = home.path() + "/data/aucun.json";

  QString first, second;
  QTextStream out1(&first), out2(&second);
  EXPECT_EQ(SelfTest::run(out1, home.path(), journal), 0) << first.toStdString();
  EXPECT_EQ(SelfTest::run(out2, home.path(), absent), 0) << second.toStdString();

  EXPECT_TRUE(QRegularExpression(" réussis, 0 échoués(, [1-9][0-9]* ignorés)?\n$").match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(first.contains("OK   ménage fait\nOK   vrai journal intact\n\n"));
  EXPECT_EQ(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"data"});
  QFile f(journal);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  EXPECT_FALSE(testsupport::exists(absent));
}

}  // namespace
