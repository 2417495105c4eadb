/*
 * Paints three looping indicators: a mouth eating along a row of files, a turning arc, and a
 * bobbing, swaying picture of another widget. Static functions turn a time into a position, an
 * angle or a pose, and each paintEvent reads the clock and draws the result. Only the mouth keeps
 * animation state: setProgression replaces the glide and its starting point, and paintEvent blends
 * between that point and the target. While Kit::still() holds, fixed values stand in for the
 * moving ones.
 */
#include "Kit/ZibouGlouton.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <cmath>

#include "Core/I18n.h"
#include "Kit/Theme.h"
#include "Kit/Decor.h"
#include "Kit/Motion.h"

namespace {
// The animation frame rate cap: 1/30 s.
constexpr int kFrameMs = 33;

// Held still (screenshot runs), every animation is drawn at a fixed instant.
double clockOr(double frozen) { return Kit::still() ? frozen : Decor::now(); }

// The standard ease-in-out curve (control points 0.42, 0 and 0.58, 1).
QEasingCurve easeInOut() {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return c;
}
}  // namespace

// ---- ZibouGlouton ---------------------------------------------------------------------------

ZibouGlouton::ZibouGlouton(std::optional<double> progression, QWidget* parent)
    : QWidget(parent), progression_(progression) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(L("En cours"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (progression_) shownFrom_ = *progression_;
  ticker_ = new Decor::Ticker(this, kFrameMs, true);
}

QSize ZibouGlouton::sizeHint() const { return {320, 28}; }

// A sawtooth that climbs from 0 towards 1 and jumps back: t = 3.9 leaves a remainder of 1.3, which
// gives 0.5.
double ZibouGlouton::sweep(double t) { return std::fmod(t, 2.6) / 2.6; }

ZibouGlouton::Frame ZibouGlouton::frame(double w, double h, double p, double t) {
  Frame f;
  // The mouth's square must stay inside the strip, so its left edge travels only w - h: 292 points
  // in a strip of 320 x 28. The floor of 1 keeps the track positive when the strip is no wider
  // than it is high.
  f.track = w - h > 1 ? w - h : 1;
  f.mouthX = std::clamp(p, 0.0, 1.0) * f.track;
  // Swings between 6 and 40 degrees. The absolute value makes the mouth snap shut twice per sine
  // period, about every 0.35 s.
  f.ouverture = std::abs(std::sin(9 * t)) * 34 + 6;
  // One file per 20 points of track: 292 gives 14, centred at 28, 48 and so on up to 288. The
  // count depends on w and h but not on p, so frames of the same strip can be compared index by
  // index, as paintEvent does.
  const int n = std::max(1, int(f.track / 20));
  f.files.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double cx = 20.0 * i + h;
    // A file is eaten once the mouth's middle has just passed it. With h = 28 the limit is 15.4
    // points right of mouthX, so at p = 0 the file at 28 is whole and at p = 1 the last one, at
    // 288, is gone.
    f.files.push_back({cx, cx < f.mouthX + 0.55 * h});
  }
  return f;
}

void ZibouGlouton::setProgression(std::optional<double> p) {
  if (p == progression_) return;
  // Where the mouth is drawn now, so the glide starts from what the user sees.
  double shown = progression_.value_or(0);
  if (glide_ && progression_) {
    const double k = glide_->currentValue().toDouble();
    // Needs the old progression_ and the old shownFrom_, so this comes before both are overwritten
    // below. A glide that has finished still reads 1 here and gives its target.
    shown = shownFrom_ + (*progression_ - shownFrom_) * k;
  }
  if (glide_) {
    glide_->stop();
    glide_->deleteLater();
    glide_ = nullptr;
  }
  // Only a step between two known values glides. Entering or leaving the endless sweep jumps,
  // since one side has no fixed position to blend with.
  const bool glides = p && progression_ && !Kit::still();
  progression_ = p;
  shownFrom_ = glides ? shown : p.value_or(0);
  if (glides) {
    glide_ = new QVariantAnimation(this);
    glide_->setStartValue(0.0);
    glide_->setEndValue(1.0);
    glide_->setDuration(600);
    glide_->setEasingCurve(easeInOut());
    connect(glide_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    glide_->start();
  }
  update();
}

void ZibouGlouton::paintFichier(QPainter& p, const QRectF& r) {
  const double w = r.width(), h = r.height();
  QPainterPath sheet;
  sheet.moveTo(r.left(), r.top());
  sheet.lineTo(r.left() + 0.6 * w, r.top());
  // The top right corner is cut at 45 degrees, 0.4 w across and 0.4 w down, like a folded page.
  sheet.lineTo(r.left() + w, r.top() + 0.4 * w);
  sheet.lineTo(r.left() + w, r.top() + h);
  sheet.lineTo(r.left(), r.top() + h);
  sheet.closeSubpath();
  p.fillPath(sheet, Qt::white);
}

void ZibouGlouton::paintBouche(QPainter& p, const QRectF& r, double ouverture) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = r.center();
  // Half of the 1.6-point outline falls outside the body; the 1.5 taken off keeps it within the
  // square.
  const double rad = std::min(r.width(), r.height()) / 2 - 1.5;
  if (rad > 0) {
    const QRectF circle(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad);
    QPainterPath body;
    // Starting at the centre makes arcTo add the upper lip as a line to the arc's start, and
    // closing the path adds the lower one. With a half-angle of 30 the arc starts at 30 degrees
    // and spans 300, ending at 330.
    body.moveTo(c);
    // The missing wedge, centred on the right, is the mouth.
    body.arcTo(circle, ouverture, 360 - 2 * ouverture);
    body.closeSubpath();
    p.fillPath(body, Palette::zibou);
    QPen outline(Palette::ink, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    p.strokePath(body, outline);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::ink);
    p.drawEllipse(QRectF(c.x() - 0.08 * rad, c.y() - 0.62 * rad, 0.24 * rad, 0.32 * rad));
    QColor cheek = Palette::sakura;
    cheek.setAlphaF(0.85f);
    p.setBrush(cheek);
    p.drawEllipse(QRectF(c.x() - 0.55 * rad, c.y() + 0.05 * rad, 0.38 * rad, 0.22 * rad));
  }
  p.restore();
}

