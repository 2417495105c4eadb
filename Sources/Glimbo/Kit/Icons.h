#pragma once
// Icons of files and applications, flattened once into bitmaps and cached for the program's life.
// Main thread only.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Icons {
// The icon of the item at the path, `size` points square (bitmap at twice that). Cached under the
// path alone: the first size asked for a path is the one every later call receives.
QPixmap forFile(const QString& path, qreal size);
// Whether an application bundle declares an icon of its own (any other path: true).
bool hasOwnIcon(const QString& bundlePath);
// A 128-point lettered tile standing in for a demonstration application's icon.
QPixmap demoTile(const QString& name);
// The computer's image, 128 points.
QPixmap computer();
// The icon redrawn into a bitmap of `size` points (twice as many pixels); a null pixmap when the
// icon gives no bitmap.
QPixmap flatten(const QIcon& icon, qreal size);
}  // namespace Icons
