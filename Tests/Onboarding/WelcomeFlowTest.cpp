// The welcome flow: its step order, forward buttons, skip, and the watcher only on the access step.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Core/Disk.h"
#include "Core/FDAWatcher.h"
#include "Core/Permissions.h"
#include "Kit/Theme.h"
#include "Onboarding/AppRelauncher.h"
#include "Onboarding/OnboardingView.h"
#include "OnboardingSupport.h"
#include "Platform/Platform.h"

using namespace onbfx;
using Kind = OnboardingView::Forward::Kind;

// Checks the onboarding steps 0 to 6, first through the static forward() table, then by clicking
// through real views. In the table, access changes the button only at step 3 and notifications
// only at step 4: without them it becomes secondary, but it still leads on. The watchers take a
// lambda as their probe, so a test decides whether access is granted. The launch step works on the
// real autostart file, and the relaunch test runs a real script.
TEST(WelcomeFlow, ForwardButtonTable) {
  struct Case {
    int step;
    bool access, notif;
    Kind kind;
    const char* title;
  } cases[] = {
      {0, false, false, Kind::primary, "Continuer"},   {2, true, true, Kind::primary, "Continuer"},
      {3, true, false, Kind::primary, "Continuer"},    {3, false, true, Kind::secondary, "Plus tard"},
      {4, true, false, Kind::secondary, "Continuer"},  {4, true, true, Kind::primary, "Continuer"},
      {5, false, false, Kind::primary, "Continuer"},   {6, true, true, Kind::none, ""},
  };
  for (const Case& c : cases) {
    const auto f = OnboardingView::forward(c.step, c.access, c.notif);
    EXPECT_EQ(f.kind, c.kind) << c.step;
    EXPECT_EQ(f.title, QString::fromUtf8(c.title)) << c.step;
  }
}

TEST(WelcomeFlow, WalksForwardAndBackAndReports) {
  FDAWatcher fda([] { return true; });
  QList<bool> reports;
  // The bool tells how the flow was left: false for skipping, true for asking for the analysis.
  OnboardingView v(0, [&reports](bool analyse) { reports << analyse; }, &fda);
  render(&v, QString());
  EXPECT_EQ(find(&v, "flowBack"), nullptr) << "no way back from the first step";
  // This walk goes through step 3 as well, which shownSteps() leaves out on a system without the
  // permission.
  for (int want = 1; want <= 6; ++want) {
    ASSERT_TRUE(click(&v, "flowForward")) << want;
    EXPECT_EQ(v.step(), want);
  }
  EXPECT_EQ(find(&v, "flowForward"), nullptr);
  EXPECT_EQ(find(&v, "flowSkip"), nullptr) << "the last step cannot be skipped";
  ASSERT_TRUE(click(&v, "flowBack"));
  EXPECT_EQ(v.step(), 5);
  // Skipping reports false but does not move the view, so it is still on step 5. That is why
  // flowForward can be clicked next to reach step 6, where flowAnalyse reports true.
  ASSERT_TRUE(click(&v, "flowSkip"));
  ASSERT_TRUE(click(&v, "flowForward"));
  ASSERT_TRUE(click(&v, "flowAnalyse"));
  EXPECT_EQ(reports, (QList<bool>{false, true}));
  EXPECT_EQ(v.step(), 6) << "the flow never closes itself";
}

// Without a full-disk-access setting the flow shows six steps: six dots, the one after the
// introduction's third being the fourth.
TEST(WelcomeFlow, DotsCountTheStepsShown) {
  ASSERT_FALSE(Disk::hasFullDiskAccessPermission());
  EXPECT_EQ(OnboardingView::shownSteps(), (QList<int>{0, 1, 2, 4, 5, 6}));
  OnboardingView v(4, [](bool) {});
  render(&v, QString());
  QWidget* dots = find<QWidget>(&v, "stepDots");
  ASSERT_NE(dots, nullptr);
  // One current dot 22 wide, five small ones of 8 and five gaps of 6: 22 + 40 + 30 = 92.
  EXPECT_EQ(dots->width(), 22 + 5 * 8 + 5 * 6);
  const QImage picture = dots->grab().toImage();
  // The wide current dot is the fourth: three small dots and their gaps before it.
  const int x = 3 * (8 + 6) + 11;
  // The grabbed picture may have more pixels than the widget has units. Scaling by the two widths
  // corrects this: at a ratio of 2, x = 53 reads pixel 106 of 184.
  EXPECT_EQ(picture.pixelColor(x * picture.width() / dots->width(), picture.height() / 2), Palette::sakura);
}

