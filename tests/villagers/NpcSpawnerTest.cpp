#include <gtest/gtest.h>

#include <memory>

#include "platform/inspect/Inspect.h"
#include "support/MatchStub.h"
#include "villagers/NpcSpawner.h"
#include "villagers/npcController.h"

using namespace mt;

namespace {

struct Spawned {
  double time;
  Vec3 position;
};

/// A spawner with `points` spawn points in a stub match, and a log of what its template built.
struct Schedule {
  fixture::MatchStub match{1, 0.05};
  NpcSpawner* spawner = nullptr;
  // The template's lambda holds its own copy of this pointer, so the list stays valid for as long
  // as the template does.
  std::shared_ptr<std::vector<Ref<Object>>> built = std::make_shared<std::vector<Ref<Object>>>();
  std::vector<Spawned> spawned;

  explicit Schedule(int points) {
    Scene& s = match.scene();
    spawner = &s.create("spawner").add<NpcSpawner>();
    auto log = built;
    spawner->villigarGroup = Template("villagers", [log](Scene& scene) -> Object& {
      Object& group = scene.create("group");
      log->push_back(Ref<Object>(group));
      return group;
    });
    for (int i = 0; i < points; ++i) {
      Object& p = s.create("point " + std::to_string(i));
      p.transform().setPosition({float(10 * i), 0, 5});
      p.transform().setRotation(glm::angleAxis(glm::radians(float(30 * i)), kUp));
      spawner->SpawnPoints.push_back(Ref<Object>(p));
    }
  }
  /// Runs whole frames and notes the time and place of every new group.
  void runFor(double seconds) {
    double end = Time::time() + seconds;
    // The 1e-9 margin keeps rounding in the summed 0.05 s frames from adding an extra frame when
    // the time lands just short of end.
    while (Time::time() < end - 1e-9) {
      size_t before = built->size();
      match.runner.runFrames(1);
      for (size_t i = before; i < built->size(); ++i)
        spawned.push_back({Time::time(), (*built)[i]->transform().position()});
    }
  }
  std::vector<double> gapsFrom(size_t first) const {
    std::vector<double> gaps;
    for (size_t i = first + 1; i < spawned.size(); ++i) gaps.push_back(spawned[i].time - spawned[i - 1].time);
    return gaps;
  }
  size_t logLines() {
    size_t n = 0;
    for (const std::string& line : match.runner.runtime().log().lines()) n += line == "Spawning Villigars";
    return n;
  }
};

// Both bounds are included. The tight tolerance also rejects a spawn one frame off: 3.05 rounds to
// 3 but misses it by 0.05.
bool isWholeSecondsIn(double gap, int lo, int hi) {
  double rounded = std::round(gap);
  return std::abs(gap - rounded) < 1e-6 && rounded >= lo && rounded <= hi;
}

}  // namespace

TEST(NpcSpawner, OpeningWaveThenEarlyGroupsEveryThreeToFiveSecondsInTheMenu) {
  Schedule s(3);
  s.runFor(60);  // the menu: the match time stands at 120
  // The slowest schedule still gives 12: three opening groups by 3.05 s, a fourth by 19.05 s, then
  // eight more at 5 s intervals by 59.05 s.
  ASSERT_GE(s.spawned.size(), 12u);
  // One group per point, in order, at 1, 2 and 3 s after the spawner's first frame, placed and
  // turned like the point.
  const double started = s.match.runner.frameTime();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.spawned[size_t(i)].time - started, 1.0 + i, 1e-6);
    EXPECT_EQ(s.spawned[size_t(i)].position, Vec3(10.f * float(i), 0, 5));
    EXPECT_NEAR(fixture::headingDegrees(*(*s.built)[size_t(i)]), 30.f * float(i), 1e-3f);
  }
  // The first random group comes 14 to 16 s after the last opening group.
  EXPECT_TRUE(isWholeSecondsIn(s.spawned[3].time - s.spawned[2].time, 14, 16)) << s.spawned[3].time;
  for (double gap : s.gapsFrom(3)) EXPECT_TRUE(isWholeSecondsIn(gap, 3, 5)) << gap;
  EXPECT_EQ(s.logLines(), s.spawned.size());
}

TEST(NpcSpawner, LastMinuteSpawnsFasterUntilTheMatchEndsThenAtMostOneMore) {
  Schedule s(2);
  s.match.running();
  // With two points the first random group comes by 2.05 + 16 = 18.05 s, so the wait in progress
  // at 30 s is a 3 to 5 s one.
  s.runFor(30);
  size_t early = s.spawned.size();
  s.match.manager->_t = 60;  // a minute left: the wait in progress still ends with a spawn
  s.runFor(40);
  ASSERT_GT(s.spawned.size(), early + 10);
  // Starts from the last group before the change: with early = 8, gaps[0] is the time from
  // spawned[7] to spawned[8].
  std::vector<double> gaps = s.gapsFrom(early - 1);
  EXPECT_TRUE(isWholeSecondsIn(gaps[0], 3, 5)) << "the early wait in progress";
  EXPECT_TRUE(isWholeSecondsIn(gaps[1], 4, 5)) << "2 s pause, then the first late wait";
  for (size_t i = 2; i < gaps.size(); ++i) EXPECT_TRUE(isWholeSecondsIn(gaps[i], 2, 3)) << gaps[i];

  s.match.flags(false, false, true);  // time is up
  size_t atEnd = s.spawned.size();
  s.runFor(30);
  EXPECT_LE(s.spawned.size(), atEnd + 1);
}

