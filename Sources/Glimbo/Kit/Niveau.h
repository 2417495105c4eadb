#pragma once
// The loader of the program's WebP pictures: object pictures (cached by name), level pictures
// (not cached) and the mascot's night picture (loaded once).
#include <QImage>
#include <QString>

class QPainter;

namespace Niveau {
// The object picture called `nom`; a picture found nowhere is an empty (null) image, and stays
// so until the program restarts. Main thread.
QImage objet(const QString& nom);
// The level picture called `nom`, read again at every call; empty when found nowhere.
QImage image(const QString& nom);
// The mascot's night picture, read on first use and kept.
const QImage& nuit();

// Device pixels per point of what `p` paints on: the device's own ratio, or the painter's scale
// where the device does not carry it (a widget rendered into a larger picture). A picture made at
// this size is drawn without scaling, so its edges stay smooth.
qreal pixelScale(const QPainter& p);

// The project folder whose "assets/objets/" and "assets/niveau/" a development build reads
// after the program's own resources.
QString projectFolder();
// Tests point the development fallback elsewhere (an empty text restores the default).
void setProjectFolder(const QString& folder);
}  // namespace Niveau
