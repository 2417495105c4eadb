/*
 * Provides the kit's clock, its repaint ticker and the decorative widgets. Animation keeps no
 * frame counter: a ticker only calls update() on its target, which works out its picture from
 * Decor::now() when it paints. Most drawing sits in static paint functions that take their
 * settings as arguments, and each paintEvent passes in the widget's own. The object and level
 * pictures come from Niveau, and a null image is skipped.
 */
#include "Kit/Decor.h"

#include <QDateTime>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QtMath>
#include <cmath>

#include "Core/Demo.h"
#include "Kit/Theme.h"
#include "Kit/KitButtons.h"
#include "Kit/Niveau.h"

// ---- Clock and ticker -----------------------------------------------------------------------

double Decor::now() {
  // 978307200 s separate the Unix epoch from 2001-01-01 00:00 UTC.
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

// The ticker is a child of its target and is deleted with it, so callers need not keep the
// pointer. The target must not be null.
Decor::Ticker::Ticker(QWidget* target, int intervalMs, bool pauseInSnapshots)
    : QObject(target), target_(target), timer_(new QTimer(this)), pauseInSnapshots_(pauseInSnapshots) {
  timer_->setInterval(intervalMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The flag may come on while the timer runs. Stopping here holds the target still until its
    // next show or hide event runs sync() again.
    if (pauseInSnapshots_ && Snapshot::active) {
      timer_->stop();
      return;
    }
    target_->update();
  });
  // The filter only catches later shows and hides; the sync() below covers a target that is
  // visible already.
  target->installEventFilter(this);
  sync();
}

bool Decor::Ticker::eventFilter(QObject* watched, QEvent* e) {
  if (watched == target_ && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) sync();
  return false;
}

bool Decor::Ticker::running() const { return timer_->isActive(); }

void Decor::Ticker::sync() {
  const bool run = target_->isVisible() && !(pauseInSnapshots_ && Snapshot::active);
  // A running timer is left alone, because start() would begin its interval afresh.
  if (run && !timer_->isActive()) timer_->start();
  if (!run) timer_->stop();
}

// ---- FondRose -------------------------------------------------------------------------------

FondRose::FondRose(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FondRose::paint(QPainter& p, const QRectF& rect) {
  p.save();
  QLinearGradient base(rect.topLeft(), rect.bottomRight());
  base.setColorAt(0.0, QColor::fromRgbF(0.10f, 0.03f, 0.07f));
  base.setColorAt(0.5, QColor::fromRgbF(0.30f, 0.08f, 0.19f));
  base.setColorAt(1.0, QColor::fromRgbF(0.50f, 0.14f, 0.31f));
  // The widget is marked WA_OpaquePaintEvent, so Qt erases nothing first. This opaque fill must
  // cover the whole rectangle before the translucent glow goes over it.
  p.fillRect(rect, base);
  // The centre moves with the width but the radius stays at 560: in a rectangle 800 wide starting
  // at 0, the glow is centred at x = 496 on the top edge.
  QRadialGradient glow(QPointF(rect.left() + rect.width() * 0.62, rect.top()), 560);
  QColor sakura = Palette::sakura;
  sakura.setAlphaF(0.3);
  glow.setColorAt(0, sakura);
  sakura.setAlphaF(0);
  glow.setColorAt(1, sakura);
  p.fillRect(rect, glow);
  p.restore();
}

void FondRose::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect());
}

// ---- ObjetVue -------------------------------------------------------------------------------

ObjetVue::ObjetVue(const QString& nom, qreal taille, QWidget* parent) : QWidget(parent), nom_(nom), taille_(taille) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

// Rounds to whole units, while paintEvent draws at the exact size: a taille_ of 41.6 gives a
// widget 42 wide.
QSize ObjetVue::sizeHint() const { return QSizeF(taille_, taille_).toSize(); }

void ObjetVue::paint(QPainter& p, const QRectF& rect, const QString& nom) {
  const QImage img = Niveau::objet(nom);
  if (img.isNull()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect, img);
  p.restore();
}

void ObjetVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(QPointF(0, 0), QSizeF(taille_, taille_)), nom_);
}

// ---- GrosBouton -----------------------------------------------------------------------------

GrosBouton::GrosBouton(const QString& titre, QWidget* parent) : QAbstractButton(parent) {
  setText(titre);
  setFont(labelFont());
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // EnabledChange is sent only on a change, so the starting state needs its own call.
  BoutonFond::applyShadow(this, isEnabled());
}

void GrosBouton::changeEvent(QEvent* e) {
  // Enabled state may come from a container: the look follows it, shadow included.
  if (e->type() == QEvent::EnabledChange) BoutonFond::applyShadow(this, isEnabled());
  QAbstractButton::changeEvent(e);
}

QFont GrosBouton::labelFont() { return Theme::font(14, Theme::semibold); }

// The 36 is the 18 that paintEvent leaves on each side of the label. A text 61.2 wide gives 62 +
// 36 = 98.
QSize GrosBouton::sizeHint() const {
  const int w = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
  return {w + 36, 32};
}

// Presses count only inside the rounded shape, so one at (0, 0) misses the button.
bool GrosBouton::hitButton(const QPoint& pos) const {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  return shape.contains(QPointF(pos));
}

