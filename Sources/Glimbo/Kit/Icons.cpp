#include "Kit/Icons.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include "Core/Demo.h"
#include "Core/Plist.h"
#include "Kit/ZibouView.h"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

namespace Icons {
namespace {
// Main thread only, never emptied: a path keeps the first image it was given.
QHash<QString, QPixmap>& cache() {
  static QHash<QString, QPixmap> c;
  return c;
}

QFileIconProvider& provider() {
  static QFileIconProvider p;
  return p;
}

QIcon iconOfItem(const QString& path) {
  const QFileInfo fi(path);
  if (fi.suffix() == QLatin1String("desktop")) {
    const QIcon own = ofDesktopEntry(path);
    if (!own.isNull()) return own;
  }
  if (!fi.isDir()) {
    // The theme's picture of the file's kind, as the file manager shows it.
    const QIcon byType = ofMimeType(path);
    if (!byType.isNull()) return byType;
  } else if (const QIcon folder = themed({QStringLiteral("folder")}); !folder.isNull()) {
    return folder;
  }
  const QIcon icon = provider().icon(fi);
  // Something that no longer exists still shows as a document.
  return icon.isNull() ? provider().icon(QAbstractFileIconProvider::File) : icon;
}

QPixmap unflattened(const QIcon& icon, qreal size) {
  if (icon.isNull()) return {};
  const int s = qMax(1, qRound(size));
  return icon.pixmap(QSize(s, s));
}

struct Tile {
  QColor background, letters;
  QString text;
};

// A clear 128-point square at scale 2, for the demonstration's drawings.
QImage canvas() {
  QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2.0);
  img.fill(Qt::transparent);
  return img;
}

Tile tileFor(const QString& name) {
  struct Row {
    const char* name;
    int bg[3];
    int fg[3];
    const char* letters;
  };
  static const Row rows[] = {
      {"DaVinci Resolve", {28, 28, 32}, {255, 186, 64}, "DR"},
      {"Slack", {74, 21, 75}, {255, 255, 255}, "S"},
      {"Spotify", {30, 215, 96}, {18, 18, 18}, "S"},
      {"Zoom", {11, 92, 255}, {255, 255, 255}, "Z"},
      {"Final Cut Pro", {44, 40, 56}, {236, 232, 245}, "FC"},
      {"VLC", {255, 136, 0}, {255, 255, 255}, "V"},
      {"The Unarchiver", {139, 90, 43}, {255, 255, 255}, "U"},
  };
  for (const Row& r : rows)
    if (name == QLatin1String(r.name))
      return {QColor(r.bg[0], r.bg[1], r.bg[2]), QColor(r.fg[0], r.fg[1], r.fg[2]), QString::fromUtf8(r.letters)};
  // Any other name: grey, with its first character (a whole one, even outside the BMP).
  const qsizetype n = (name.size() > 1 && name.at(0).isHighSurrogate()) ? 2 : 1;
  return {QColor(92, 98, 112), QColor(255, 255, 255), name.left(n).toUpper()};
}
}  // namespace

void setUpTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  // Without a desktop's theme (a bare window manager, offscreen), Qt looks in hicolor alone,
  // which holds few pictures: use Adwaita, Debian's complete theme, instead.
  const QString name = QIcon::themeName();
  if (name.isEmpty() || name == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  // Some platforms (offscreen) search only the program's resources: add the data folders' themes.
  QStringList themes = QIcon::themeSearchPaths();
  QStringList wanted{QDir::homePath() + QStringLiteral("/.icons")};
  wanted << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
  for (const QString& dir : wanted)
    if (!themes.contains(dir) && QFileInfo(dir).isDir()) themes << dir;
  QIcon::setThemeSearchPaths(themes);
  // Applications that install an unthemed picture put it there.
  QStringList paths = QIcon::fallbackSearchPaths();
  if (!paths.contains(QStringLiteral("/usr/share/pixmaps"))) paths << QStringLiteral("/usr/share/pixmaps");
  QIcon::setFallbackSearchPaths(paths);
}

QIcon themed(const QStringList& names) {
  setUpTheme();
  for (const QString& n : names) {
    if (n.isEmpty()) continue;
    const QIcon icon = QIcon::fromTheme(n);
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
    if (!icon.isNull() && !icon.pixmap(QSize(32, 32)).isNull()) return icon;
  }
  return {};
}

QIcon ofDesktopEntry(const QString& entryPath) {
  const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(entryPath);
  const QString name = entry ? entry->value(QStringLiteral("Icon")) : QString();
  if (name.isEmpty()) return {};
  if (QFileInfo(name).isAbsolute()) {
    // Only a regular file is read as a picture.
    const QFileInfo fi(name);
    return fi.isFile() ? QIcon(name) : QIcon();
  }
  // Some entries name the picture with its extension; the theme knows it without.
  QString bare = name;
  for (const char* ext : {".png", ".svg", ".xpm"})
    if (bare.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) bare.chop(4);
  return themed({name, bare});
}

