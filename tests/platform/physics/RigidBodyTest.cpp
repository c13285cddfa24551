#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "support/PhysicsScene.h"

namespace fixture {
namespace {

class RigidBodyScene : public PhysicsScene {};

struct DriveCase {
  const char* name;
  float speed;
  float headingDegrees;  // turn about the up axis from +z
};

class VelocityDrive : public RigidBodyScene, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(VelocityDrive, VelocitySetEveryStepMovesSpeedTimesTimeOnOpenGround) {
  const DriveCase& c = GetParam();
  ground();
  Object& w = walker("walker", {0, 0, 0});
  w.transform().setRotation(glm::angleAxis(glm::radians(c.headingDegrees), kUp));
  w.add<Walker>().speed = c.speed;
  steps(10);  // settle on the ground and get going
  Vec3 from = w.transform().position();
  steps(50);  // one second
  Vec3 moved = w.transform().position() - from;
  Vec3 expected = w.transform().forward() * c.speed;
  EXPECT_NEAR(moved.x, expected.x, 1e-3);
  EXPECT_NEAR(moved.z, expected.z, 1e-3);
  EXPECT_NEAR(w.transform().position().y, 0, 0.02);  // stands on the floor, upright
  EXPECT_NEAR(w.transform().up().y, 1, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, VelocityDrive,
                         ::testing::Values(DriveCase{"walk", 2, 0}, DriveCase{"diagonal", 3.75f, 45},
                                           DriveCase{"fast", 10, -120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidBodyScene, HeadingSetByCodeWinsAndTheBodyFollowsIt) {
  ground();
  Object& w = walker("walker", {0, 0, 0});
  w.add<Walker>().speed = 2;
  steps(25);
  Vec3 turnedAt = w.transform().position();
  w.transform().lookAt(turnedAt + Vec3(10, 0, 0));  // face +x, as the wander routine does
  steps(25);
  Vec3 moved = w.transform().position() - turnedAt;
  EXPECT_NEAR(moved.x, 1, 1e-3);
  EXPECT_NEAR(moved.z, 0, 1e-3);
  EXPECT_NEAR(w.transform().forward().x, 1, 1e-5);
}

TEST_F(RigidBodyScene, MovingAParentCarriesTheBodiesBelowIt) {
  ground();
  Object& group = scene().create("group");  // as a spawned villager group
  Object& a = walker("a", {0, 0, 0});
  Object& b = walker("b", {3, 0, 0});
  a.setParent(&group);
  b.setParent(&group);
  steps(10);
  group.transform().setPosition({20, 0, 5});
  steps(10);
  EXPECT_NEAR(a.transform().position().x, 20, 1e-3);
  EXPECT_NEAR(b.transform().position().x, 23, 1e-3);
  EXPECT_NEAR(b.transform().position().z, 5, 1e-3);
  EXPECT_NEAR(b.transform().position().y, 0, 0.02);
}

TEST_F(RigidBodyScene, BodyDrivenIntoStaticBoxStopsAtIt) {
  ground();
  staticBox("wall", {0, 1, 5}, {10, 2, 1});  // near face at z = 4.5
  Object& w = walker("walker", {0, 0, 0});
  w.add<Walker>().speed = 3;
  float furthest = 0;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    furthest = std::max(furthest, w.transform().position().z);
  }
  // The capsule's radius is 0.5: it rests against the face, never through it.
  EXPECT_NEAR(w.transform().position().z, 4.0f, 0.05f);
  EXPECT_LT(furthest, 4.05f);
}

TEST_F(RigidBodyScene, DynamicBodiesPushEachOther) {
  ground();
  Object& pusher = walker("pusher", {0, 0, 0}, 10);
  pusher.add<Walker>().speed = 2;
  Object& crate = walker("crate", {0, 0, 3}, 1);
  steps(150);
  EXPECT_GT(crate.transform().position().z, 4);
  EXPECT_GT(crate.transform().position().z, pusher.transform().position().z + 0.9f);
}

class ImpulseByMass : public RigidBodyScene, public ::testing::WithParamInterface<float> {};

TEST_P(ImpulseByMass, BackwardImpulseChangesVelocityByImpulseOverMass) {
  float mass = GetParam();
  ground();
  Object& w = walker("walker", {0, 0, 0}, mass);
  w.transform().setRotation(glm::angleAxis(glm::radians(90.f), kUp));  // forward is +x
  steps(5);
  RigidBody& rb = *w.get<RigidBody>();
  rb.setVelocity(Vec3(0));
  rb.addImpulse(w.transform().forward() * -800.f);
  Vec3 v = rb.velocity();
  EXPECT_NEAR(v.x, -800 / mass, 1e-3 * 800 / mass);
  EXPECT_NEAR(v.z, 0, 1e-4);
  // Nothing brakes it on the frictionless floor: it keeps that speed through the next step.
  steps(1);
  EXPECT_NEAR(rb.velocity().x, -800 / mass, 1e-3 * 800 / mass);
}

INSTANTIATE_TEST_SUITE_P(Masses, ImpulseByMass, ::testing::Values(1.f, 80.f, 400.f));

class DampingRate : public RigidBodyScene, public ::testing::WithParamInterface<float> {};

TEST_P(DampingRate, LeftToItselfABodyKeepsExpOfMinusRateTimesTimeOfItsSpeed) {
  float rate = GetParam();
  Object& o = scene().create("drifter");
  RigidBody& rb = o.add<RigidBody>();
  rb.setUseGravity(false);
  rb.setLinearDamping(rate);
  addCollider(o, {.shape = Shape::Sphere});
  rb.setVelocity({0, 0, 4});
  steps(50);
  EXPECT_NEAR(rb.velocity().z, 4 * std::exp(-rate), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Rates, DampingRate, ::testing::Values(0.f, 0.2f, 2.f));

TEST_F(RigidBodyScene, KinematicBodyHoldsStillAndMovesAgainWhenSwitchedBack) {
  ground();
  Object& w = walker("walker", {0, 0, 0});
  w.add<Walker>().speed = 2;
  RigidBody& rb = *w.get<RigidBody>();
  steps(10);
  rb.setKinematic(true);
  rb.setVelocity(Vec3(0));
  Vec3 heldAt = w.transform().position();
  steps(50);  // the walker keeps asking for speed every step
  EXPECT_EQ(w.transform().position(), heldAt);
  EXPECT_EQ(rb.velocity(), Vec3(0));
  EXPECT_TRUE(rb.isKinematic());

  rb.setKinematic(false);
  steps(50);
  EXPECT_NEAR(w.transform().position().z - heldAt.z, 2, 0.05);
  EXPECT_NEAR(rb.velocity().z, 2, 1e-4);
}

TEST_F(RigidBodyScene, DestroyedBodyStopsMovingAtOnceAndItsRefTurnsFalseAtFrameEnd) {
  ground();
  Object& w = walker("walker", {0, 0, 0});
  w.add<Walker>().speed = 2;
  steps(10);
  RigidBody& rb = *w.get<RigidBody>();
  Ref<RigidBody> ref(rb);
  runner.setFrameTime(2 * kStep);  // two steps in the next frame
  struct Dies : Behaviour {
    void fixedUpdate() override {
      if (auto* body = object().get<RigidBody>()) mt::destroy(*body);
    }
  };
  Vec3 before = w.transform().position();
  w.add<Dies>();
  steps(1);
  EXPECT_FALSE(ref);
  // Destroyed in the first step's fixedUpdate: neither step of that frame moved it.
  EXPECT_EQ(w.transform().position(), before);
  steps(5);
  EXPECT_EQ(w.transform().position(), before);
}

namespace {

/// A walker of the villagers' make: a flat body with one box volume (at speed 0, a crate).
Object& boxWalker(Scene& scene, const std::string& name, Vec3 feet, float mass, float speed) {
  Object& o = scene.create(name);
  o.transform().setPosition(feet);
  RigidBody& rb = o.add<RigidBody>();
  rb.setMass(mass);
  rb.setFlat(true);
  addCollider(o, {.shape = Shape::Box, .size = {0.6f, 1.6f, 0.6f}, .center = {0, 0.8f, 0}});
  if (speed > 0) o.add<Walker>().speed = speed;
  return o;
}

/// What a walker heading for a crate, a zone and a wall went through, step by step.
struct WalkTrace {
  std::vector<float> walker, crate;  // how far along z each stood after every step
  std::vector<std::string> contacts;
  std::vector<std::string> found;  // every collider in the world at the end
};

}  // namespace

// In a crowded world bodies of the same volume come and go all the time: a body made after others
// went for good must walk, push, stop and meet triggers as a fresh one in a world where none went,
// whatever its predecessors were, and the bodies that went must meet nothing and be found by no
// query. The crowd stands far off, still.
TEST(RigidBody, ABodyTakingOverOneThatWentActsAsAFreshOne) {
  struct Case {
    const char* name;
    int before;          // bodies of the same volume made and destroyed first
    float beforeMass;    // theirs
    bool beforeStopped;  // they were switched to kinematic before they went
  };
  const Case cases[] = {
      {"none before", 0, 1, false},
      {"one heavier before", 1, 10, false},
      {"a crowd before", 6, 1, false},
      {"kinematic ones before", 3, 1, true},
  };
  auto run = [&](const Case& c) {
    HeadlessRunner runner(1, 0.02);  // one physics step per frame
    Scene& s = runner.scene();
    contactLog().clear();
    for (int i = 0; i < 1000; ++i) {
      Object& o = s.create("crowd");
      o.transform().setPosition({-500.f - 2.f * float(i % 100), 0, -500.f - 2.f * float(i / 100)});
      o.add<RigidBody>().setKinematic(true);
      addCollider(o, {.shape = Shape::Sphere, .radius = 0.5f});
    }
    std::vector<Object*> gone;
    for (int i = 0; i < c.before; ++i) {
      Object& o = boxWalker(s, "gone", {-10.f + float(i), 0, 0}, c.beforeMass, 2);
      o.transform().lookAt({-10.f + float(i), 0, 10}, kUp);
      gone.push_back(&o);
    }
    runner.runFrames(10);
    for (Object* o : gone) {
      if (c.beforeStopped) o->get<RigidBody>()->setKinematic(true);
      mt::destroy(*o);
    }
    runner.runFrames(2);
    Object& walker = boxWalker(s, "walker", {0, 0, 0}, 2, 3);
    walker.transform().lookAt({0, 0, 10}, kUp);
    Object& crate = boxWalker(s, "crate", {0, 0, 2}, 1, 0);
    Object& zone = s.create("zone");
    zone.transform().setPosition({0, 1, 6});
    addCollider(zone, {.shape = Shape::Box, .size = {4, 2, 1}, .isTrigger = true});
    zone.add<ContactLog>();
    Object& wall = s.create("wall");
    wall.transform().setPosition({0, 1, 9});
    addCollider(wall, {.shape = Shape::Box, .size = {10, 2, 1}});
    WalkTrace r;
    for (int i = 0; i < 150; ++i) {
      runner.runFrames(1);
      r.walker.push_back(walker.transform().position().z);
      r.crate.push_back(crate.transform().position().z);
    }
    r.contacts = contactLog();
    for (const Collider* found : PhysicsWorld::current().overlapBounds(Vec3(-1e6f), Vec3(1e6f)))
      if (found->object().name != "crowd") r.found.push_back(found->object().name);
    return r;
  };
  const WalkTrace fresh = run(cases[0]);
  ASSERT_EQ(fresh.contacts, (std::vector<std::string>{"zone<-crate", "zone<-walker"}));
  EXPECT_NEAR(fresh.crate.back(), 8.2f, 0.05f) << "pushed up against the wall";
  EXPECT_EQ(fresh.found, (std::vector<std::string>{"walker", "crate", "zone", "wall"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WalkTrace r = run(c);
    EXPECT_EQ(r.contacts, fresh.contacts);
    EXPECT_EQ(r.found, fresh.found) << "bodies that went are found by no query";
    for (size_t i = 0; i < fresh.walker.size(); ++i) {
      ASSERT_NEAR(r.walker[i], fresh.walker[i], 1e-4f) << "step " << i;
      ASSERT_NEAR(r.crate[i], fresh.crate[i], 1e-4f) << "step " << i;
    }
  }
}

TEST_F(RigidBodyScene, GrownBodyGetsALargerVolume) {
  ground();
  Object& w = walker("walker", {0, 0, 0});
  Object& twin = walker("twin", {5, 0, 0});  // the same volume, never grown
  steps(20);
  w.transform().setLocalScale(Vec3(2));  // as a level-up does
  steps(20);
  // The capsule (height 2, centre 1 above the feet) doubled: the body still stands on the floor.
  EXPECT_NEAR(w.transform().position().y, 0, 0.05);
  auto hits = sphereCastAll({0, 1.5f, -10}, 0.1f, kForward, 20);
  ASSERT_EQ(hits.size(), 1u);  // the ground is below the sweep
  EXPECT_NEAR(hits[0].distance, 10 - 1 - 0.1f, 0.02);
  hits = sphereCastAll(twin.transform().position() + Vec3(0, 1, -10), 0.1f, kForward, 20);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 10 - 0.5f - 0.1f, 0.02);
}

TEST_F(RigidBodyScene, FlatBodyKeepsItsHeightAndUprightWithNothingUnderIt) {
  Object& w = walker("walker", {0, 0.3f, 0});  // no ground: a flat body needs none
  RigidBody& rb = *w.get<RigidBody>();
  rb.setFreezeRotation(false);
  rb.setFlat(true);
  w.add<Walker>().speed = 3;
  staticBox("ramp", {0.6f, 1, 4}, {1, 2, 1});  // struck off-centre: would spin a free body
  rb.addImpulse({0, 50, 0});                   // the vertical part of an impulse is dropped
  steps(150);
  EXPECT_FLOAT_EQ(w.transform().position().y, 0.3f);
  EXPECT_EQ(w.transform().rotation(), Quat(1, 0, 0, 0));
  rb.setVelocity({1, 4, 2});
  EXPECT_EQ(rb.velocity(), Vec3(1, 0, 2));
}

TEST_F(RigidBodyScene, AHeldVelocityComesBackAfterEveryBumpUntilLetGo) {
  // Each way of letting go, and none: after a glancing bump off a post and a sideways shove, a
  // held body walks on exactly as it was set to, and a released one keeps what the bumps left.
  struct Case {
    const char* name;
    void (*letGo)(RigidBody&);
    bool held;
  };
  const Case cases[] = {
      {"held", [](RigidBody&) {}, true},
      {"set velocity",
       [](RigidBody& rb) {
         rb.setVelocity({0, 0, 2});
       },
       false},
      {"kinematic and back",
       [](RigidBody& rb) {
         rb.setKinematic(true);
         rb.setKinematic(false);
         rb.setVelocity({0, 0, 2});
       },
       false},
  };
  for (const Case& c : cases) {
    Object& w = walker(c.name, {0, 0.3f, 0});
    RigidBody& rb = *w.get<RigidBody>();
    rb.setFlat(true);
    Object& post = staticBox("post", {0.9f, 1, 3}, {1, 2, 1});  // in the way of the walker's side
    rb.holdVelocity({0, 0, 2});
    EXPECT_TRUE(rb.holdsVelocity());
    c.letGo(rb);
    EXPECT_EQ(rb.holdsVelocity(), c.held) << c.name;
    steps(100);  // past the post, which pushed it aside
    rb.addImpulse({1, 0, 0});
    steps(1);
    if (c.held) {
      EXPECT_EQ(rb.velocity(), Vec3(0, 0, 2)) << c.name;
      EXPECT_LT(w.transform().position().x, -0.05f) << c.name << ": the post never pushed it aside";
      EXPECT_GT(w.transform().position().z, 3.9f) << c.name;
    } else {
      EXPECT_NE(rb.velocity(), Vec3(0, 0, 2)) << c.name;
    }
    destroy(w);
    destroy(post);
    steps(1);
  }
}

TEST_F(RigidBodyScene, OnlyABodyFreeToTurnIsSpunByAnOffCentreHit) {
  struct Case {
    const char* name;
    bool flat;
  };
  for (Case c : {Case{"flat", true}, Case{"free", false}}) {
    Object& w = walker(c.name, {0, 0.3f, 0});
    RigidBody& rb = *w.get<RigidBody>();
    rb.setFreezeRotation(false);
    rb.setFlat(c.flat);
    rb.setUseGravity(false);
    Quat heading = glm::angleAxis(glm::radians(37.f), kUp);
    w.transform().setRotation(heading);
    Object& post = staticBox("post", {0.6f, 1, 3}, {1, 2, 1});  // struck off-centre
    rb.setVelocity({0, 0, 3});
    steps(60);
    if (c.flat)
      EXPECT_EQ(w.transform().rotation(), heading);  // kept bit for bit
    else
      EXPECT_LT(std::abs(glm::dot(w.transform().rotation(), heading)), 0.9999f) << "it never turned";
    destroy(w);
    destroy(post);
    steps(1);
  }
}

TEST_F(RigidBodyScene, BodyWithNothingUnderItFallsUnderGravity) {
  Object& w = walker("faller", {0, 10, 0});
  RigidBody& rb = *w.get<RigidBody>();
  constexpr int kSteps = 25;
  steps(kSteps);
  // Each step adds g * dt to the speed and then moves by the new speed.
  float g = 9.81f, dt = float(kStep);
  EXPECT_NEAR(rb.velocity().y, -g * dt * kSteps, 1e-3);
  EXPECT_NEAR(w.transform().position().y, 10 - g * dt * dt * kSteps * (kSteps + 1) / 2, 1e-3);
}

TEST_F(RigidBodyScene, FlatBodyMovesByVelocityTimesStepEachStep) {
  Object& w = walker("walker", {1, 0.3f, 2});
  RigidBody& rb = *w.get<RigidBody>();
  rb.setFlat(true);
  w.transform().setRotation(glm::angleAxis(glm::radians(-71.f), kUp));
  rb.setVelocity({2.5f, 0, -1.5f});
  steps(1);
  for (int i = 0; i < 5; ++i) {
    Vec3 before = w.transform().position();
    steps(1);
    Vec3 moved = w.transform().position() - before;
    EXPECT_NEAR(moved.x, 2.5f * kStep, 1e-5);
    EXPECT_NEAR(moved.z, -1.5f * kStep, 1e-5);
    EXPECT_FLOAT_EQ(w.transform().position().y, 0.3f);
  }
}

/// What code does to an obstacle standing off a walker's path: it ends up across it.
enum class Change { Moved, Widened, ParentMoved };
struct ObstacleCase {
  const char* name;
  bool kinematicBody;  // the obstacle is a kinematic body, not a static volume
  Change change;
};

class ObstacleMovedByCode : public RigidBodyScene, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(ObstacleMovedByCode, AWalkerStillStopsAtIt) {
  const ObstacleCase& c = GetParam();
  Object& w = walker("walker", {0, 0, 0});
  w.get<RigidBody>()->setFlat(true);
  w.add<Walker>().speed = 3;
  Object& block = scene().create("block");  // holds the wall and a neighbour that stays put
  Object& wall = staticBox("wall", c.change == Change::Widened ? Vec3(6, 1, 5) : Vec3(20, 1, 5), {1, 2, 1});
  Object& neighbour = staticBox("neighbour", {20, 1, 40}, {1, 2, 1});
  wall.setParent(&block);
  neighbour.setParent(&block);
  if (c.kinematicBody) wall.add<RigidBody>().setKinematic(true);
  steps(10);
  if (c.change == Change::Widened)
    wall.transform().setLocalScale({14, 1, 1});  // now reaches from x = -1 to 13
  else if (c.change == Change::Moved)
    wall.transform().setPosition({0, 1, 5});
  else
    block.transform().setPosition({-20, 0, 0});
  steps(140);
  // The capsule's radius is 0.5 and the wall's near face is at z = 4.5.
  EXPECT_NEAR(w.transform().position().z, 4.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObstacleMovedByCode,
                         ::testing::Values(ObstacleCase{"static_moved", false, Change::Moved},
                                           ObstacleCase{"static_widened", false, Change::Widened},
                                           ObstacleCase{"static_parent_moved", false, Change::ParentMoved},
                                           ObstacleCase{"kinematic_moved", true, Change::Moved},
                                           ObstacleCase{"kinematic_widened", true, Change::Widened},
                                           ObstacleCase{"kinematic_parent_moved", true, Change::ParentMoved}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidBodyScene, AGrownBodyShovesWhatItsNewSizeReaches) {
  // Flat bodies, as the town's: a crate stands 0.2 clear of a walker's capsule until the walker
  // doubles in size (radius 0.5 to 1) and overlaps it by 0.3; they are pushed apart to at least
  // the new radius plus the crate's half width (and slide on a little: nothing brakes them), and
  // neither leaves the ground plane.
  Object& w = walker("walker", {0, 0, 0});
  w.get<RigidBody>()->setFlat(true);
  Object& crate = boxWalker(scene(), "crate", {1, 0, 0}, 1, 0);
  steps(5);
  EXPECT_EQ(crate.transform().position(), Vec3(1, 0, 0));
  w.transform().setLocalScale(Vec3(2));  // as a level-up does
  steps(25);
  const Vec3 apart = crate.transform().position() - w.transform().position();
  EXPECT_GT(apart.x, 1.3f - 0.02f);
  EXPECT_LT(apart.x, 1.5f);
  EXPECT_NEAR(apart.z, 0, 1e-4f);
  EXPECT_EQ(w.transform().position().y, 0);
  EXPECT_LT(w.transform().position().x, 0) << "both give way";
}

TEST_F(RigidBodyScene, WalkersUnderManyTurnedParentsStandWhereTheirBodiesTookThem) {
  // Spawn groups as the town makes them: a parent, turned and placed its own way, over a few
  // walkers. Far more groups than the world keeps parents' inverses for, so the kept ones are
  // taken over by others all the time; every walker must still stand where its body went.
  constexpr int kGroups = 800, kPerGroup = 5;
  struct Walk {
    Object* walker;
    Vec3 from, velocity;
  };
  std::vector<Walk> walks;
  for (int g = 0; g < kGroups; ++g) {
    Object& group = scene().create("group");
    group.transform().setPosition({float(g % 40) * 12, 0, float(g / 40) * 12});  // none touch
    group.transform().setRotation(glm::angleAxis(0.37f * float(g), kUp));
    for (int i = 0; i < kPerGroup; ++i) {
      Object& w = boxWalker(scene(), "walker", {0, 0, 0}, 1, 0);
      w.setParent(&group);
      w.transform().setLocalPosition({float(i), 0, 1});
      const Vec3 velocity(float(g % 5) - 2, 0, float(g % 3) - 1);  // a group walks together
      w.get<RigidBody>()->holdVelocity(velocity);
      walks.push_back({&w, w.transform().position(), velocity});
    }
  }
  steps(10);
  for (const Walk& w : walks) {
    const Vec3 expected = w.from + w.velocity * float(10 * kStep);
    ASSERT_NEAR(glm::distance(w.walker->transform().position(), expected), 0, 1e-3f)
        << "walker " << (&w - walks.data());
  }
}

TEST_F(RigidBodyScene, BouncinessOfBothSidesGivesBackTheClosingSpeed) {
  struct Case {
    float body, wall, rebound;  // rebound: share of the closing speed
  };
  for (Case c : {Case{1, 1, 1}, Case{1, 0, 0}, Case{0.5f, 1, 0.5f}}) {
    Object& w = walker("ball " + std::to_string(c.body), {0, 0, 0});
    RigidBody& rb = *w.get<RigidBody>();
    rb.setFlat(true);
    rb.setBounciness(c.body);
    Object& wall = staticBox("wall", {0, 1, 2}, {4, 2, 1}, {.bounciness = c.wall});
    rb.setVelocity({0, 0, 4});
    steps(25);  // half a second: long enough to meet the wall 1 unit away and come back
    // The solver's push out of the wall adds a little to every rebound.
    EXPECT_NEAR(rb.velocity().z, -4 * c.rebound, 0.5f) << c.body << " on " << c.wall;
    destroy(w);
    destroy(wall);
    steps(1);
  }
}

}  // namespace
}  // namespace fixture
