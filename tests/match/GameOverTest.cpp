/*
 * Drives the match end through Manager: the place, coins, experience and best score it settles,
 * the order in which the end screen appears, and the restart that follows. EndScene hangs the
 * panels, labels and two opponents the manager needs on its object; a test then sets the points,
 * calls PlayerKilledContinue and reads the labels, panels and preference store back. Two sets of
 * points run through it all, the rows of scoreList as last refreshed and the live points on the
 * animals, and several tests depend on the two differing.
 */
#include <gtest/gtest.h>

#include "match/Standings.h"
#include "shell/FBAdsManager.h"
#include "support/MatchFixture.h"

using fixture::Match;

namespace {

/// The match-end parts the small fixture leaves out, and two opponents.
struct EndScene {
  Match f;
  mt::Object* btn1;
  mt::Object* btn2;
  mt::Object* rewards;
  mt::Object* badge;
  xpAnimal* a;
  xpAnimal* b;

  EndScene() {
    mt::Scene& s = f.runner.scene();
    Manager& m = f.m();
    mt::Object& root = m.object();
    // The parts start inactive, so a test that later finds one active knows the match end switched
    // it on.
    auto hidden = [&](const std::string& name) {
      mt::Object& o = fixture::child(s, root, name, false);
      return &o;
    };
    btn1 = hidden("btn1");
    btn2 = hidden("btn2");
    rewards = hidden("rewards");
    badge = hidden("badge");
    m.Btn1 = *btn1;
    m.Btn2 = *btn2;
    m._rewardsPanel = *rewards;
    m._newHighScore = *badge;
    m._newHighscoreText = fixture::label(s, root, "best value");
    m.playerPosText = fixture::label(s, root, "place");
    m._rewardCoinsText = fixture::label(s, root, "coins");
    m._arrows.push_back(*hidden("arrow"));
    a = &fixture::makeAnimal(s, "Ann", "Enemy");
    b = &fixture::makeAnimal(s, "Bob", "Enemy");
    // The first frame has to run before the opponents are added: standings() counts on the
    // player's row being at index 0, with Ann at 1 and Bob at 2.
    f.firstFrame();
    m.scoreList.emplace_back(mt::Ref<mt::Object>(a->object()), "Ann", 0);
    m.scoreList.emplace_back(mt::Ref<mt::Object>(b->object()), "Bob", 0);
  }
  /// Standings as of the last refresh, and the player's live points (the opponents' have not
  /// changed since).
  void standings(int player, int ann, int bob, int livePlayer) {
    Manager& m = f.m();
    m.scoreList[0].points = player;
    // An opponent's row and live points are written together, so only the player's can differ.
    // With standings(30, 50, 10, 34) the player's row says 30 while the animal already has 34.
    m.scoreList[1].points = a->points = ann;
    m.scoreList[2].points = b->points = bob;
    f.player().points = livePlayer;
  }
  mt::PreferenceStore& prefs() { return f.runner.runtime().prefs(); }
};

}  // namespace

TEST(GameOver, PlacesReadWithTheirSuffixAndPayByPlace) {
  struct Case {
    int place;
    const char* shown;
    int reward;
  };
  // Places count from zero, so 0 is the winner. The first three have rewards of their own, and the
  // later places tried here all pay 10.
  for (Case c : {Case{0, "1st", 100}, Case{1, "2nd", 50}, Case{2, "3rd", 30}, Case{3, "4th", 10},
                 Case{10, "11th", 10}, Case{11, "12th", 10}, Case{12, "13th", 10}, Case{20, "21th", 10},
                 Case{21, "22th", 10}, Case{22, "23th", 10}}) {
    EXPECT_EQ(Manager::placeText(c.place), c.shown);
    EXPECT_EQ(Manager::placeReward(c.place), c.reward) << c.shown;
  }
}

