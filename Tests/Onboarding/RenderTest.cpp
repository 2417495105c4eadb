// Every first-launch page, welcome step and settings tab rendered offscreen at scale 2, in French
// and in English; with GLIMBO_RENDER_DIR set, the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include "Core/FDAWatcher.h"
#include "Kit/Theme.h"
#include "Core/Demo.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/PremierLancement.h"
#include "Onboarding/SettingsMockup.h"
#include "Onboarding/SettingsView.h"
#include "OnboardingSupport.h"

using namespace onbfx;

namespace {
QString suffix(bool en) { return en ? QStringLiteral("-en") : QStringLiteral("-fr"); }
}  // namespace

TEST(OnboardingRender, FirstLaunchPages) {
  for (bool en : {false, true}) {
    English lang(en);
    for (bool granted : {true, false}) {
      FDAWatcher fda([granted] { return granted; });
      Snapshot::active = true;  // the intro frozen at its screenshot time, pages without fades
      PremierLancement pages([] {}, &fda, nullptr, true);  // a system with the permission
      const QString base = QStringLiteral("first-launch-") + (granted ? QString() : QStringLiteral("noaccess-"));
      EXPECT_TRUE(painted(render(&pages, base + QStringLiteral("0") + suffix(en), QSize(1040, 700))));
      pages.introFinished();
      EXPECT_TRUE(painted(render(&pages, base + QStringLiteral("1") + suffix(en))));
      pages.next();
      EXPECT_TRUE(painted(render(&pages, base + QStringLiteral("2") + suffix(en))));
      EXPECT_EQ(pages.page(), 2);
      Snapshot::active = false;
    }
    // This system: the promise page is the last one.
    FDAWatcher fda([] { return true; });
    Snapshot::active = true;
    PremierLancement here([] {}, &fda);
    here.introFinished();
    EXPECT_TRUE(painted(render(&here, QStringLiteral("first-launch-here-1") + suffix(en), QSize(1040, 700))));
    Snapshot::active = false;
  }
}

TEST(OnboardingRender, WelcomeSteps) {
  for (bool en : {false, true}) {
    English lang(en);
    for (int step = 0; step < OnboardingView::stepCount; ++step) {
      FDAWatcher fda([] { return true; });
      OnboardingView v(step, [](bool) {}, &fda);
      EXPECT_TRUE(painted(render(&v, QStringLiteral("welcome-%1").arg(step) + suffix(en))));
    }
    FDAWatcher missing([] { return false; });
    OnboardingView v(3, [](bool) {}, &missing);
    EXPECT_TRUE(painted(render(&v, QStringLiteral("welcome-3-noaccess") + suffix(en))));
    v.hide();
    SettingsMockup mock(Palette::ink);
    EXPECT_TRUE(painted(render(&mock, QStringLiteral("mockup") + suffix(en), QSize(640, 300))));
    EXPECT_EQ(mock.height(), SettingsMockup::fixedHeight) << "the height stays whatever the room";
  }
}

TEST(OnboardingRender, SettingsTabs) {
  for (bool en : {false, true}) {
    English lang(en);
    for (SettingsTab t : SettingsTabs::all()) {
      SettingsView v(t);
      const QImage img = render(&v, QStringLiteral("settings-") + SettingsTabs::raw(t) + suffix(en));
      EXPECT_EQ(img.size(), QSize(1280, 1000));
      EXPECT_TRUE(painted(img));
    }
    // A machine with Flatpak and PackageKit, and a build that sets the vendor's addresses.
    SettingsFacts facts;
    facts.flatpak = true;
    facts.packages = SettingsFacts::Packages::packageKit;
    facts.vendor = {QStringLiteral("https://glimbo.test"), QStringLiteral("aide@glimbo.test"), QStringLiteral("bugs@glimbo.test")};
    for (SettingsTab t : {SettingsTab::updates, SettingsTab::about}) {
      SettingsView v(t, facts);
      EXPECT_TRUE(painted(render(&v, QStringLiteral("settings-") + SettingsTabs::raw(t) + QStringLiteral("-set") + suffix(en))));
    }
  }
}
