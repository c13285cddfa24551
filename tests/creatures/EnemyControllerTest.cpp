/*
 * Checks how an opponent stands, turns, walks, bites and stops as the match goes through its
 * phases. Each test builds an Opponent, sets the phase with menu, countdown, running or flags, and
 * runs frames so that the controller can react before its body, animator and record are read.
 * Contacts are mostly handed to onTriggerEnter with things placed far away; the eating test lets
 * the physics find its prey.
 */
#include <gtest/gtest.h>

#include "support/MatchStub.h"

using namespace mt;

namespace {

struct Opponent {
  fixture::MatchStub match;
  Object* animal = nullptr;
  EnemyController* ec = nullptr;
  Animator* anim = nullptr;
  RigidBody* body = nullptr;
  xpAnimal* record = nullptr;

  explicit Opponent(int level = 1, uint64_t seed = 1) : match(seed) {
    match.ground();
    animal = &match.opponent("fox", level);
    ec = animal->get<EnemyController>();
    anim = animal->get<Animator>();
    body = animal->get<RigidBody>();
    record = animal->get<xpAnimal>();
  }
  /// Game times at which the heading changed, over `seconds`.
  std::vector<double> turnsOver(double seconds) {
    // Times are taken after the frame has run, so a turn may be noted up to one frame late.
    std::vector<double> turns;
    float heading = fixture::headingDegrees(*animal);
    double end = Time::time() + seconds;
    while (Time::time() < end) {
      match.runner.runFrames(1);
      float now = fixture::headingDegrees(*animal);
      // An exact comparison is enough because a turn is a jump within one frame; a gradual one
      // would add a time for each frame it lasts.
      if (now != heading) turns.push_back(Time::time());
      heading = now;
    }
    return turns;
  }
  // Thirty units off, so the animal does not walk into it and the only contact is the one made by
  // hand.
  Collider& thing(const std::string& tag) { return *match.thing(tag, tag, {0, 0, 30}).get<Collider>(); }
  Collider& smaller(const std::string& name) {
    // One level below the opponent, so the opponent should be at least level 2.
    return *match.animal(name, "Enemy", record->level - 1, {0, 0, -30}).get<Collider>();
  }
};

}  // namespace

TEST(EnemyController, StandsStillAndKeepsItsHeadingBeforeTheStart) {
  Opponent o;
  o.match.menu();
  // Twelve seconds is more than twice the longest wait between turns, so a running heading routine
  // would show.
  EXPECT_TRUE(o.turnsOver(12).empty());
  EXPECT_TRUE(o.body->isKinematic());
  EXPECT_FALSE(o.anim->getBool("Walking"));
  EXPECT_EQ(o.animal->transform().position(), Vec3(0));
}

TEST(EnemyController, TurnsAtRandomDuringTheCountdownWithoutMoving) {
  Opponent o;
  o.match.countdown();
  o.match.runner.runFrames(1);
  std::vector<double> turns = o.turnsOver(30);
  // Waits of 5 s and a frame at most fit five times into 30 s.
  ASSERT_GE(turns.size(), 5u);
  for (size_t i = 1; i < turns.size(); ++i) {
    EXPECT_GE(turns[i] - turns[i - 1], 1.5 - 1e-6);
    // The extra frame allows for a wait that runs out between two frames.
    EXPECT_LE(turns[i] - turns[i - 1], 5 + 1.0 / 60 + 1e-6);
  }
  EXPECT_TRUE(o.body->isKinematic());
  EXPECT_EQ(o.animal->transform().position(), Vec3(0));
  EXPECT_NEAR(o.animal->transform().forward().y, 0.f, 1e-6f) << "turns stay upright";
}

TEST(EnemyController, WalksAtItsLevelSpeedAndStopsAtTimeUp) {
  Opponent o(2);
  o.match.running();
  o.match.runner.runFrames(3);
  EXPECT_FALSE(o.body->isKinematic());
  EXPECT_TRUE(o.anim->getBool("Walking"));
  Vec3 flat = o.body->velocity();
  // Only the speed over the ground is compared; gravity and the floor may add a vertical part.
  flat.y = 0;
  EXPECT_NEAR(glm::length(flat), 3.75f, 0.05f);

  o.match.flags(false, false, true);  // time is up
  o.match.runner.runFrames(1);
  EXPECT_TRUE(o.body->isKinematic());
  EXPECT_EQ(o.body->velocity(), Vec3(0));
  EXPECT_FALSE(o.anim->getBool("Walking"));
  o.ec->onTriggerEnter(o.thing("Pickups"));
  EXPECT_EQ(o.anim->triggerCount("Attack"), 0) << "contacts are ignored once the match has stopped";
}

