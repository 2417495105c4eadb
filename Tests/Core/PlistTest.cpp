// The one parser of outside property lists: what it refuses before the library sees it.
#include <gtest/gtest.h>

#include "Core/Plist.h"
#include "Support.h"

using testsupport::nestedBinaryPlist;
using testsupport::nestedXmlPlist;

namespace {
QByteArray xml(const QByteArray& body) { return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">" + body + "</plist>\n"; }

// The caller keeps ownership of the node; only the serialised bytes are returned.
QByteArray written(plist_t node, bool binary) {
  char* out = nullptr;
  uint32_t length = 0;
  if (binary) plist_to_bin(node, &out, &length);
  else plist_to_xml(node, &out, &length);
  // The length is passed explicitly because binary lists contain zero bytes, and the constructor
  // copies the data, so the library's buffer can be freed straight after.
  QByteArray bytes(out, qsizetype(length));
  free(out);
  return bytes;
}
}  // namespace

TEST(Plist, DeepOrLargeListsAreRefusedBeforeTheLibrarySeesThem) {
  // A binary list ends with two big-endian 8-byte numbers, the index of the top object and the
  // position of the offset table. The ninth byte from the end is therefore the low byte of the
  // index.
  QByteArray wrongTop = nestedBinaryPlist(3);
  wrongTop[wrongTop.size() - 9] = char(99);  // the top object, past the table
  struct Case {
    const char* what;
    QByteArray data;
    bool parsed;
  };
  // Three separate limits are probed: bytes, depth (128 levels pass, 129 do not) and nodes once
  // shared ones are expanded. With two references per level, ten levels give 1 + 2 + 4 + ... + 512
  // = 1,023 nodes. Sixty levels are well within the depth limit and the file is tiny, so only the
  // node count can refuse that one. Tags inside comments and character data add no depth.
  const Case cases[] = {
      {"empty", {}, false},
      {"a dictionary", xml("<dict><key>a</key><string>b</string></dict>"), true},
      {"128 levels", nestedXmlPlist(128), true},
      {"129 levels", nestedXmlPlist(129), false},
      {"60,000 levels, under a megabyte", nestedXmlPlist(60'000), false},
      {"empty arrays side by side", xml("<array>" + QByteArray("<array/>").repeated(1000) + "</array>"), true},
      {"tags inside a comment and character data",
       xml("<!-- " + QByteArray("<array>").repeated(200) + " --><dict><key>k</key><string><![CDATA[" +
           QByteArray("<dict>").repeated(200) + "]]></string></dict>"),
       true},
      {"over a megabyte", xml("<string>" + QByteArray(Plist::kMaxBytes, 'x') + "</string>"), false},
      {"binary, 128 levels", nestedBinaryPlist(128), true},
      {"binary, 129 levels", nestedBinaryPlist(129), false},
      // The library's recursion overflows the stack on this one.
      {"binary, 140,000 levels, under a megabyte", nestedBinaryPlist(140'000), false},
      {"binary, one node shared ten levels down: 1,023 nodes", nestedBinaryPlist(10, true), true},
      {"binary, one node shared 60 levels down: 2^60 nodes", nestedBinaryPlist(60, true), false},
      {"binary, its top object past the table", wrongTop, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Plist::parse(c.data) != nullptr, c.parsed);
  }
  // A caller may allow more bytes; never more depth.
  const QByteArray large = xml("<string>" + QByteArray(Plist::kMaxBytes, 'x') + "</string>");
  // The text alone fills kMaxBytes, so its tags push the list just over the default limit, and
  // only the larger allowance lets it through.
  EXPECT_TRUE(Plist::parse(large, 4 * Plist::kMaxBytes));
  EXPECT_FALSE(Plist::parse(nestedXmlPlist(129), 4 * Plist::kMaxBytes));

  // What the library writes reads back whole, in both forms.
  const Plist::Owned dict(plist_new_dict());
  // Only the root has an Owned. The library gives a child to its container when it is set or
  // appended, so freeing the root frees inner and leaf too, and a second owner would free them
  // twice.
  plist_t inner = plist_new_array();
  plist_t leaf = plist_new_dict();
  plist_dict_set_item(leaf, "b", plist_new_string("c"));
  plist_array_append_item(inner, leaf);
  plist_dict_set_item(dict.get(), "a", inner);
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "XML");
    const Plist::Owned back = Plist::parse(written(dict.get(), binary));
    ASSERT_TRUE(back);
    // The nodes found here still belong to back, which must outlive them.
    EXPECT_EQ(Plist::string(plist_array_get_item(plist_dict_get_item(back.get(), "a"), 0), "b"), QStringLiteral("c"));
  }
}

// The guard cuts tags as the library does; what another reader could cut otherwise is refused.
TEST(Plist, AQuoteOrAnUnfinishedMarkNeverHidesDepth) {
  // The tags are balanced and far deeper than 128 levels, so a refusal cannot come from a missing
  // end tag in this part.
  const QByteArray deep = QByteArray("<array>").repeated(1000) + QByteArray("</array>").repeated(1000);
  struct Case {
    const char* what;
    QByteArray data;
  };
  // In <array x='> a reader that honours the quote runs on through the deep part looking for its
  // end, while one that stops at the first > sees 1,000 levels. The last row hides no depth and is
  // refused for its unfinished comment alone.
  const Case refused[] = {
      {"no quote at all", xml(deep)},
      {"a single quote in an array's tag", xml("<array x='>" + deep + "</array>")},
      {"a single quote in the document type", "<!DOCTYPE plist '>" + xml(deep)},
      {"a single quote in a key's tag", xml("<dict><key a='>k</key>" + deep + "</dict>")},
      {"a double quote never closed", xml("<array x=\">" + deep)},
      {"an internal subset of the document type", "<!DOCTYPE plist [ > <!-- ]>" + xml(deep) + "-->"},
      {"a processing instruction around a comment's start", "<?x > <!-- ?>" + xml(deep) + "-->"},
      {"a comment never closed", xml("<!-- <array>")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Checked apart from parse, which could also return null because the library itself rejected
    // the text.
    EXPECT_FALSE(Plist::shallow(c.data));
    EXPECT_FALSE(Plist::parse(c.data));
  }
  // Single quotes where they hide nothing still read.
  const Plist::Owned quoted = Plist::parse("<?xml version='1.0'?><plist><array><string>l'outil</string></array></plist>");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(Plist::string(plist_array_get_item(quoted.get(), 0)), QStringLiteral("l'outil"));
}