TEST(GameOver, StopsTheMatchAndPaysCoinsExperienceAndTheBestScoreAtOnce) {
  EndScene e;
  e.standings(30, 50, 10, 34);  // second place at the last refresh; 4 more points since
  // Both flags and the death box are switched on first, otherwise finding them off afterwards
  // would prove nothing.
  e.f.m().GameStart = e.f.m()._timeStart = true;
  e.f.m()._YouDiedBox->setActive(true);
  e.f.m().PlayerKilledContinue();
  Manager& m = e.f.m();
  EXPECT_FALSE(m.GameStart);
  EXPECT_FALSE(m._timeStart);
  EXPECT_FALSE(m._YouDiedBox->activeSelf());
  EXPECT_TRUE(m._gameOverBox->activeSelf());
  EXPECT_EQ(m.playerPosText->text, "2nd");
  EXPECT_EQ(m._rewardCoinsText->text, "50");
  EXPECT_EQ(m._reward->Rewardvalue, 50);
  EXPECT_EQ(e.prefs().getInt("coins", -1), 150);  // a fresh profile reads 100 coins
  EXPECT_EQ(e.prefs().getInt("Xp", -1), 50);
  EXPECT_EQ(e.prefs().getInt("Best", -1), 34);  // the live points, not the refreshed ones
  EXPECT_TRUE(e.badge->activeSelf());
  EXPECT_EQ(m._newHighscoreText->text, "34");
  EXPECT_FALSE(m._arrows[0]->activeSelf());
  // The top row shows Ann's 50 points; that the player's reward is also 50 is a coincidence of the
  // figures.
  EXPECT_EQ(m._finalPointsText[0]->text, "x50");
}

TEST(GameOver, TheMatchEndTakesTheFiguresAsTheyAreAndKeepsThemForEveryOutput) {
  EndScene e;
  e.standings(30, 32, 10, 34);  // behind Ann at the last refresh, ahead of her since
  Manager& m = e.f.m();
  m.GameStart = m._timeStart = true;
  m.PlayerKilledContinue();
  EXPECT_TRUE(m.standingsFinal());
  // The refreshed 30 against Ann's 32 would have given second place; the live 34 gives first.
  EXPECT_EQ(m.playerPosText->text, "1st");
  EXPECT_EQ(m._finalPointsText[0]->text, "x34");
  EXPECT_EQ(e.prefs().getInt("Best", -1), 34);
  // A bonus paid after the end changes none of the match's figures.
  e.f.player().points += 40;
  e.a->level = 5;
  // Thirty frames give a refresh the chance to overwrite the final rows with the changed points
  // and level.
  e.f.runner.runFrames(30);
  const std::vector<game::StandingRow> rows = game::currentStandings();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].isPlayer);
  EXPECT_EQ(rows[0].points, 34);
  EXPECT_EQ(rows[1].points, 32);
  EXPECT_EQ(rows[1].level, 1);
}

TEST(GameOver, PaymentsStopAtTheIntegerLimitInsteadOfWrapping) {
  constexpr int kMax = 2147483647;
  // With 50 paid, kMax - 30 would pass the limit by 20 and so stops at kMax, while kMax - 50 lands
  // on it exactly and kMax - 51 ends one below. Negative balances add up as usual: -10 becomes 40.
  struct Case {
    int coins, xp;
    int coinsAfter, xpAfter;
  };
  // Second place pays 50 coins and 50 experience.
  for (Case c : {Case{kMax, kMax, kMax, kMax}, Case{kMax - 30, 0, kMax, 50},
                 Case{kMax - 50, kMax - 51, kMax, kMax - 1}, Case{-10, -2147483647 - 1, 40, -2147483598}}) {
    EndScene e;
    e.prefs().setInt("coins", c.coins);
    e.prefs().setInt("Xp", c.xp);
    e.standings(30, 50, 10, 30);
    e.f.m().PlayerKilledContinue();
    EXPECT_EQ(e.prefs().getInt("coins", 100), c.coinsAfter) << c.coins << " coins";
    EXPECT_EQ(e.prefs().getInt("Xp", 0), c.xpAfter) << c.xp << " xp";
  }
}

TEST(GameOver, EqualToTheStoredBestIsNoNewBest) {
  EndScene e;
  e.prefs().setInt("Best", 40);
  // The live 40 meets a stored 40, so only a strictly higher score may light the badge.
  e.standings(40, 0, 0, 40);
  e.f.m().PlayerKilledContinue();
  EXPECT_EQ(e.prefs().getInt("Best", -1), 40);
  EXPECT_FALSE(e.badge->activeSelf());
}

