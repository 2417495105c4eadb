/*
 * Draws the mascot either as a picture faded to a circle or as a black outline for the menu bar.
 * The outline starts as path text: tokenize() splits it, Reader hands out numbers and points, and
 * ZibouDrawing::path() turns each command into QPainterPath calls, with addArc() converting arcs.
 * Malformed text yields zeros or skipped tokens rather than an error. The parse loop ends because
 * each turn consumes at least one token, a property any new command must keep.
 */
#include "Kit/ZibouView.h"

#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <QtMath>
#include <cmath>

#include "Kit/Niveau.h"

// ---- State ----------------------------------------------------------------------------------

namespace {
bool isCommand(const QString& token) { return token.size() == 1 && token.at(0).isLetter(); }

// Letters, blanks, commas and minus signs end a number, so "M10-5" gives M, 10 and -5. An
// exponent's letter would be taken for a command, so numbers have to be written out in full.
QStringList tokenize(const QString& text) {
  QStringList tokens;
  QString number;
  auto flush = [&] {
    if (!number.isEmpty()) tokens << number;
    number.clear();
  };
  for (const QChar ch : text) {
    if (ch.isLetter()) {
      flush();
      tokens << QString(ch);
    } else if (ch == u' ' || ch == u',' || ch.isSpace()) {
      flush();
    } else if (ch == u'-') {
      flush();
      number = ch;
    } else {
      number += ch;
    }
  }
  flush();
  return tokens;
}

// Walks the token list in order. It holds a reference, so the list must outlive it.
struct Reader {
  const QStringList& tokens;
  qsizetype i = 0;
  bool done() const { return i >= tokens.size(); }
  // The next number; a missing one (end of text or a command next) reads as 0 and consumes
  // nothing, so the following command is still seen.
  double number() {
    if (done() || isCommand(tokens.at(i))) return 0;
    bool ok = false;
    const double v = tokens.at(i++).toDouble(&ok);
    // A token that does not parse is consumed all the same, so the numbers after it keep their
    // places.
    return ok && std::isfinite(v) ? v : 0;
  }
  QPointF point() {
    const double x = number();
    const double y = number();
    return {x, y};
  }
};

// Converts an arc known by its two ends into the centre, start angle and span that arcTo takes. A
// sweeping arc of radius 5 from (0, 0) to (10, 0) gets the centre (5, 0), starts at 180 degrees
// and passes over the top.
void addArc(QPainterPath& path, double r, bool large, bool sweep, QPointF end) {
  const QPointF start = path.currentPosition();
  const double x0 = start.x(), y0 = start.y(), x1 = end.x(), y1 = end.y();
  r = std::abs(r);
  if (r == 0 || (x0 == x1 && y0 == y1)) {
    // A zero radius is a straight line; identical ends draw nothing (as in SVG).
    if (r == 0) path.lineTo(end);
    return;
  }
  const double dx = (x0 - x1) / 2, dy = (y0 - y1) / 2;
  const double lambda = (dx * dx + dy * dy) / (r * r);
  // Ends further apart than the diameter cannot be joined, so the radius grows just enough: radius
  // 5 over a distance of 20 gives lambda = 4 and radius 10.
  if (lambda > 1) r *= std::sqrt(lambda);
  const double r2 = r * r;
  const double den = r2 * dx * dx + r2 * dy * dy;
  // Distance of the centre from the chord's middle, as a factor of (dy, -dx). Rounding can push
  // the quotient slightly below zero when the chord is a diameter, hence the floor before the
  // root.
  double c = den > 0 ? std::sqrt(std::max((r2 * r2 - r2 * dx * dx - r2 * dy * dy) / den, 0.0)) : 0;
  // Two circles of this radius pass through both ends; the two flags together choose on which side
  // of the chord the centre lies.
  if (large == sweep) c = -c;
  const double cx = (x0 + x1) / 2 + c * dy;
  const double cy = (y0 + y1) / 2 - c * dx;
  const double t1 = std::atan2(y0 - cy, x0 - cx);
  const double t2 = std::atan2(y1 - cy, x1 - cx);
  double delta = t2 - t1;
  // The difference of two atan2 results may run the wrong way round; a full turn corrects it. With
  // sweep set, -90 degrees becomes 270.
  if (sweep && delta < 0) delta += 2 * M_PI;
  if (!sweep && delta > 0) delta -= 2 * M_PI;
  // Qt measures angles counter-clockwise on screen (y down), the opposite sense of atan2 here.
  path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), -qRadiansToDegrees(t1), -qRadiansToDegrees(delta));
}
}  // namespace

