/*
 * Checks how the manager ranks its score list and how FindPositions turns that ranking into label
 * rows, a crown and the player's place. Each scenario builds its own match with a chosen number of
 * rows, writes points straight into the score list, then calls the ranking directly and reads the
 * labels back. The match is never started, so the manager's periodic refresh does not replace
 * those points. An animal has the same index in the helper's vector and in the score list, which
 * is how crowns and colours are matched to rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MatchFixture.h"

using namespace mt;
using fixture::Match;

namespace {

/// A match whose first frame has run, with opponents of the given points joined after the
/// player; the player has `playerPoints`.
struct Standings {
  Match f;
  std::vector<xpAnimal*> animals;  // the player first, then the opponents
  // The name preference is stored before the first frame, which reads it. The points come after,
  // because that frame creates the player's entry at index 0.
  Standings(int rows, int playerPoints, const std::vector<int>& opponentPoints)
      : f(fixture::kExactFrame, 7, rows) {
    f.runner.runtime().prefs().setString("PlayerName", "Ada");
    f.firstFrame();
    animals.push_back(&f.player());
    f.m().scoreList[0].points = playerPoints;
    for (size_t i = 0; i < opponentPoints.size(); ++i) {
      std::string name = "Opp" + std::to_string(i);
      xpAnimal& a = fixture::makeAnimal(f.runner.scene(), name, "Enemy");
      a._name = name;
      // The red part differs for each opponent (0.1 for Opp0, 0.2 for Opp1), so a row painted in
      // another opponent's colour fails the comparison.
      a._myColor = Color{0.1f * float(i + 1), 0.5f, 0.2f, 1};
      f.m().scoreList.emplace_back(Ref<Object>(a.object()), name, opponentPoints[i]);
      animals.push_back(&a);
    }
    f.runner.runFrames(1);  // the opponents' first frames (crowns hidden)
  }
  Manager& m() { return f.m(); }
  // Counts over all animals, so a crown left on a former leader shows up as well as a missing one.
  int crowns() {
    int n = 0;
    for (xpAnimal* a : animals) n += a->_crown->activeSelf() ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(Standings, SortByPointsPutsMorePointsFirst) {
  // The entries hold empty object references, so the comparison must work from the points alone.
  Manager::Scores few(Ref<Object>(), "few", 3), many(Ref<Object>(), "many", 5),
      same(Ref<Object>(), "same", 5);
  EXPECT_EQ(Manager::SortByPoints(many, few), -1);  // negative: the first argument comes first
  EXPECT_EQ(Manager::SortByPoints(few, many), 1);
  EXPECT_EQ(Manager::SortByPoints(many, same), 0);
}

TEST(Standings, EqualPointsRankInSpawnOrderWithThePlayerFirst) {
  struct Case {
    const char* name;
    int player;
    std::vector<int> opponents;
    std::vector<std::string> expected;  // the ranked names
  };
  std::vector<std::string> crowd;  // 39 opponents on one score: more than a short sort's cut-off
  for (int i = 0; i < 39; ++i) crowd.push_back("Opp" + std::to_string(i));
  std::vector<std::string> crowdAfterPlayer = crowd;
  crowdAfterPlayer.insert(crowdAfterPlayer.begin(), "Player");
  const Case cases[] = {
      {"all level", 5, {5, 5, 5}, {"Player", "Opp0", "Opp1", "Opp2"}},
      {"ties above and below", 3, {9, 1, 9, 3}, {"Opp0", "Opp2", "Player", "Opp3", "Opp1"}},
      {"a crowd on one score", 0, std::vector<int>(39, 0), crowdAfterPlayer},
  };
  // In the second case the points 3, 9, 1, 9, 3 rank as 9, 9, 3, 3, 1: Opp0 stays ahead of Opp2,
  // and the player ahead of Opp3, by list order.
  for (const Case& c : cases) {
    Standings s(3, c.player, c.opponents);
    std::vector<std::string> names;
    for (const Manager::Scores& row : s.m().ranked()) names.push_back(row.name);
    EXPECT_EQ(names, c.expected) << c.name;
  }
}

TEST(Standings, LiveRowsShowPlayerInWhiteWithProfileNameAndOpponentsInTheirColour) {
  Standings s(3, 20, {42, 7});
  // The place counts from zero: 42, 20, 7 puts the player's 20 at 1. Argument 0 fills the live
  // rows only, while 1 fills the final rows too.
  int place = s.m().FindPositions(0);
  EXPECT_EQ(place, 1);
  Manager& m = s.m();
  EXPECT_EQ(m._namesText[0]->text, "Opp0");
  EXPECT_EQ(m._scoresText[0]->text, " 42");
  EXPECT_EQ(m._namesText[0]->color, s.animals[1]->_myColor);
  EXPECT_EQ(m._scoresText[0]->color, s.animals[1]->_myColor);
  EXPECT_EQ(m._namesText[1]->text, "Ada");
  EXPECT_EQ(m._scoresText[1]->text, " 20");
  EXPECT_EQ(m._namesText[1]->color, Color::white());
  EXPECT_EQ(m._namesText[2]->text, "Opp1");
  EXPECT_TRUE(s.animals[1]->_crown->activeSelf());
  EXPECT_EQ(s.crowns(), 1);
  EXPECT_EQ(m._finalNamesText[0]->text, "row");  // final rows only at the match end

  // The list itself keeps its join order.
  EXPECT_EQ(m.scoreList[0].name, "Player");
  EXPECT_EQ(m.scoreList[1].name, "Opp0");
}

TEST(Standings, TiesAtTheTopCrownExactlyOne) {
  Standings s(3, 5, {9, 9, 1});
  s.m().FindPositions(0);
  EXPECT_EQ(s.crowns(), 1);
  const std::string leader = s.m()._namesText[0]->text;
  EXPECT_TRUE(leader == "Opp0" || leader == "Opp1") << leader;
  // Opp0 is at index 1 because the player holds index 0.
  xpAnimal* crowned = leader == "Opp0" ? s.animals[1] : s.animals[2];
  EXPECT_TRUE(crowned->_crown->activeSelf());
  // The crown moves when the lead changes.
  s.m().scoreList[3].points = 50;
  s.m().FindPositions(0);
  EXPECT_EQ(s.crowns(), 1);
  EXPECT_TRUE(s.animals[3]->_crown->activeSelf());
}

TEST(Standings, MoreAnimalsThanRowsRanksEveryoneAndReturnsTheTruePlace) {
  Standings s(3, 2, {10, 20, 30, 40});
  Manager& m = s.m();
  // With 40, 30, 20 and 10 ahead of the player's 2, the place is 4, beyond the last row index of
  // 2. A caller must not use it as a row index unchecked.
  int place = m.FindPositions(1);
  EXPECT_EQ(place, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(m._namesText[size_t(i)]->text, "Ada");
    EXPECT_NE(m._finalNamesText[size_t(i)]->text, "Ada");
  }
  EXPECT_EQ(m._finalNamesText[0]->text, "Opp3");
  EXPECT_EQ(m._finalPointsText[0]->text, "x40");
  EXPECT_EQ(m._finalPointsText[2]->text, "x20");
}

TEST(Standings, FewerAnimalsThanRowsLeaveTheExtraRowsAsTheSceneMadeThem) {
  Standings s(4, 12, {3});
  Manager& m = s.m();
  // A colour no animal here has, so any write to the unused row's colour would be noticed.
  m._namesText[3]->color = Color{0, 0, 1, 1};
  int place = m.FindPositions(1);
  EXPECT_EQ(place, 0);
  EXPECT_EQ(m._namesText[0]->text, "Ada");
  EXPECT_EQ(m._finalNamesText[0]->text, "Ada");
  EXPECT_EQ(m._finalPointsText[0]->text, "x12");
  EXPECT_EQ(m._finalPointsText[0]->color, Color::white());
  EXPECT_EQ(m._finalNamesText[1]->color, s.animals[1]->_myColor);
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(m._namesText[i]->text, "row");
    EXPECT_EQ(m._scoresText[i]->text, "row");
    EXPECT_EQ(m._finalNamesText[i]->text, "row");
  }
  EXPECT_EQ(m._namesText[3]->color, (Color{0, 0, 1, 1}));
  EXPECT_TRUE(s.animals[0]->_crown->activeSelf());
}

TEST(Standings, DeadAnimalKeepsItsRowAndCrown) {
  Standings s(3, 1, {30});
  // Only the flag changes; the entry stays in the score list, and its 30 points still beat the
  // player's 1.
  s.animals[1]->_isdead = true;
  s.m().FindPositions(0);
  EXPECT_EQ(s.m()._namesText[0]->text, "Opp0");
  EXPECT_TRUE(s.animals[1]->_crown->activeSelf());
}
