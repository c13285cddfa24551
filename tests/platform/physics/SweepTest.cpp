#include <algorithm>
#include <iterator>

#include "support/PhysicsScene.h"

namespace fixture {
namespace {

constexpr int kScenery = 0;
constexpr int kOther = 3;

class SweepScene : public PhysicsScene {
 protected:
  void SetUp() override {
    PhysicsScene::SetUp();
    staticBox("near", {0, 0, 5}, Vec3(1));
    // The middle one is a volume of a body that has a second volume off the line.
    Object& cart = scene().create("cart");
    cart.transform().setPosition({0, 0, 10});
    RigidBody& rb = cart.add<RigidBody>();
    rb.setKinematic(true);
    addCollider(cart, {.shape = Shape::Box, .size = Vec3(1)});
    addCollider(cart, {.shape = Shape::Box, .size = Vec3(1), .center = {5, 0, 0}});
    staticBox("far", {0, 0, 15}, Vec3(1), {.isTrigger = true});
    // Spans x 9.5 to 10.5, so a sweep of radius 0.5 along x = 0 passes it by.
    staticBox("aside", {10, 0, 8}, Vec3(1));
    staticBox("otherLayer", {0, 0, 20}, Vec3(1), {.layer = kOther});
    // Covers z -1.5 to 1.5. No sweep from the origin may list it, although its layer passes the
    // scenery mask.
    staticBox("around", {0, 0, 0}, Vec3(3));  // the sweep starts inside it
  }

  std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->object().name);
    return out;
  }
};

TEST_F(SweepScene, ReturnsEveryHitAlongTheLineNearestFirstAndNoneOutsideTheMask) {
  steps(1);
  auto hits = sphereCastAll({0, 0, 0}, 0.5f, kForward, 30, layerBit(kScenery));
  ASSERT_EQ(names(hits), (std::vector<std::string>{"near", "cart", "far"}));
  // The distance is the travel of the sphere's centre: the front face at 4.5 less the radius 0.5
  // gives 4.
  EXPECT_NEAR(hits[0].distance, 4, 0.01);
  EXPECT_NEAR(hits[1].distance, 9, 0.01);
  EXPECT_NEAR(hits[2].distance, 14, 0.01);
  EXPECT_NEAR(hits[0].point.z, 4.5f, 0.01);
  EXPECT_EQ(hits[1].collider, scene().findObject("cart")->getAll<Collider>()[0]);

  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 30, layerBit(kOther))),
            (std::vector<std::string>{"otherLayer"}));
  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 30)),
            (std::vector<std::string>{"near", "cart", "far", "otherLayer"}));
  // Stops 0.1 short of the 4 units needed to touch "near".
  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 3.9f)), std::vector<std::string>{});
}

TEST_F(SweepScene, SeesVolumesAddedMovedAndRemovedByCode) {
  steps(1);
  Object& late = staticBox("late", {0, 0, 2.5f}, Vec3(0.5f));  // added this frame, before any step
  // A reach of 6 takes in "near" at 4 but not the cart at 9.
  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 6)), (std::vector<std::string>{"late", "near"}));
  mt::destroy(*scene().findObject("near"));  // going: no longer found, even before the frame ends
  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 6)), (std::vector<std::string>{"late"}));
  late.transform().setPosition({0, 0, 12});
  steps(1);  // the step places moved static volumes
  EXPECT_EQ(names(sphereCastAll({0, 0, 0}, 0.5f, kForward, 30, layerBit(kScenery))),
            (std::vector<std::string>{"cart", "late", "far"}));
}