QIcon ofMimeType(const QString& path) {
  const QMimeDatabase db;
  const QFileInfo fi(path);
  const QMimeType mime = fi.isFile() ? db.mimeTypeForFile(fi) : db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  QIcon icon = themed({mime.iconName(), mime.genericIconName()});
  if (icon.isNull()) icon = themed({QStringLiteral("text-x-generic"), QStringLiteral("application-x-generic")});
  return icon;
}

QImage mascotImage(int pixels) {
  QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A rounded tile in the program's pinks, inset as application icons are, and on it the
  // mascot's shape in its near-white with dark eyes: readable from 16 pixels up.
  const qreal inset = pixels * 0.06;
  const QRectF tile = QRectF(0, 0, pixels, pixels).adjusted(inset, inset, -inset, -inset);
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, QColor(242, 92, 130));
  fill.setColorAt(1, QColor(226, 75, 111));
  QPainterPath rounded;
  rounded.addRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
  p.fillPath(rounded, fill);
  const qreal s = tile.width() / 200.0 * 0.92;
  p.translate(tile.center().x() - 100 * s, tile.center().y() - 108 * s);
  p.scale(s, s);
  QPainterPath body = ZibouDrawing::path(QString::fromLatin1(ZibouDrawing::outline));
  p.fillPath(body, QColor(255, 247, 243));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(45, 36, 64));
  using namespace ZibouDrawing;
  p.drawEllipse(QRectF(leftEye[0], leftEye[1], leftEye[2], leftEye[3]));
  p.drawEllipse(QRectF(rightEye[0], rightEye[1], rightEye[2], rightEye[3]));
  return img;
}

QIcon mascot() {
  static const QIcon icon = [] {
    QIcon i;
    for (int px : {16, 22, 24, 32, 48, 64, 128, 256}) i.addPixmap(QPixmap::fromImage(mascotImage(px)));
    return i;
  }();
  return icon;
}

QPixmap flatten(const QIcon& icon, qreal size) {
  const int pixels = int(size * 2);
  if (icon.isNull() || pixels <= 0) return {};
  QImage source = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
  if (source.isNull()) return {};
  source.setDevicePixelRatio(1.0);
  QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, pixels, pixels), source, QRectF(source.rect()));
  }
  QPixmap pm = QPixmap::fromImage(out);
  pm.setDevicePixelRatio(2.0);
  return pm;
}

QPixmap forFile(const QString& path, qreal size) {
  QHash<QString, QPixmap>& c = cache();
  if (auto it = c.constFind(path); it != c.constEnd()) return it.value();
  QIcon source;
  if (Demo::active) {
    // Demonstration data names applications and files of its own machine: what this one holds
    // under the same path never shows.
    const QFileInfo fi(path);
    if (fi.suffix().toLower() == QLatin1String("app")) {
      QString name = fi.fileName();
      name.chop(fi.suffix().size() + 1);
      source = QIcon(demoTile(name));
    } else {
      source = QIcon(demoKind(path));
    }
  } else {
    source = iconOfItem(path);
  }
  const QPixmap flat = flatten(source, size);
  // A failure is not cached, so a later call tries again.
  if (flat.isNull()) return unflattened(source, size);
  c.insert(path, flat);
  return flat;
}

QIcon computerIcon(bool laptop) {
  // The names of the desktop's icon naming rules.
  if (laptop) return themed({QStringLiteral("computer-laptop"), QStringLiteral("computer")});
  return themed({QStringLiteral("computer")});
}

QPixmap computer(bool laptop) {
  static const QString key = QStringLiteral("::computer");
  QHash<QString, QPixmap>& c = cache();
  if (auto it = c.constFind(key); it != c.constEnd()) return it.value();
  const QPixmap flat = flatten(computerIcon(laptop), 128);
  if (!flat.isNull()) c.insert(key, flat);
  return flat;
}

bool hasOwnIcon(const QString& bundlePath) {
  QString bundle = bundlePath;
  while (bundle.endsWith(u'/') && bundle.size() > 1) bundle.chop(1);
  if (!bundle.endsWith(QLatin1String(".app"))) return true;
  // An information dictionary is small; a huge file is not one.
  const QByteArray data =
      Platform::readOutsideFile(bundle + QStringLiteral("/Contents/Info.plist"), Plist::kMaxBytes).value_or(QByteArray());
  const Plist::Owned owner = Plist::parse(data);
  plist_t root = owner.get();
  if (!root || plist_get_node_type(root) != PLIST_DICT) return true;
  return plist_dict_get_item(root, "CFBundleIconFile") || plist_dict_get_item(root, "CFBundleIconName") ||
         plist_dict_get_item(root, "CFBundleIcons");
}

