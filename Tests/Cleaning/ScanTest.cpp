// The cleaning scan on fixture homes: categories, thresholds, filters and order.
#include <gtest/gtest.h>

#include "Cleaning/AITools.h"
#include "CleaningSupport.h"

using fixture::block;
using fixture::category;
using fixture::Home;
using fixture::names;

namespace {
// Runs Cleaner::buildCategories on small homes written to disk and checks which categories come
// back, in what order and with which items. Each test creates its files and adjusts h.env first
// and calls the scan last, since the returned list describes the disk as it was at that call.
// Sizes are counted in blocks of 4,096 bytes, so a folder can be put just above or just below a
// limit. Order is compared through ids(), which reduces categories to their ids.
QStringList ids(const QList<CleanCategory>& cats) {
  QStringList out;
  for (const CleanCategory& c : cats) out << c.id;
  return out;
}

// These come first and in this order in every scan here; optional ids are appended after them, and
// list equality also compares positions.
const QStringList fixedIds = {"caches", "logs", "trash", "installers", "orphans"};

TEST(CleanScan, EmptyHomeGivesTheFiveFixedCategoriesEmpty) {
  Home h;
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  EXPECT_EQ(ids(cats), fixedIds);
  for (const CleanCategory& c : cats) EXPECT_TRUE(c.items.isEmpty()) << c.id.toStdString();
  // A Trash that was never created is an empty Trash, not a closed one.
  EXPECT_FALSE(category(cats, "trash")->needsAccess);
  EXPECT_EQ(category(cats, "trash")->mode, CleanMode::emptyTrash);
  EXPECT_FALSE(category(cats, "trash")->selected);
  EXPECT_TRUE(category(cats, "caches")->selected);
  EXPECT_FALSE(category(cats, "orphans")->selected);
}

TEST(CleanScan, TrashStates) {
  struct Case {
    const char* what;
    std::function<void(Home&)> make;
    bool needsAccess;
    qsizetype items;
  };
  const Case cases[] = {
      {"missing", [](Home&) {}, false, 0},
      {"unlistable (a file where the folder should be)", [](Home& h) { fixture::file(h.env.trash); }, true, 0},
      {"three items, an empty file counted like the rest", [](Home& h) {
         fixture::file(h.env.trash + QStringLiteral("/a.txt"));
         // A folder counts as one item whatever it holds: a.txt, dir and empty make 3, and b is
         // not counted apart.
         fixture::file(h.env.trash + QStringLiteral("/dir/b"), 2 * block);
         fixture::file(h.env.trash + QStringLiteral("/empty"), 0);
       }, false, 3},
  };
  for (const Case& c : cases) {
    Home h;
    c.make(h);
    const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
    const CleanCategory* t = category(cats, "trash");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->needsAccess, c.needsAccess) << c.what;
    EXPECT_EQ(t->items.size(), c.items) << c.what;
  }
}

TEST(CleanScan, ApplicationCachesFilters) {
  Home h;
  const QString caches = h.env.caches;
  // 245 blocks are kept and the 244 of Small are not, so the limit lies between 999,424 and
  // 1,003,520 bytes.
  const qint64 big = 245 * block;  // 1,003,520 bytes
  // All ten start with the same sufficient size, so a missing one was refused for its name. The
  // com.apple. prefix is matched without regard to case, and huggingface and torch are left to the
  // model stores.
  for (const char* n : {"com.apple.Safari", "COM.APPLE.mail", "Murel-helper", "fr.glimbo.cache", "com.foo.app.helper", "huggingface",
                        "torch", "Big", "Biggest", ".hidden"})
    fixture::file(caches + u'/' + QString::fromUtf8(n) + QStringLiteral("/data"), big);
  // Raises Biggest to 246 blocks, so it must come first when the list is sorted by falling size.
  fixture::file(caches + QStringLiteral("/Biggest/more"), block);
  fixture::file(caches + QStringLiteral("/Small/data"), 244 * block);  // 999,424 bytes
  fixture::file(caches + QStringLiteral("/com.apple-lookalike/data"), big);
  // Replaces the lookup of running apps, so the result does not depend on the machine. The key
  // com.foo.app also holds back com.foo.app.helper.
  h.env.runningKeys = [] { return QSet<QString>{QStringLiteral("com.foo.app")}; };

  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const CleanCategory* c = category(cats, "caches");
  ASSERT_TRUE(c);
  QStringList found = names(c->items);
  // Read before the sort below, which destroys the scan's order; the other three are equal in size
  // and their order is left unchecked.
  EXPECT_EQ(found.first(), QStringLiteral("Biggest"));
  found.sort();
  EXPECT_EQ(found, (QStringList{".hidden", "Big", "Biggest", "com.apple-lookalike"}));
  for (const CleanItem& i : c->items) EXPECT_TRUE(i.guard.identity.has_value());
}

