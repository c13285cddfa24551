#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/MatchFixture.h"

using namespace mt;
using fixture::Match;

namespace {

/// A started match (no countdown) stepped one physics step per frame.
struct Growth {
  Match f{0.02};
  Growth(std::vector<int> table = {50, 120, 200}) {
    f.m().pointslevel = std::move(table);
    f.firstFrame();
    f.m().GameStart = true;
  }
  xpAnimal& a() { return f.player(); }
  void step(int n = 1) { f.runner.runFrames(n); }
  float scale() { return a().object().transform().localScale().x; }
};

std::string labels(xpAnimal& a) {
  return a._pointsText->text + "/" + a._levelText->text + "/" + a._pointsNeededText->text;
}

}  // namespace

TEST(xpAnimal, LabelsAndBarFollowTheBandOfTheCurrentLevel) {
  Growth g;
  g.step();
  EXPECT_TRUE(g.a()._canvas->activeSelf());
  EXPECT_EQ(labels(g.a()), "0/1/50");
  EXPECT_FLOAT_EQ(g.a()._fillBar->fillAmount, 0.f);

  g.a().points = 50;
  g.step();  // reaches level 2 in this step
  EXPECT_EQ(g.a().level, 2);
  g.a().points = 80;
  g.step();
  EXPECT_EQ(g.a().currentPoints, 30);
  EXPECT_EQ(labels(g.a()), "30/2/120");
  EXPECT_FLOAT_EQ(g.a()._fillBar->fillAmount, 30.f / 120.f);  // the next total, not the band width
}

TEST(xpAnimal, PointsReadoutAndBarNeverGoBelowNothingWhenTheLevelIsSetFromOutside) {
  // A level or points written from outside (automation, a designer's test) need not agree with
  // the table: the readout starts the band from 0 and the bar stands empty, never negative.
  struct Case {
    int level, points;
    const char* shown;
  };
  for (const Case& c :
       {Case{3, 20, "0/3/200"}, Case{2, 49, "0/2/120"}, Case{1, -5, "0/1/50"}, Case{3, 150, "30/3/200"}}) {
    Growth g;
    g.a().level = c.level;
    g.a().points = c.points;
    g.step();
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(labels(g.a()), c.shown);
    EXPECT_GE(g.a()._fillBar->fillAmount, 0.f);
    EXPECT_EQ(g.a().level, c.level);  // nothing earned, nothing lost
  }
}

TEST(xpAnimal, UnwatchedTheLevelStillRisesAndTheLabelsCatchUpOnceWatched) {
  Growth g;
  g.step();
  g.f.runner.runtime().setWatched(false);
  g.a().points = 80;
  g.step(2);  // reaches level 2 in the first step
  EXPECT_EQ(g.a().level, 2);
  EXPECT_EQ(g.a().currentPoints, 30);
  EXPECT_EQ(labels(g.a()), "0/1/50");  // for the eye only: left as they were
  g.f.runner.runtime().setWatched(true);
  g.step();
  EXPECT_EQ(labels(g.a()), "30/2/120");
  EXPECT_FLOAT_EQ(g.a()._fillBar->fillAmount, 30.f / 120.f);
}

TEST(xpAnimal, CanvasShowsOnlyWhileAliveDuringTheMatch) {
  Growth g;
  g.f.m().GameStart = false;
  g.step();
  EXPECT_FALSE(g.a()._canvas->activeSelf());
  g.f.m().GameStart = true;
  g.step();
  EXPECT_TRUE(g.a()._canvas->activeSelf());
  g.a()._isdead = true;
  g.a().points = 500;
  g.step();
  EXPECT_FALSE(g.a()._canvas->activeSelf());
  EXPECT_EQ(g.a().level, 1);  // nothing is refreshed for a dead animal
}