void ZibouGlouton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  // Held at 0.6 s, the mouth is about 32 degrees open and the endless sweep stands at 0.23.
  const double t = clockOr(0.6);
  // The position now and, while gliding, where the glide started.
  double k = 1;
  double pos = progression_ ? *progression_ : sweep(t);
  double from = pos;
  if (progression_ && glide_) {
    k = glide_->currentValue().toDouble();
    from = shownFrom_;
    pos = shownFrom_ + (*progression_ - shownFrom_) * k;
  }
  const Frame now = frame(w, h, pos, t);
  const Frame start = frame(w, h, from, t);
  const Frame target = progression_ ? frame(w, h, *progression_, t) : now;
  for (size_t i = 0; i < now.files.size(); ++i) {
    // A file fades and shrinks as it is eaten: along the glide when progress steps.
    const double eatenFrom = start.files[i].eaten ? 1 : 0;
    const double eatenTo = target.files[i].eaten ? 1 : 0;
    // During a glide the files that differ between its two ends change together with k, whatever
    // the mouth's position; the others stay as they are. Halfway, e = 0.5 gives an opacity of 0.35
    // and a scale of 0.6. Going backwards makes files reappear the same way.
    const double e = progression_ && glide_ ? eatenFrom + (eatenTo - eatenFrom) * k : (now.files[i].eaten ? 1 : 0);
    const double opacity = 0.7 * (1 - e);
    if (opacity <= 0) continue;
    const double scale = 1 - 0.8 * e;
    p.save();
    p.setOpacity(opacity);
    // Moving the origin to the file's centre before scaling makes it shrink towards its own
    // middle.
    p.translate(now.files[i].cx, h / 2);
    p.scale(scale, scale);
    paintFichier(p, QRectF(-3.5, -4.5, 7, 9));
    p.restore();
  }
  paintBouche(p, QRectF(now.mouthX, 0, h, h), now.ouverture);
}

// ---- Roue -----------------------------------------------------------------------------------

Roue::Roue(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(14, 14);
  new Decor::Ticker(this, kFrameMs, true);
}

// One turn per second: t = 2.25 gives 90 degrees.
double Roue::angle(double t) { return Kit::still() ? 0 : std::fmod(t, 1.0) * 360; }

void Roue::paint(QPainter& p, const QRectF& r, double angleDeg) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(r.center());
  p.rotate(angleDeg);
  QColor c(255, 255, 255);
  c.setAlphaF(0.7f);
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Inset by half the line, so the stroke stays inside its 14-point frame.
  const double rad = std::min(r.width(), r.height()) / 2 - 1;
  // From three o'clock, clockwise over 70 % of the circle (Qt counts in 1/16 degree, anticlockwise).
  p.drawArc(QRectF(-rad, -rad, 2 * rad, 2 * rad), 0, -int(0.7 * 360 * 16));
  p.restore();
}

void Roue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), angle(Decor::now()));
}

// ---- Flotte ---------------------------------------------------------------------------------

Flotte::Flotte(QWidget* contenu, QWidget* parent) : QWidget(parent), contenu_(contenu) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Reparenting makes this widget the content's owner. The pointer turns null if the content is
  // deleted elsewhere, which is why each use tests it.
  if (contenu_) {
    contenu_->setParent(this);
    contenu_->hide();
    resize(contenu_->sizeHint());
  }
  new Decor::Ticker(this, kFrameMs, true);
}

QSize Flotte::sizeHint() const { return contenu_ ? contenu_->sizeHint() : QSize(); }

Flotte::Pose Flotte::pose(double t) {
  if (Kit::still()) return {};
  // The bob and the sway run at different rates and fall back into step only after about 63
  // seconds.
  return {5 * std::sin(1.6 * t), 2 * std::sin(0.9 * t)};
}

void Flotte::resizeEvent(QResizeEvent* e) {
  if (contenu_) contenu_->resize(e->size());
  QWidget::resizeEvent(e);
}

void Flotte::paintEvent(QPaintEvent*) {
  if (!contenu_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const Pose at = pose(Decor::now());
  // The content is drawn as a picture so it can turn; it is hidden as a widget.
  const qreal dpr = devicePixelRatioF();
  const QPixmap shot = contenu_->grab();
  // A pixmap's size counts device pixels: 640 x 56 at ratio 2 is drawn as 320 x 28 points.
  const QSizeF sz = QSizeF(shot.size()) / std::max<qreal>(1, shot.devicePixelRatio());
  // The origin goes to the middle first, so the rotation turns the picture about its own centre.
  p.translate(width() / 2.0, height() / 2.0 + at.dy);
  p.rotate(at.angle);
  p.drawPixmap(QRectF(-sz.width() / 2, -sz.height() / 2, sz.width(), sz.height()), shot, QRectF(shot.rect()));
  Q_UNUSED(dpr);
}
