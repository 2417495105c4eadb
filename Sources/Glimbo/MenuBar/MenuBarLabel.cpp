#include "MenuBar/MenuBarLabel.h"

#include "Core/I18n.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Activity/SystemMonitor.h"
#include "Kit/Symbols.h"
#include "Kit/Theme.h"
#include "Kit/ZibouView.h"

namespace MenuBarLabel {

qint64 rounded(double v) {
  if (!std::isfinite(v)) return 0;
  // Far beyond any figure shown; keeps the conversion defined.
  constexpr double limit = 1e15;
  return qint64(std::round(std::clamp(v, -limit, limit)));
}

double memoryRatio(qint64 used, qint64 total) {
  return double(used) / double(std::max<qint64>(total, 1));
}

Values values(qint64 memUsed, qint64 memTotal, double diskRatio, std::optional<double> chip) {
  Values v;
  const double mem = memoryRatio(memUsed, memTotal);
  v.warning = mem > 0.9 || diskRatio > 0.9;
  v.memory = QString::number(rounded(mem * 100)) + u'%';
  // A sensor that gave no number shows no temperature rather than a made-up one.
  if (chip && std::isfinite(*chip)) v.chip = QStringLiteral("· ") + QString::number(rounded(*chip)) + u'°';
  return v;
}

Values values(const SystemMonitor& m) {
  return values(m.memUsed(), m.memTotal(), m.diskRatio(), m.temps().chip);
}

QString text(const Values& v) {
  return v.chip ? v.memory + u' ' + *v.chip : v.memory;
}

QString toolTip(const Values& v) {
  QStringList lines{L("Mémoire utilisée : %@", v.memory)};
  // The chip's text carries its separator ("· 52°"): the figure alone here.
  if (v.chip) lines << L("Température du processeur : %@", v.chip->mid(2));
  if (v.warning) lines << L("La mémoire ou le disque est presque plein.");
  return lines.join(u'\n');
}

namespace {
QPixmap drawn(int px, bool warning) {
  // The outline in the mascot's near-white, ringed by a dark edge so it reads on light panels
  // as well as on dark ones (trays here do not tint template pictures).
  const qreal ring = std::max(1.0, px / 16.0);
  QImage shape(px, px, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter p(&shape);
    ZibouView::drawMenuBar(&p, QRectF(ring, ring, px - 2 * ring, px - 2 * ring));
  }
  const auto tinted = [&shape](const QColor& c) {
    QImage out = shape;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), c);
    return out;
  };
  const QImage edge = tinted(QColor(45, 36, 64, 220));
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) p.drawImage(QPointF(dx * ring, dy * ring), edge);
    p.drawImage(QPointF(0, 0), tinted(Palette::zibou));
  }
  if (warning) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A filled triangle with a dark mark, on a dark halo so it stands out from the outline.
    const double s = px * 0.58;
    const QRectF box(px - s, px - s, s, s);
    QPainterPath tri;
    tri.moveTo(box.center().x(), box.top() + s * 0.06);
    tri.lineTo(box.right() - s * 0.02, box.bottom() - s * 0.06);
    tri.lineTo(box.left() + s * 0.02, box.bottom() - s * 0.06);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 150), std::max(1.0, px / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Palette::warn);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::ink);
    const double w = s * 0.12;
    p.drawRoundedRect(QRectF(box.center().x() - w / 2, box.top() + s * 0.34, w, s * 0.30), w / 2, w / 2);
    p.drawEllipse(QPointF(box.center().x(), box.top() + s * 0.77), w * 0.6, w * 0.6);
  }
  return QPixmap::fromImage(img);
}
}  // namespace

QIcon icon(bool warning) {
  QIcon icon;
  // Drawn at the sizes trays ask for, so no size is a blurred scale of another.
  for (int px : {16, 22, 24, 32, 44, 48, 64}) icon.addPixmap(drawn(px, warning));
  return icon;
}

}  // namespace MenuBarLabel
