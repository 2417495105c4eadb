// The embedded typeface at the type scale's weights, and the icons taken from the icon theme.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTemporaryDir>

#include "Kit/Icons.h"
#include "Kit/Theme.h"
#include "Support.h"

TEST(Typeface, InterAtEachWeightOfTheScale) {
  struct Case {
    QFont::Weight weight;
    const char* style;
  };
  // Semibold is its own face, not the bold one.
  const QList<Case> cases{{Theme::regular, "Regular"}, {Theme::medium, "Medium"}, {Theme::semibold, "Semi Bold"},
                          {Theme::bold, "Bold"}, {Theme::heavy, "Extra Bold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const QFont f = Theme::font(13, c.weight);
    const QFontInfo info(f);
    // QFontInfo tells which font was really matched, not which was asked for, so a missing
    // embedded face shows up here as another family.
    EXPECT_EQ(info.family(), QStringLiteral("Inter"));
    // Font systems may write a style as "Semi Bold" or "SemiBold"; taking the spaces out on both
    // sides makes the two equal.
    EXPECT_EQ(info.styleName().remove(u' '), QString::fromLatin1(c.style).remove(u' '));
    EXPECT_EQ(info.pixelSize(), 13);
  }
}

TEST(Icons, FromTheThemeByDesktopEntryAndMimeType) {
  Icons::setUpTheme();
  QTemporaryDir dir;
  const QString folder = dir.path();
  struct Case {
    const char* name;
    QByteArray entry;
    bool icon;
  };
  const QList<Case> cases{
      {"theme name", "[Desktop Entry]\nName=A\nIcon=folder\n", true},
      {"theme name with extension", "[Desktop Entry]\nName=A\nIcon=folder.png\n", true},
      {"unknown name", "[Desktop Entry]\nName=A\nIcon=no-such-icon-anywhere\n", false},
      {"absolute path to a folder", "[Desktop Entry]\nName=A\nIcon=/tmp\n", false},
      {"key of another group", "[Other]\nIcon=folder\n[Desktop Entry]\nName=A\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder + QStringLiteral("/a.desktop");
    // Every case writes the same path, so the file is removed at the end of each pass and no case
    // reads the entry of the one before.
    ASSERT_TRUE(testsupport::writeFile(path, c.entry));
    EXPECT_EQ(!Icons::ofDesktopEntry(path).isNull(), c.icon);
    QFile::remove(path);
  }
  ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/notes.txt"), "texte\n"));
  EXPECT_FALSE(Icons::ofMimeType(folder + QStringLiteral("/notes.txt")).isNull());
  // absent.pdf is never written, so its icon can only come from the extension.
  EXPECT_FALSE(Icons::ofMimeType(folder + QStringLiteral("/absent.pdf")).isNull()) << "by name when the file is gone";
}

TEST(Icons, MascotAtIconSizes) {
  const QIcon icon = Icons::mascot();
  for (int px : {16, 32, 256}) {
    SCOPED_TRACE(px);
    // QIcon may return a pixmap smaller than the one asked for. The size is asserted before pixels
    // are read, because the middle pixel is worked out from px: (128, 128) for 256.
    const QImage img = icon.pixmap(QSize(px, px)).toImage();
    ASSERT_EQ(img.size(), QSize(px, px));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "corners stay clear";
    EXPECT_EQ(qAlpha(img.pixel(px / 2, px / 2)), 255);
  }
}