TEST(WelcomeFlow, WatcherPollsOnlyOnTheAccessStep) {
  bool access = false;
  // The probe reads `access` by reference, so changing the variable later changes what the next
  // poll finds.
  FDAWatcher fda([&access] { return access; });
  OnboardingView v(2, [](bool) {}, &fda);
  render(&v, QString());
  EXPECT_FALSE(fda.polling());
  click(&v, "flowForward");
  ASSERT_EQ(v.step(), 3);
  EXPECT_TRUE(fda.polling());
  EXPECT_NE(find<QWidget>(&v, "flowHelpBox"), nullptr);
  EXPECT_NE(find(&v, "flowRelaunch"), nullptr);
  // The button on screen must carry the title forward() gives, which without access is the one for
  // putting the step off.
  EXPECT_EQ(OnboardingView::forward(3, false, false).title, find(&v, "flowForward")->text());
  click(&v, "flowForward");
  EXPECT_FALSE(fda.polling()) << "leaving the access step stops the polling";
  click(&v, "flowBack");
  EXPECT_TRUE(fda.polling()) << "coming back starts it again";
  // Access turned on: the step changes by itself.
  access = true;
  // Polling by hand avoids waiting for the watcher's own timer.
  fda.poll();
  settle();
  EXPECT_NE(find<QWidget>(&v, "flowAccessGranted"), nullptr);
  EXPECT_EQ(find<QWidget>(&v, "flowHelpBox"), nullptr);
  // The view is still on the access step here, so hiding it must be enough for no polling to go
  // on.
  v.hide();
  EXPECT_FALSE(fda.polling());
}

TEST(WelcomeFlow, LaunchStepWritesAndRemovesTheAutostartEntry) {
  FDAWatcher fda([] { return true; });
  QFile::remove(Platform::autostartFile());
  // The shared status is read again after the file is removed; otherwise the step could start from
  // what an earlier test left.
  LaunchAtLogin::shared().refresh();
  OnboardingView v(5, [](bool) {}, &fda);
  render(&v, QString());
  ASSERT_TRUE(click(&v, "flowLaunchToggle"));
  EXPECT_TRUE(QFileInfo::exists(Platform::autostartFile()));
  EXPECT_EQ(LaunchAtLogin::shared().status(), LaunchAtLogin::Status::enabled);
  EXPECT_TRUE(texts(&v).contains(L("Activé : Glimbo s'ouvre quand tu allumes ton Mac.")));
  ASSERT_TRUE(click(&v, "flowLaunchToggle"));
  EXPECT_FALSE(QFileInfo::exists(Platform::autostartFile()));

  // Refused: the note and the reassurance line; the flow goes on.
  Platform::setRunsFromBundleForTesting(false);
  LaunchAtLogin::shared().refresh();
  settle();
  // The click itself succeeds even though the system refuses; the refusal appears as a note, and
  // the forward button must still work.
  ASSERT_TRUE(click(&v, "flowLaunchToggle"));
  EXPECT_NE(find<QWidget>(&v, "flowLaunchError"), nullptr);
  EXPECT_TRUE(texts(&v).contains(L("Pas grave : tu peux continuer, tout le reste fonctionne.")));
  EXPECT_TRUE(click(&v, "flowForward"));
  Platform::setRunsFromBundleForTesting(std::nullopt);
  LaunchAtLogin::shared().set(false);
}

// The relaunch's child reopens the same program with the same arguments, whatever they hold.
TEST(WelcomeFlow, RelaunchCommandKeepsEveryCharacter) {
  QTemporaryDir dir;
  // The file name holds spaces, both kinds of quotes, a dollar sign and backticks, so an unquoted
  // pass through a shell would change it.
  const QString exe = dir.path() + QStringLiteral("/a \"b\" $HOME `x` 'c'.sh");
  QFile f(exe);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script prints its own path and each argument followed by a bar, which makes argument
  // boundaries and empty arguments visible.
  f.write("#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s|' \"$a\"; done\n");
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QStringList args = {QStringLiteral("--lang"), QStringLiteral("$(touch x); \"q\""), QString()};
  const AppRelauncher::Command c = AppRelauncher::command(exe, args);
  const Platform::RunResult r = Platform::run(c.program, c.arguments, 10'000);
  ASSERT_TRUE(r.started);
  // The last argument is empty, so the expected output ends with two bars: one closes the argument
  // before it, the other closes the empty one.
  EXPECT_EQ(QString::fromUtf8(r.out), exe + u'|' + args.join(u'|') + u'|');
  // If the command substitution in the second argument had run, it would have created this file in
  // the working folder.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
}
