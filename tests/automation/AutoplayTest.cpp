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
  // Declared first because player and bot are initialised from it.
  fixture::MatchStub match;
  Object* player;
  automation::Autoplay bot;

  explicit Bot(automation::BotKind kind = automation::BotKind::Greedy, uint64_t seed = 1)
      : player(&match.player()), bot(match.runtime(), kind, seed) {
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
  // The meal lies along +x, which is a heading of 90 degrees, and the pointer stays down because
  // steering is a held drag.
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
  // A bound of 1e9 leaves that side open. The animal starts at z 0 with the meal at 8 and the bear
  // at 20: greedy must end at 4 or beyond, cautious at -0.5 or less, and idle within 0.1 of the
  // start.
  const Case cases[] = {{BotKind::Greedy, true, true, 4.f, 1e9f},
                        {BotKind::Cautious, true, false, -1e9f, -0.5f},
                        {BotKind::Idle, false, false, -0.1f, 0.1f}};
  for (const Case& c : cases) {
    Bot b(c.kind);
    Object& bear = b.match.animal("bear", "Enemy", 3, {0, 0, 20});
    bear.get<RigidBody>()->setKinematic(true);
    bear.transform().lookAt({10, 0, 20});
    b.match.manager->scoreList.emplace_back(Ref<Object>(bear), "bear", 0);
    // Held as a Ref so that it tests false once the meal has been destroyed.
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

TEST(Autoplay, APlayerTierSteersOnlyAfterItsReactionTime) {
  // A meal to the right: the greedy bot drags toward it at its first looks, each tier its
  // reaction time later (the press first, the slide a look after).
  using automation::BotKind;
  struct Case {
    BotKind kind;
    double earliest, latest;  // seconds from the first frame to the first slide of the finger
  };
  const Case cases[] = {{BotKind::Greedy, 0.0, 0.2},
                        {BotKind::Expert, 0.15, 0.4},
                        {BotKind::Casual, 0.25, 0.5},
                        {BotKind::Novice, 0.4, 0.65}};
  for (const Case& c : cases) {
    Bot b(c.kind);
    b.meal({8, 0, 0});
    const double start = Time::time();
    double slid = -1;
    Vec2 anchor(-1);
    while (slid < 0 && Time::time() - start < 2) {
      b.play(1.0 / 60);
      const Pointer& p = b.match.runtime().pointer();
      if (p.held() && anchor.x < 0) anchor = p.position();
      if (p.held() && glm::distance(p.position(), anchor) > 1) slid = Time::time() - start;
    }
    const char* name = automation::nameOf(c.kind);
    EXPECT_GE(slid, c.earliest) << name;
    EXPECT_LE(slid, c.latest) << name;
  }
}

TEST(Autoplay, APlayerTierHoldsASteeringErrorWithinItsSkill) {
  // Heading for a meal far ahead with nothing pressing: every drag is off the straight line by at
  // most the tier's calm error, the same for the same seed, and a novice is off at all.
  using automation::Autoplay;
  using automation::BotKind;
  for (BotKind kind : {BotKind::Novice, BotKind::Casual, BotKind::Expert}) {
    const float most = Autoplay::skillOf(kind).calmErrorDegrees;
    float largest = 0;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
      auto slant = [&] {
        Bot b(kind, seed);
        b.meal({0, 0, 29});
        b.play(1.0);
        const Pointer& p = b.match.runtime().pointer();
        Vec2 drag = p.position() -
                    Vec2(b.match.runtime().screen().width / 2.f, b.match.runtime().screen().height / 2.f);
        return glm::degrees(std::atan2(drag.x, drag.y));  // 0: straight up the screen, at the meal
      };
      const float first = slant();
      EXPECT_EQ(first, slant()) << automation::nameOf(kind) << " seed " << seed;
      EXPECT_LE(std::abs(first), most + 0.5f) << automation::nameOf(kind) << " seed " << seed;
      largest = std::max(largest, std::abs(first));
    }
    if (kind == BotKind::Novice) {
      EXPECT_GT(largest, 1.f) << "a novice's thumb is off now and then";
    }
  }
}

TEST(Autoplay, ANoviceNowAndThenOverlooksABiggerAnimal) {
  // A bigger animal a little way off between the player and a meal: over ten seeds a novice
  // sometimes walks on toward it, sometimes turns away; the greedy bot always turns away.
  using automation::BotKind;
  auto walksOn = [](BotKind kind, uint64_t seed) {
    Bot b(kind, seed);
    Object& bear = b.match.animal("bear", "Enemy", 3, {0, 0, 9});
    bear.get<RigidBody>()->setKinematic(true);
    bear.transform().lookAt({10, 0, 9});
    b.match.manager->scoreList.emplace_back(Ref<Object>(bear), "bear", 0);
    b.meal({0, 0, 14});
    b.play(1.4);
    return b.player->transform().position().z > 1.f;
  };
  int novice = 0, greedy = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    novice += walksOn(BotKind::Novice, seed);
    greedy += walksOn(BotKind::Greedy, seed);
  }
  EXPECT_GE(novice, 1);
  EXPECT_LE(novice, 8);
  EXPECT_EQ(greedy, 0);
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
    // Instance is static and would outlive this runner, so it is cleared before the next run;
    // points and position were already copied out as plain values.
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
  // The ad must be gone for the last check to mean anything, so a failed end() stops the test
  // here.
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

// Frames nobody sees skip the building fade, the edge arrows' layout, the player's row mark, the
// threat marks, the HUD's room for the banner and the steering ring: none of it may change how a
// match goes.
TEST(Autoplay, AnUnwatchedMatchEndsAsTheSameMatchWatched) {
  for (uint64_t seed : {1u, 4u}) {
    nlohmann::json unwatched = botMatchStats(seed, false);
    ASSERT_FALSE(unwatched["animals"].empty());
    EXPECT_EQ(unwatched, botMatchStats(seed, true)) << "seed " << seed;
  }
}
