/*
 * Plays the intro as a pure function of time: frame() turns the seconds from clock() into a
 * position, scale and opacity for each element. Painting and hit testing both call it afresh, so
 * no animation state is stored between them. The skip button, a tap on an element and the one-shot
 * timer all end in leave(), which calls fini_.
 */
#include "Onboarding/IntroVue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Core/I18n.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Theme.h"
#include "Core/Demo.h"
#include "Kit/Decor.h"
#include "Kit/Motion.h"
#include "Kit/Wordmark.h"

namespace {
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

QRectF scaledSquare(const QPointF& centre, double side, double scale) {
  const double s = side * scale;
  return {centre.x() - s / 2, centre.y() - s / 2, s, s};
}
}  // namespace

QStringList IntroVue::defaultObjets() {
  return {QStringLiteral("optimiser"), QStringLiteral("vitesse"), QStringLiteral("espace"),
          QStringLiteral("applications"), QStringLiteral("prive"), QStringLiteral("activite")};
}

double IntroVue::ease(double p) {
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  const double q = p - 1;
  // The cubic meets both ends: q = -1 gives 1 - 2.4 + 1.4 = 0, and q = 0 gives 1. In between it
  // passes 1: p = 0.5 gives 1 - 0.3 + 0.35 = 1.05, and the peak is about 1.07 near p = 0.61.
  return 1 + 2.4 * q * q * q + 1.4 * q * q;
}

IntroVue::Frame IntroVue::frame(double t, const QSizeF& area, int count) {
  Frame f;
  const double cx = area.width() / 2;
  const double cy = area.height() / 2 - 10;
  for (int i = 0; i < count; ++i) {
    // Entries are staggered by 0.2 s and last 0.8 s each: with six objects the last one starts at
    // 1.15 s and settles at 1.95 s.
    const double e = ease((t - 0.15 - 0.2 * i) / 0.8);
    // The objects share the turn equally; the quarter turn taken off puts the first one at the top
    // at t = 0.
    const double a = 0.14 * t + (double(i) / count) * 2 * M_PI - M_PI / 2;
    Placed o;
    o.centre = {cx + std::cos(a) * 330 * e, cy + std::sin(a) * 225 * e + 7 * std::sin(1.3 * t + i)};
    o.scale = std::max(e, 0.01);
    o.opacity = clamp01(e);
    f.objets << o;
  }
  const double g = ease((t - 1.5) / 0.8);
  f.mascot = {{cx, cy}, std::max(g, 0.01), clamp01(g)};
  // The level goes from 0.6125 at 2 s to 0.3925 at 4 s, then holds; at the screenshot time of 3.2
  // s it is 0.4805.
  f.level = 0.6125 - 0.22 * clamp01((t - 2) / 2);
  f.wordmark = {{cx, cy + 130}, 1, clamp01((t - 2.4) / 0.6)};
  return f;
}

IntroVue::IntroVue(std::function<void()> fini, QStringList objets, QWidget* parent)
    : QWidget(parent), fini_(std::move(fini)), objets_(std::move(objets)) {
  setObjectName(QStringLiteral("intro"));
  debut_.start();
  skip_ = new SecondaryButton(L("Passer"), std::nullopt, {}, [this] { leave(); }, this);
  skip_->setObjectName(QStringLiteral("introSkip"));
  wait_ = new QTimer(this);
  wait_->setSingleShot(true);
  connect(wait_, &QTimer::timeout, this, [this] { leave(); });
  ticker_ = new Decor::Ticker(this, 16, true);
}

double IntroVue::clock() const { return Kit::still() ? snapshotTime : debut_.elapsed() / 1000.0; }

bool IntroVue::waiting() const { return wait_->isActive(); }

void IntroVue::leave() {
  // Stopping the wait keeps the timer from calling fini_ again after a click or a tap.
  wait_->stop();
  if (fini_) fini_();
}

void IntroVue::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The wait is started once, when the intro first comes on screen; screenshots keep it still.
  if (Snapshot::active || wait_->isActive() || property("waited").toBool()) return;
  setProperty("waited", true);
  wait_->start(autoAdvanceMs);
}

void IntroVue::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const QSize s = skip_->sizeHint();
  // Places the button's centre 64 from the right edge and 39 from the bottom, whatever its text
  // width.
  skip_->setGeometry(width() - 64 - s.width() / 2, height() - 39 - s.height() / 2, s.width(), s.height());
}

void IntroVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  const Frame f = frame(clock(), size(), int(objets_.size()));
  for (int i = 0; i < objets_.size(); ++i) {
    const Placed& o = f.objets[i];
    if (o.opacity <= 0) continue;
    p.setOpacity(o.opacity);
    ObjetVue::paint(p, scaledSquare(o.centre, objetSize, o.scale), objets_[i]);
  }
  if (f.mascot.opacity > 0) {
    p.setOpacity(f.mascot.opacity);
    ZibouNiveau::paint(p, scaledSquare(f.mascot.centre, mascotSize, f.mascot.scale), f.level);
  }
  if (f.wordmark.opacity > 0) {
    p.setOpacity(f.wordmark.opacity);
    Wordmark::paint(p, f.wordmark.centre, wordmarkSize, Qt::white);
  }
}

void IntroVue::mousePressEvent(QMouseEvent* e) {
  // A tap on any drawn element leaves, like "Passer".
  const Frame f = frame(clock(), size(), int(objets_.size()));
  const QPointF at = e->position();
  bool hit = false;
  for (const Placed& o : f.objets)
    if (o.opacity > 0 && scaledSquare(o.centre, objetSize, o.scale).contains(at)) hit = true;
  if (f.mascot.opacity > 0 && scaledSquare(f.mascot.centre, mascotSize, f.mascot.scale).contains(at)) hit = true;
  const QSizeF wm = Wordmark::size(wordmarkSize);
  if (f.wordmark.opacity > 0 && QRectF(f.wordmark.centre - QPointF(wm.width() / 2, wm.height() / 2), wm).contains(at))
    hit = true;
  if (hit) leave();
  else QWidget::mousePressEvent(e);
}
