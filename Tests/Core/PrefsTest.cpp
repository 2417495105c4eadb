/*
 * Checks the preferences object against the QSettings store behind it: the defaults, the reading
 * of values stored in other types, and a setter that writes, signals once and survives a reload.
 * All tests share the one object from Prefs::shared(), so the fixture removes the stored keys and
 * then reloads it, in that order, around each test.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

#include "Core/Prefs.h"

namespace {
// Starts each test from empty stored preferences and leaves none behind.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    MainWindowOpener::open = nullptr;
  }
  // A key absent from this list would carry its value into the next test, so a newly tested
  // preference must be added here.
  static void clear() {
    QSettings s;
    for (const char* k : {"onboardingDone", "showMenuBar", "alertMemory", "alertDisk", "alertRestart", "alertHeat"})
      s.remove(QString::fromLatin1(k));
    s.sync();
    Prefs::shared().reload();
  }
};
}  // namespace

TEST_F(PrefsTest, DefaultsWhenNothingIsStored) {
  const Prefs& p = Prefs::shared();
  EXPECT_FALSE(p.onboardingDone());
  EXPECT_TRUE(p.showMenuBar());
  EXPECT_TRUE(p.alertMemory());
  EXPECT_TRUE(p.alertDisk());
  EXPECT_TRUE(p.alertRestart());
  EXPECT_TRUE(p.alertHeat());
  EXPECT_FALSE(p.showOnboarding());
  EXPECT_EQ(p.onboardingStartStep(), 0);
}

TEST_F(PrefsTest, ReadsTolerantOfTheStoredForm) {
  struct Case {
    const char* name;
    QVariant stored;
    bool fallback;
    bool expected;
  };
  // Only a real boolean or the exact texts "true" and "false" override the fallback. The number 0
  // with fallback true gives true, where QVariant::toBool would give false.
  const QList<Case> cases = {
      {"a boolean", QVariant(false), true, false},
      {"the text form of a boolean", QVariant(QStringLiteral("false")), true, false},
      {"the text form of true", QVariant(QStringLiteral("true")), false, true},
      {"another text", QVariant(QStringLiteral("bonjour")), true, true},
      {"a text in other letters", QVariant(QStringLiteral("FALSE")), true, true},
      {"a number", QVariant(0), true, true},
      {"a list", QVariant(QStringList{"false"}), true, true},
  };
  for (const Case& c : cases) {
    QSettings().setValue(QStringLiteral("showMenuBar"), c.stored);
    EXPECT_EQ(Prefs::readFlag(QStringLiteral("showMenuBar"), c.fallback), c.expected) << c.name;
  }
}

TEST_F(PrefsTest, SettingWritesAtOnceAndSurvivesTheFile) {
  Prefs& p = Prefs::shared();
  int published = 0;
  // Starts as the opposite of the expected value, so a false afterwards shows that the slot ran
  // and that the new value was already in place when the signal came.
  bool seen = true;
  const auto c = QObject::connect(&p, &Prefs::changed, [&] {
    ++published;
    seen = p.alertDisk();
  });
  p.setAlertDisk(false);
  // The lambda refers to locals of this test, while the shared object outlives them.
  QObject::disconnect(c);
  EXPECT_EQ(published, 1);
  EXPECT_FALSE(seen);
  const QVariant stored = QSettings().value(QStringLiteral("alertDisk"));
  EXPECT_EQ(stored.typeId(), QMetaType::Bool);
  EXPECT_FALSE(stored.toBool());
  p.setOnboardingDone(true);
  // Through the settings file and back, as the next launch reads it.
  QSettings().sync();
  p.reload();
  EXPECT_FALSE(p.alertDisk());
  EXPECT_TRUE(p.onboardingDone());
  EXPECT_TRUE(p.alertHeat());
}