TEST(NpcSpawner, ShortMatchStillInItsCountdownGetsOnlyTheOpeningWave) {
  Schedule s(4);
  s.match.manager->_t = 60;
  s.match.countdown();
  // The wave ends about 4 s in and the longest first random wait is 16 s, so a further group would
  // show well within 60 s.
  s.runFor(60);
  EXPECT_EQ(s.spawned.size(), 4u);
}

TEST(NpcSpawner, TheMenuTownStopsFillingUntilTheMatchStarts) {
  // Ten points, five villagers a group: the opening wave alone brings 50.
  Schedule s(10);
  s.spawner->villigarGroup = Template("villagers", [log = s.built](Scene& scene) -> Object& {
    Object& group = scene.create("group");
    for (int i = 0; i < 5; ++i) scene.create("villager", &group).add<npcController>();
    log->push_back(Ref<Object>(group));
    return group;
  });
  auto alive = [&] {
    int n = 0;
    for (const Behaviour* b : s.match.scene().behaviours())
      n += dynamic_cast<const npcController*>(b) ? 1 : 0;
    return n;
  };
  s.runFor(5 * 60);  // a player idling in the menu
  const int idle = alive();
  EXPECT_GE(idle, s.spawner->menuVillagers);
  EXPECT_LT(idle, s.spawner->menuVillagers + 5) << "no group after the town is full";
  s.runFor(5 * 60);
  EXPECT_EQ(alive(), idle);

  s.match.running();  // the match's schedule is its own again
  s.runFor(20);
  EXPECT_GE(alive(), idle + 15);
}

TEST(NpcSpawner, WithoutSpawnPointsNothingIsEverCreated) {
  Schedule s(0);
  s.runFor(40);
  EXPECT_TRUE(s.spawned.empty());
}

TEST(npcController, WalksAtItsSpeedAndTurnsEveryOneToTwoAndAHalfSeconds) {
  fixture::MatchStub match(3);
  Object& v = match.scene().create("villager");
  v.tag = "Pickups";
  RigidBody& rb = v.add<RigidBody>();
  rb.setMass(tuning::kVillagerMass);
  rb.setFreezeRotation(true);
  rb.setUseGravity(false);
  addCollider(v, {.shape = Shape::Box, .size = tuning::kVillagerSize, .center = tuning::kVillagerCenter});
  v.add<npcController>()._playerSpeed = 2;

  std::vector<double> turns;
  float heading = fixture::headingDegrees(v);
  while (Time::time() < 30) {
    match.runner.runFrames(1);
    Vec3 vel = rb.velocity();
    if (match.runtime().stepCount() > 0) {
      ASSERT_NEAR(glm::length(Vec3(vel.x, 0, vel.z)), 2.f, 1e-3f);
      ASSERT_NEAR(glm::dot(glm::normalize(vel), v.transform().forward()), 1.f, 1e-4f)
          << "walks where it faces";
    }
    float now = fixture::headingDegrees(v);
    if (now != heading) turns.push_back(Time::time());
    heading = now;
  }
  ASSERT_GE(turns.size(), 12u);
  EXPECT_GE(turns[0], 1.0 - 1e-6);
  EXPECT_LE(turns[0], 2.5 + 1.0 / 60 + 1e-6);
  for (size_t i = 1; i < turns.size(); ++i) {
    EXPECT_GE(turns[i] - turns[i - 1], 1.0 - 1e-6);
    EXPECT_LE(turns[i] - turns[i - 1], 2.5 + 1.0 / 60 + 1e-6);
  }
}

TEST(npcController, KeepsItsPaceAfterABumpAndTakesANewSpeedAtOnce) {
  fixture::MatchStub match(3, 0.02);  // one physics step a frame
  Object& v = match.scene().create("villager");
  RigidBody& rb = v.add<RigidBody>();
  rb.setMass(tuning::kVillagerMass);
  rb.setFlat(true);
  addCollider(v, {.shape = Shape::Box, .size = tuning::kVillagerSize, .center = tuning::kVillagerCenter});
  auto& npc = v.add<npcController>();
  npc._playerSpeed = 2;
  match.runner.runFrames(5);  // well before its first turn
  const Vec3 heading = v.transform().forward();

  rb.addImpulse(v.transform().right() * 3.f);  // shoved sideways, as by a passing animal
  match.runner.runFrames(1);
  Vec3 vel = rb.velocity();
  EXPECT_NEAR(vel.x, heading.x * 2, 1e-5f);
  EXPECT_NEAR(vel.z, heading.z * 2, 1e-5f);

  // A designer's new speed, written as automation writes it, walks from the next step on.
  ASSERT_TRUE(npcController::describe().field("_playerSpeed")->set(&npc, inspect::Value::ofReal(3.5)));
  match.runner.runFrames(1);
  EXPECT_NEAR(glm::length(rb.velocity()), 3.5f, 1e-5f);
  EXPECT_EQ(v.transform().forward(), heading);
}