QPainterPath ZibouDrawing::path(const QString& text) {
  const QStringList tokens = tokenize(text);
  QPainterPath path;
  Reader in{tokens};
  // Text that opens with numbers is read as a move. The command stays in force until the next
  // letter, so "L 1 2 3 4" draws two lines.
  QChar command = u'M';
  while (!in.done()) {
    const QString& token = tokens.at(in.i);
    if (isCommand(token)) {
      command = token.at(0);
      ++in.i;
      // Z takes no numbers; it goes on to the default case below, which drops any that follow.
      if (command == u'Z') path.closeSubpath();
    }
    switch (command.unicode()) {
      case 'M':
        path.moveTo(in.point());
        // Further pairs after an M are lines, as in SVG.
        command = u'L';
        break;
      case 'L':
        path.lineTo(in.point());
        break;
      case 'C': {
        // Separate declarators are evaluated left to right, so the points are read in text order.
        // As arguments of a single cubicTo call, their order would be unspecified.
        const QPointF c1 = in.point(), c2 = in.point(), e = in.point();
        path.cubicTo(c1, c2, e);
        break;
      }
      case 'Q': {
        const QPointF c1 = in.point(), e = in.point();
        path.quadTo(c1, e);
        break;
      }
      case 'A': {
        const double rx = in.number();
        in.number();  // radius y and rotation: circular arcs only
        in.number();
        const bool large = in.number() != 0;
        const bool sweep = in.number() != 0;
        addArc(path, rx, large, sweep, in.point());
        break;
      }
      default:
        // Unknown and lower-case commands skip their numbers one by one; a command letter that
        // follows is left for the next turn, so "Z M…" still starts the next sub-path.
        if (!in.done() && !isCommand(tokens.at(in.i))) ++in.i;
        break;
    }
  }
  return path;
}

// ---- Drawing --------------------------------------------------------------------------------

ZibouView::ZibouView(ZibouMood mood, qreal side, QWidget* parent) : QWidget(parent), mood_(mood), side_(side) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QString());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZibouView::setMood(ZibouMood m) {
  if (m == mood_) return;
  mood_ = m;
  update();
}

void ZibouView::setSide(qreal side) {
  if (side == side_) return;
  side_ = side;
  updateGeometry();
  update();
}

QSize ZibouView::sizeHint() const { return QSizeF(side_, side_).toSize(); }

void ZibouView::paint(QPainter& p, const QRectF& frame, qreal side) {
  const QImage& nuit = Niveau::nuit();
  if (nuit.isNull() || side <= 0) return;
  const qreal dpr = Niveau::pixelScale(p);
  const int px = std::max(1, int(std::ceil(side * dpr)));
  // The picture fades out to a circle: opaque to half the radius, clear at the edge.
  QImage layer(px, px, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.drawImage(QRectF(0, 0, px, px), nuit);
    QRadialGradient mask(QPointF(px / 2.0, px / 2.0), px / 2.0);
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(0.5, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    // Keeps the picture in proportion to the mask's alpha; the mask's black never shows.
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    lp.fillRect(QRectF(0, 0, px, px), mask);
  }
  // Set only now, because the layer was painted in raw pixels; an earlier ratio would have scaled
  // those coordinates.
  layer.setDevicePixelRatio(dpr);
  const QRectF square(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(square, layer);
  p.restore();
}

void ZibouView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), side_);
}

bool ZibouView::drawMenuBar(QPainter* p, const QRectF& rect) {
  if (!p || !p->isActive()) return false;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The outline spans x = 16 to 184, so fitting 178 units into the width leaves 5 free on either
  // side.
  const double s = rect.width() / 178.0;
  p->translate(rect.left() + rect.width() / 2 - 100 * s, rect.top() + rect.height() / 2 - 99 * s);
  p->scale(s, s);
  QPainterPath body = ZibouDrawing::path(QString::fromLatin1(ZibouDrawing::outline));
  body.setFillRule(Qt::WindingFill);
  p->fillPath(body, QColor(0, 0, 0));
  // Clear erases to transparency whatever the brush colour. It also erases anything already on the
  // target beneath the eyes, so this suits a canvas of its own with an alpha channel.
  p->setCompositionMode(QPainter::CompositionMode_Clear);
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::black);
  using namespace ZibouDrawing;
  p->drawEllipse(QRectF(leftEye[0], leftEye[1], leftEye[2], leftEye[3]));
  p->drawEllipse(QRectF(rightEye[0], rightEye[1], rightEye[2], rightEye[3]));
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->restore();
  return true;
}

const QImage& ZibouView::menuBarImage() {
  // Built on the first call and shared afterwards. Its 36 pixels at ratio 2 are the 18 points
  // drawn into.
  static const QImage image = [] {
    QImage img(36, 36, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(2);
    QPainter p(&img);
    drawMenuBar(&p, QRectF(0, 0, 18, 18));
    return img;
  }();
  return image;
}
