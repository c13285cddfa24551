// The bodies the scene builds, through the real physics: an animal running into a building keeps
// biting it, a pickup stands its ground until it is eaten, and the town's edge lets go of an
// animal once it turns away.
#include <gtest/gtest.h>

#include "creatures/AnimalBody.h"
#include "creatures/health.h"
#include "scenes/AnimalTemplates.h"
#include "scenes/Town.h"
#include "support/MatchStub.h"

using namespace mt;

namespace {

/// Holds an animal on one heading, as if its random turns never came. Created before the animal,
/// so it runs before the animal's controller in every step.
class HoldHeading : public Behaviour {
 public:
  Ref<Object> animal;
  Quat heading{1, 0, 0, 0};
  void fixedUpdate() override {
    if (Object* o = animal.get()) o->transform().setRotation(heading);
  }
};

/// One animal of the game's template with its controller, at the origin facing +z, in a running
/// match (one frame of 1/60 s, as the game runs headless).
struct Runner {
  fixture::MatchStub match{1};
  HoldHeading* hold = nullptr;
  game::AnimalParts animal{};
  bool player;

  Runner(bool isPlayer, int level, float speed) : player(isPlayer) {
    Scene& s = match.scene();
    hold = &s.create("hold").add<HoldHeading>();
    animal = game::buildAnimal(s, "Rex", player ? "Player" : "Enemy", "fox", Color::white(), false);
    if (player) {
      animal.root->get<AnimalBody>()->driveLag = tuning::kFrameDriveLag;
      animal.root->add<PlayerController>()._hitBox = *animal.hitBoxObject;
    } else {
      animal.root->add<EnemyController>()._hitBox = *animal.hitBoxObject;
    }
    xpAnimal& record = *animal.record;
    record.enabled = false;  // no bonus points, no level-ups: the level stays as set
    record.level = level;
    record._speed = speed;
    animal.root->transform().setLocalScale(Vec3(scale()));  // the size its level-ups give it
    hold->animal = *animal.root;
    match.running(true);
  }
  float scale() const { return 1 + 0.35f * float(animal.record->level - 1); }
  bool eating() const {
    if (player) return animal.root->get<PlayerController>()->isEating();
    return animal.root->get<EnemyController>()->isEating();
  }
  void seconds(double s) { match.runner.runFor(s); }
  Vec3 at() const { return animal.root->transform().position(); }
};

}  // namespace

TEST(AnimalBodies, RunningIntoABuildingBitesItAgainEachTimeABiteEnds) {
  for (bool player : {false, true})
    for (int level : {1, 2, 3, 5, 8, 11})
      for (float speed : {3.f, 5.f, 7.f, 10.f}) {
        Runner r(player, level, speed);
        Object& house = r.match.thing("house", "Buildings", {0, 0, 3 + 2 * r.scale()}, {8, 3, 3});
        health& h = house.add<health>();
        h._totalhealth = 10000;
        // Up to the first touch, then three seconds of running into the wall.
        int bites = 0, damaging = 0, last = h._totalhealth;
        bool was = false;
        double end = 1e9;
        while (Time::time() < end) {
          r.match.runner.runFrames(1);
          bool now = r.eating();
          if (now && !was) {
            ++bites;
            if (bites == 1) end = Time::time() + 3.0;
          }
          was = now;
          if (h._currenthealth < last) ++damaging;
          last = h._currenthealth;
          ASSERT_LT(Time::time(), 10.0) << "never touched the building";
        }
        std::string what = std::string(player ? "player" : "opponent") + " level " + std::to_string(level) +
                           ", speed " + std::to_string(int(speed));
        // A bite takes 0.45 s and the next touch comes a few steps later: six bites in 3 s.
        EXPECT_GE(bites, 6) << what;
        EXPECT_GE(damaging, bites - 1) << what << ": every bite but one still running lands";
        EXPECT_EQ(10000 - h._currenthealth, damaging * level) << what;
      }
}

