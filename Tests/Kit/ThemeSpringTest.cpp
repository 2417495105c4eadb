/*
 * Pins the palette's colours and the motion of the springs. Colours are compared with exact
 * components. Spring curves are sampled as a fraction of the way, 0 at the start and 1 on the
 * target, up to their settling time. That time is also the duration an animation gets, which the
 * last test checks before running animations on the event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include "Kit/Spring.h"
#include "Kit/Theme.h"

namespace {

TEST(Palette, AliasesAndExactComponents) {
  // Comparing addresses requires two names for one object, not two equal colours; textFaint below
  // only has to match by value.
  EXPECT_EQ(&Palette::accent, &Palette::sakura);
  EXPECT_EQ(&Palette::onAccent, &Palette::ink);
  EXPECT_EQ(&Palette::good, &Palette::matcha);
  EXPECT_EQ(&Palette::warn, &Palette::yuzu);
  EXPECT_EQ(Palette::textFaint, Palette::reglageActif);
  struct Case {
    QColor color;
    QRgb rgb;
  };
  const Case opaque[] = {{Palette::ink, 0xFF2D2440},       {Palette::zibou, 0xFFFFF7F3},  {Palette::roseTendre, 0xFFFFD9E2},
                         {Palette::sakura, 0xFFFF8FA8},    {Palette::framboise, 0xFFE24B6F}, {Palette::matcha, 0xFF6DBB7C},
                         {Palette::yuzu, 0xFFFFC83D},      {Palette::ramune, 0xFF5AB0F2}, {Palette::bad, 0xFFFF6B81},
                         {Palette::surface, 0xFF241B27},   {Palette::bg, 0xFF000000}};
  for (const auto& c : opaque) EXPECT_EQ(c.color.rgba(), c.rgb) << c.color.name().toStdString();
  const std::pair<QColor, double> veils[] = {{Palette::card, 0.06},     {Palette::cardStroke, 0.10}, {Palette::textSoft, 0.78},
                                             {Palette::textFaint, 0.62}, {Palette::filet, 0.12}};
  for (const auto& [color, alpha] : veils) {
    EXPECT_EQ(color.rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The tolerance is finer than an 8-bit alpha allows: 0.06 stored as 15/255 reads back as
    // 0.0588 and would fail.
    EXPECT_NEAR(color.alphaF(), alpha, 1e-4);
  }
}

TEST(Spring, ReleasedSpringsSettleOnTheirTarget) {
  struct Case {
    Spring::Params params;
    bool overshoots;
  };
  // The last case has a damping of 1.6, above critical, so it must creep up to the target without
  // passing it.
  const Case cases[] = {{Spring::standard, false}, {Spring::toggle, true}, {Spring::expand, true}, {{0.4, 1.6}, false}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Spring::position(c.params, 0), 0);
    // For the standard spring, response 0.5 gives a pulsation of 2π/0.5, about 12.57. The
    // critically damped remainder (1 + ωt)e^(-ωt) falls to 0.001 near ωt = 9.23, so t is about
    // 0.73 s.
    const qreal settle = Spring::settlingSeconds(c.params);
    EXPECT_GT(settle, 0.05);
    EXPECT_LT(settle, 3.0);
    EXPECT_NEAR(Spring::position(c.params, settle), 1, 0.0011);
    // Looking again at twice the time catches a curve that was merely crossing the target when it
    // was declared settled.
    EXPECT_NEAR(Spring::position(c.params, settle * 2), 1, 0.001);
    qreal peak = 0, previous = 0;
    bool monotonic = true;
    for (qreal t = 0.001; t < settle; t += 0.001) {
      const qreal x = Spring::position(c.params, t);
      peak = qMax(peak, x);
      if (x + 1e-12 < previous) monotonic = false;
      previous = x;
    }
    // A peak within 0.1 % of the target does not count as overshoot: 1.0005 would pass as none.
    EXPECT_EQ(peak > 1.001, c.overshoots) << c.params.response << " " << c.params.damping;
    if (!c.overshoots) {
      EXPECT_TRUE(monotonic);
    }
  }
  // A critically damped spring of response 0.5 is within 0.1 % after about 0.73 s.
  EXPECT_NEAR(Spring::settlingSeconds(Spring::standard), 0.73, 0.02);
  // A stiffer spring settles sooner.
  EXPECT_LT(Spring::settlingSeconds({0.25, 1.0}), Spring::settlingSeconds({0.5, 1.0}));
}

TEST(Spring, AnimationEndsExactlyOnTargetAndANewOneReplacesTheOld) {
  QObject owner;
  qreal seen = -1;
  QPointer<QVariantAnimation> first =
      Spring::animate(&owner, "x", 0.0, 10.0, Spring::toggle, [&](const QVariant& v) { seen = v.toReal(); });
  EXPECT_EQ(first->duration(), Spring::settlingMs(Spring::toggle));
  QPointer<QVariantAnimation> second =
      Spring::animate(&owner, "x", 10.0, 20.0, Spring::toggle, [&](const QVariant& v) { seen = v.toReal(); });
  // Replacing may delete the old animation or just stop it; the QPointer turns null in the first
  // case, so both are accepted.
  EXPECT_TRUE(!first || first->state() == QAbstractAnimation::Stopped);
  // Another key runs beside it.
  QPointer<QVariantAnimation> other = Spring::animate(&owner, "y", 0.0, 1.0, Spring::standard, [](const QVariant&) {});
  EXPECT_EQ(second->state(), QAbstractAnimation::Running);
  EXPECT_EQ(other->state(), QAbstractAnimation::Running);
  // The clock bounds the wait at 5 s, so an animation that is never deleted fails the test instead
  // of hanging it.
  QElapsedTimer clock;
  clock.start();
  while (second && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(second) << "the animation deletes itself when it ends";
  // The curve alone could stop 0.1 % short, at 19.99 on this run from 10 to 20, so the last value
  // delivered must be the target itself.
  EXPECT_DOUBLE_EQ(seen, 20.0);
}

}  // namespace