TEST(CleanScan, LinksInCachesAreMeasuredAsLinks) {
  Home h;
  const QString outside = h / QStringLiteral("outside");
  // Far above the limit, so following the link at linked would list it as a second item.
  fixture::file(outside + QStringLiteral("/huge"), 400 * block);
  fixture::link(outside, h.env.caches + QStringLiteral("/linked"));
  fixture::file(h.env.caches + QStringLiteral("/real/data"), 250 * block);
  fixture::link(outside, h.env.caches + QStringLiteral("/real/inner-link"));
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const CleanCategory* c = category(cats, "caches");
  ASSERT_EQ(c->items.size(), 1);
  EXPECT_EQ(names(c->items), QStringList{"real"});
  // Exactly the data file: neither the 400 blocks behind inner-link nor anything for the link
  // itself is added.
  EXPECT_EQ(c->items[0].size, 250 * block);
}

TEST(CleanScan, InstallersNeedTheirExtensionAndADownloadMark) {
  Home h;
  const QString dl = h.env.downloads;
  // The extension is matched without regard to case. The three files after it each fail one
  // condition: hidden name, wrong extension, no mark.
  fixture::mark(fixture::file(dl + QStringLiteral("/Tool.DMG")));
  fixture::mark(fixture::file(dl + QStringLiteral("/.Hidden.dmg")));
  fixture::mark(fixture::file(dl + QStringLiteral("/Archive.zip")));
  fixture::file(dl + QStringLiteral("/Unmarked.dmg"));
  // The mark goes on the folder: chopped(11) removes /Contents/x from the path returned by file(),
  // leaving the path of Bundle.pkg.
  fixture::mark(fixture::file(dl + QStringLiteral("/Bundle.pkg/Contents/x"), 2 * block).chopped(11));
  fixture::mark(fixture::file(dl + QStringLiteral("/Web.mpkg")), "user.xdg.origin.url");
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  const CleanCategory* c = category(cats, "installers");
  QStringList found = names(c->items);
  found.sort();
  EXPECT_EQ(found, (QStringList{"Bundle.pkg", "Tool.DMG", "Web.mpkg"}));
  EXPECT_EQ(c->mode, CleanMode::trash);
}

TEST(CleanScan, DeveloperCachesOnlyWhenSomethingIsThere) {
  {
    Home h;
    fixture::dir(h / QStringLiteral(".npm/_cacache"));  // exists but empty
    EXPECT_EQ(ids(Cleaner::buildCategories(h.env)), fixedIds);
  }
  Home h;
  fixture::file(h / QStringLiteral(".npm/_cacache/index"));
  // 300 blocks pass the limit for application caches, so pip is listed there and must not appear a
  // second time under dev.
  fixture::file(h.env.caches + QStringLiteral("/pip/wheel"), 300 * block);  // an application cache first
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  ASSERT_EQ(ids(cats), (fixedIds + QStringList{"dev"}));
  EXPECT_EQ(names(category(cats, "dev")->items), QStringList{"_cacache"});
  EXPECT_EQ(names(category(cats, "caches")->items), QStringList{"pip"});
  EXPECT_FALSE(category(cats, "dev")->selected);
}

TEST(CleanScan, ModelsAndToolCachesInTheirOrder) {
  Home h;
  fixture::file(h / QStringLiteral(".cache/torch/small"), 122 * block);  // 499,712 bytes: too small
  fixture::file(h / QStringLiteral(".cache/whisper/base.pt"), 500 * block);
  fixture::file(h / QStringLiteral(".cache/huggingface/hub/models--org--a/w"), 600 * block);
  fixture::file(h / QStringLiteral(".lmstudio/models/pub/m/w"), 500 * block);
  fixture::file(AITools::electronFolder(h.root, QStringLiteral("Cursor")) + QStringLiteral("/Cache/c"), 300 * block);
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  ASSERT_EQ(ids(cats), (fixedIds + QStringList{"ai", "ia"}));
  // Equal sizes keep the order in which the stores were read: models first, then tool caches.
  EXPECT_EQ(names(category(cats, "ia")->items), (QStringList{"models--org--a", "m", "whisper"}));
  EXPECT_EQ(category(cats, "ia")->mode, CleanMode::trash);
  EXPECT_FALSE(category(cats, "ia")->selected);
  const CleanCategory* ai = category(cats, "ai");
  EXPECT_EQ(names(ai->items), QStringList{"Cache"});
  EXPECT_EQ(ai->items[0].guard.ownerKey, QStringLiteral("cursor"));
  // None of the model stores in the cache folder is an application cache.
  EXPECT_TRUE(category(cats, "caches")->items.isEmpty());
}

TEST(CleanScan, LeftoversSkipWhatTheCachesAlreadyList) {
  Home h;
  fixture::file(h / QStringLiteral("Library/Preferences/com.gone.editor.plist"));
  fixture::file(h.env.library + QStringLiteral("/Caches/com.gone.editor/data"), 300 * block);
  // Points the cache scan at the folder just filled under library, so com.gone.editor could
  // qualify for both lists; it must show up under caches alone.
  h.env.caches = h.env.library + QStringLiteral("/Caches");
  const QList<CleanCategory> cats = Cleaner::buildCategories(h.env);
  EXPECT_EQ(names(category(cats, "orphans")->items), QStringList{"com.gone.editor.plist"});
  EXPECT_EQ(names(category(cats, "caches")->items), QStringList{"com.gone.editor"});
}
}  // namespace
