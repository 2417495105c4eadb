#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "Updates/Versions.h"

namespace {
using Versions::Order;

struct Case {
  const char* a;
  const char* b;
  Order expected;
};

// Printed as its two texts, so that the test's full name stays the same from one build to the next.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.a << "\" vs \"" << c.b << '"'; }

class VersionOrder : public ::testing::TestWithParam<Case> {};

TEST_P(VersionOrder, ComparesAndMirrors) {
  const Case c = GetParam();
  const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
  EXPECT_EQ(Versions::compare(a, b), c.expected) << c.a << " vs " << c.b;
  // The order is antisymmetric: swapping the sides flips it.
  EXPECT_EQ(Versions::compare(b, a), Order(-int(c.expected))) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Updates, VersionOrder,
    ::testing::Values(
        // Numbers by value, not by text.
        Case{"1.10", "1.9", Order::descending}, Case{"1.2.10", "1.2.9", Order::descending},
        Case{"3.2.1", "3.3", Order::ascending}, Case{"01.2", "1.2", Order::same},
        // Missing chunks count as 0 against a number.
        Case{"1.0", "1.0.0", Order::same}, Case{"1", "1.0", Order::same}, Case{"", "0", Order::same},
        Case{"", "", Order::same}, Case{"", "1", Order::ascending}, Case{"...", "", Order::same},
        // A text chunk ranks below a number and below the end: pre-releases come first.
        Case{"2.0b1", "2.0", Order::ascending}, Case{"1.0b2", "1.0", Order::ascending},
        Case{"2.0 beta", "2.0.1", Order::ascending}, Case{"2.0a", "2.0b", Order::ascending},
        Case{"1.0a", "1.0.1", Order::ascending}, Case{"1.0-rc1", "1.0-rc2", Order::ascending},
        // Separators are interchangeable, repeated or at the ends; case is ignored.
        Case{"1.0-beta", "1.0 BETA", Order::same}, Case{"1.0RC", "1.0rc", Order::same},
        Case{"1..0__2", "-1.0.2-", Order::same}, Case{"1.0.0-RC_2", "1.0.0.rc.2", Order::same},
        // Texts compare by code point of their composed forms: "é" written two ways is one text.
        Case{"1.0caf\u00e9", "1.0cafe\u0301", Order::same}, Case{"1.0alpha", "1.0beta", Order::ascending},
        // A number too long for 64 bits, or in another script's digits, reads as 0.
        Case{"99999999999999999999", "0", Order::same}, Case{"9223372036854775807", "9223372036854775806", Order::descending},
        Case{"9223372036854775808", "1", Order::ascending}, Case{"\u0663", "0", Order::same},
        Case{"1.\u0663", "1.a", Order::descending}),
    // Stable names (a case number and the two texts in letters and digits) rather than raw bytes
    // holding addresses, which change from one build to the next.
    [](const ::testing::TestParamInfo<Case>& param) {
      std::string name = "n" + std::to_string(param.index);
      for (const char* side : {param.param.a, param.param.b}) {
        name += '_';
        for (const char* c = side; *c; ++c)
          name += (std::isalnum(static_cast<unsigned char>(*c)) && static_cast<unsigned char>(*c) < 128) ? *c : 'x';
      }
      return name;
    });

}  // namespace
