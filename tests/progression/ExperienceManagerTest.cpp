/*
 * Drives the experience display frame by frame over a stored profile and checks the labels, the
 * fill bar, the rank notice, the log and the exact writes. Level n costs n * 50 + 50; the check
 * carries stored experience into levels, saves them, and then records a newly reached rank under
 * the rank's own name. Tests of the arithmetic call the carry-over directly and compare it with a
 * plain loop.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "progression/ExperienceManager.h"
#include "support/ProgressionFixture.h"

using fixture::Runner;

namespace {

/// The experience display with its labels, bar and a hidden rank notice.
struct Display {
  Runner r;
  ExperienceManager* xp = nullptr;
  mt::Object* notice = nullptr;

  /// Builds the display over a profile holding `storedXp` at `level` (the first frame runs).
  Display(int storedXp, int level) {
    // Values equal to the defaults, 0 and 1, are left out, so a fresh profile has no such key at
    // all.
    if (storedXp != 0) r.preset("Xp", storedXp);
    if (level != 1) r.preset("XpLevel", level);
    mt::Scene& s = r.scene();
    mt::Scene::BuildScope scope(s);
    mt::Object& root = s.create("Experience");
    xp = &root.add<ExperienceManager>();
    xp->xpText = fixture::text(s, root, "xp");
    xp->xpNeededText = fixture::text(s, root, "needed");
    xp->xpLevelText = fixture::text(s, root, "rank");
    xp->xpFillBar = mt::Ref<mt::Image>(fixture::element(s, root, "bar").add<mt::Image>());
    xp->RankAchieved = fixture::hidden(s, root, "rank notice");
    notice = xp->RankAchieved.get();
  }
  // The constructor runs no frame itself, so a test can preset further keys, such as an already
  // reached rank, before this frame shows the result.
  void open() { r.runner.runFrames(1); }
  float fill() const { return xp->xpFillBar->fillAmount; }
};

}  // namespace

TEST(Experience, FreshProfileIsUnrankedWithAnEmptyBarAndRecordsNothing) {
  Display d(0, 1);
  d.open();
  EXPECT_EQ(d.xp->xpText->text, "0");
  EXPECT_EQ(d.xp->xpNeededText->text, "100");
  EXPECT_EQ(d.xp->xpLevelText->text, "Unranked");
  EXPECT_EQ(d.r.log().back(), "Unranked");
  EXPECT_TRUE(d.r.store->journal.empty());
  EXPECT_FALSE(d.notice->activeSelf());
  // Target 0: the routine only waits 0.2 s and ends with the bar still empty.
  d.r.runner.runFor(0.25);
  EXPECT_FALSE(d.xp->isFilling());
  EXPECT_EQ(d.fill(), 0.f);
}

TEST(Experience, StoredExperienceBecomesLevelsAndNamesTheRank) {
  struct Case {
    int storedXp, level;
    int wantLevel, wantXp;
    const char* rank;
    bool recorded;
  };
  // 250 at level 1 pays 100 for level 2 and 150 for level 3, leaving 0; 99 falls one short of the
  // first. 0 at level 9 shows that a rank not yet recorded is recorded without a level-up. 1150 at
  // level 22 pays exactly its way to 23, which has no rank name, so no notice appears.
  for (Case c : {Case{250, 1, 3, 0, "Bronze 2", true}, Case{100, 1, 2, 0, "Bronze 1", true},
                 Case{99, 1, 1, 99, "Unranked", false}, Case{0, 9, 9, 0, "Silver 4", true},
                 Case{40, 22, 22, 40, "Challenger 1", true}, Case{1150, 22, 23, 0, "", false},
                 Case{0, 30, 30, 0, "", false}, Case{0, 0, 0, 0, "", false}}) {
    Display d(c.storedXp, c.level);
    d.open();
    std::string where = std::to_string(c.storedXp) + " xp at level " + std::to_string(c.level);
    EXPECT_EQ(d.xp->x, c.wantLevel) << where;
    EXPECT_EQ(d.xp->xp, c.wantXp) << where;
    EXPECT_EQ(d.xp->xpNeeded, c.wantLevel * 50 + 50) << where;
    EXPECT_EQ(d.xp->xpLevelText->text, c.rank) << where;
    EXPECT_EQ(d.xp->xpText->text, std::to_string(c.wantXp)) << where;
    EXPECT_EQ(d.r.log().back(), c.rank) << where;  // an empty line for a level off the ladder
    EXPECT_EQ(d.notice->activeSelf(), c.recorded) << where;
    // The case that levels up without reaching a named rank matches neither branch: its new level
    // is written, but there is no rank to record.
    if (c.recorded) {
      EXPECT_EQ(d.r.read(c.rank, 0), 2) << where;
    } else if (c.wantLevel == c.level) {
      EXPECT_TRUE(d.r.store->journal.empty()) << where;  // no level-up, no rank key
    }
  }
}

TEST(Experience, TwoLevelUpsInOneCheckAreSavedOnceAndRecordOnlyTheRankReached) {
  Display d(250, 1);
  d.open();
  // One save covers the level and experience together, then the rank gets a save of its own. Level
  // 2 is never written and Bronze 1 stays unrecorded.
  EXPECT_EQ(d.r.store->journal,
            (std::vector<std::string>{"XpLevel=3", "Xp=0", "save", "Bronze 2=2", "save"}));
  EXPECT_EQ(d.r.read("Bronze 1", 0), 0);
}

namespace {

/// The carry-over one level-up at a time, in 64 bits (for levels and experience small enough
/// that it ends soon).
ExperienceManager::Standing carriedStepByStep(int64_t level, int64_t xp) {
  // Below level -1 the cost is negative, so a pass adds experience, and at -1 it is 0. From level
  // -60 the climb gains 88,500, which on top of 2,147,483,647 no longer fits 32 bits.
  while (xp >= level * 50 + 50) {
    xp -= level * 50 + 50;
    ++level;
  }
  return {int(level), int(xp)};
}

}  // namespace

TEST(Experience, CarryOverInOneGoMatchesLevellingUpOneLevelAtATime) {
  for (int level : {-60, -7, -2, -1, 0, 1, 2, 5, 22, 23, 40, 9000})
    for (int xp : {-100000, -3000, -50, -1, 0, 1, 99, 100, 101, 250, 1149, 1150, 5000, 987654, 2147483647}) {
      auto want = carriedStepByStep(level, xp);
      auto got = ExperienceManager::carryOver(level, xp);
      EXPECT_EQ(got.level, want.level) << xp << " xp at level " << level;
      EXPECT_EQ(got.xp, want.xp) << xp << " xp at level " << level;
    }
}

TEST(Experience, StoredValuesAtTheIntegerLimitsStopThereAndAreSavedOnce) {
  struct Case {
    int storedXp, level;
    int wantLevel, wantXp, wantNeeded;
  };
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  // 9,266 level-ups from level 1 cost 2,147,163,850 of the 2,147,483,647.
  for (Case c :
       {Case{kMax, 1, 9267, 319797, 463400}, Case{0, kMax, kMax, 0, kMax}, Case{kMax, kMax, kMax, kMax, kMax},
        Case{kMax, kMax - 1, kMax - 1, kMax, kMax}, Case{kMin, 1, 1, kMin, 100}}) {
    Display d(c.storedXp, c.level);
    d.open();
    std::string where = std::to_string(c.storedXp) + " xp at level " + std::to_string(c.level);
    EXPECT_EQ(d.xp->x, c.wantLevel) << where;
    EXPECT_EQ(d.xp->xp, c.wantXp) << where;
    // The shown cost is capped at kMax. At level kMax - 1 the stored kMax equals that capped
    // figure, yet no level is gained because the true cost is far larger.
    EXPECT_EQ(d.xp->xpNeeded, c.wantNeeded) << where;
    EXPECT_EQ(d.xp->xpNeededText->text, std::to_string(c.wantNeeded)) << where;
    long saves = std::count(d.r.store->journal.begin(), d.r.store->journal.end(), "save");
    EXPECT_LE(saves, 1) << where << ": one commit for the whole carry-over";
    EXPECT_EQ(d.r.read("XpLevel", 1), c.wantLevel) << where;
  }
  // However low or high the stored pair, a second check finds nothing left to carry.
  for (int level : {kMin, kMin + 1, -1000000, kMax})
    for (int xp : {kMin, 0, kMax}) {
      auto once = ExperienceManager::carryOver(level, xp);
      auto twice = ExperienceManager::carryOver(once.level, once.xp);
      EXPECT_EQ(twice.level, once.level) << xp << " xp at level " << level;
      EXPECT_EQ(twice.xp, once.xp) << xp << " xp at level " << level;
    }
}

TEST(Experience, ARankAlreadyReachedShowsNoNoticeButIsStillNamedAndLogged) {
  Display d(0, 5);
  d.r.preset("Bronze 4", 1);  // any value above 0 counts as reached
  d.open();
  EXPECT_EQ(d.xp->xpLevelText->text, "Bronze 4");
  EXPECT_EQ(d.r.log().back(), "Bronze 4");
  EXPECT_FALSE(d.notice->activeSelf());
  EXPECT_TRUE(d.r.store->journal.empty());
}

TEST(Experience, TheBarRisesAHundredthPerFrameAndStopsAtTheFirstStepPastTheTarget) {
  Display d(140, 2);
  d.open();
  d.r.runner.runFrames(10);
  float early = d.fill();
  d.r.runner.runFrames(10);
  // Two readings are compared so that the exact frame at which the bar began to rise doesn't
  // matter.
  EXPECT_NEAR(d.fill() - early, 0.10f, 1e-4f);
  float target = 140.f / 150.f;
  ASSERT_TRUE(d.xp->isFilling());
  d.r.runner.runFor(2.0);
  EXPECT_FALSE(d.xp->isFilling());
  // The target is about 0.9333, so steps of 0.01 end at about 0.94, less than one step beyond.
  EXPECT_GE(d.fill(), target);
  EXPECT_LT(d.fill(), target + 0.01f);
}
