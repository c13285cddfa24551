#include <gtest/gtest.h>

#include "support/MatchStub.h"

using namespace mt;

namespace {

/// The player's animal on a floor, the timer running and released by a first drag.
struct Runner {
  fixture::MatchStub match;
  Object* animal = nullptr;
  PlayerController* pc = nullptr;
  Animator* anim = nullptr;
  RigidBody* body = nullptr;
  xpAnimal* record = nullptr;

  explicit Runner(double frameTime = 1.0 / 60.0) : match(1, frameTime) {
    match.ground();
    animal = &match.player();
    pc = animal->get<PlayerController>();
    anim = animal->get<Animator>();
    body = animal->get<RigidBody>();
    record = animal->get<xpAnimal>();
    match.running(true);
  }
  Object& hitBox() { return *animal->find("player hitbox"); }
  Collider& touch(const std::string& tag) {
    Object& o = match.thing(tag + " thing", tag, {0, 0, 20});
    return *o.get<Collider>();
  }
  Collider& touchAnimal(int level) {
    Object& o = match.animal("enemy", "Enemy", level, {5, 0, 20});
    return *o.get<Collider>();
  }
};

}  // namespace

TEST(PlayerController, DrivesAlongItsFacingAtTheLevelSpeed) {
  struct Case {
    float baseSpeed;
    int level;
    float expected;  // world units per second
  };
  for (Case c : {Case{3, 1, 3.0f}, Case{3, 2, 3.75f}, Case{3, 3, 4.5f}, Case{3, 5, 6.0f}, Case{5, 1, 5.0f},
                 Case{5, 2, 6.25f}, Case{5, 3, 7.5f}, Case{5, 5, 10.0f}}) {
    Runner r;
    r.record->_speed = c.baseSpeed;
    r.record->level = c.level;
    r.animal->transform().lookAt({10, 0, 0});
    r.match.runner.runFrames(2);
    // The per-frame drive writes the velocity after the frame's physics steps.
    EXPECT_NEAR(glm::distance(r.body->velocity(), Vec3(c.expected, 0, 0)), 0.f, 1e-4f)
        << "speed " << c.baseSpeed << " level " << c.level;
  }
}

TEST(PlayerController, StandsStillUntilTheFirstDragAndStopsAtTimeUp) {
  Runner r;
  r.match.menu();
  r.match.runner.runFrames(1);
  EXPECT_TRUE(r.body->isKinematic());
  EXPECT_FALSE(r.anim->getBool("Walking"));

  r.match.countdown();
  r.match.runner.runFrames(30);
  r.match.running(false);  // the countdown is over, but no drag yet
  r.match.runner.runFrames(30);
  EXPECT_TRUE(r.body->isKinematic());
  EXPECT_EQ(r.animal->transform().position(), Vec3(0));

  r.match.manager->_canmove = true;
  r.match.runner.runFrames(1);
  EXPECT_FALSE(r.body->isKinematic());
  EXPECT_TRUE(r.anim->getBool("Walking"));
  EXPECT_NEAR(r.body->velocity().z, 3.f, 1e-5f);

  r.match.flags(false, false, true);  // the timer ran out
  r.match.runner.runFrames(1);
  EXPECT_TRUE(r.body->isKinematic());
  EXPECT_EQ(r.body->velocity(), Vec3(0));
  EXPECT_FALSE(r.anim->getBool("Walking"));
}

TEST(PlayerController, DeathDuringTheMatchLeavesTheBodyAlone) {
  Runner r;
  r.match.runner.runFrames(5);
  r.record->_isdead = true;
  r.body->setVelocity({0, 0, 7});
  r.match.runner.runFrames(1);
  EXPECT_FALSE(r.body->isKinematic());
  EXPECT_GT(r.body->velocity().z, 6.f) << "the drive no longer writes the velocity";
}

TEST(PlayerController, EatOpensTheHitBoxFromAQuarterSecondForTwoTenths) {
  Runner r(0.05);
  r.match.runner.runFrames(2);
  Collider& first = r.touch("Pickups");
  Collider& second = r.touch("Pickups");
  r.pc->onTriggerEnter(first);
  r.pc->onTriggerEnter(second);  // while eating: ignored
  EXPECT_EQ(r.anim->triggerCount("Attack"), 1);
  EXPECT_TRUE(r.pc->isEating());
  EXPECT_FALSE(r.pc->isPushing()) << "only buildings push back";

  std::string timeline;  // one letter per 0.05 s frame: E eating, H hit box open, . neither
  for (int i = 0; i < 10; ++i) {
    r.match.runner.runFrames(1);
    timeline += r.hitBox().activeSelf() ? 'H' : (r.pc->isEating() ? 'E' : '.');
  }
  EXPECT_EQ(timeline, "EEEEHHHH..");
}

