#include <gtest/gtest.h>

#include <set>
#include <string>

#include "creatures/health.h"
#include "creatures/xpAnimal.h"
#include "hud/ThreatMarks.h"
#include "match/Manager.h"
#include "match/MatchEvents.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/inspect/Inspect.h"
#include "platform/physics/Collider.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "progression/PowerupManager.h"
#include "progression/Profile.h"
#include "progression/SettingsManager.h"
#include "scenes/Game.h"
#include "support/GameMatch.h"

namespace {

/// The real game scene, a match started and running.
class ReadTheMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    m = fixture::startGameMatch(runner);
    ASSERT_TRUE(m && m->_timeStart && m->scoreList.size() >= 4);
    m->_timeStart = false;  // the town stands still from here
  }
  xpAnimal& rival(size_t k) { return *m->scoreList[k + 1]._animal->get<xpAnimal>(); }
  xpAnimal& you() { return *m->_Player->get<xpAnimal>(); }
  mt::HeadlessRunner runner{5};
  Manager* m = nullptr;
};

}  // namespace

TEST_F(ReadTheMatch, ThreatEqualAndPreyReadByColourAndByShapeOnRingBadgeAndArrow) {
  you().level = 3;
  rival(0).level = 5;
  rival(1).level = 3;
  rival(2).level = 1;
  runner.runFrames(1);
  struct Case {
    size_t rival;
    ThreatMarks::Relation relation;
  };
  std::set<int> shapes;
  std::set<std::tuple<float, float, float>> colours;
  for (Case c : {Case{0, ThreatMarks::Relation::Threat}, Case{1, ThreatMarks::Relation::Equal},
                 Case{2, ThreatMarks::Relation::Prey}}) {
    SCOPED_TRACE(ThreatMarks::nameOf(c.relation));
    xpAnimal& r = rival(c.rival);
    const mt::Color want = ThreatMarks::colorOf(c.relation);
    const mt::Image* ring = r.object().find("ThreatRing")->get<mt::Image>();
    const mt::Image* badge = r._levelText->object().parent()->get<mt::Image>();
    const mt::Image* arrow = m->_arrows[c.rival]->find(m->_arrows[c.rival]->name + " Mark")->get<mt::Image>();
    for (const mt::Image* img : {ring, badge, arrow}) {
      EXPECT_EQ(img->color.r, want.r);
      EXPECT_EQ(img->color.g, want.g);
      EXPECT_EQ(img->color.b, want.b);
    }
    EXPECT_EQ(badge->shape, ThreatMarks::shapeOf(c.relation));
    EXPECT_EQ(arrow->shape, ThreatMarks::shapeOf(c.relation));
    shapes.insert(int(badge->shape));
    colours.insert({want.r, want.g, want.b});
    // The animal's own colour stays on its inner ring.
    EXPECT_EQ(r._circle->color.r, r._myColor.r);
  }
  EXPECT_EQ(shapes.size(), 3u);  // three shapes: readable without telling colours apart
  EXPECT_EQ(colours.size(), 3u);

  // The marks follow the player's level: grown past the threat, it becomes prey.
  you().level = 6;
  runner.runFrames(1);
  EXPECT_EQ(rival(0).object().find("ThreatRing")->get<mt::Image>()->color.g,
            ThreatMarks::colorOf(ThreatMarks::Relation::Prey).g);

  // Automation reads them by name.
  auto* marks = runner.scene().findObject("Arrows")->get<ThreatMarks>();
  const mt::inspect::Field* field = nullptr;
  for (const mt::inspect::Field& f : ThreatMarks::describe().fields)
    if (f.name == "marks") field = &f;
  ASSERT_NE(field, nullptr);
  mt::inspect::Value v = field->get(marks);
  ASSERT_GE(v.asList().size(), 3u);
  EXPECT_EQ(v.asList()[0].asList()[0].asString(), rival(0)._name);
  EXPECT_EQ(v.asList()[0].asList()[1].asString(), "prey");
}

TEST_F(ReadTheMatch, AnEatenAnimalLosesItsRingsAndLabelsOnTheNextFrameAndItsBodySinksAway) {
  xpAnimal& eaten = rival(0);
  you().level = 4;
  eaten.level = 2;
  runner.runFrames(1);
  mt::Object& animal = eaten.object();
  ASSERT_TRUE(eaten._circle->object().activeInHierarchy());
  ASSERT_TRUE(eaten._canvas->activeSelf());
  eaten.TakeDamage(you());
  runner.runFrames(1);
  EXPECT_FALSE(eaten._circle->object().activeInHierarchy());
  EXPECT_FALSE(animal.find("ThreatRing")->activeInHierarchy());
  EXPECT_FALSE(eaten._canvas->activeInHierarchy());
  // The body plays its death where it fell, then goes into the street and is gone.
  mt::Object& body = *animal.find("Body");
  runner.runFor(1.0);
  EXPECT_TRUE(body.activeInHierarchy());
  EXPECT_EQ(body.transform().localPosition().y, 0.f);
  runner.runFor(1.0);
  EXPECT_LT(body.transform().localPosition().y, -0.5f);
  runner.runFor(1.0);
  EXPECT_FALSE(body.activeInHierarchy());
  // Its record stays, with its points and level, for the standings.
  EXPECT_TRUE(eaten._isdead);
  EXPECT_EQ(eaten.level, 2);
}

