// The installed program the autostart entry names, and the tray outline on light and dark panels.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "MenuBar/MenuBarLabel.h"
#include "Platform/Install.h"
#include "Support.h"

// Writes a desktop file for each case and compares the program read from it with the real
// executable, or with the fallback when the entry names nothing that can be run.
TEST(Install, AutostartNamesTheInstalledProgramOnlyWhenItIsOne) {
  QTemporaryDir dir;
  // The space in the folder name is what puts quoting and escaping to the test.
  const QString bin = dir.path() + QStringLiteral("/my bin/glimbo");
  ASSERT_TRUE(testsupport::writeFile(bin, "#!/bin/sh\n"));
  QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString plain = dir.path() + QStringLiteral("/plain");
  ASSERT_TRUE(testsupport::writeFile(plain, "data"));
  const QString fallback = QStringLiteral("/build/glimbo");
  struct Case {
    const char* name;
    QByteArray entry;
    QString expected;
  };
  // The first case also gives an Exec line elsewhere, so TryExec has to win. In the second, the %U
  // after the quotes must not end up in the path.
  const QList<Case> cases{
      {"TryExec", "[Desktop Entry]\nTryExec=" + bin.toUtf8() + "\nExec=/elsewhere\n", bin},
      {"quoted Exec with a space", "[Desktop Entry]\nExec=\"" + bin.toUtf8() + "\" %U\n", bin},
      {"escaped Exec", "[Desktop Entry]\nExec=" + bin.toUtf8().replace(" ", "\\ ") + "\n", bin},
      {"relative program", "[Desktop Entry]\nExec=glimbo\n", fallback},
      {"not executable", "[Desktop Entry]\nExec=" + plain.toUtf8() + "\n", fallback},
      {"a folder", "[Desktop Entry]\nExec=" + dir.path().toUtf8() + "\n", fallback},
      {"no Exec", "[Desktop Entry]\nName=Glimbo\n", fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString entry = dir.path() + QStringLiteral("/glimbo.desktop");
    ASSERT_TRUE(testsupport::writeFile(entry, c.entry));
    EXPECT_EQ(Platform::installedProgramFrom(entry, fallback), c.expected);
  }
  // An absent file and an empty path give the fallback, as an unusable entry does.
  EXPECT_EQ(Platform::installedProgramFrom(dir.path() + QStringLiteral("/absent.desktop"), fallback), fallback);
  EXPECT_EQ(Platform::installedProgramFrom(QString(), fallback), fallback);
}

// The outline is light with a dark edge: both show on any panel.
TEST(Tray, OutlineHasLightBodyAndDarkEdge) {
  for (bool warning : {false, true}) {
    SCOPED_TRACE(warning);
    const QImage img = MenuBarLabel::icon(warning).pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    int light = 0, dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        // Faint pixels of the smoothed outline are left out, since they blend into the panel.
        if (qAlpha(p) < 200) continue;
        // Greys from 80 to 200 count for neither side: a pixel at 128 proves nothing.
        const int l = qGray(p);
        if (l > 200) ++light;
        if (l < 80) ++dark;
      }
    // At 22 by 22 the image has 484 pixels, so these minimums ask for a real area and not a few
    // stray dots.
    EXPECT_GT(light, 60) << "the body reads on a dark panel";
    EXPECT_GT(dark, 20) << "the edge reads on a light panel";
  }
}