TEST(xpAnimal, SeveralThresholdsAtOnceGiveOneLevelPerStepWithOverlappingGrows) {
  Growth g;
  g.a().points = 130;  // past 50 and 120
  g.step();
  EXPECT_EQ(g.a().level, 2);
  g.step();
  EXPECT_EQ(g.a().level, 3);
  g.step(5);
  EXPECT_EQ(g.a().level, 3);

  // Both Grows read the level afresh: each overshoots to 1 + 0.35 x 3, then settles.
  std::vector<float> scales{g.scale()};
  bool noticeSeen = false;
  double firstHidden = -1, began = g.f.now();
  while (g.f.now() - began < 2.5) {
    g.step();
    if (scales.back() != g.scale()) scales.push_back(g.scale());
    bool shown = g.a()._levelUpBox->activeSelf();
    noticeSeen = noticeSeen || shown;
    if (noticeSeen && !shown && firstHidden < 0) firstHidden = g.f.now();
  }
  ASSERT_EQ(scales.size(), 3u);
  EXPECT_FLOAT_EQ(scales[0], 1.f);  // level 1 keeps the template's scale
  EXPECT_FLOAT_EQ(scales[1], 2.05f);
  EXPECT_FLOAT_EQ(scales[2], 1.7f);  // 1 + 0.35 x (3 - 1)
  EXPECT_TRUE(noticeSeen);
  // The first Grow began 6 steps before `began`; it hides the notice 1.9 s after its start,
  // before the second one ends.
  double sinceFirstGrow = firstHidden - (began - 6 * 0.02);
  EXPECT_GE(sinceFirstGrow, 1.9 - 1e-6);
  EXPECT_LE(sinceFirstGrow, 1.9 + 0.04);
  EXPECT_FALSE(g.a()._levelUpBox->activeSelf());
}

TEST(xpAnimal, TopLevelIsOneAboveTheTableAndShowsTheLastEntryWithAFullBar) {
  Growth g({50, 120});
  g.a().points = 1000;
  g.step(10);
  EXPECT_EQ(g.a().level, 3);
  EXPECT_EQ(labels(g.a()), "880/3/120");
  EXPECT_FLOAT_EQ(g.a()._fillBar->fillAmount, 1.f);
  g.a().LevelUp();
  EXPECT_EQ(g.a().level, 3);
}

TEST(xpAnimal, FirstFrameTakesThePlayersNameAndTintsTheLabels) {
  Match f;
  f.runner.runtime().prefs().setString("PlayerName", "Ada");
  Image& circle = f.player().object().add<Image>();
  f.player()._circle = Ref<Image>(circle);
  f.player()._myColor = Color{0.2f, 0.4f, 0.6f, 1};
  f.player()._crown->setActive(true);
  f.firstFrame();
  EXPECT_EQ(f.player()._name, "Ada");
  EXPECT_EQ(f.player()._nameText->text, "Ada");
  EXPECT_EQ(f.player()._nameText->color, f.player()._myColor);
  EXPECT_EQ(circle.color, f.player()._myColor);
  EXPECT_FALSE(f.player()._crown->activeSelf());
}

namespace {

/// A match with the player and one opponent, both past their first frame.
struct Meal {
  Match f;
  xpAnimal* opp = nullptr;
  std::vector<std::string> seen;  // what happened, in order, with the eater's points then
  Meal() {
    f.runner.runtime().prefs().setString("PlayerName", "Ada");
    opp = &fixture::makeAnimal(f.runner.scene(), "Rex", "Enemy");
    opp->_name = "Rex";
    f.firstFrame();
    auto record = [this](const char* what) {
      return [this, what](bool shown) {
        if (shown) seen.push_back(std::string(what) + " " + std::to_string(opp->points));
      };
    };
    f.m()._killedbox->add<fixture::ActivationProbe>().onChange = record("kill feed");
    f.m()._YouDiedBox->add<fixture::ActivationProbe>().onChange = record("you died");
  }
};

}  // namespace

TEST(xpAnimal, BeingEatenReportsTheKillThenThePlayersDeathThenPaysTheEater) {
  Meal meal;
  xpAnimal& player = meal.f.player();
  Object& body = player.object();
  body.add<Animator>();
  body.add<AudioSource>();
  player.deathSound = AudioClip{"death"};
  Ref<RigidBody> rb(body.add<RigidBody>());
  Ref<Collider> box(body.add<Collider>(ColliderDesc{.shape = Shape::Box}));
  Ref<Collider> sphere(body.add<Collider>(ColliderDesc{.shape = Shape::Sphere}));
  Ref<Collider> capsule(body.add<Collider>(ColliderDesc{.shape = Shape::Capsule}));

  meal.opp->level = 3;
  meal.opp->points = 4;
  player.TakeDamage(*meal.opp);

  EXPECT_EQ(meal.seen, (std::vector<std::string>{"kill feed 4", "you died 4"}));
  EXPECT_EQ(meal.opp->points, 14);  // 10 per level of the eaten animal
  EXPECT_EQ(meal.f.m()._killP1->text, "Rex");
  EXPECT_EQ(meal.f.m()._killP2->text, "Ada");
  EXPECT_TRUE(player._isdead);
  EXPECT_TRUE(body.get<Animator>()->getBool("Death"));
  ASSERT_EQ(AudioSystem::current().played().size(), 1u);
  EXPECT_EQ(AudioSystem::current().played()[0].clip, "death");

  meal.f.runner.runFrames(1);
  // The body, the first volume and the capsule go; the object and its record stay.
  EXPECT_FALSE(rb);
  EXPECT_FALSE(box);
  EXPECT_TRUE(sphere);
  EXPECT_FALSE(capsule);
  EXPECT_EQ(meal.f.runner.scene().findObject("Player"), &body);

  // Eaten once only.
  player.TakeDamage(*meal.opp);
  EXPECT_EQ(meal.opp->points, 14);
}

