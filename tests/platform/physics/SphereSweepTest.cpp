// The sphere sweep's own box test against Bullet's convex cast of a sphere at the same box.
#include <btBulletCollisionCommon.h>

#include <ostream>

#include "platform/physics/SphereSweep.h"
#include "support/PhysicsScene.h"

namespace fixture {
namespace {

struct SweepCase {
  const char* name;
  // Full edge lengths; the test halves them, as both Bullet and the sweep take half extents.
  btVector3 size, centre;
  float yawDegrees, leanDegrees;
  btVector3 from, to;
  bool hits;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << c.name;
}

/// The first touch along the sweep: whether there is one, the fraction and the point on the box.
struct Touch {
  bool hit = false;
  btScalar fraction = 1;
  btVector3 point{0, 0, 0};
};

// Bullet drops touches beyond the fraction returned here, so a later call brings a nearer one and
// overwriting keeps the first touch. For a convex cast the point comes in world space, despite the
// field's name.
struct FirstHit : btCollisionWorld::ConvexResultCallback {
  Touch touch;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    touch = {true, r.m_hitFraction, r.m_hitPointLocal};
    return m_closestHitFraction = r.m_hitFraction;
  }
};

class SphereAtBox : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SphereAtBox, TouchesWhereBulletsCastDoes) {
  constexpr btScalar kRadius = 0.5f;
  const SweepCase& c = GetParam();
  btBoxShape box(c.size / 2);
  box.setMargin(0.001f);  // Bullet rounds a box's corners by its margin: keep them sharp here
  btCollisionObject object;
  object.setCollisionShape(&box);
  // The lean applies first, about the box's own x axis, and the yaw then turns the leaning box
  // about the up axis.
  const btTransform frame(btQuaternion(btVector3(0, 1, 0), btRadians(c.yawDegrees)) *
                              btQuaternion(btVector3(1, 0, 0), btRadians(c.leanDegrees)),
                          c.centre);
  object.setWorldTransform(frame);
  btSphereShape sphere(kRadius);
  const btTransform from(btQuaternion::getIdentity(), c.from), to(btQuaternion::getIdentity(), c.to);
  FirstHit bullet;
  btCollisionWorld::objectQuerySingle(&sphere, from, to, &object, &box, frame, bullet, 0);

  Touch ours;
  btVector3 normal;
  // Takes the start and the displacement, not the end point; the fraction is a share of that
  // displacement.
  ours.hit = mt::physics_internal::sweepSphereAtBox(c.from, c.to - c.from, kRadius, c.size / 2, frame,
                                                    ours.fraction, ours.point, normal);
  // Bullet is held to the table first, so a wrong expectation shows up as a bad case and not as a
  // fault of the sweep.
  ASSERT_EQ(bullet.touch.hit, c.hits) << "the case itself";
  ASSERT_EQ(ours.hit, c.hits);
  if (!c.hits) return;
  const btScalar length = (c.to - c.from).length();
  // Scaled by the length, the tolerance is a distance and means the same for short and long
  // sweeps.
  EXPECT_NEAR(ours.fraction * length, bullet.touch.fraction * length, 0.005f);
  EXPECT_LT((ours.point - bullet.touch.point).length(), 0.01f);
  EXPECT_NEAR(normal.length(), 1, 1e-5f);
}

const btVector3 kCube(2, 2, 2);
const btVector3 kStart(0, 0, 0), kAhead(0, 0, 10);
// The sphere's radius is 0.5 and the cube reaches 1 from its centre. FaceAhead touches the face at
// z = 4 with the sphere's centre at 3.5, a fraction of 0.35. MissAside passes a side at x = 1 with
// 0.5 to spare. EdgeGrazed has its edge at x = 0.3, so the touch comes later, at z = 4 - 0.4 =
// 3.6.
INSTANTIATE_TEST_SUITE_P(
    Poses, SphereAtBox,
    ::testing::Values(SweepCase{"FaceAhead", kCube, {0, 0, 5}, 0, 0, kStart, kAhead, true},
                      SweepCase{"MissAside", kCube, {2, 0, 5}, 0, 0, kStart, kAhead, false},
                      SweepCase{"StopsShort", kCube, {0, 0, 5}, 0, 0, kStart, {0, 0, 3}, false},
                      SweepCase{"EdgeGrazed", kCube, {1.3f, 0, 5}, 0, 0, kStart, kAhead, true},
                      SweepCase{"CornerGrazed", kCube, {1.2f, 1.2f, 5}, 0, 0, kStart, kAhead, true},
                      SweepCase{"TurnedHouse", {4, 6, 5}, {1, 2, 8}, 30, 0, {0, 1, 0}, {0.5f, 2, 12}, true},
                      SweepCase{"TiltedBox", kCube, {0.8f, 0.4f, 6}, 25, 35, kStart, {1, 0.5f, 11}, true},
                      SweepCase{"DownOntoARoof", {6, 4, 6}, {0, 2, 0}, 10, 0, {1, 9, 1}, {1, 1, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fixture
