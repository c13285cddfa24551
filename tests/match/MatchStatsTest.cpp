#include <gtest/gtest.h>

#include "match/MatchStats.h"
#include "support/MatchFixture.h"
#include "villagers/npcController.h"

using namespace mt;
using fixture::Match;

namespace {

/// Moves its object along +x at `speed` (world units per second) on every physics step.
class Slide : public Behaviour {
 public:
  float speed = 0;
  void fixedUpdate() override {
    transform().setPosition(transform().position() + Vec3(speed * Time::deltaTime(), 0, 0));
  }
};

/// A match with stats, one physics step per frame, timer running from the first frame on.
struct Watched {
  Match f{0.02};
  MatchStats* stats = nullptr;
  Watched() {
    stats = &f.runner.scene().create("stats").add<MatchStats>();
    stats->manager = f.m();
    f.firstFrame();
    f.m().GameStart = true;
    f.m()._timeStart = true;
  }
  void seconds(double s) { f.runner.runFrames(int(s / 0.02 + 0.5)); }
  MatchStats::AnimalRow row(size_t i) { return stats->report().animals.at(i); }
};

}  // namespace

TEST(MatchStats, StalledIsTimeSpentMakingLessThanAQuarterUnitInHalfASecond) {
  struct Case {
    float speed;  // world units per second
    double stalled;
  };
  // Two seconds of the timer; the first half second only fills the look-back.
  for (Case c : {Case{0.f, 1.5}, Case{0.4f, 1.5}, Case{0.6f, 0.0}, Case{3.f, 0.0}}) {
    Watched w;
    w.f.player().object().add<Slide>().speed = c.speed;
    w.seconds(2.0);
    EXPECT_NEAR(w.row(0).stalledSeconds, c.stalled, 0.03) << "at " << c.speed << " units/s";
  }
}

TEST(MatchStats, StallsCountOnlyWhileTheTimerRunsAndTheAnimalLives) {
  Watched w;
  w.f.m()._timeStart = false;  // the countdown: standing still is expected
  w.seconds(2.0);
  EXPECT_EQ(w.row(0).stalledSeconds, 0.0);
  w.f.m()._timeStart = true;
  w.seconds(1.0);
  EXPECT_NEAR(w.row(0).stalledSeconds, 0.5, 0.03);
  w.f.player()._isdead = true;
  w.seconds(1.0);
  EXPECT_NEAR(w.row(0).stalledSeconds, 0.5, 0.03);
}

TEST(MatchStats, CountsBitesMealsByKindLevelsDeathAndPlaces) {
  Watched w;
  Scene& s = w.f.runner.scene();
  xpAnimal& rex = fixture::makeAnimal(s, "Rex", "Enemy");
  rex._name = "Rex";
  rex.level = 3;
  w.f.m().scoreList.emplace_back(Ref<Object>(rex.object()), "Rex", 0);
  Object& house = s.create("house");
  house.tag = "Buildings";
  s.create("barn").tag = "Buildings";
  Object& villager = s.create("villager");
  villager.tag = "Pickups";
  villager.add<npcController>();
  Object& crate = s.create("crate");
  crate.tag = "Pickups";
  w.seconds(1.0);

  Object& player = w.f.player().object();
  match::push(match::BiteStarted{player});
  match::push(match::BiteStarted{player});
  for (Object* meal : {&house, &villager, &crate, &crate}) match::push(match::meal(player, *meal, 1));
  w.f.player().points = 60;  // past the first entry of the table: level 2 in the next step
  w.seconds(1.0);
  w.f.player().TakeDamage(rex);  // a level-3 animal eats the level-2 player
  w.seconds(0.5);

  MatchStats::Report r = w.stats->report();
  EXPECT_NEAR(r.matchSeconds, 2.5, 0.03);
  EXPECT_EQ(r.villagersSpawned, 1);
  EXPECT_EQ(r.villagersAlive, 1);
  EXPECT_EQ(r.buildingsStanding, 2);  // noted as eaten, but still in the scene
  destroy(house);
  w.seconds(0.1);
  EXPECT_EQ(w.stats->report().buildingsStanding, 1);
  ASSERT_EQ(r.animals.size(), 2u);
  const MatchStats::AnimalRow& you = r.animals[0];
  EXPECT_TRUE(you.player);
  EXPECT_EQ(you.bites, 2);
  EXPECT_EQ(you.eaten.buildings, 1);
  EXPECT_EQ(you.eaten.villagers, 1);
  EXPECT_EQ(you.eaten.pickups, 2);
  EXPECT_EQ(you.eaten.animals, 0);
  EXPECT_EQ(you.level, 2);
  ASSERT_EQ(you.levelTimes.size(), 2u);
  EXPECT_EQ(you.levelTimes[0], 0.0);
  EXPECT_NEAR(you.levelTimes[1], 1.0, 0.03);
  EXPECT_FALSE(you.alive);
  ASSERT_TRUE(you.diedAt.has_value());
  EXPECT_NEAR(*you.diedAt, 2.0, 0.03);
  EXPECT_EQ(you.eatenBy, "Rex");
  EXPECT_EQ(you.eaterLevel, 3);
  EXPECT_EQ(you.levelAtDeath, 2);
  EXPECT_EQ(you.place, 1);  // 60 points against Rex's 20

  const MatchStats::AnimalRow& them = r.animals[1];
  EXPECT_EQ(them.name, "Rex");
  EXPECT_FALSE(them.player);
  EXPECT_EQ(them.eaten.animals, 1);
  EXPECT_GE(them.points, 20);  // ten per level of the eaten animal, and maybe a bonus
  EXPECT_EQ(them.place, 2);
  EXPECT_TRUE(them.alive);
  EXPECT_FALSE(them.diedAt.has_value());
  EXPECT_EQ(them.eatenBy, "");
  EXPECT_EQ(them.eaterLevel, 0);
}
