// The intro's clock and placement, and the first-launch pages' order.
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>

#include "Core/FDAWatcher.h"
#include "Core/Demo.h"
#include "Onboarding/IntroVue.h"
#include "Onboarding/PremierLancement.h"
#include "OnboardingSupport.h"

using namespace onbfx;

TEST(Intro, EaseTable) {
  struct Case {
    double p, want;
  } cases[] = {{-1, 0}, {0, 0}, {0.5, 1 + 2.4 * -0.125 + 1.4 * 0.25}, {1, 1}, {3, 1}};
  for (const Case& c : cases) EXPECT_NEAR(IntroVue::ease(c.p), c.want, 1e-12) << c.p;
  // The overshoot peaks near p = 0.611 at about 1.0706.
  double peak = 0, at = 0;
  for (double p = 0; p <= 1; p += 0.001)
    if (IntroVue::ease(p) > peak) peak = IntroVue::ease(p), at = p;
  EXPECT_NEAR(peak, 1.0706, 1e-3);
  EXPECT_NEAR(at, 0.611, 2e-3);
}

TEST(Intro, PlacesEverythingByTime) {
  const QSizeF area(1040, 700);
  const double cx = 520, cy = 340;
  // At the start nothing shows, every element at its least scale, on the centre.
  IntroVue::Frame f0 = IntroVue::frame(0, area, 6);
  for (const auto& o : f0.objets) {
    EXPECT_EQ(o.opacity, 0);
    EXPECT_EQ(o.scale, 0.01);
    EXPECT_NEAR(o.centre.x(), cx, 1e-9);
  }
  EXPECT_EQ(f0.mascot.opacity, 0);
  EXPECT_NEAR(f0.level, 0.6125, 1e-12);
  EXPECT_EQ(f0.wordmark.opacity, 0);

  // Object i is fully out 0.95 + 0.2 i seconds in: the first at 0.95, the last at 1.95.
  struct Case {
    double t;
    int index;
    bool out;
  } cases[] = {{0.94, 0, false}, {0.95, 0, true}, {1.94, 5, false}, {1.95, 5, true}};
  for (const Case& c : cases) {
    const auto o = IntroVue::frame(c.t, area, 6).objets[c.index];
    EXPECT_EQ(o.opacity == 1 && o.scale == 1, c.out) << c.t << " " << c.index;
  }

  // The screenshot time: all out on the ellipse turned by 0.448 rad, 60 degrees apart.
  const IntroVue::Frame f = IntroVue::frame(IntroVue::snapshotTime, area, 6);
  ASSERT_EQ(f.objets.size(), 6);
  for (int i = 0; i < 6; ++i) {
    const double a = 0.448 + i * M_PI / 3 - M_PI / 2;
    EXPECT_EQ(f.objets[i].scale, 1);
    EXPECT_EQ(f.objets[i].opacity, 1);
    EXPECT_NEAR(f.objets[i].centre.x(), cx + std::cos(a) * 330, 1e-9);
    EXPECT_NEAR(f.objets[i].centre.y(), cy + std::sin(a) * 225 + 7 * std::sin(1.3 * 3.2 + i), 1e-9);
  }
  EXPECT_NEAR(f.objets[0].centre.y(), cy - std::cos(0.448) * 225 + 7 * std::sin(4.16), 1e-9) << "object 0 starts above";
  EXPECT_EQ(f.mascot.scale, 1);
  EXPECT_EQ(f.mascot.opacity, 1);
  EXPECT_EQ(f.mascot.centre, QPointF(cx, cy));
  EXPECT_NEAR(f.level, 0.4805, 1e-12);
  EXPECT_EQ(f.wordmark.opacity, 1);
  EXPECT_EQ(f.wordmark.centre, QPointF(cx, cy + 130));
  // Fill ends at t = 4; the wordmark is half there at 2.7.
  EXPECT_NEAR(IntroVue::frame(9, area, 6).level, 0.3925, 1e-12);
  EXPECT_NEAR(IntroVue::frame(2.7, area, 6).wordmark.opacity, 0.5, 1e-12);
}

TEST(Intro, ScreenshotsFreezeTheClockAndNeverLeave) {
  Snapshot::active = true;
  int left = 0;
  {
    IntroVue v([&left] { ++left; });
    render(&v, QString(), QSize(1040, 700));
    EXPECT_EQ(v.clock(), 3.2);
    EXPECT_FALSE(v.waiting());
  }
  Snapshot::active = false;
  EXPECT_EQ(left, 0);
  IntroVue live([&left] { ++left; });
  EXPECT_LT(live.clock(), 1.0);
}

