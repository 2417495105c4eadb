/*
 * Checks the pictures given for files, applications and the computer by reading pixels back, and
 * the test for an application having its own icon by building small bundles on disk. Pictures are
 * drawn at two pixels per point, so sizes in points are half those of the images examined. File
 * and computer pictures are kept between calls, which is why some tests compare cache keys and why
 * the order of calls matters. Temporary folders, a temporary icon theme and demonstration mode
 * supply known input, and each must stay alive while the calls that depend on it run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <optional>
#include <plist/plist.h>

#include "IconThemeFixture.h"
#include "Support.h"
#include "Kit/Icons.h"
#include "Core/Demo.h"

namespace {
using testsupport::DemoMode;

// Pixels of the image close to the colour.
int pixelsNear(const QImage& img, QColor c) {
  // Counts matches instead of looking at one spot, so letters and drawings can be found without
  // knowing where their strokes fall.
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor p = img.pixelColor(x, y);
      // Each channel may differ by at most 7: for a wanted green of 136, 129 to 143 pass. The
      // alpha limit leaves out the see-through pixels of soft edges.
      if (qAbs(p.red() - c.red()) < 8 && qAbs(p.green() - c.green()) < 8 && qAbs(p.blue() - c.blue()) < 8 && p.alpha() > 240) ++n;
    }
  return n;
}

// An application bundle whose information dictionary holds the keys, as XML or binary.
QString makeBundle(const QDir& root, const QString& name, const QStringList& keys, bool binary) {
  // Writes a bundle with a single file in it, Contents/Info.plist. The name is always present, so
  // a bundle made with no keys still has a valid dictionary that is not empty.
  const QString bundle = root.filePath(name);
  QDir().mkpath(bundle + "/Contents");
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "CFBundleName", plist_new_string(name.toUtf8().constData()));
  // The dictionary takes ownership of each value set in it, so freeing the dictionary at the end
  // frees them all.
  for (const QString& k : keys) plist_dict_set_item(dict, k.toUtf8().constData(), plist_new_string("AppIcon"));
  char* data = nullptr;
  uint32_t len = 0;
  if (binary) plist_to_bin(dict, &data, &len);
  else plist_to_xml(dict, &data, &len);
  QFile f(bundle + "/Contents/Info.plist");
  if (f.open(QIODevice::WriteOnly)) f.write(data, len);
  // The serialised text was allocated by the plist library and is separate from the dictionary, so
  // it is released on its own, after the write.
  free(data);
  plist_free(dict);
  return bundle;
}
}  // namespace

// The path alone decides what is found again: a later request for another size gets the first
// picture, not a new one.
TEST(Icons, FirstSizeAskedForAPathIsKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("notes.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QPixmap first = Icons::forFile(path, 32);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.deviceIndependentSize(), QSizeF(32, 32));
  EXPECT_EQ(first.size(), QSize(64, 64));  // flattened at twice the size
  const QPixmap second = Icons::forFile(path, 64);
  EXPECT_EQ(second.deviceIndependentSize(), QSizeF(32, 32));
  // Equal cache keys mean the same pixmap data, not just a second drawing that looks alike.
  EXPECT_EQ(second.cacheKey(), first.cacheKey());
}

TEST(Icons, DemonstrationTiles) {
  DemoMode demo;
  struct Case {
    QString path;
    QColor background, letters;
  };
  // The upper-case .APP row shows that the extension is matched whatever its case.
  const QList<Case> cases = {
      {"/Applications/VLC.app", QColor(255, 136, 0), Qt::white},
      {"/Applications/Notion.app", QColor(92, 98, 112), Qt::white},
      {"/Applications/DaVinci Resolve.APP", QColor(28, 28, 32), QColor(255, 186, 64)},
  };
  for (const Case& c : cases) {
    const QImage img = Icons::forFile(c.path, 64).toImage();
    ASSERT_EQ(img.size(), QSize(128, 128)) << c.path.toStdString();
    // The tile is inset by 12 points: a transparent margin, the colour inside, letters on it.
    EXPECT_EQ(img.pixelColor(4, 64).alpha(), 0) << c.path.toStdString();
    // The image is 128 pixels wide, so x = 4 lies in the margin and x = 18 inside the tile. Row 64
    // is half-way down, away from the corners.
    EXPECT_EQ(img.pixelColor(18, 64).rgb(), c.background.rgb()) << c.path.toStdString();
    EXPECT_GT(pixelsNear(img, c.letters), 50) << c.path.toStdString();
  }
  // Any other file gets the drawing of its kind, never this machine's picture of it: a sheet
  // with the band of its kind, a folder for a name without an extension.
  QTemporaryDir here;
  // The temporary QFile creates an empty file and closes it at the end of the statement. This
  // gives one path that exists, beside others that do not.
  ASSERT_TRUE(QFile(here.filePath("notes.txt")).open(QIODevice::WriteOnly));
  const struct {
    QString path;
    QColor kind;
  } files[] = {{"/nonexistent/report.pdf", QColor(224, 68, 60)},
               {"/nonexistent/Film.MKV", QColor(142, 92, 247)},
               {here.filePath("notes.txt"), QColor(61, 123, 224)},
               {"/nonexistent/.cache/spotify", QColor(110, 166, 240)}};
  for (const auto& f : files) {
    const QImage img = Icons::forFile(f.path, 64).toImage();
    ASSERT_EQ(img.size(), QSize(128, 128)) << f.path.toStdString();
    EXPECT_GT(pixelsNear(img, f.kind), 300) << f.path.toStdString();
    // This grey is the tile background expected for Notion above; finding none of it shows that
    // the file did not get that application tile.
    EXPECT_EQ(pixelsNear(img, QColor(92, 98, 112)), 0) << f.path.toStdString();
  }
  // Outside demonstration mode a missing bundle is no tile either.
  const testsupport::ScopedFlag off(Demo::active, false);
  // The flag is declared after the demonstration object, so it is restored first when the test
  // ends. The colour looked for would be the tile's background.
  EXPECT_EQ(pixelsNear(Icons::forFile("/Applications/Zoom.app", 64).toImage(), QColor(11, 92, 255)), 0);
}

// Positions are written as 2 * points. At mid-height the tile is clear at 11 points and coloured
// at 14, so its edge lies between them; the point (13, 13) is past that edge both ways yet still
// clear, because the corner is rounded.
TEST(Icons, DemoTileLayout) {
  const QPixmap tile = Icons::demoTile("Final Cut Pro");
  EXPECT_EQ(tile.deviceIndependentSize(), QSizeF(128, 128));
  const QImage img = tile.toImage();
  EXPECT_EQ(img.pixelColor(2 * 14, 2 * 64).rgb(), QColor(44, 40, 56).rgb());
  EXPECT_EQ(img.pixelColor(2 * 11, 2 * 64).alpha(), 0);
  EXPECT_EQ(img.pixelColor(2 * 13, 2 * 13).alpha(), 0);  // rounded corner
  EXPECT_GT(pixelsNear(img, QColor(236, 232, 245)), 100);
}

// The answer is false only for a dictionary that can be read and has none of the three icon keys.
// A missing bundle, a missing or unreadable dictionary and a path that is no bundle all give true.
TEST(Icons, HasOwnIcon) {
  QTemporaryDir tmp;
  const QDir root(tmp.path());
  struct Case {
    const char* name;
    QString path;
    bool expected;
  };
  QDir().mkpath(root.filePath("Empty.app/Contents"));
  QDir().mkpath(root.filePath("Garbage.app/Contents"));
  QFile g(root.filePath("Garbage.app/Contents/Info.plist"));
  if (g.open(QIODevice::WriteOnly)) g.write("not a property list");
  g.close();
  // Rows are evaluated in order, so Bare.app already exists on disk when the trailing slash row
  // names it again.
  const QList<Case> cases = {
      {"only CFBundleIcons", makeBundle(root, "Modern.app", {"CFBundleIcons"}, false), true},
      {"icon file, binary form", makeBundle(root, "Old.app", {"CFBundleIconFile"}, true), true},
      {"icon name", makeBundle(root, "Named.app", {"CFBundleIconName"}, false), true},
      {"none of the three", makeBundle(root, "Bare.app", {}, false), false},
      {"none of the three, binary form", makeBundle(root, "BareBin.app", {}, true), false},
      {"none of the three, trailing slash", root.filePath("Bare.app/"), false},
      {"no information dictionary", root.filePath("Empty.app"), true},
      {"unreadable dictionary", root.filePath("Garbage.app"), true},
      {"missing bundle", root.filePath("Gone.app"), true},
      {"not a bundle", root.filePath("tool"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Icons::hasOwnIcon(c.path), c.expected) << c.name;
}

// A laptop falls back to the plain computer picture when the theme has no laptop one, but a
// desktop is not given the laptop picture.
TEST(Icons, ComputerPictureByKindOfMachine) {
  const QColor laptopColour(200, 40, 40), desktopColour(40, 40, 200);
  struct Case {
    const char* name;
    QMap<QString, QColor> theme;
    bool laptop;
    std::optional<QColor> shown;  // nothing: no picture, the caller draws its own
  };
  const QList<Case> cases = {
      {"laptop, theme with both", {{"computer-laptop", laptopColour}, {"computer", desktopColour}}, true, laptopColour},
      {"desktop, theme with both", {{"computer-laptop", laptopColour}, {"computer", desktopColour}}, false, desktopColour},
      {"laptop, theme without a laptop", {{"computer", desktopColour}}, true, desktopColour},
      {"desktop, theme with only a laptop", {{"computer-laptop", laptopColour}}, false, std::nullopt},
      {"laptop, theme with neither", {{"drive-harddisk", desktopColour}}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    // Made anew for each case and undone at the end of the loop body, so no case sees the icons of
    // the one before.
    const testsupport::IconTheme theme(c.theme);
    const QIcon icon = Icons::computerIcon(c.laptop);
    ASSERT_EQ(icon.isNull(), !c.shown) << c.name;
    // The theme's icons are plain squares, so the centre pixel is enough to tell which name was
    // used.
    if (c.shown) EXPECT_EQ(icon.pixmap(QSize(48, 48)).toImage().pixelColor(24, 24).rgb(), c.shown->rgb()) << c.name;
  }
}

// The kept picture outlives the theme it came from. The first check therefore needs a process in
// which no earlier call to Icons::computer has found a picture.
TEST(Icons, ComputerPictureIsKeptOnceFound) {
  {
    // Nothing found is not kept: a later call looks again.
    const testsupport::IconTheme none({});
    EXPECT_TRUE(Icons::computer(true).isNull());
  }
  QPixmap first;
  {
    const testsupport::IconTheme theme({{"computer-laptop", QColor(200, 40, 40)}});
    first = Icons::computer(true);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.deviceIndependentSize(), QSizeF(128, 128));
    EXPECT_EQ(first.size(), QSize(256, 256));
  }
  const testsupport::IconTheme other({{"computer", QColor(40, 40, 200)}});
  // The kind of machine and the theme have both changed, yet the laptop picture found first comes
  // back: once kept, neither is looked at again.
  EXPECT_EQ(Icons::computer(false).cacheKey(), first.cacheKey());
}