TEST_F(ReadTheMatch, TheFirstMatchOfAProfileTellsTheRuleBesideTheSteeringHintAndLaterOnesDoNot) {
  // A fresh profile: the hint shows after the countdown with the rule under it.
  mt::Object& hint = *runner.scene().findObject("SteeringHint");
  ASSERT_TRUE(hint.activeInHierarchy());
  EXPECT_TRUE(hint.find("FirstMatchTip")->activeInHierarchy());
  // The next match of the same profile shows the hint alone.
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(2);
  runner.scene().findObject("StartButton")->get<mt::Button>()->click();
  runner.runFor(4.5);
  mt::Object& again = *runner.scene().findObject("SteeringHint");
  ASSERT_TRUE(again.activeInHierarchy());
  EXPECT_FALSE(again.find("FirstMatchTip")->activeInHierarchy());
}

TEST_F(ReadTheMatch, ABuildingFallingNearbyShakesTheCameraByItsSizeUnlessMotionIsReduced) {
  mt::Object* small = nullptr;
  mt::Object* big = nullptr;
  for (mt::Object* o : runner.scene().objects())
    if (o->tag == "Buildings" && o->get<mt::Collider>()) {
      float size = o->get<mt::Collider>()->desc().size.y;
      if (!small || size < small->get<mt::Collider>()->desc().size.y) small = o;
      if (!big || size > big->get<mt::Collider>()->desc().size.y) big = o;
    }
  ASSERT_TRUE(small && big && small != big);
  mt::Object& player = *m->_Player;
  mt::VirtualCamera& cam = *m->vcam;
  // The strongest jolt of the shake a fall at `where` gives.
  auto shake = [&](mt::Object& building, mt::Vec3 where) {
    match::ObjectEaten fall = match::meal(player, building, 10);
    fall.where = where;
    match::push(fall);
    float strongest = 0;
    for (int i = 0; i < 30; ++i) {
      runner.runFrames(1);
      strongest = std::max(strongest, glm::length(cam.jolt));
    }
    EXPECT_EQ(cam.jolt, mt::Vec3(0)) << "the shake is over after half a second";
    return strongest;
  };
  const mt::Vec3 here = player.transform().position();
  const float smallShake = shake(*small, here), bigShake = shake(*big, here);
  EXPECT_GT(smallShake, 0.01f);
  EXPECT_GT(bigShake, smallShake);
  EXPECT_EQ(shake(*big, here + mt::Vec3(40, 0, 0)), 0.f);  // too far off to be felt

  // Reduced motion, switched on in the settings and kept in the profile: no shake at all.
  auto* settings = runner.scene().findObject("Settings")->get<SettingsManager>();
  settings->ToggleReducedMotion();
  EXPECT_EQ(profile::ReducedMotion.read(), 1);
  EXPECT_EQ(settings->_motionText->text, "ON");
  EXPECT_EQ(shake(*big, here), 0.f);
}

// Every bite that lands on a building cracks it further: the building's look carries the share
// of its health gone, bite after bite, until it falls.
TEST_F(ReadTheMatch, EachBiteOnABuildingCracksItFurther) {
  mt::Object* building = nullptr;
  for (mt::Object* o : runner.scene().objects())
    if (o->tag == "Buildings" && o->get<health>() && o->get<health>()->_totalhealth >= 10) {
      building = o;
      break;
    }
  ASSERT_NE(building, nullptr);
  health& h = *building->get<health>();
  const mt::MeshRenderer& look = *building->find("Model")->get<mt::MeshRenderer>();
  EXPECT_EQ(look.damage, 0.f) << "a building nobody has bitten is whole";
  float before = 0;
  for (int bite = 1; bite <= 3; ++bite) {
    h.TakeDamage(3, you());
    match::push(match::bite(*m->_Player, *building));
    runner.runFrames(1);
    const float lost = 1.f - float(h._currenthealth) / float(h._totalhealth);
    EXPECT_FLOAT_EQ(look.damage, lost) << "bite " << bite;
    EXPECT_GT(look.damage, before) << "bite " << bite;
    before = look.damage;
  }
}