TEST_F(SweepScene, BoundsQueryFindsVolumesWhoseBoundsOverlapInCreationOrder) {
  steps(1);
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (const Collider* c : found) out.push_back(c->object().name);
    return out;
  };
  // Only "near" (z 4.5 to 5.5) and the cart lie within z 4 to 11 here.
  PhysicsWorld& world = PhysicsWorld::current();
  // The cart's two volumes count by the cart's bounds, so the one off the box comes too.
  EXPECT_EQ(names(world.overlapBounds({-1, -1, 4}, {1, 1, 11})),
            (std::vector<std::string>{"near", "cart", "cart"}));
  // The trigger "far" is in this box as well, and only the mask keeps it out.
  EXPECT_EQ(names(world.overlapBounds({-1, -1, 14}, {1, 1, 21}, layerBit(kOther))),
            std::vector<std::string>{"otherLayer"});
  EXPECT_EQ(names(world.overlapBounds({20, -1, 20}, {30, 1, 30})), std::vector<std::string>{});
  mt::destroy(*scene().findObject("near"));
  EXPECT_EQ(names(world.overlapBounds({-1, -1, 4}, {1, 1, 6})), std::vector<std::string>{});
}

TEST_F(PhysicsScene, ABodyLosingAndGainingVolumesIsHitOnExactlyTheOnesItHas) {
  // A train of three boxes on one body; cars are uncoupled and coupled again between steps.
  Object& train = scene().create("train");
  train.transform().setPosition({0, 0, 10});
  train.add<RigidBody>().setKinematic(true);
  std::vector<Collider*> cars;
  for (float x : {0.f, 3.f, 6.f})
    cars.push_back(&addCollider(train, {.shape = Shape::Box, .size = Vec3(1), .center = {x, 0, 0}}));
  auto hitAlong = [&] {
    steps(1);
    std::vector<Collider*> out;
    for (const RaycastHit& h : sphereCastAll({-5, 0, 10}, 0.2f, kRight, 20)) out.push_back(h.collider);
    return out;
  };
  EXPECT_EQ(hitAlong(), cars);
  mt::destroy(*cars[1]);
  EXPECT_EQ(hitAlong(), (std::vector<Collider*>{cars[0], cars[2]}));
  mt::destroy(*cars[0]);
  EXPECT_EQ(hitAlong(), (std::vector<Collider*>{cars[2]}));
  Collider& back = addCollider(train, {.shape = Shape::Box, .size = Vec3(1), .center = {-3, 0, 0}});
  EXPECT_EQ(hitAlong(), (std::vector<Collider*>{&back, cars[2]}));
}

TEST_F(PhysicsScene, BoundsQueryOverACrowdFindsItInCreationOrder) {
  // Walkers of a layer that never meets itself (a crowd) on a grid 4 apart, made in a scattered
  // order so that where each stands says nothing of when it was made; more of them than one
  // 11-bit digit of creation numbers holds. (A tree leaf reaches a little past its volume.)
  constexpr int kCrowd = 9;
  PhysicsWorld& world = PhysicsWorld::current();
  world.setLayersMeet(kCrowd, kCrowd, false);
  constexpr int kSide = 48;
  std::vector<Collider*> made;
  for (int i = 0; i < kSide * kSide; ++i) {
    const int cell = (i * 1237) % (kSide * kSide);  // 1237 and 48 * 48 share no factor
    Object& o = scene().create("walker");
    o.transform().setPosition({float(cell % kSide) * 4, 0, float(cell / kSide) * 4});
    RigidBody& rb = o.add<RigidBody>();
    rb.setFlat(true);
    made.push_back(&addCollider(o, {.shape = Shape::Box, .size = Vec3(1), .layer = kCrowd}));
  }
  steps(1);
  std::vector<Collider*> all = world.overlapBounds(Vec3(-10), Vec3(400));
  std::vector<Collider*> crowd;
  std::copy_if(all.begin(), all.end(), std::back_inserter(crowd),
               [](const Collider* c) { return c->layer() == kCrowd; });
  EXPECT_EQ(crowd, made);
  // Columns 5 to 9 and rows 5 to 34: the box's edges lie halfway between walkers.
  std::vector<Collider*> expected;
  for (Collider* c : made) {
    const Vec3 at = c->object().transform().position();
    if (at.x > 18 && at.x < 38 && at.z > 18 && at.z < 138) expected.push_back(c);
  }
  ASSERT_EQ(expected.size(), 150u);
  EXPECT_EQ(world.overlapBounds({18, -1, 18}, {38, 1, 138}, layerBit(kCrowd)), expected);
}

}  // namespace
}  // namespace fixture
