// The self-test's lines of the chip temperature and the translation audit: a subject this machine
// does not have is skipped with its reason, never failed; every other reading is judged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DevModes/SelfTest.h"

namespace {

// Runs the given lines against a fresh report that writes into a local string, and returns what
// was printed. Both tests compare that text whole, so marks, spacing and line feeds count as much
// as the verdict. The stream is flushed before the text is handed back.
QString printed(const std::function<void(SelfTest::Report&)>& lines) {
  QString text;
  QTextStream out(&text);
  SelfTest::Report report(out);
  lines(report);
  out.flush();
  return text;
}

TEST(SelfTestChip, SkipsWithoutSensorAndJudgesEveryReading) {
  struct Case {
    bool sensor;
    std::optional<double> chip;
    const char* line;
  };
  const char* skipped = "IGNORÉ température de la puce lue (aucune sonde de la puce sur cette machine)\n";
  // Both limits are themselves failures: 15.0 fails and 15.5 passes, 114.9 passes and 115.0 fails.
  // The printed degrees are cut, not rounded, so 15.5 shows as 15 and 114.9 as 114. A missing
  // reading and a NaN both print as 0 and fail. Without a sensor the check is skipped even when a
  // value such as 42.0 is given.
  const Case cases[] = {
      {false, std::nullopt, skipped},
      {false, 42.0, skipped},
      {true, std::nullopt, "ÉCHEC température de la puce lue (0 °C)\n"},
      {true, 15.0, "ÉCHEC température de la puce lue (15 °C)\n"},
      {true, 15.5, "OK   température de la puce lue (15 °C)\n"},
      {true, 114.9, "OK   température de la puce lue (114 °C)\n"},
      {true, 115.0, "ÉCHEC température de la puce lue (115 °C)\n"},
      {true, std::numeric_limits<double>::quiet_NaN(), "ÉCHEC température de la puce lue (0 °C)\n"},
  };
  for (const Case& c : cases) {
    // The trace needs a number, so -1 labels the rows without a reading.
    SCOPED_TRACE(c.chip ? *c.chip : -1);
    EXPECT_EQ(printed([&](SelfTest::Report& r) { SelfTest::checkChip(r, c.sensor, c.chip); }), QString::fromUtf8(c.line));
  }
}

TEST(SelfTestAudit, SourcesAndKeysAndProblems) {
  const QStringList eight = {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"};
  struct Case {
    const char* name;
    I18n::AuditResult audit;
    const char* lines;
  };
  // The number of texts must be above 300: 301 passes, 300 fails. Of eight missing keys the line
  // names the first five. When the last field is false the first two lines are skipped whatever
  // the count, while the form of the table is still judged.
  const Case cases[] = {
      {"all there", {{}, {}, 301, true},
       "OK   sources lues pour les traductions (301 textes)\nOK   aucune traduction manquante\nOK   traductions bien formées\n"},
      {"too few texts", {{}, {}, 300, true},
       "ÉCHEC sources lues pour les traductions (300 textes)\nOK   aucune traduction manquante\nOK   traductions bien formées\n"},
      {"eight missing, five shown", {eight, {}, 400, true},
       "OK   sources lues pour les traductions (400 textes)\n"
       "ÉCHEC aucune traduction manquante : k1 | k2 | k3 | k4 | k5\nOK   traductions bien formées\n"},
      {"no source tree: the table's form only", {{}, {"tiret long : a"}, 0, false},
       "IGNORÉ sources lues pour les traductions (pas de sources à côté du programme)\n"
       "IGNORÉ aucune traduction manquante (pas de sources à côté du programme)\n"
       "ÉCHEC traductions bien formées : tiret long : a\n"},
      {"no source tree, sound table", {{}, {}, 0, false},
       "IGNORÉ sources lues pour les traductions (pas de sources à côté du programme)\n"
       "IGNORÉ aucune traduction manquante (pas de sources à côté du programme)\n"
       "OK   traductions bien formées\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printed([&](SelfTest::Report& r) { SelfTest::checkAudit(r, c.audit); }), QString::fromUtf8(c.lines));
  }
}

}  // namespace