TEST(AnimalBodies, LevelOneAnimalEatsAPickupTougherThanItsBiteWhereItStands) {
  for (bool player : {false, true})
    for (float speed : {3.f, 5.f, 10.f}) {
      Runner r(player, 1, speed);
      Vec3 place{0, 0, 3};
      Ref<Object> crate(
          game::buildPickup(r.match.scene(), town::Pickup{"crate", place, 4}, "crate", Template()));
      float moved = 0;
      while (crate && Time::time() < 6) {
        r.match.runner.runFrames(1);
        if (crate) moved = std::max(moved, glm::distance(crate->transform().position(), place));
      }
      std::string what =
          std::string(player ? "player" : "opponent") + ", speed " + std::to_string(int(speed));
      EXPECT_FALSE(crate) << what << ": four bites of 1 eat it";
      EXPECT_LT(moved, 0.05f) << what << ": never shoved ahead";
      EXPECT_EQ(r.animal.record->points, 4) << what;
    }
}

TEST(AnimalBodies, AnimalDrivenIntoTheTownsEdgeTurnsFree) {
  struct Case {
    const char* name;
    Vec3 start;
    float into, away;  // headings (degrees from +z toward +x): into the edge, then after the turn
  };
  // The town is 20 by 20: its walls stand at 10 (their inner faces at 9.5).
  for (Case c : {Case{"head-on", {0, 0, 6}, 0, 180}, Case{"along the wall", {0, 0, 6}, 0, 90},
                 Case{"in a corner", {6, 0, 6}, 45, 225}, Case{"corner, along a wall", {6, 0, 6}, 45, 270}}) {
    Runner r(false, 2, 3);
    game::buildTownEdge(r.match.scene(), {20, 20}, 0);
    r.animal.root->transform().setPosition(c.start);
    r.hold->heading = glm::angleAxis(glm::radians(c.into), kUp);
    r.seconds(3);  // pressed against the edge
    Vec3 pressed = r.at();
    EXPECT_LT(std::max(std::abs(pressed.x), std::abs(pressed.z)), 9.5f) << c.name << ": held inside";
    r.hold->heading = glm::angleAxis(glm::radians(c.away), kUp);
    r.seconds(1);
    float speed = tuning::levelSpeed(3, 2);
    EXPECT_GT(glm::distance(r.at(), pressed), 0.9f * speed) << c.name << ": walks free at its speed";
  }
}

TEST(AnimalBodies, AnimalSlidingIntoARoundedCornerKeepsMoving) {
  // Heading 60 degrees off the north wall's normal toward the east, the animal meets the edge, and
  // its push against it turns into a slide. A square corner stops it dead; a rounded one lets it
  // slide on around the bend, slowing only as the bend comes to face its heading.
  struct Case {
    float cornerRadius;
    bool stops;
  };
  for (Case c : {Case{0, true}, Case{12, false}}) {
    Runner r(false, 2, 3);
    game::buildTownEdge(r.match.scene(), {40, 40}, c.cornerRadius);
    r.animal.root->transform().setPosition({8, 0, 16});
    r.hold->heading = glm::angleAxis(glm::radians(60.f), kUp);
    float leastWay = 1e9f;  // the least way made in any half second
    for (int i = 0; i < 10; ++i) {
      Vec3 from = r.at();
      r.seconds(0.5);
      leastWay = std::min(leastWay, glm::distance(r.at(), from));
    }
    std::string what = "corner radius " + std::to_string(int(c.cornerRadius));
    if (c.stops)
      EXPECT_LT(leastWay, 0.05f) << what << ": held in the corner";
    else
      EXPECT_GT(leastWay, 0.25f) << what << ": never held";
    EXPECT_LT(std::max(std::abs(r.at().x), std::abs(r.at().z)), 19.5f) << what << ": kept inside";
  }
}
