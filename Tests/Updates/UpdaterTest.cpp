/*
 * Checks that the updater's two preferences are read from QSettings, fall back to defaults on
 * unusable values and are written back, and that command-line flags are recognised as a developer
 * run. Each updater comes from createForTesting(), which here can check nothing. The settings
 * store is shared by the whole process, so each case clears both keys before writing its own.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <memory>

#include "Updates/Updater.h"

namespace {

TEST(UpdatesSelfUpdater, SettingsReadTolerantlyAndAreWritten) {
  struct Case {
    QVariant checks, installs;
    bool expectChecks, expectInstalls;
  };
  // The defaults are to check but not to install. The texts "false" and "true" count as Booleans,
  // because some settings formats give stored values back as text.
  const Case cases[] = {
      {QVariant(), QVariant(), true, false},
      {QVariant(false), QVariant(true), false, true},
      {QVariant(QStringLiteral("false")), QVariant(QStringLiteral("true")), false, true},
      {QVariant(QStringLiteral("yes")), QVariant(7), true, false},  // not Booleans: defaults apply
  };
  for (const Case& c : cases) {
    QSettings s;
    s.remove(Updater::checksKey());
    s.remove(Updater::installsKey());
    // An invalid QVariant stands for a key never written, so it must stay absent instead of being
    // stored.
    if (c.checks.isValid()) s.setValue(Updater::checksKey(), c.checks);
    if (c.installs.isValid()) s.setValue(Updater::installsKey(), c.installs);
    s.sync();
    std::unique_ptr<Updater> u(Updater::createForTesting());
    EXPECT_EQ(u->automaticallyChecks(), c.expectChecks);
    EXPECT_EQ(u->automaticallyInstalls(), c.expectInstalls);
    // Inert here: nothing can be checked and nothing newer is known.
    EXPECT_FALSE(u->canCheckForUpdates);
    EXPECT_FALSE(u->lastCheck);
    EXPECT_TRUE(u->nouvelleVersion.isEmpty());
  }
  // The store still holds the unusable values of the last case, so the setters have to replace
  // them.
  std::unique_ptr<Updater> u(Updater::createForTesting());
  u->setAutomaticallyChecks(false);
  u->setAutomaticallyInstalls(true);
  // A second instance shares no members with the first, so it can know the new values only through
  // the settings.
  std::unique_ptr<Updater> again(Updater::createForTesting());
  EXPECT_FALSE(again->automaticallyChecks());
  EXPECT_TRUE(again->automaticallyInstalls());
  u->checkForUpdates();  // does nothing, and does not crash without a framework
  u->setNouvelleVersion(QStringLiteral("1.1"));
  EXPECT_EQ(u->nouvelleVersion, QStringLiteral("1.1"));
}

TEST(UpdatesSelfUpdater, DeveloperFlagsMatchExactly) {
  // A flag counts in any position, even first, but only as a whole argument in lower case:
  // "--selftest=1" and "--SNAPSHOT" do not match.
  const std::pair<QStringList, bool> cases[] = {
      {{QStringLiteral("/usr/bin/glimbo")}, false},
      {{QStringLiteral("/usr/bin/glimbo"), QStringLiteral("--snapshot-demo"), QStringLiteral("/tmp/out")}, true},
      {{QStringLiteral("/usr/bin/glimbo"), QStringLiteral("--selftest=1")}, false},
      {{QStringLiteral("--missing-translations")}, true},
      {{QStringLiteral("glimbo"), QStringLiteral("--SNAPSHOT")}, false},
      {{QStringLiteral("glimbo"), QStringLiteral("--snapshot")}, true},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(Updater::isDeveloperRun(args), expected) << args.join(u' ').toStdString();
}

}  // namespace
