/*
 * Feeds bytes to AppcastParser::latest with a given system version and checks which release comes
 * out, including for damaged, odd or oversized input. Fixture files cover whole feeds, while
 * inline items wrapped by feed() isolate one rule each. Expected values come from release(), which
 * keeps an absent field apart from an empty one. The tables run in a loop that names the failing
 * case, and no case depends on another.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "Updates/AppcastParser.h"
#include "UpdatesTestSupport.h"

namespace {
using UpdatesTest::fixture;

// A feed around the given items.
QByteArray feed(const QByteArray& items) {
  // The prefix matters here, not the address bound to it: the "another prefix" case binds the same
  // address to "upd" and expects nothing.
  return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"https://example.org/ns\"><channel>" + items + "</channel></rss>";
}

// A null pointer leaves the field unset, while "" sets it to an empty text. The empty attribute
// case relies on this: release("", "12") is not equal to release(nullptr, "12").
std::optional<FeedRelease> release(const char* s, const char* v) {
  FeedRelease r;
  if (s) r.short_ = QString::fromUtf8(s);
  if (v) r.version = QString::fromUtf8(v);
  return r;
}

TEST(UpdatesFeed, NewestReleaseSkipsChannelsAndReadsAttributesOrElements) {
  // The system version is passed in, so the outcome does not depend on the machine running the
  // test.
  EXPECT_EQ(AppcastParser::latest(fixture("three-items.xml"), QStringLiteral("14.5.0")), release("2.3", "230"));
}

TEST(UpdatesFeed, TruncatedFeedKeepsTheCompleteItems) {
  // A feed cut short is an XML error at its end, yet the items closed before that point still
  // count, so the result is a release and not nullopt.
  EXPECT_EQ(AppcastParser::latest(fixture("truncated.xml"), QStringLiteral("14.5.0")), release("1.4", "140"));
}

TEST(UpdatesFeed, CdataIsTextAndBlankElementsLeaveTheAttribute) {
  // The version in a CDATA section is read; the blank element does not erase the enclosure's.
  EXPECT_EQ(AppcastParser::latest(fixture("cdata.xml"), QStringLiteral("14.5.0")), release("2.0", "200"));
}

struct Case {
  const char* what;
  QByteArray body;
  std::optional<FeedRelease> expected;
};

TEST(UpdatesFeed, Cases) {
  const QString system = QStringLiteral("14.5.0");
  // Several cases turn on comparison. A minimum of 15.0 is above 14.5.0, so 5.0 is dropped
  // although it is the higher version, while 14.5 is met by 14.5.0 and 4.0 is taken. With two
  // items at 2.0, builds 1 and 9 are not compared and the first stays. An item holding only build
  // 300 beats display version 250, but its display version remains unset in the result.
  const Case cases[] = {
      {"element after enclosure wins",
       feed("<item><enclosure sparkle:shortVersionString=\"1.0\"/><sparkle:shortVersionString>1.1</sparkle:shortVersionString></item>"),
       release("1.1", nullptr)},
      {"element before enclosure wins",
       feed("<item><sparkle:shortVersionString>1.1</sparkle:shortVersionString><enclosure sparkle:shortVersionString=\"1.0\"/></item>"),
       release("1.1", nullptr)},
      {"minimum system above the running one is skipped",
       feed("<item><sparkle:shortVersionString>5.0</sparkle:shortVersionString><sparkle:minimumSystemVersion>15.0</sparkle:minimumSystemVersion></item>"
            "<item><sparkle:shortVersionString>4.0</sparkle:shortVersionString><sparkle:minimumSystemVersion>14.5</sparkle:minimumSystemVersion></item>"),
       release("4.0", nullptr)},
      {"ties keep the first, whatever the builds",
       feed("<item><sparkle:shortVersionString>2.0</sparkle:shortVersionString><sparkle:version>1</sparkle:version></item>"
            "<item><sparkle:shortVersionString>2.0</sparkle:shortVersionString><sparkle:version>9</sparkle:version></item>"),
       release("2.0", "1")},
      {"build version stands in for the display version",
       feed("<item><sparkle:version>300</sparkle:version></item><item><sparkle:shortVersionString>250</sparkle:shortVersionString></item>"),
       release(nullptr, "300")},
      {"items without versions give nothing", feed("<item><title>x</title></item><item><enclosure url=\"u\"/></item>"), std::nullopt},
      {"versions outside any item are ignored",
       feed("<sparkle:shortVersionString>9.9</sparkle:shortVersionString><enclosure sparkle:version=\"99\"/>"
            "<item><sparkle:shortVersionString>1.0</sparkle:shortVersionString></item>"),
       release("1.0", nullptr)},
      {"another prefix is not recognised",
       "<rss xmlns:upd=\"https://example.org/ns\"><channel><item><upd:shortVersionString>3.0</upd:shortVersionString></item></channel></rss>",
       std::nullopt},
      {"an empty attribute is kept as read",
       feed("<item><enclosure sparkle:shortVersionString=\"\" sparkle:version=\"12\"/></item>"), release("", "12")},
      {"not XML", "{\"version\": \"1.0\"}", std::nullopt},
      {"empty document", "", std::nullopt},
      {"an undeclared entity ends the reading",
       feed("<item><sparkle:version>1</sparkle:version></item><item><sparkle:version>&ext;2</sparkle:version></item>"),
       release(nullptr, "1")},
  };
  // Compares the whole optional, so "no release" and "a release with empty fields" are different
  // outcomes.
  for (const Case& c : cases) EXPECT_EQ(AppcastParser::latest(c.body, system), c.expected) << c.what;
}

// The limit is inclusive and applies to each value alone: dropping one overlong value does not
// drop its item.
TEST(UpdatesFeed, OverlongValuesCountAsAbsent) {
  // A two-million-character "version" made every screen that showed it take seconds.
  const QByteArray longest(AppcastParser::maxText, '9'), huge(2'000'000, '9');
  // Where a build number of normal length remains, 7 or 8, the item is still usable and that
  // number is returned. In the CDATA case the overlong build was all the item had, so nothing is
  // left.
  const Case cases[] = {
      {"an element at the longest length is read",
       feed("<item><sparkle:shortVersionString>" + longest + "</sparkle:shortVersionString></item>"),
       release(longest.constData(), nullptr)},
      {"a longer element is not a version",
       feed("<item><sparkle:shortVersionString>" + huge + "</sparkle:shortVersionString><sparkle:version>7</sparkle:version></item>"),
       release(nullptr, "7")},
      {"a longer attribute is not a version either",
       feed("<item><enclosure sparkle:shortVersionString=\"" + huge + "\" sparkle:version=\"8\"/></item>"),
       release(nullptr, "8")},
      {"a long CDATA version", feed("<item><sparkle:version><![CDATA[" + huge + "]]></sparkle:version></item>"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AppcastParser::latest(c.body, QStringLiteral("14.5.0")), c.expected) << c.what;
}

// The other tests pass "14.5.0" by hand; this one checks that the real value has the same shape.
TEST(UpdatesFeed, RunningSystemHasThreeNumbers) {
  const QStringList parts = AppcastParser::runningSystem().split(u'.');
  ASSERT_EQ(parts.size(), 3);
  for (const QString& p : parts) {
    // toInt gives 0 for text that is no number, which would satisfy the comparison with 0. The
    // flag is what catches it.
    bool ok = false;
    EXPECT_GE(p.toInt(&ok), 0);
    EXPECT_TRUE(ok) << p.toStdString();
  }
}

}  // namespace