void GrosBouton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Set before the background is painted, so fill and label dim together.
  if (isDown()) p.setOpacity(0.85);
  const bool on = actif();
  BoutonFond::paint(p, QRectF(rect()), on, false);
  p.setPen(QColor(255, 255, 255, on ? 255 : qRound(0.45 * 255)));
  p.setFont(font());
  p.drawText(rect().adjusted(18, 0, -18, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- Attente --------------------------------------------------------------------------------

Attente::Attente(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The waiting dots keep moving in screenshot runs.
  new Decor::Ticker(this, 50, false);
}

QSize Attente::sizeHint() const { return {3 * 7 + 2 * 7, 7}; }

// At t = 0 the left dot has a sine of 0 and so an opacity of 0.35 + 0.65 * 0.5 = 0.675.
double Attente::opacite(int i, double t) { return 0.35 + 0.65 * (0.5 + 0.5 * std::sin(4 * t - i)); }

void Attente::paint(QPainter& p, const QRectF& rect, double t) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double rowW = 3 * 7 + 2 * 7;
  // Three dots of 7 and two gaps of 7 make 35, so the row starts 17.5 left of the centre and each
  // dot begins 14 after the last.
  const double x0 = rect.center().x() - rowW / 2;
  const double y0 = rect.center().y() - 3.5;
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(255, 255, 255));
    // Replaces any opacity the caller had set on the painter; restore() brings that back.
    p.setOpacity(opacite(i, t));
    p.drawEllipse(QRectF(x0 + i * 14, y0, 7, 7));
  }
  p.restore();
}

void Attente::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), Decor::now());
}

// ---- ZibouNiveau ----------------------------------------------------------------------------

ZibouNiveau::ZibouNiveau(double y, qreal side, QWidget* parent) : QWidget(parent), y_(y), side_(side) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZibouNiveau::setY(double y) {
  if (y == y_) return;
  y_ = y;
  update();
}

void ZibouNiveau::setSide(qreal side) {
  if (side == side_) return;
  side_ = side;
  // The size hint depends on the side, so the layout must be told; a repaint alone would leave the
  // old size.
  updateGeometry();
  update();
}

QSize ZibouNiveau::sizeHint() const { return QSizeF(side_, side_).toSize(); }

// Here y is a fraction of the height counted from the top, so a smaller y gives a taller band.
// With h = 200 and y = 0.5, e is 2.4, the height is 28.9 and the band runs from 97.6 to 126.5.
ZibouNiveau::Band ZibouNiveau::band(double y, double h) {
  const double e = 0.012 * h;
  const double H = (0.6445 - y) * h;
  Band b;
  b.height = std::max(0.0, H);
  b.top = y * h - e;
  // The band disappears at once from 0.6075 on, before its height would reach 0 at 0.6445.
  b.opacity = y < 0.6075 ? 1 : 0;
  return b;
}

void ZibouNiveau::paint(QPainter& p, const QRectF& square, double y) {
  const QImage& nuit = Niveau::nuit();
  const qreal dpr = std::max<qreal>(1, p.device() ? p.device()->devicePixelRatioF() : 1);
  // Counts device pixels, so a side of 84 at ratio 2 gives a layer of 168. Only the width is used,
  // so `square` must have equal sides.
  const int px = std::max(1, int(std::ceil(square.width() * dpr)));
  const double h = square.height();
  // The picture and band are combined off screen so that Multiply mixes the band with the picture
  // alone, not with what the caller has already painted.
  QImage layer(px, px, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the layer is drawn below.
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF local(0, 0, square.width(), h);
    if (!nuit.isNull()) lp.drawImage(local, nuit);
    const Band b = band(y, h);
    if (b.opacity > 0 && b.height > 0) {
      const double e = 0.012 * h;
      // Kept at 1 or more, so a band that has shrunk to almost nothing cannot cause a division by
      // zero. For h = 200 and y = 0.5 the stops come to about 0.083 and 0.792.
      const double denom = std::max(1.0, (0.6445 - y) * h);
      double s1 = std::clamp(e / denom, 0.0, 1.0);
      double s2 = std::clamp(1 - 0.03 * h / denom, 0.0, 1.0);
      // Gradient stops must stay in order. With h = 200 and y = 0.605 they would be 0.304 and
      // 0.241, so both become about 0.272 and the full pink shrinks to a single line.
      if (s1 > s2) s1 = s2 = (s1 + s2) / 2;  // a band thinner than its soft edges
      const QRectF bandRect(0, b.top, square.width(), b.height);
      QLinearGradient g(bandRect.topLeft(), bandRect.bottomLeft());
      QColor pink = Palette::sakura;
      QColor clear = pink;
      clear.setAlphaF(0);
      g.setColorAt(0, clear);
      g.setColorAt(s1, pink);
      g.setColorAt(s2, pink);
      g.setColorAt(1, clear);
      lp.setCompositionMode(QPainter::CompositionMode_Multiply);
      lp.fillRect(bandRect, g);
    }
  }
  p.save();
  // Lighten keeps the lighter value of each channel, so dark parts of the picture let a lighter
  // background show through.
  p.setCompositionMode(QPainter::CompositionMode_Lighten);
  p.drawImage(square, layer);
  p.restore();
}

void ZibouNiveau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The square keeps the size side_ and stays centred even if the widget is given another size.
  const QRectF square(width() / 2.0 - side_ / 2, height() / 2.0 - side_ / 2, side_, side_);
  paint(p, square, y_);
}
