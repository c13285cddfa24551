/*
 * Checks the typed profile keys against a runner's in-memory preferences: what they read before a
 * write and what they read after one. The keys are given no store, so each test builds its
 * HeadlessRunner first and thereby starts with no stored values.
 */
#include <gtest/gtest.h>

#include "platform/core/HeadlessRunner.h"
#include "progression/Profile.h"

using namespace mt;

TEST(Profile, FreshStoreReadsEveryKeyAsItsDefault) {
  HeadlessRunner runner;  // a fresh in-memory store
  struct Case {
    profile::IntKey key;
    int expected;
  };
  for (Case c : {Case{profile::coins, 100}, Case{profile::Xp, 0}, Case{profile::XpLevel, 1},
                 Case{profile::Best, 0}, Case{profile::speedbottles, 3}, Case{profile::dmgbottles, 3},
                 Case{profile::FirstTime, 0}, Case{profile::Hint, 0}, Case{profile::selectedSkin, 0}})
    EXPECT_EQ(c.key.read(), c.expected) << c.key.key;
  EXPECT_EQ(profile::PlayerName.read(), "You");
  for (int skin : {0, 3, 4, 11}) EXPECT_EQ(profile::skinKey(skin).read(), 0) << skin;
  for (const char* rank : profile::kRankNames) EXPECT_EQ(profile::rankKey(rank).read(), 0) << rank;
}

// An empty name and zero coins are stored values, so they must not fall back to "You" and 100.
TEST(Profile, WrittenValuesReadBackAndTheDefaultOnlyFillsAnAbsentKey) {
  HeadlessRunner runner;
  profile::PlayerName.write("");
  profile::coins.write(0);
  profile::skinKey(4).write(1);
  profile::rankKey("Gold 3").write(1);
  profile::save();
  EXPECT_EQ(profile::PlayerName.read(), "");
  EXPECT_EQ(profile::coins.read(), 0);
  // Reads past the typed key to pin the stored name: skin 4 lives under "u4".
  EXPECT_EQ(runner.runtime().prefs().getInt("u4", 0), 1);
  EXPECT_TRUE(profile::isSet(profile::rankKey("Gold 3").read()));  // 1 counts as reached, as 2 does
  EXPECT_FALSE(profile::isSet(profile::rankKey("Gold 4").read()));
  EXPECT_EQ(profile::skinKey(10).key, "u10");
  // The four writes above must add no save of their own; only the profile::save() call counts.
  EXPECT_EQ(static_cast<MemoryPreferenceStore&>(runner.runtime().prefs()).saves, 1);
}