TEST(xpAnimal, OnlyAStrictlyHigherLevelEats) {
  Meal meal;
  for (int eaterLevel : {1, 2}) {
    meal.opp->level = eaterLevel;
    meal.f.player().level = 2;
    meal.f.player().TakeDamage(*meal.opp);
  }
  EXPECT_FALSE(meal.f.player()._isdead);
  EXPECT_TRUE(meal.seen.empty());
  EXPECT_EQ(meal.opp->points, 0);
}

TEST(xpAnimal, AnOpponentEatenReportsTheKillButNotAPlayersDeath) {
  Meal meal;
  meal.f.player().level = 2;
  meal.opp->TakeDamage(meal.f.player());
  EXPECT_EQ(meal.seen, (std::vector<std::string>{"kill feed 0"}));
  EXPECT_EQ(meal.f.player().points, 10);
  EXPECT_TRUE(meal.opp->_isdead);
  EXPECT_FALSE(meal.f.m()._YouDiedBox->activeSelf());
}

namespace {

/// An opponent at `distance` units from the player, both of `level`, with the timer running.
struct Bonus {
  Match f;
  xpAnimal* opp = nullptr;
  std::vector<std::pair<double, int>> gains;  // (seconds since its first frame, points gained)
  double began = 0;
  Bonus(float distance, int level, uint64_t seed) : f(fixture::kExactFrame, seed) {
    f.firstFrame();
    f.m()._timeStart = true;
    f.player().level = level;
    Vec3 at = f.player().object().transform().position() + Vec3(distance, 0, 0);
    opp = &fixture::makeAnimal(f.runner.scene(), "Opp", "Enemy");
    opp->level = level;
    opp->object().transform().setPosition(at);
    began = f.now();
  }
  void run(double seconds) {
    int last = opp->points;
    double end = f.now() + seconds;
    while (f.now() < end) {
      f.runner.runFrames(1);
      if (opp->points != last) gains.emplace_back(f.now() - began, opp->points - last);
      last = opp->points;
    }
  }
};

}  // namespace

TEST(xpAnimal, GiveBonusPaysLargeChunksBeyondFifteenUnitsAndATrickleWithin) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    {  // one runtime at a time: the far case ends before the near one starts
      Bonus far(16.f, 4, seed);
      far.run(13);
      ASSERT_FALSE(far.gains.empty()) << "seed " << seed;
      // Level 4: a whole wait of 10 to 12 s (the upper bound 13 is excluded), then 6 to 13 points.
      // The routine began in the opponent's first frame, one frame after `began`.
      double firstWait = far.gains[0].first - 1.0 / 64;
      EXPECT_DOUBLE_EQ(firstWait, std::round(firstWait));
      EXPECT_GE(firstWait, 10.0);
      EXPECT_LE(firstWait, 12.0);
      EXPECT_GE(far.gains[0].second, 6);
      EXPECT_LE(far.gains[0].second, 13);
    }

    Bonus near(15.f, 4, seed);  // exactly 15 is not beyond 15
    near.run(40);
    EXPECT_FALSE(near.gains.empty());
    for (auto [when, gain] : near.gains) EXPECT_LE(gain, 2) << "at " << when;
  }
}

TEST(xpAnimal, GiveBonusTakesTheSmallBranchForAnOpponentAboveThePlayer) {
  Bonus above(40.f, 3, 5);
  above.f.player().level = 2;
  above.run(40);
  EXPECT_FALSE(above.gains.empty());
  for (auto [when, gain] : above.gains) EXPECT_LE(gain, 2) << "at " << when;
}

TEST(xpAnimal, GiveBonusWaitsForTheTimerAndPaysADeadOpponentOnceMore) {
  Bonus b(30.f, 1, 9);
  b.f.m()._timeStart = false;
  b.run(5);
  EXPECT_TRUE(b.gains.empty());
  b.f.m()._timeStart = true;
  b.run(2);  // the loop begins within 1 s; a level-1 wait is 10 s
  b.opp->_isdead = true;
  b.run(20);
  ASSERT_EQ(b.gains.size(), 1u);  // the bonus of the wait it died in, then nothing
  EXPECT_GE(b.gains[0].second, 6);
}
