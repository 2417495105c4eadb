#pragma once
// Icons of files and applications, flattened once into bitmaps and cached for the program's life.
// Main thread only.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Icons {
// The icon of the item at the path, `size` points square (bitmap at twice that). Cached under the
// path alone: the first size asked for a path is the one every later call receives. A desktop
// entry shows the icon it names, a file the icon of its MIME type from the icon theme.
QPixmap forFile(const QString& path, qreal size);
// Whether an application bundle declares an icon of its own (any other path: true).
bool hasOwnIcon(const QString& bundlePath);
// A 128-point lettered tile standing in for a demonstration application's icon.
QPixmap demoTile(const QString& name);
// That tile at `size` points: a demonstration application's one picture, on every screen that shows it.
QPixmap demoApp(const QString& name, qreal size);
// A 128-point drawing of a demonstration file's kind, by its extension alone: a sheet with the
// extension on a band coloured by kind, or a folder for a name without one. Drawn here, so the
// pictures never depend on the icon theme or the types database where they are rendered.
QPixmap demoKind(const QString& path);
// The icon theme's picture of this computer, 128 points: "computer-laptop" on a portable one (the
// plain computer where the theme has no laptop), "computer" otherwise. Cached under "::computer":
// the first answer stays for the program's life. A null pixmap, not cached, when the theme has
// neither, so that the caller draws its own.
QPixmap computer(bool laptop);
// The theme's icon behind `computer`, chosen afresh at each call (null when the theme has none).
QIcon computerIcon(bool laptop);
// The icon redrawn into a bitmap of `size` points (twice as many pixels); a null pixmap when the
// icon gives no bitmap.
QPixmap flatten(const QIcon& icon, qreal size);

// Makes the icon theme usable wherever the program runs: the desktop's theme when it names one,
// else Adwaita, with Adwaita and hicolor as the fallback and the unthemed pixmaps folder searched
// too. Called once at start; later calls do nothing.
void setUpTheme();
// The first of `names` the icon theme has (a null icon when none).
QIcon themed(const QStringList& names);
// The icon a desktop entry's "Icon" key names (a theme name or an absolute file), or null.
QIcon ofDesktopEntry(const QString& entryPath);
// The icon theme's picture for the file's MIME type (by content when the file exists, by name
// otherwise), or the generic document.
QIcon ofMimeType(const QString& path);
// The mascot as the program's own icon, drawn at the usual icon sizes.
QIcon mascot();
// The mascot alone in a square image of `pixels` (for the installed icon files).
QImage mascotImage(int pixels);
}  // namespace Icons
