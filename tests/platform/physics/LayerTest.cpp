/*
 * Checks that the rule between two layers governs both solid contact and trigger reports. One test
 * drives a body at another for several layer pairings with the rule switched off; the other flips
 * the rule while two volumes overlap. Physics steps run between a change and the look at the
 * contact log, which keeps its earlier entries.
 */
#include "support/PhysicsScene.h"

namespace fixture {
namespace {

using Log = std::vector<std::string>;

constexpr int kCrowd = 1;
constexpr int kCrates = 2;

struct LayerCase {
  // The rule is the same in every case; meet is the outcome expected from the two layers.
  const char* name;
  int pusherLayer, crateLayer;
  bool meet;
};

class LayerRules : public PhysicsScene, public ::testing::WithParamInterface<LayerCase> {
 protected:
  Object& body(const std::string& name, Vec3 at, float mass, int layer) {
    Object& o = scene().create(name);
    o.transform().setPosition(at);
    RigidBody& rb = o.add<RigidBody>();
    rb.setMass(mass);
    rb.setFreezeRotation(true);
    // The centre sits 1 above the object and the height is 2, so an object at y = 0 stands on the
    // ground.
    addCollider(o,
                {.shape = Shape::Capsule, .radius = 0.5f, .height = 2, .center = {0, 1, 0}, .layer = layer});
    return o;
  }
};

TEST_P(LayerRules, SolidsPushAndTriggersReportOnlyWhereTheirLayersMeet) {
  const LayerCase& c = GetParam();
  PhysicsWorld::current().setLayersMeet(kCrowd, kCrates, false);
  ground();
  Object& pusher = body("pusher", {0, 0, 0}, 10, c.pusherLayer);
  pusher.add<Walker>().speed = 2;
  Object& crate = body("crate", {0, 0, 3}, 1, c.crateLayer);
  // The zone spans z = 1.25 to 1.75, between the two bodies, so the pusher passes it before it
  // reaches the crate. It shares the crate's layer, so one rule decides both results.
  staticBox("zone", {0, 1, 1.5f}, Vec3(0.5f), {.isTrigger = true, .layer = c.crateLayer}).add<ContactLog>();
  // Three seconds at speed 2 allow up to 6 units, enough to reach the crate at 3 and push it past
  // 4.
  steps(150);
  EXPECT_EQ(crate.transform().position().z > 4, c.meet);
  EXPECT_EQ(contactLog(), c.meet ? Log{"zone<-pusher"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerRules,
                         ::testing::Values(LayerCase{"SameLayer", kCrowd, kCrowd, true},
                                           LayerCase{"DefaultLayerMeetsAll", kDefaultLayer, kCrates, true},
                                           LayerCase{"SwitchedOffPair", kCrowd, kCrates, false},
                                           LayerCase{"SwitchedOffEitherWay", kCrates, kCrowd, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, ChangedLayerRuleHoldsAtOnceForVolumesInTheWorld) {
  PhysicsWorld& world = PhysicsWorld::current();
  probe("a", {0, 0, 0}, {.layer = kCrowd});
  probe("b", {0, 0, 0.5f}, {.isTrigger = true, .layer = kCrates});
  world.setLayersMeet(kCrowd, kCrates, false);
  EXPECT_FALSE(world.layersMeet(kCrates, kCrowd));
  EXPECT_TRUE(world.layersMeet(kCrowd, kCrowd));
  steps(2);
  EXPECT_EQ(contactLog(), Log{});
  world.setLayersMeet(kCrowd, kCrates, true);
  steps(1);
  EXPECT_EQ(contactLog(), (Log{"a<-b", "b<-a"}));
  // Parted by the rule and met again: a new overlap.
  world.setLayersMeet(kCrowd, kCrates, false);
  // A step with the rule off lets the overlap end; the next one then counts as new and adds a
  // second pair of entries.
  steps(1);
  world.setLayersMeet(kCrowd, kCrates, true);
  steps(1);
  EXPECT_EQ(contactLog(), (Log{"a<-b", "b<-a", "a<-b", "b<-a"}));
}

}  // namespace
}  // namespace fixture