QPixmap demoTile(const QString& name) {
  const Tile t = tileFor(name);
  QImage img = canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF tile = QRectF(0, 0, 128, 128).adjusted(12, 12, -12, -12);
  QPainterPath rounded;
  rounded.addRoundedRect(tile, 24, 24);
  p.fillPath(rounded, t.background);
  QFont font = QApplication::font();
  font.setPixelSize(t.text.size() <= 1 || (t.text.size() == 2 && t.text.at(0).isHighSurrogate()) ? 56 : 44);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(t.letters);
  p.drawText(tile, Qt::AlignCenter, t.text);
  p.end();
  return QPixmap::fromImage(img);
}

QPixmap demoApp(const QString& name, qreal size) { return flatten(QIcon(demoTile(name)), size); }

QPixmap demoKind(const QString& path) {
  struct Kind {
    const char* extensions;
    QRgb band;
  };
  // Colours by kind of content; the extension is written on the band.
  static const Kind kinds[] = {
      {" mp4 mov mkv avi webm m4v ", qRgb(142, 92, 247)},  {" jpg jpeg png heic gif psd xcf kra svg ", qRgb(38, 166, 154)},
      {" zip tar gz xz bz2 zst 7z rar tgz ", qRgb(201, 138, 58)}, {" deb rpm flatpak appimage snap ", qRgb(224, 86, 75)},
      {" iso img qcow2 vdi vmdk ", qRgb(107, 122, 143)},          {" pdf ", qRgb(224, 68, 60)},
      {" mp3 flac ogg wav m4a opus ", qRgb(224, 106, 176)},       {" doc docx odt txt md rtf ods odp xlsx ", qRgb(61, 123, 224)},
  };
  const QFileInfo fi(path);
  const QString ext = fi.suffix().toLower();
  QImage img = canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  if (ext.isEmpty() || path.endsWith(u'/')) {
    // A name without an extension in the sample lists is a folder: a tab behind a wider front.
    QPainterPath back;
    back.addRoundedRect(QRectF(14, 26, 48, 24), 7, 7);
    back.addRoundedRect(QRectF(14, 36, 100, 68), 9, 9);
    p.fillPath(back, QColor(74, 134, 222));
    QPainterPath front;
    front.addRoundedRect(QRectF(14, 46, 100, 60), 9, 9);
    p.fillPath(front, QColor(110, 166, 240));
    p.end();
    return QPixmap::fromImage(img);
  }
  QRgb band = qRgb(124, 132, 150);
  for (const Kind& k : kinds)
    if (QString::fromLatin1(k.extensions).contains(u' ' + ext + u' ')) band = k.band;
  // A sheet with its top right corner folded over.
  const QRectF sheet(24, 10, 80, 108);
  constexpr qreal fold = 24;
  QPainterPath page;
  page.moveTo(sheet.left() + 8, sheet.top());
  page.lineTo(sheet.right() - fold, sheet.top());
  page.lineTo(sheet.right(), sheet.top() + fold);
  page.lineTo(sheet.right(), sheet.bottom() - 8);
  page.quadTo(sheet.right(), sheet.bottom(), sheet.right() - 8, sheet.bottom());
  page.lineTo(sheet.left() + 8, sheet.bottom());
  page.quadTo(sheet.left(), sheet.bottom(), sheet.left(), sheet.bottom() - 8);
  page.lineTo(sheet.left(), sheet.top() + 8);
  page.quadTo(sheet.left(), sheet.top(), sheet.left() + 8, sheet.top());
  p.fillPath(page, QColor(242, 243, 247));
  QPainterPath corner;
  corner.moveTo(sheet.right() - fold, sheet.top());
  corner.lineTo(sheet.right() - fold, sheet.top() + fold - 4);
  corner.quadTo(sheet.right() - fold, sheet.top() + fold, sheet.right() - fold + 4, sheet.top() + fold);
  corner.lineTo(sheet.right(), sheet.top() + fold);
  corner.closeSubpath();
  p.fillPath(corner, QColor(201, 205, 216));
  const QRectF strip(sheet.left() - 8, sheet.top() + 58, sheet.width() + 16, 30);
  QPainterPath bandPath;
  bandPath.addRoundedRect(strip, 6, 6);
  p.fillPath(bandPath, QColor(band));
  QFont font = QApplication::font();
  font.setPixelSize(ext.size() <= 3 ? 20 : 16);
  font.setWeight(QFont::Bold);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(strip, Qt::AlignCenter, ext.left(4).toUpper());
  p.end();
  return QPixmap::fromImage(img);
}

}  // namespace Icons
