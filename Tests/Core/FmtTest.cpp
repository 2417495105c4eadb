/*
 * Pins down the exact texts made for byte sizes, counts and elapsed times. The language is the
 * global I18n::english, which the formatters follow, so each test sets it through a scope object
 * that puts the former value back. Elapsed times are measured against a moment passed in, not the
 * clock, which keeps the results the same on every run.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "Core/Fmt.h"
#include "Core/I18n.h"

namespace {
// Sets the interface language for the life of a scope.
struct Language {
  // The value to put back, taken in the initialiser list before the constructor's body overwrites
  // the flag.
  bool before;
  explicit Language(bool english) : before(I18n::english) { I18n::english = english; }
  ~Language() { I18n::english = before; }
};
}  // namespace

TEST(Fmt, Bytes) {
  struct Case {
    qint64 bytes;
    bool memory;
    bool english;
    QString expected;
  };
  // Disk sizes count in thousands and memory in 1024s: 1,000,000 bytes are 1 Mo on disk but
  // 976.56, so 977 Ko, in memory. The unit is chosen before rounding, which is why 999,999 reads
  // 1000 Ko and not 1 Mo. Zero and less get a word instead of a number.
  const QList<Case> cases = {
      {0, false, false, "Rien"},
      {-5, true, false, "Rien"},
      {999, false, false, "1 Ko"},
      {500, false, false, "0 Ko"},      // half to even, no decimal in kilo
      {1500, false, false, "2 Ko"},
      {2500, false, false, "2 Ko"},
      {999'999, false, false, "1000 Ko"},
      {1'000'000, false, false, "1 Mo"},
      {1'050'000, false, false, "1 Mo"},  // 1.05 is a tie on its decimal form: to even
      {1'150'000, false, false, "1,2 Mo"},
      {1'500'000, false, false, "1,5 Mo"},
      {1'500'000, false, true, "1.5 MB"},
      {99'949'999, false, false, "99,9 Mo"},
      {99'960'000, false, false, "100 Mo"},
      {150'000'000, false, false, "150 Mo"},
      {1'250'000'000, false, false, "1,2 Go"},
      {1'350'000'000, false, false, "1,4 Go"},
      {2'000'000'000'000, false, false, "2000 Go"},  // no tera, no grouping
      {2'000'000'000'000, false, true, "2000 GB"},
      {std::numeric_limits<qint64>::max(), false, false, "9223372037 Go"},
      {999, false, true, "1 KB"},
      {1'048'576, true, false, "1 Mo"},
      {1'000'000, true, false, "977 Ko"},
      {17'179'869'184, true, false, "16 Go"},
      {1'610'612'736, true, false, "1,5 Go"},
      {1'610'612'736, true, true, "1.5 GB"},
      {1'000'000'000, true, false, "954 Mo"},
  };
  for (const Case& c : cases) {
    Language lang(c.english);
    EXPECT_EQ(Fmt::bytes(c.bytes, c.memory), c.expected) << c.bytes << (c.memory ? " memory" : " disk") << (c.english ? " en" : " fr");
  }
}

TEST(Fmt, CountGroupsByLanguage) {
  {
    Language lang(true);
    EXPECT_EQ(Fmt::count(1234567), "1,234,567");
    EXPECT_EQ(Fmt::count(999), "999");
  }
  Language lang(false);
  const QString sep = QLocale(QLocale::French, QLocale::France).groupSeparator();
  // An empty separator would make the expected text below plain 1234567 and let ungrouped digits
  // pass.
  ASSERT_FALSE(sep.isEmpty());
  EXPECT_NE(sep, ",");
  EXPECT_EQ(Fmt::count(1234567), "1" + sep + "234" + sep + "567");
}

TEST(Ago, Text) {
  const QDateTime now = QDateTime::fromString("2025-03-10T12:00:00Z", Qt::ISODate);
  struct Case {
    qint64 msAgo;
    QString expected;
  };
  const QList<Case> cases = {
      {59'000, "à l'instant"},
      {59'999, "à l'instant"},  // truncated, not rounded
      {60'000, "il y a 1 min"},
      {3'599'000, "il y a 59 min"},
      {3'600'000, "il y a 1 h"},
      {86'399'000, "il y a 23 h"},
      {86'400'000, "il y a 1 j"},
      {400LL * 86'400'000, "il y a 400 j"},
      {-3'600'000, "à l'instant"},  // in the future
  };
  Language lang(false);
  // A negative msAgo puts the moment after now, which must read like the present and not as a
  // negative age.
  for (const Case& c : cases) EXPECT_EQ(Ago::text(now.addMSecs(-c.msAgo), now), c.expected) << c.msAgo;
}
