/*
 * Follows a bite from the touch of a hit box to its results: lost health, death, points, sounds,
 * effects and match events. Tests build their edibles first, then run the first frame, which fills
 * in health and links each hit box to its animal, and then call onTriggerEnter by hand. One test
 * lets the physics find the overlaps instead, and a table puts cases straight to bite::contact.
 * Two delays matter throughout: an object bitten to zero stays in the scene until the frame ends,
 * and match events wait in a queue until they are delivered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/Bite.h"
#include "creatures/health.h"
#include "creatures/hitBox.h"
#include "hud/MatchCues.h"
#include "match/MatchEvents.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/MatchFixture.h"
#include "villagers/npcController.h"

using namespace mt;
using fixture::Match;

namespace {

/// A hit box under an animal's root, as in the animal templates.
hitBox& addHitBox(Scene& s, xpAnimal& owner) {
  // Parented to the animal because the hit box takes its creature record and audio source from
  // above itself; without such a record it bites nothing.
  Object& mouth = s.create(owner.object().name + " hit box", &owner.object());
  mouth.add<Collider>(ColliderDesc{.shape = Shape::Sphere, .isTrigger = true});
  return mouth.add<hitBox>();
}

/// Something edible with health, a bar and a collider.
struct Edible {
  // The three raw pointers lead to components of the edible, so read them only while `object`
  // still holds; after the frame that removes the edible, `object` tests false.
  health* hp = nullptr;
  Image* bar = nullptr;
  Collider* collider = nullptr;
  Ref<Object> object;
};
// Call this before the match's first frame: the total is set here, and _currenthealth is expected
// to equal it once that frame has run. The tag decides how a hit box treats the object.
Edible makeEdible(Scene& s, const std::string& name, const std::string& tag, int totalHealth,
                  Vec3 at = {0, 0, 0}) {
  Object& o = s.create(name);
  o.tag = tag;
  o.transform().setPosition(at);
  Edible e;
  e.collider = &o.add<Collider>(ColliderDesc{.shape = Shape::Box});
  e.bar = &o.add<Image>();
  e.hp = &o.add<health>();
  e.hp->_totalhealth = totalHealth;
  e.hp->_fillbar = Ref<Image>(*e.bar);
  e.object = Ref<Object>(o);
  return e;
}

Template effect(const std::string& name) {
  // The name is captured by value, so the template can still create its object after the caller's
  // string is gone.
  return Template(name, [name](Scene& s) -> Object& { return s.create(name); });
}

// Counts names that start with `prefix`; rfind with position 0 can match only at the start.
// Objects already on their way out are skipped, though they are still in the scene's list.
int countNamed(Scene& s, const std::string& prefix) {
  int n = 0;
  for (Object* o : s.objects())
    if (o->name.rfind(prefix, 0) == 0 && !o->isBeingDestroyed()) ++n;
  return n;
}

/// A match whose first frame has run, with an opponent of level 2 that has a hit box.
struct Bites {
  Match f;
  xpAnimal* opp = nullptr;
  hitBox* oppBite = nullptr;
  hitBox* playerBite = nullptr;
  // The first frame is left to each test, so that edibles, effects and extra components can be
  // added before it runs.
  Bites() {
    opp = &fixture::makeAnimal(f.runner.scene(), "Rex", "Enemy");
    opp->_name = "Rex";
    // Added before the first frame, in which the hit box looks up its owner's audio source.
    opp->object().add<AudioSource>();
    oppBite = &addHitBox(f.runner.scene(), *opp);
    playerBite = &addHitBox(f.runner.scene(), f.player());
    f.runner.scene().create("cues").add<MatchCues>();  // the HUD's cues: the vibration
  }
  /// Hands the step's match events to their readers, as the end of the step does.
  void deliver() { match::events().deliver(); }
  Scene& scene() { return f.runner.scene(); }
};

}  // namespace

// With 5 health and 2 damage, the bites leave 3, 1 and -1, and the bar shows 3/5, 1/5 and then 0.
// The payment is the full health of 5, not the 6 dealt.
TEST(health, BittenThreeTimesByDamageTwoGoesFiveThreeOneBelowZeroAndPaysItsFullHealthOnce) {
  Bites b;
  Edible hut = makeEdible(b.scene(), "hut", "Buildings", 5);
  b.f.firstFrame();
  EXPECT_EQ(b.oppBite->_xpAnimal.get(), b.opp);
  EXPECT_EQ(b.oppBite->_ad.get(), b.opp->object().get<AudioSource>());
  EXPECT_EQ(hut.hp->_currenthealth, 5);
  EXPECT_FLOAT_EQ(hut.bar->fillAmount, 1.f);

  b.opp->level = 2;  // a level-2 bite with the default _damage deals 2
  std::vector<int> healthSeen{hut.hp->_currenthealth};
  std::vector<float> barSeen;
  for (int bite = 0; bite < 3; ++bite) {
    b.oppBite->onTriggerEnter(*hut.collider);
    healthSeen.push_back(hut.hp->_currenthealth);
    barSeen.push_back(hut.bar->fillAmount);
    EXPECT_EQ(b.opp->points, bite < 2 ? 0 : 5) << "bite " << bite;  // only the killing bite pays
  }
  EXPECT_EQ(b.oppBite->_damage, 2);
  EXPECT_EQ(healthSeen, (std::vector<int>{5, 3, 1, -1}));
  EXPECT_FLOAT_EQ(barSeen[0], 0.6f);
  EXPECT_FLOAT_EQ(barSeen[1], 0.2f);
  EXPECT_FLOAT_EQ(barSeen[2], 0.f);  // below zero shows an empty bar
  // The kill's event is still queued here. Without delivery the count of vibrations would be 0
  // whoever made the kill, and the next check would prove nothing.
  b.deliver();
  EXPECT_EQ(AudioSystem::current().vibrations(), 0);  // an opponent's kill does not vibrate
  EXPECT_TRUE(hut.object);
  b.f.runner.runFrames(1);
  EXPECT_FALSE(hut.object);
}

// Two hit boxes, or two colliders of one object, may reach an object in the step in which it
// was bitten to zero: it is still in the scene until the frame ends.
TEST(health, ObjectAlreadyBittenToZeroInTheSameStepPaysNothingMore) {
  Bites b;
  Edible villager = makeEdible(b.scene(), "villager", "Pickups", 1);
  // A second collider on the same object, so one hit box can touch the same villager twice in a
  // step.
  Collider& secondVolume = villager.object->add<Collider>(ColliderDesc{.shape = Shape::Sphere});
  b.f.firstFrame();

  b.playerBite->onTriggerEnter(*villager.collider);  // the player's bite kills it
  b.oppBite->onTriggerEnter(*villager.collider);     // the opponent bites it in the same step
  b.playerBite->onTriggerEnter(secondVolume);        // and so does the other volume
  // Goes round the hit box, so the refusal has to come from health itself. Health stays at 0
  // instead of falling to -3, and the opponent earns nothing.
  villager.hp->TakeDamage(3, *b.opp);                // however the bite reaches it
  EXPECT_EQ(b.f.player().points, 1);
  EXPECT_EQ(b.opp->points, 0);
  EXPECT_EQ(villager.hp->_currenthealth, 0);
  b.deliver();
  EXPECT_EQ(AudioSystem::current().vibrations(), 1);  // the player's kill vibrates, once
  b.f.runner.runFrames(1);
  EXPECT_FALSE(villager.object);
}

TEST(health, DeathEffectOnlyWithinTenUnitsOfThePlayer) {
  // The limit is strict: 9.9 gives an effect, exactly 10 gives none. Each distance gets a fresh
  // match, so no effect is left over from the case before.
  for (auto [distance, expected] : {std::pair{9.9f, 1}, std::pair{10.f, 0}, std::pair{25.f, 0}}) {
    Bites b;
    Vec3 player = b.f.scene.spawn->transform().position();
    Edible target = makeEdible(b.scene(), "crate", "Pickups", 1, player + Vec3(0, 0, distance));
    target.hp->_deathParticle = effect("Puff");
    b.f.firstFrame();
    b.oppBite->onTriggerEnter(*target.collider);
    EXPECT_EQ(countNamed(b.scene(), "Puff"), expected) << "at " << distance;
    if (expected) {
      Object* puff = nullptr;
      for (Object* o : b.scene().objects())
        if (o->name.rfind("Puff", 0) == 0) puff = o;
      ASSERT_NE(puff, nullptr);
      // The effect hangs on no parent, so it does not depend on the crate, which leaves the scene
      // at the end of the frame.
      EXPECT_EQ(puff->parent(), nullptr);
      EXPECT_EQ(puff->transform().position(), player + Vec3(0, 0, distance));
    }
  }
}

// Both targets have 50 health and survive, so the effects come from the contact and not from a
// kill. Two building contacts give two explosions, the one pickup contact gives one crunch, and
// each bite deals 1.
TEST(hitBox, EveryContactGivesItsEffectsWhetherOrNotTheObjectSurvives) {
  Bites b;
  b.oppBite->_crunch = AudioClip{"crunch"};
  b.oppBite->_explosion = effect("Boom");
  Edible hut = makeEdible(b.scene(), "hut", "Buildings", 50);
  Edible pickup = makeEdible(b.scene(), "pickup", "Pickups", 50);
  b.f.firstFrame();
  b.oppBite->object().transform().setPosition({3, 1, 2});

  b.oppBite->onTriggerEnter(*hut.collider);
  b.oppBite->onTriggerEnter(*hut.collider);
  b.oppBite->onTriggerEnter(*pickup.collider);
  EXPECT_EQ(countNamed(b.scene(), "Boom"), 2);
  EXPECT_EQ(AudioSystem::current().played().size(), 1u);
  EXPECT_EQ(AudioSystem::current().played()[0].clip, "crunch");
  EXPECT_EQ(AudioSystem::current().played()[0].source, "Rex");  // on the owner's audio source
  EXPECT_EQ(hut.hp->_currenthealth, 48);
  EXPECT_EQ(pickup.hp->_currenthealth, 49);
}

TEST(hitBox, DamageIsLevelPlusBonusLessOne) {
  struct Case {
    int level, bonus, dealt;
  };
  // For example, level 3 with bonus 3 deals 3 + 3 - 1 = 5. The target's 100 health outlasts each
  // case, so the health lost equals the damage.
  for (Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 3, 5}, Case{6, 1, 6}}) {
    Bites b;
    Edible hut = makeEdible(b.scene(), "hut", "Buildings", 100);
    b.f.firstFrame();
    b.opp->level = c.level;
    // This is the animal's bonus; the hit box's own _damage holds the result worked out for a
    // bite.
    b.opp->_damage = c.bonus;
    b.oppBite->onTriggerEnter(*hut.collider);
    EXPECT_EQ(100 - hut.hp->_currenthealth, c.dealt) << "level " << c.level << ", bonus " << c.bonus;
  }
}

TEST(hitBox, EatsOnlyLowerLevelAnimalsAndLogsTheirLevel) {
  Bites b;
  Collider& playerBody = b.f.player().object().add<Collider>(ColliderDesc{.shape = Shape::Capsule});
  b.f.firstFrame();
  // Drops what the first frame may have logged, so the lines checked below come from the bites
  // alone.
  b.f.runner.runtime().log().clear();

  b.opp->level = 2;
  b.f.player().level = 2;
  b.oppBite->onTriggerEnter(playerBody);
  EXPECT_FALSE(b.f.player()._isdead);
  EXPECT_TRUE(b.f.runner.runtime().log().lines().empty());

  // Levels 2 against 2 left the player alive; one level lower is enough to be eaten. The eater
  // gets 10 points per level of its victim, here 10 x 1.
  b.f.player().level = 1;
  b.oppBite->onTriggerEnter(playerBody);
  EXPECT_TRUE(b.f.player()._isdead);
  EXPECT_EQ(b.f.runner.runtime().log().lines(), (std::vector<std::string>{"Animal Level 1"}));
  EXPECT_EQ(b.opp->points, 10);
  // The box opens during the contact itself: no events have been delivered in this test.
  EXPECT_TRUE(b.f.m()._YouDiedBox->activeSelf());
}

TEST(hitBox, WithoutACreatureRecordAboveItBitesNothing) {
  Bites b;
  Object& stray = b.scene().create("stray hit box");
  hitBox& lone = stray.add<hitBox>();
  Edible hut = makeEdible(b.scene(), "hut", "Buildings", 3);
  b.f.firstFrame();
  lone.onTriggerEnter(*hut.collider);
  EXPECT_EQ(hut.hp->_currenthealth, 3);
}

TEST(health, TwoHitBoxesOpeningOnOneVillagerInTheSameStepPayOnce) {
  Match f(0.02);  // one physics step per frame
  Scene& s = f.runner.scene();
  Edible villager = makeEdible(s, "villager", "Pickups", 1);
  std::vector<xpAnimal*> biters;
  std::vector<Object*> mouths;
  std::vector<hitBox*> bites;
  for (float x : {-1.2f, 1.2f}) {
    xpAnimal& a = fixture::makeAnimal(s, x < 0 ? "Rex" : "Bo", "Enemy");
    // Different levels give different damage, 2 and 3, which shows below that each hit box worked
    // out its own bite.
    a.level = x < 0 ? 2 : 3;
    a.object().transform().setPosition({x, 0, 0});
    a.object().add<RigidBody>().setKinematic(true);
    hitBox& mouth = addHitBox(s, a);
    // Shifts each mouth towards the middle: for the animal at -1.2 the offset is +0.6, for the one
    // at 1.2 it is -0.6, so both reach the villager at 0.
    mouth.object().transform().setLocalPosition({-x * 0.5f, 0, 0});  // reaches over the villager
    mouth.object().setActive(false);                                 // closed until the bite
    biters.push_back(&a);
    mouths.push_back(&mouth.object());
    bites.push_back(&mouth);
  }
  f.firstFrame();
  // Both open between two frames, so the same physics step finds both overlaps. Opening them in
  // separate frames would let the first bite remove the villager before the second.
  for (Object* mouth : mouths) mouth->setActive(true);
  f.runner.runFrames(3);
  EXPECT_FALSE(villager.object);
  // Both bit (each worked out its damage) in the step that killed it; one was paid.
  EXPECT_EQ(bites[0]->_damage, 2);
  EXPECT_EQ(bites[1]->_damage, 3);
  // The sum is checked because the order of the two contacts is not part of the rule; either
  // animal may get the single point.
  EXPECT_EQ(biters[0]->points + biters[1]->points, 1);
}

// The contact rule both controllers share, case by case.
TEST(BiteContact, SmallerRivalsAlwaysPickupsAndBuildingsBetweenBites) {
  Match f(fixture::kExactFrame, 7, 4);
  Scene& s = f.runner.scene();
  xpAnimal& me = fixture::makeAnimal(s, "Me", "Enemy");
  // Level 3 makes the level-2 rivals smaller and the level-3 rival an equal, which must not be
  // eaten.
  me.level = 3;
  struct Case {
    const char* tag;
    int theirLevel;  // 0: the other has no creature record
    // A bite in progress holds back pickups and buildings, but not smaller rivals.
    bool eating;
    // When false, a null record is passed: rivals cannot be compared and are left alone, while a
    // building is still eaten and pushes back.
    bool withMine;
    bool eat, pushBack;
  } cases[] = {
      {"Enemy", 2, false, true, true, false},     {"Enemy", 2, true, true, true, false},
      {"Enemy", 3, false, true, false, false},    {"Player", 1, false, true, true, false},
      {"Player", 1, false, false, false, false},  {"Enemy", 0, false, true, false, false},
      {"Pickups", 0, false, true, true, false},   {"Pickups", 0, true, true, false, false},
      {"Buildings", 0, false, true, true, true},  {"Buildings", 0, true, true, false, false},
      {"Buildings", 0, false, false, true, true}, {"Untagged", 0, false, true, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "Other " + std::to_string(++n);
    Object* other = nullptr;
    if (c.theirLevel > 0) {
      xpAnimal& a = fixture::makeAnimal(s, name, c.tag);
      a.level = c.theirLevel;
      other = &a.object();
    } else {
      other = &s.create(name);
      other->tag = c.tag;
    }
    bite::Contact got = bite::contact(*other, c.withMine ? &me : nullptr, c.eating, {"Enemy", "Player"});
    EXPECT_EQ(got.eat, c.eat) << name << " " << c.tag;
    EXPECT_EQ(got.pushBack, c.pushBack) << name << " " << c.tag;
  }
}

namespace {
/// Keeps the match events it is told, in order.
class EventLog : public mt::Behaviour {
 public:
  std::vector<match::Event> seen;
  void awake() override {
    // `seen` fills only when the queue is delivered, not at the moment of the bite.
    match::listen(*this, [this](const match::Event& e) { seen.push_back(e); });
  }
};
}  // namespace

// Six contacts give six events: one bite each for the crate and the villager, none for the equal,
// a bite and a meal each for the player and the hut, and none for the hut already down.
TEST(hitBox, EachBiteThatLandsIsToldWithWhatItLandedOnBeforeTheMealItMakes) {
  Bites b;
  EventLog& log = b.scene().create("log").add<EventLog>();
  Edible hut = makeEdible(b.scene(), "hut", "Buildings", 2, {5, 0, 1});
  Edible crate = makeEdible(b.scene(), "crate", "Pickups", 9);
  Edible villager = makeEdible(b.scene(), "villager", "Pickups", 9);
  // The controller is what tells a villager from a plain pickup: both carry the tag "Pickups", yet
  // the kinds expected below differ.
  villager.object->add<npcController>();
  xpAnimal& equal = fixture::makeAnimal(b.scene(), "Ann", "Enemy");
  equal.object().add<Collider>(ColliderDesc{.shape = Shape::Box});
  Collider& you = b.f.player().object().get<Collider>()
                      ? *b.f.player().object().get<Collider>()
                      : b.f.player().object().add<Collider>(ColliderDesc{.shape = Shape::Box});
  b.f.firstFrame();
  b.opp->level = 2;  // bites for 2, and eats the level-1 player
  equal.level = 2;

  b.oppBite->onTriggerEnter(*crate.collider);
  b.oppBite->onTriggerEnter(*villager.collider);
  b.oppBite->onTriggerEnter(*equal.object().get<Collider>());  // an equal: no bite lands
  b.oppBite->onTriggerEnter(you);
  b.oppBite->onTriggerEnter(*hut.collider);  // down in one bite
  b.oppBite->onTriggerEnter(*hut.collider);  // already down: nothing more
  match::events().deliver();

  struct Seen {
    const char* what;
    Object* target;
    match::MealKind kind;
  };
  const Seen expected[] = {{"bite", crate.object.get(), match::MealKind::Pickup},
                           {"bite", villager.object.get(), match::MealKind::Villager},
                           {"bite", &b.f.player().object(), match::MealKind::Animal},
                           {"meal", &b.f.player().object(), match::MealKind::Animal},
                           {"bite", hut.object.get(), match::MealKind::Building},
                           {"meal", hut.object.get(), match::MealKind::Building}};
  // The log also receives other kinds of match event, so these two are picked out with their order
  // kept.
  std::vector<match::Event> bitesAndMeals;
  for (const match::Event& e : log.seen)
    if (std::holds_alternative<match::BiteLanded>(e) || std::holds_alternative<match::ObjectEaten>(e))
      bitesAndMeals.push_back(e);
  // Stops the test on a wrong count, since the loop below reads both lists by the same index.
  ASSERT_EQ(bitesAndMeals.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    if (const auto* bite = std::get_if<match::BiteLanded>(&bitesAndMeals[i])) {
      EXPECT_STREQ(expected[i].what, "bite");
      EXPECT_EQ(bite->target.get(), expected[i].target);
      EXPECT_EQ(bite->kind, expected[i].kind);
      EXPECT_EQ(bite->biter.get(), &b.opp->object());
      EXPECT_FALSE(bite->byPlayer);
    } else {
      const auto& meal = std::get<match::ObjectEaten>(bitesAndMeals[i]);
      EXPECT_STREQ(expected[i].what, "meal");
      EXPECT_EQ(meal.meal.get(), expected[i].target);
      EXPECT_EQ(meal.kind, expected[i].kind);
    }
  }
  // Index 4 is the hut's bite, after the crate, the villager and the player's bite and meal. Its
  // place is the hut's position, set when it was made.
  const auto& hutBite = std::get<match::BiteLanded>(bitesAndMeals[4]);
  EXPECT_EQ(hutBite.where, Vec3(5, 0, 1));
}
