#include <gtest/gtest.h>

#include "automation/Autoplay.h"
#include "automation/StatsReport.h"
#include "creatures/health.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"
#include "support/MatchStub.h"

using namespace mt;

namespace {

/// The player's animal at the origin in a running stub match, with the bot at the controls.
struct Bot {
  fixture::MatchStub match;
  Object* player;
  automation::Autoplay bot;

  explicit Bot(automation::BotKind kind = automation::BotKind::Greedy)
      : player(&match.player()), bot(match.runtime(), kind) {
    match.ground();
    match.manager->_Player = Ref<Object>(*player);
    match.running(false);
  }
  Object& meal(Vec3 at) {
    Object& o = match.thing("villager", "Pickups", at, {0.4f, 0.8f, 0.4f});
    o.add<health>()._totalhealth = 1;
    return o;
  }
  void play(double seconds) {
    double end = Time::time() + seconds;
    while (Time::time() < end) {
      bot.beforeFrame();
      match.runner.runFrames(1);
    }
  }
};

}  // namespace

TEST(Autoplay, ReleasesTheAnimalWithADragAndEatsTheMealWithinReach) {
  Bot b;
  Ref<Object> meal(b.meal({8, 0, 0}));
  b.play(1.0);
  EXPECT_TRUE(b.match.manager->_canmove) << "the first drag released the animal";
  EXPECT_TRUE(b.match.runtime().pointer().held());
  EXPECT_NEAR(fixture::headingDegrees(*b.player), 90.f, 2.f);
  b.play(4.0);
  EXPECT_FALSE(meal) << "bitten and gone";
  EXPECT_EQ(b.player->get<xpAnimal>()->points, 1);
}

TEST(Autoplay, KeepsAwayFromABiggerAnimalEvenWithAMealBehindIt) {
  Bot b;
  Object& bear = b.match.animal("bear", "Enemy", 3, {0, 0, 6});
  bear.get<RigidBody>()->setKinematic(true);
  bear.transform().lookAt({10, 0, 6});  // walking across, not toward the player
  b.match.manager->scoreList.emplace_back(Ref<Object>(bear), "bear", 0);  // as every spawned animal is
  b.meal({0, 0, 12});
  b.play(1.5);
  EXPECT_LT(b.player->transform().position().z, 0.f);
  EXPECT_FALSE(bear.get<xpAnimal>()->_isdead);
}

TEST(Autoplay, EachBotMeetsABiggerAnimalFarOffItsOwnWay) {
  // A meal ahead, and beyond it a bigger animal walking across: far enough for the greedy bot to
  // eat the meal, near enough for the cautious one to keep off; the idle one never moves.
  using automation::BotKind;
  struct Case {
    BotKind kind;
    bool released, eats;
    float zAtLeast, zAtMost;
  };
  const Case cases[] = {{BotKind::Greedy, true, true, 4.f, 1e9f},
                        {BotKind::Cautious, true, false, -1e9f, -0.5f},
                        {BotKind::Idle, false, false, -0.1f, 0.1f}};
  for (const Case& c : cases) {
    Bot b(c.kind);
    Object& bear = b.match.animal("bear", "Enemy", 3, {0, 0, 20});
    bear.get<RigidBody>()->setKinematic(true);
    bear.transform().lookAt({10, 0, 20});
    b.match.manager->scoreList.emplace_back(Ref<Object>(bear), "bear", 0);
    Ref<Object> meal(b.meal({0, 0, 8}));
    b.play(3.0);
    const char* name = automation::nameOf(c.kind);
    EXPECT_EQ(b.match.manager->_canmove, c.released) << name;
    EXPECT_EQ(!meal, c.eats) << name;
    float z = b.player->transform().position().z;
    EXPECT_GE(z, c.zAtLeast) << name;
    EXPECT_LE(z, c.zAtMost) << name;
  }
}

TEST(Autoplay, PlaysTheGameSceneTheSameWayForTheSameSeed) {
  auto run = [](uint64_t seed) {
    HeadlessRunner runner(seed);
    Runtime& rt = runner.runtime();
    game::install(rt, town::defaults());
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    automation::Autoplay bot(rt);
    while (rt.time() < 30) {
      bot.beforeFrame();
      rt.frame(runner.frameTime());
    }
    Manager& m = *Manager::Instance;
    EXPECT_TRUE(m.GameStart) << "the bot pressed the start control";
    EXPECT_TRUE(m._canmove) << "and steered after the countdown";
    std::vector<int> points;
    for (const Manager::Scores& s : m.scoreList) points.push_back(s._animal->get<xpAnimal>()->points);
    Vec3 at = m._Player->transform().position();
    Manager::Instance = Ref<Manager>();
    return std::pair{points, at};
  };
  auto first = run(4);
  auto second = run(4);
  EXPECT_GE(first.first.size(), 9u);
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

TEST(Autoplay, WaitsForAnAdOverTheMenuToGoBeforePressingStart) {
  HeadlessRunner runner(4);
  Runtime& rt = runner.runtime();
  game::install(rt, town::defaults());
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  SimulatedAds& ads = rt.service<SimulatedAds>();
  ads.settings.autoClose = false;  // as in the window: the ad stays until the player closes it
  ads.putOnScreen({}, [](SimulatedAds::Ending) {}, {}, {});
  automation::Autoplay bot(rt);
  auto play = [&](double seconds) {
    for (double end = rt.time() + seconds; rt.time() < end;) {
      bot.beforeFrame();
      rt.frame(runner.frameTime());
    }
  };
  play(5);
  EXPECT_FALSE(Manager::Instance->GameStart) << "start stays unpressed under the ad";
  ASSERT_TRUE(ads.end(SimulatedAds::Ending::Close));
  play(2);
  EXPECT_TRUE(Manager::Instance->GameStart) << "pressed once the ad went";
  Manager::Instance = Ref<Manager>();
}

namespace {

/// A whole bot match of `seed` in the built-in town, frame by frame as the window's autoplay
/// plays it (watched) or played to its end for its statistics alone: the statistics it ends with.
nlohmann::json botMatchStats(uint64_t seed, bool watched) {
  HeadlessRunner runner(seed);
  Runtime& rt = runner.runtime();
  const town::TownData& town = town::defaults();
  game::install(rt, town);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  if (watched) {
    automation::Autoplay bot(rt);
    while (!bot.matchOver() && rt.time() < town.matchTime + 120) {
      bot.beforeFrame();
      rt.frame(runner.frameTime());
    }
  } else {
    automation::playToTheEnd(rt, runner.frameTime(), town.matchTime + 120);
    EXPECT_TRUE(rt.watched()) << "the runtime is watched again once the match is played";
  }
  return automation::statsReport(seed);
}

}  // namespace

// Frames nobody sees skip the building fade, the edge arrows' layout and the player's row mark:
// none of it may change how a match goes.
TEST(Autoplay, AnUnwatchedMatchEndsAsTheSameMatchWatched) {
  for (uint64_t seed : {1u, 4u}) {
    nlohmann::json unwatched = botMatchStats(seed, false);
    ASSERT_FALSE(unwatched["animals"].empty());
    EXPECT_EQ(unwatched, botMatchStats(seed, true)) << "seed " << seed;
  }
}
