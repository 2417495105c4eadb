/*
 * Checks the shared store and the services begun at launch. The first test compares the store
 * reached from a background call with the one seen by the main thread; the second runs a table of
 * launch situations through AppServices::start and compares its trace counters and the real timers
 * with the expected numbers. Both work on process-wide objects, so the table resets the services
 * before each row and puts the mode, bundle answer and preference back at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include "Activity/ActivityModel.h"
#include "Apps/AppsModel.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/LaunchMode.h"
#include "Core/Prefs.h"
#include "App/Store.h"
#include "Files/FilesModel.h"
#include "Health/FullScan.h"
#include "MacInfo/MacInfoModel.h"
#include "MenuBar/Alerts.h"
#include "Platform/Platform.h"
#include "Privacy/PrivacyModel.h"
#include "Startup/StartupModel.h"

TEST(Store, OneInstanceWhoseModelsLiveOnTheMainThread) {
  // Reached first from a worker, as a background task may: the same store, models on the main thread.
  Store* fromWorker = QtConcurrent::run([] { return &Store::shared(); }).result();
  Store& s = Store::shared();
  EXPECT_EQ(fromWorker, &s);
  const QList<QObject*> models = {s.cleaner, s.apps, s.startup, s.files, s.mac,
                                  s.fullScan, s.activity, s.updates, s.privacy};
  for (QObject* m : models) {
    ASSERT_NE(m, nullptr);
    // A QObject belongs to the thread that creates it unless it is moved, so models built inside
    // the worker's call would have their queued slots and timers tied to that worker.
    EXPECT_EQ(m->thread(), qApp->thread()) << m->metaObject()->className();
  }
  // The set drops repeats, so two fields pointing at one model would make it smaller than the
  // list.
  EXPECT_EQ(QSet<QObject*>(models.begin(), models.end()).size(), models.size());
}

TEST(AppServices, StartsOncePerModeAndBundle) {
  struct Case {
    const char* name;
    LaunchMode::Kind mode;
    bool bundle;
    bool onboardingDone;
    int calls;
    AppServices::Trace expected;
  };
  // In the first row two calls leave 2 in the first counter and 1 in the other five: a repeated
  // start is counted but sets nothing up again.
  const QList<Case> cases = {
      {"twice in a normal run", LaunchMode::Normal, true, true, 2, {2, 1, 1, 1, 1, 1}},
      {"self-test: nothing at all", LaunchMode::Selftest, true, true, 1, {0, 0, 0, 0, 0, 0}},
      {"screenshots: nothing at all", LaunchMode::SnapshotDemo, true, true, 1, {0, 0, 0, 0, 0, 0}},
      {"outside a bundle: no prompt, no timers", LaunchMode::Normal, false, true, 1, {1, 1, 0, 0, 1, 0}},
      {"onboarding not done: no prompt, timers all the same", LaunchMode::Normal, true, false, 1, {1, 1, 1, 1, 1, 0}},
  };
  const LaunchMode before = LaunchMode::current();
  const bool onboardingBefore = Prefs::shared().onboardingDone();
  for (const Case& c : cases) {
    AppServices::resetForTesting();
    LaunchMode m;
    m.kind = c.mode;
    if (c.mode == LaunchMode::SnapshotDemo) m.folder = QStringLiteral("/tmp/shots");
    LaunchMode::setCurrentForTesting(m);
    Platform::setRunsFromBundleForTesting(c.bundle);
    Prefs::shared().setOnboardingDone(c.onboardingDone);
    for (int i = 0; i < c.calls; ++i) AppServices::start();

    const AppServices::Trace& t = AppServices::trace();
    EXPECT_EQ(t.wakes, c.expected.wakes) << c.name;
    EXPECT_EQ(t.agentScans, c.expected.agentScans) << c.name;
    EXPECT_EQ(t.alertTimers, c.expected.alertTimers) << c.name;
    EXPECT_EQ(t.rescanTimers, c.expected.rescanTimers) << c.name;
    EXPECT_EQ(t.historyStarts, c.expected.historyStarts) << c.name;
    EXPECT_EQ(t.notificationRequests, c.expected.notificationRequests) << c.name;

    // The timers themselves: one of each, repeating, at their intervals.
    QTimer* alerts = Alerts::shared().timer;
    // The search covers everything below qApp, so a rescan timer left by the previous row would be
    // counted here; the rows expecting 0 rely on the reset having removed it.
    const auto rescans = qApp->findChildren<QTimer*>(QStringLiteral("agentRescan"));
    EXPECT_EQ(rescans.size(), c.expected.rescanTimers) << c.name;
    if (c.expected.alertTimers) {
      ASSERT_NE(alerts, nullptr) << c.name;
      EXPECT_TRUE(alerts->isActive() && !alerts->isSingleShot()) << c.name;
      EXPECT_EQ(alerts->interval(), 30'000) << c.name;
      ASSERT_EQ(rescans.size(), 1) << c.name;
      EXPECT_TRUE(rescans.first()->isActive() && !rescans.first()->isSingleShot()) << c.name;
      EXPECT_EQ(rescans.first()->interval(), 300'000) << c.name;
    } else {
      EXPECT_EQ(alerts, nullptr) << c.name;
    }
    // The queued agent scan runs once the start has returned.
    QCoreApplication::processEvents();
  }
  // Later tests in the same process would otherwise inherit the last row's services, mode and
  // preference.
  AppServices::resetForTesting();
  LaunchMode::setCurrentForTesting(before);
  Platform::setRunsFromBundleForTesting(std::nullopt);
  Prefs::shared().setOnboardingDone(onboardingBefore);
}