namespace {
struct Pages {
  bool access = true;
  FDAWatcher watcher{[this] { return access; }};
  int finished = 0;
  std::unique_ptr<PremierLancement> view;
  // `accessPage`: a system with the full-disk-access permission by default; nothing: this one's answer.
  explicit Pages(bool granted, std::optional<bool> accessPage = true) : access(granted) {
    watcher.poll();  // reads the probe once
    view = std::make_unique<PremierLancement>([this] { ++finished; }, &watcher, nullptr, accessPage);
    view->resize(1040, 700);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    settle();
  }
};
}  // namespace

TEST(FirstLaunch, PagesMoveOnlyForwardAndLeaveOnce) {
  Pages p(true);
  EXPECT_EQ(p.view->page(), 0);
  ASSERT_TRUE(click(p.view.get(), "introSkip"));
  EXPECT_EQ(p.view->page(), 1);
  // The intro's late completion (its wait, or a second tap) never moves past the promise page.
  p.view->introFinished();
  EXPECT_EQ(p.view->page(), 1);
  ASSERT_TRUE(click(p.view.get(), "pageMain"));
  EXPECT_EQ(p.view->page(), 2);
  p.view->introFinished();
  EXPECT_EQ(p.view->page(), 2) << "a late intro completion does not send the user back";
  EXPECT_TRUE(texts(p.view.get()).contains(L("Accès complet accordé")));
  EXPECT_EQ(find(p.view.get(), "pageSecond"), nullptr);
  ASSERT_TRUE(click(p.view.get(), "pageMain"));
  p.view->leave();
  EXPECT_EQ(p.finished, 1);
  EXPECT_FALSE(p.watcher.polling()) << "access was there: no polling";
}

TEST(FirstLaunch, AutomaticAdvanceOnlyFromTheIntro) {
  const int was = IntroVue::autoAdvanceMs;
  IntroVue::autoAdvanceMs = 60;
  Pages p(true);
  ASSERT_TRUE(testsupport::waitFor([&] { return p.view->page() == 1; }, 3000));
  ASSERT_TRUE(click(p.view.get(), "pageMain"));
  settle(200);
  EXPECT_EQ(p.view->page(), 2);
  IntroVue::autoAdvanceMs = was;
}

TEST(FirstLaunch, AccessPageFollowsTheWatcher) {
  Pages p(false);
  EXPECT_TRUE(p.watcher.polling()) << "the pages start the watcher while access is missing";
  click(p.view.get(), "introSkip");
  click(p.view.get(), "pageMain");
  ASSERT_EQ(p.view->page(), 2);
  EXPECT_TRUE(texts(p.view.get()).contains(L("Mesurer aussi la Corbeille")));
  // Access granted meanwhile: the next poll turns the page to its granted form and stops.
  p.access = true;
  p.watcher.poll();
  settle();
  EXPECT_TRUE(texts(p.view.get()).contains(L("Accès complet accordé")));
  EXPECT_FALSE(p.watcher.polling());
  ASSERT_TRUE(click(p.view.get(), "pageMain"));
  EXPECT_EQ(p.finished, 1);
}

// This system has no full-disk-access permission: the pages neither ask for it nor say it was
// granted; the promise page is the last one, whatever the probe of the other system's folders says.
TEST(FirstLaunch, NoAccessPageWhereThePermissionDoesNotExist) {
  for (const bool probe : {true, false}) {
    Pages p(probe, std::nullopt);
    EXPECT_FALSE(p.watcher.polling()) << probe;
    ASSERT_TRUE(click(p.view.get(), "introSkip"));
    ASSERT_EQ(p.view->page(), 1);
    EXPECT_EQ(find(p.view.get(), "pageMain")->text(), L("Commencer")) << probe;
    ASSERT_TRUE(click(p.view.get(), "pageMain"));
    EXPECT_EQ(p.finished, 1) << probe;
    EXPECT_EQ(p.view->page(), 1) << "no access page after the promise";
    const QString shown = texts(p.view.get());
    EXPECT_FALSE(shown.contains(L("Accès complet accordé"))) << probe;
    EXPECT_FALSE(shown.contains(L("Mesurer aussi la Corbeille"))) << probe;
  }
}