TEST(PlayerController, BuildingContactPushesBackForATenthUnlessAlreadyEating) {
  Runner r(0.02);
  r.match.runner.runFrames(2);
  Collider& building = r.touch("Buildings");
  r.pc->onTriggerEnter(building);
  EXPECT_TRUE(r.pc->isEating());
  EXPECT_TRUE(r.pc->isPushing());
  // An impulse of 800 backwards on the body.
  EXPECT_NEAR(r.body->velocity().z, -800.f / r.body->mass(), 1e-3f);

  r.match.runner.runFrames(4);  // 0.08 s: still thrown back, still "Walking"
  EXPECT_TRUE(r.pc->isPushing());
  EXPECT_LT(r.body->velocity().z, 0.f);
  EXPECT_TRUE(r.anim->getBool("Walking"));
  r.match.runner.runFrames(1);  // 0.1 s: the push ends after this frame's drive
  EXPECT_FALSE(r.pc->isPushing());
  r.match.runner.runFrames(1);
  EXPECT_NEAR(r.body->velocity().z, 3.f, 1e-4f);

  r.pc->onTriggerEnter(building);  // still eating: no bite and no push
  EXPECT_FALSE(r.pc->isPushing());
  EXPECT_EQ(r.anim->triggerCount("Attack"), 1);
}

TEST(PlayerController, BitesOnlySmallerOpponentsAndEvenWhileEating) {
  Runner r;
  r.record->level = 2;
  r.match.runner.runFrames(1);
  r.pc->onTriggerEnter(r.touchAnimal(2));
  EXPECT_EQ(r.anim->triggerCount("Attack"), 0);
  EXPECT_EQ(r.match.runtime().log().lines().back(), "Enemy");
  r.pc->onTriggerEnter(r.touchAnimal(1));
  r.match.runner.runFrames(3);
  r.pc->onTriggerEnter(r.touchAnimal(1));
  EXPECT_EQ(r.anim->triggerCount("Attack"), 2) << "overlapping bites each start";
}

TEST(PlayerController, ContactsWaitForTheRunningTimer) {
  Runner r;
  r.match.countdown();
  r.match.runner.runFrames(1);
  r.pc->onTriggerEnter(r.touch("Pickups"));
  r.pc->onTriggerEnter(r.touch("Buildings"));
  EXPECT_EQ(r.anim->triggerCount("Attack"), 0);
  EXPECT_FALSE(r.pc->isPushing());
}

TEST(PlayerController, FieldOfViewClimbsWithTheLevel) {
  Runner r;
  r.match.runner.runFrames(1);
  EXPECT_EQ(r.match.vcam->fieldOfView, 35.f);
  struct Case {
    int level;
    float fieldOfView;  // degrees, once the change of view has settled
    bool changes;       // a change of view runs at this level
  };
  // One level at a time, each change finished before the next. Level 2's threshold (41) lies
  // above its target (35): the change keeps restarting and leaves 35. Level 6 sits exactly at
  // its threshold (65) and level 8 at the cap (75): nothing starts there.
  for (Case c : {Case{1, 35, false}, Case{2, 35, true}, Case{3, 45, true}, Case{4, 55, true},
                 Case{5, 65, true}, Case{6, 65, false}, Case{7, 85, true}, Case{8, 85, false}}) {
    r.record->level = c.level;
    bool changed = false;
    for (int i = 0; i < 150; ++i) {
      r.match.runner.runFrames(1);
      changed = changed || r.pc->isChanging();
    }
    EXPECT_EQ(r.match.vcam->fieldOfView, c.fieldOfView) << "level " << c.level;
    EXPECT_EQ(changed, c.changes) << "level " << c.level;
  }
}

TEST(PlayerController, LevelRisingDuringTheChangeEasesToTheNewTarget) {
  Runner r;
  r.match.runner.runFrames(1);
  r.match.vcam->fieldOfView = 65;
  r.record->level = 7;
  r.match.runner.runFor(0.5);  // the change has started and waits its first second
  EXPECT_TRUE(r.pc->isChanging());
  r.record->level = 8;
  r.match.runner.runFor(3);
  EXPECT_EQ(r.match.vcam->fieldOfView, 95.f);
  r.record->level = 12;
  r.match.runner.runFor(3);
  EXPECT_EQ(r.match.vcam->fieldOfView, 95.f) << "at 75 or more the view never changes again";
}

TEST(PlayerController, BumpIntoABuildingThrowsTheAnimalBackAboutOneBodyLength) {
  Runner r;
  r.match.thing("house", "Buildings", {0, 0, 4}, {4, 3, 1});
  r.match.runner.runFrames(1);
  // Walk into the wall through the real physics: the contact trigger meets it first.
  int frames = 0;
  while (!r.pc->isPushing() && frames++ < 120) r.match.runner.runFrames(1);
  ASSERT_TRUE(r.pc->isPushing()) << "the wall was never touched";
  float contactZ = r.animal->transform().position().z;
  float least = contactZ;
  while (r.pc->isEating()) {
    r.match.runner.runFrames(1);
    least = std::min(least, r.animal->transform().position().z);
  }
  float thrown = contactZ - least;
  RecordProperty("thrownBack", std::to_string(thrown));
  // A level-1 animal is about 1 unit long.
  EXPECT_GT(thrown, 0.8f);
  EXPECT_LT(thrown, 1.5f);
  EXPECT_LT(r.animal->transform().position().z, 3.5f - tuning::kBodyRadius + 0.05f) << "never into the wall";
}