TEST(GameOver, RevealsTheRowsOneByOneThenOffersTheNextControls) {
  EndScene e;
  e.standings(5, 3, 1, 5);
  Manager& m = e.f.m();
  double start = e.f.now();
  m.PlayerKilledContinue();
  std::vector<double> shownAt;
  ASSERT_TRUE(e.f.runUntil([&] {
    // Starting from the rows already timed records each row once, at the first check that finds it
    // active. Two rows appearing together would give a gap of zero and fail the 0.3 s check below.
    for (size_t j = shownAt.size(); j < m.finalscores.size() && m.finalscores[j]->activeSelf(); ++j)
      shownAt.push_back(e.f.now() - start);
    return e.btn1->activeSelf();
  }));
  // Each wait ends on the first frame past it, so each may run up to one frame long.
  const double frame = fixture::kExactFrame;
  // The 1e-9 on either side absorbs rounding in the subtracted times.
  auto within = [&](double gap, double wait) { return gap >= wait - 1e-9 && gap <= wait + frame + 1e-9; };
  ASSERT_EQ(shownAt.size(), 3u);
  EXPECT_TRUE(within(shownAt[0], 1.0)) << shownAt[0];
  EXPECT_TRUE(within(shownAt[1] - shownAt[0], 0.3)) << shownAt[1];
  EXPECT_TRUE(within(shownAt[2] - shownAt[1], 0.3)) << shownAt[2];
  // The last row's own 0.3 s, then 1 s: two waits, so up to two frames long.
  double tail = e.f.now() - start - shownAt[2];
  EXPECT_TRUE(tail >= 1.3 - 1e-9 && tail <= 1.3 + 2 * frame + 1e-9) << tail;

  double pressed = e.f.now();
  m.ContinueBtn1();
  EXPECT_TRUE(e.rewards->activeSelf());
  EXPECT_FALSE(e.btn1->activeSelf());
  ASSERT_TRUE(e.f.runUntil([&] { return e.btn2->activeSelf(); }));
  EXPECT_TRUE(within(e.f.now() - pressed, 1.75)) << e.f.now() - pressed;
}

TEST(GameOver, RestartLoadsTheGameSceneAtTheEndOfTheFrame) {
  EndScene e;
  e.f.runner.scene().create("ad manager").add<FBAdsManager>();  // the restart asks it for an ad
  int builds = 0;
  // The builder only counts, so the test sees when the load happens without building a real scene.
  e.f.runner.runtime().scenes().registerBuilder(1, [&](mt::Scene&) { ++builds; });
  e.f.m().RestartGame();
  // The call itself must not build anything; the load waits for the frame to run.
  EXPECT_EQ(builds, 0);
  e.f.runner.runFrames(1);
  EXPECT_EQ(builds, 1);
}

TEST(GameOver, TheSteeringHintOutlastsBeingEatenAndTheTimeUpAndGoesWithTheMatchEnd) {
  for (bool eaten : {true, false}) {
    SCOPED_TRACE(eaten ? "eaten" : "time up");
    EndScene e;
    Manager& m = e.f.m();
    m.StartGame();
    ASSERT_TRUE(e.f.runUntil([&] { return m._timeStart; }));
    e.f.runner.runFor(1);
    ASSERT_TRUE(m._tutorial->activeSelf());
    if (eaten)
      m.PlayerKilled();
    else
      m._t = 0.01f;
    e.f.runner.runFor(0.5);
    EXPECT_TRUE(m._tutorial->activeSelf());
    // Movement is already off here although the match end has not been called, so the hint's
    // staying is not tied to being able to move.
    EXPECT_FALSE(m._canmove);
    // Either continue control ends the match, and the hint goes with it for good.
    m.PlayerKilledContinue();
    EXPECT_FALSE(m._tutorial->activeSelf());
    // More frames run to catch anything that would switch the hint back on.
    e.f.runner.runFor(0.5);
    EXPECT_FALSE(m._tutorial->activeSelf());
  }
}