TEST(EnemyController, BitesOncePerPickupButOncePerSmallerAnimal) {
  Opponent o(3);
  o.match.running();
  o.match.runner.runFrames(1);
  o.ec->onTriggerEnter(o.thing("Pickups"));
  o.ec->onTriggerEnter(o.thing("Pickups"));
  // The second pickup arrives while the first is being eaten and is ignored.
  EXPECT_EQ(o.anim->triggerCount("Attack"), 1);
  o.ec->onTriggerEnter(o.smaller("a"));
  o.ec->onTriggerEnter(o.smaller("b"));
  // Smaller animals start a bite even during another one: 1 + 2 = 3.
  EXPECT_EQ(o.anim->triggerCount("Attack"), 3);
  EXPECT_FALSE(o.ec->isPushing());
  // Long enough for the bites to end; a building is refused while the animal still eats.
  o.match.runner.runFor(0.5);
  EXPECT_FALSE(o.ec->isEating());
  o.ec->onTriggerEnter(o.thing("Buildings"));
  EXPECT_TRUE(o.ec->isEating());
  EXPECT_TRUE(o.ec->isPushing());
  // Measured along the animal's own forward, since it may have turned at random by now. No walking
  // speed is left in the result.
  EXPECT_NEAR(glm::dot(o.body->velocity(), o.animal->transform().forward()), -800.f / o.body->mass(), 1e-3f);
}

TEST(EnemyController, EatsALowerLevelAnimalThatItsHitBoxStillOverlaps) {
  struct Case {
    std::string tag;
    int preyLevel;
    bool preyStays;  // false: the prey is gone from reach before the hit box opens
    int points;
  };
  // A level-2 prey pays 10 x 2 = 20 points; one of the opponent's own level pays nothing.
  for (const Case& c : {Case{"Player", 2, true, 20}, Case{"Enemy", 2, true, 20}, Case{"Enemy", 3, true, 0},
                        Case{"Enemy", 2, false, 0}}) {
    Opponent o(3);
    Object& prey = o.match.animal("prey", c.tag, c.preyLevel, {0, 0, 1.2f});
    prey.get<RigidBody>()->setKinematic(true);  // it stands its ground
    o.match.running();
    // The limit ends the wait for the level-3 prey, which never sets off an attack.
    int frames = 0;
    while (o.anim->triggerCount("Attack") == 0 && frames++ < 30) o.match.runner.runFrames(1);
    // The attack has started but the hit box is still closed, so it will open on empty space.
    if (!c.preyStays) prey.transform().setPosition({0, 0, 12});
    o.match.runner.runFor(0.6);
    SCOPED_TRACE(c.tag + " of level " + std::to_string(c.preyLevel));
    EXPECT_EQ(o.record->points, c.points);
    EXPECT_EQ(prey.get<xpAnimal>()->_isdead, c.points > 0);
    // The attack starts at the contact, so it counts even when the prey has left and no points
    // follow.
    EXPECT_EQ(o.anim->triggerCount("Attack") > 0, c.preyLevel < 3);
  }
}

TEST(EnemyController, DeadOpponentNeitherMovesNorTurns) {
  Opponent o;
  o.match.running();
  o.match.runner.runFrames(5);
  o.record->_isdead = true;
  // o.body must not be used from here on; the checks below read only the transform.
  destroy(*o.body);
  o.match.runner.runFrames(1);
  // Taken after a frame as a dead animal, so movement from before its death is not counted.
  Vec3 at = o.animal->transform().position();
  // The heading routine may finish the wait it was in, then ends at its next pass.
  EXPECT_LE(o.turnsOver(12).size(), 1u);
  EXPECT_EQ(o.animal->transform().position(), at);
}
