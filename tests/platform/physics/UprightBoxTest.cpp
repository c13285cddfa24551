// The narrow phase for upright boxes against Bullet's own box-box test, and volumes meeting far
// from the town's middle.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/CollisionSetup.h"
#include "support/PhysicsScene.h"

namespace fixture {
namespace {

/// One box: full size, centre, and turn about the vertical axis (plus an optional lean about x).
struct BoxPose {
  btVector3 size;
  btVector3 centre;
  float yawDegrees = 0;
  float leanDegrees = 0;
};

/// What a pair of boxes leaves in its manifold after one collision pass.
struct Contact {
  btVector3 normal{0, 0, 0};
  std::vector<btVector3> points;  // on the second box's side of the manifold (world)
  std::vector<float> distances;
};

/// Two boxes in a collision world of their own, with Bullet's narrow phase or ours; the second one
/// a trigger (no contact response) when asked. The first is a body that contacts can turn unless
/// `fixed`: then neither can be turned.
Contact collide(const BoxPose& first, const BoxPose& second, bool secondIsTrigger, bool ours,
                bool fixed = false) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  if (ours) mt::physics_internal::setUpCollision(broadphase, dispatcher, world.getDispatchInfo());
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (const BoxPose* p : {&first, &second}) {
    shapes.push_back(std::make_unique<btBoxShape>(p->size / 2));
    std::unique_ptr<btCollisionObject> o;
    if (p == &first && !fixed) {
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1, inertia);
      o = std::make_unique<btRigidBody>(1, nullptr, shapes.back().get(), inertia);
    } else {
      o = std::make_unique<btCollisionObject>();
    }
    o->setCollisionFlags(p == &second && secondIsTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    o->setCollisionShape(shapes.back().get());
    btQuaternion turn(btVector3(0, 1, 0), btRadians(p->yawDegrees));
    btQuaternion lean(btVector3(1, 0, 0), btRadians(p->leanDegrees));
    o->setWorldTransform(btTransform(turn * lean, p->centre));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  world.performDiscreteCollisionDetection();
  Contact c;
  if (dispatcher.getNumManifolds() == 0) return c;
  const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(0);
  const bool swapped = m.getBody0() != objects[0].get();
  for (int i = 0; i < m.getNumContacts(); ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    c.normal = swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
    c.points.push_back(swapped ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
    c.distances.push_back(p.getDistance());
  }
  for (auto& o : objects) world.removeCollisionObject(o.get());
  return c;
}

struct BoxCase {
  const char* name;
  BoxPose first, second;
  bool touching;
  bool trigger = false;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class UprightBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(UprightBoxes, GiveTheNormalDepthAndPointsOfBulletsBoxTest) {
  const BoxCase& c = GetParam();
  const Contact bullet = collide(c.first, c.second, c.trigger, false);
  const Contact ours = collide(c.first, c.second, c.trigger, true);
  ASSERT_EQ(!bullet.points.empty(), c.touching) << "the case itself";
  ASSERT_EQ(!ours.points.empty(), c.touching);
  if (!c.touching) return;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours.normal[k], bullet.normal[k], 1e-5f) << "normal " << k;
  if (c.trigger) {
    // A trigger only needs to know that the two touch: the deepest point is as deep as Bullet's.
    EXPECT_NEAR(*std::min_element(ours.distances.begin(), ours.distances.end()),
                *std::min_element(bullet.distances.begin(), bullet.distances.end()), 1e-5f);
    return;
  }
  ASSERT_EQ(ours.points.size(), bullet.points.size());
  // Every point of one is a point of the other, at the same distance (depth).
  for (size_t i = 0; i < bullet.points.size(); ++i) {
    float nearest = 1e9f;
    size_t match = 0;
    for (size_t j = 0; j < ours.points.size(); ++j) {
      float gap = (ours.points[j] - bullet.points[i]).length();
      if (gap < nearest) nearest = gap, match = j;
    }
    EXPECT_LT(nearest, 1e-4f) << "Bullet's point " << i;
    EXPECT_NEAR(ours.distances[match], bullet.distances[i], 1e-5f) << "Bullet's point " << i;
  }
  // Where contacts can turn neither box, a face contact pushes both along one normal at every
  // point: the deepest point alone stands for them.
  const Contact fixed = collide(c.first, c.second, c.trigger, true, true);
  ASSERT_FALSE(fixed.points.empty());
  EXPECT_NEAR(fixed.distances[0], *std::min_element(bullet.distances.begin(), bullet.distances.end()), 1e-5f);
  const bool faceContact = ours.normal.y() == 0 && c.first.leanDegrees == 0 && c.second.leanDegrees == 0;
  EXPECT_EQ(fixed.points.size(), faceContact ? 1u : ours.points.size());
}

const btVector3 kVillager(0.6f, 1.8f, 0.6f);
const btVector3 kHouse(4, 6, 5);
INSTANTIATE_TEST_SUITE_P(
    Poses, UprightBoxes,
    ::testing::Values(
        BoxCase{"ApartSideways", {kVillager, {0, 0.9f, 0}}, {kHouse, {3, 3, 0}}, false},
        BoxCase{"ApartInHeight", {kVillager, {0, 7, 0}}, {kHouse, {0.5f, 3, 0}}, false},
        BoxCase{"SquareFaceToFace", {{1, 1, 1}, {0, 0, 0}}, {{1, 1, 1}, {0.9f, 0.1f, 0.2f}}, true},
        BoxCase{"VillagerAgainstTurnedHouse", {kVillager, {2.2f, 0.9f, 0.3f}}, {kHouse, {0, 3, 0}, 15}, true},
        BoxCase{"TurnedHouseAgainstVillager", {kHouse, {0, 3, 0}, 15}, {kVillager, {2.2f, 0.9f, 0.3f}}, true},
        BoxCase{
            "BothTurned", {{1, 2, 1.5f}, {0, 1, 0}, 20}, {{1.2f, 1, 0.8f}, {0.8f, 0.6f, 0.5f}, -35}, true},
        BoxCase{"CornerIntoFace", {{2, 2, 2}, {0, 0, 0}}, {{1, 1, 1}, {1.6f, 0.3f, 0.1f}, 45}, true},
        BoxCase{"WallAlongZ", {{60, 2, 1}, {0, 1, 0}, 90}, {kVillager, {0.75f, 0.9f, 12}, 30}, true},
        BoxCase{"ResolvedUpward", {{2, 2, 2}, {0, 0, 0}}, {{1, 1, 1}, {0.2f, 1.4f, 0}}, true},
        BoxCase{"TiltedBox", {{2, 2, 2}, {0, 0, 0}}, {{1, 1, 1}, {1.3f, 0.2f, 0}, 10, 20}, true},
        // An animal's flat contact box deep in a house: least overlap upward.
        BoxCase{"TriggerInAHouseFromBelow",
                {kHouse, {0, 3, 0}, 15},
                {{3.7f, 1, 3.6f}, {1, 0.4f, 0.5f}, 40},
                true,
                true},
        BoxCase{
            "TriggerAboveAWall", {{60, 2, 1}, {0, 1, 0}, 90}, {{5, 2, 5}, {0.3f, 2.6f, 8}, -20}, true, true},
        BoxCase{"TriggerBesideAVillager",
                {kVillager, {0, 0.9f, 0}},
                {{3.7f, 1, 3.6f}, {2, 0.5f, 0.2f}, 5},
                true,
                true}),
    [](const auto& info) { return std::string(info.param.name); });

/// The broadphase has no edge: a body far out in any direction still meets what stands there.
class FarOut : public PhysicsScene, public ::testing::WithParamInterface<Vec3> {};

TEST_P(FarOut, WalkerReportsTheZoneItEntersAndStopsAtTheWall) {
  const Vec3 at = GetParam();
  Object& w = scene().create("walker");
  w.transform().setPosition(at);
  RigidBody& rb = w.add<RigidBody>();
  rb.setFlat(true);
  addCollider(w, {.shape = Shape::Box, .size = {0.6f, 1.8f, 0.6f}, .center = {0, 0.9f, 0}});
  w.add<Walker>().speed = 3;
  staticBox("zone", at + Vec3(0, 1, 2), Vec3(1), {.isTrigger = true}).add<ContactLog>();
  staticBox("wall", at + Vec3(0, 1, 5), {4, 2, 1});
  steps(150);
  EXPECT_EQ(contactLog(), std::vector<std::string>{"zone<-walker"});
  EXPECT_NEAR(w.transform().position().z - at.z, 5 - 0.5f - 0.3f, 0.05f);  // against the wall's face
}

INSTANTIATE_TEST_SUITE_P(Places, FarOut,
                         ::testing::Values(Vec3(0, 0, 0), Vec3(4000, 0, -2500), Vec3(-30000, 50, 20000)));

TEST_F(PhysicsScene, AVillagerHeldIntoATurnedWallStopsAtItAndSlidesAlongIt) {
  // A corner of the villager's box meets the wall's face: one point of contact at a time holds it.
  const Quat turn = glm::angleAxis(glm::radians(30.f), kUp);
  staticBox("wall", {0, 1, 5}, {20, 2, 1}).transform().setRotation(turn);
  Object& w = scene().create("villager");
  RigidBody& rb = w.add<RigidBody>();
  rb.setFlat(true);
  addCollider(w, {.shape = Shape::Box, .size = {0.6f, 1.8f, 0.6f}, .center = {0, 0.9f, 0}});
  rb.holdVelocity({0, 0, 2});
  float deepest = -1e9f;
  const Vec3 normal = turn * kForward;  // the wall's thickness runs along it
  auto towardWall = [&] { return glm::dot(w.transform().position() - Vec3(0, 0, 5), normal); };
  for (int i = 0; i < 150; ++i) {  // three seconds: it reaches the wall half way
    steps(1);
    deepest = std::max(deepest, towardWall());
  }
  const float touching = -0.5f - 0.3f * (std::abs(normal.x) + std::abs(normal.z));  // corner on the face
  EXPECT_NEAR(towardWall(), touching, 0.03f);
  EXPECT_LT(deepest, touching + 0.04f) << "it sank into the wall";
  EXPECT_LT(w.transform().position().x, -0.8f) << "it did not slide along the wall";
  EXPECT_EQ(w.transform().rotation(), Quat(1, 0, 0, 0));
}

}  // namespace
}  // namespace fixture
