/*
 * Checks the screen identifiers, their grouping and their titles against fixed tables. Raw strings
 * are turned into enum values and back, then the lists of screens per group are compared with the
 * lookup from screen to group. The title test flips I18n::english between reads. That flag is
 * global state, so the test leaves it false for whatever runs next in the process.
 */
#include <gtest/gtest.h>

#include "Core/I18n.h"
#include "Core/Sections.h"

namespace {

TEST(Sections, RawValuesRoundTripExactly) {
  for (Section s : Sections::all()) EXPECT_EQ(Sections::fromRaw(Sections::raw(s)), s);
  struct Case {
    const char* raw;
    std::optional<Section> expected;
  };
  // Matching is exact: "Activite" fails on its capital and "dashboard " on its trailing space.
  // "activite" and "activity" differ by one letter yet name two screens; the round trip above
  // would still pass if both directions swapped them.
  const Case cases[] = {
      {"activite", Section::activite}, {"activity", Section::activity}, {"carte", Section::carte},
      {"Activite", std::nullopt},      {"Dashboard", std::nullopt},     {"", std::nullopt},
      {"dashboard ", std::nullopt},    {"journal", Section::journal},
  };
  for (const auto& c : cases) EXPECT_EQ(Sections::fromRaw(QString::fromUtf8(c.raw)), c.expected) << c.raw;
}

}  // namespace

namespace {

TEST(Rubriques, EveryScreenBelongsToTheGroupOfTheTable) {
  const std::pair<Section, Rubrique> cases[] = {
      {Section::dashboard, Rubrique::optimiser}, {Section::activity, Rubrique::vitesse},
      {Section::startup, Rubrique::vitesse},     {Section::about, Rubrique::vitesse},
      {Section::cleanup, Rubrique::espace},      {Section::files, Rubrique::espace},
      {Section::carte, Rubrique::espace},        {Section::apps, Rubrique::applications},
      {Section::updates, Rubrique::applications}, {Section::privacy, Rubrique::prive},
      {Section::activite, Rubrique::activite},   {Section::journal, Rubrique::activite},
  };
  for (const auto& [section, group] : cases) EXPECT_EQ(Rubriques::de(section), group) << Sections::raw(section).toStdString();
  // Each screen sits in exactly one group, so a click on a group always lands on one of its own screens.
  QList<Section> seen;
  for (Rubrique r : Rubriques::all()) {
    ASSERT_FALSE(Rubriques::ecrans(r).isEmpty());
    seen += Rubriques::ecrans(r);
  }
  // Sorting drops the order but keeps duplicates, so a screen listed in two groups fails the
  // comparison just as a forgotten one does.
  std::sort(seen.begin(), seen.end());
  QList<Section> all = Sections::all();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(seen, all);
  // These two lists are compared unsorted, so the order of screens inside a group counts too.
  EXPECT_EQ(Rubriques::ecrans(Rubrique::activite), (QList<Section>{Section::activite, Section::journal}));
  EXPECT_EQ(Rubriques::ecrans(Rubrique::vitesse), (QList<Section>{Section::activity, Section::startup, Section::about}));
}

TEST(Sections, TitlesFollowTheLanguageAndFallBackToFrench) {
  I18n::english = false;
  EXPECT_EQ(Sections::title(Section::activity), QStringLiteral("Pourquoi ça rame"));
  EXPECT_EQ(Sections::title(Section::activite), QStringLiteral("Bilan"));
  EXPECT_EQ(Rubriques::titre(Rubrique::prive), QStringLiteral("Vie privée"));
  I18n::english = true;
  for (Section s : Sections::all()) {
    // Read at each call: with English on, a title is its English entry, or the French text when none.
    const QString shown = Sections::title(s);
    // The French title is the key of the English table, so the flag goes down to read it and back
    // up before the next screen's title.
    I18n::english = false;
    const QString french = Sections::title(s);
    EXPECT_EQ(shown, I18n::en().value(french, french)) << french.toStdString();
    I18n::english = true;
  }
  I18n::english = false;
}

}  // namespace
