// The layer's contact solver leaves out friction rows that could never push: bodies move exactly as
// under Bullet's own solver, with friction and without.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/ContactSolver.h"
#include "platform/physics/DynamicsWorld.h"

namespace {

/// Where every body is and how fast it goes, step by step.
using Trace = std::vector<float>;

/// A small flat scene that meets every kind of contact the game has: a walker steered into a wall
/// at a slant (as a villager is every step), a heavier box that bounces off it, and a capsule that
/// may turn, thrown into both. Every volume has `friction`.
Trace runScene(btConstraintSolver& solver, float friction) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  mt::physics_internal::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, 0, 0));

  btBoxShape wallShape(btVector3(0.5f, 1, 6)), walkerShape(btVector3(0.3f, 0.5f, 0.3f));
  btBoxShape crateShape(btVector3(0.4f, 0.5f, 0.4f));
  btCapsuleShape ballShape(0.4f, 0.5f);
  btCollisionObject wall;
  wall.setCollisionShape(&wallShape);
  wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3, 0, 0)));
  wall.setFriction(friction);
  world.addCollisionObject(&wall);

  struct Start {
    btCollisionShape* shape;
    float mass, bounciness;
    btVector3 at, velocity;
    float yaw;  // radians: turned boxes touch at corners, at points of different depths
    bool turns;
  };
  const Start starts[] = {
      {&walkerShape, 1, 0, {0, 0, 0}, {4, 0, 1}, 0.35f, false},
      {&crateShape, 2, 1, {1.2f, 0, -1.5f}, {3, 0, 0}, 0.8f, true},
      {&ballShape, 1.5f, 0.5f, {-1, 0, -2.5f}, {3, 0, 2}, 0, true},
  };
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (const Start& s : starts) {
    btVector3 inertia(0, 0, 0);
    s.shape->calculateLocalInertia(s.mass, inertia);
    auto body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(s.mass, nullptr, s.shape, inertia));
    body->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), s.yaw), s.at));
    body->setFriction(friction);
    body->setRestitution(s.bounciness);
    body->setLinearFactor(btVector3(1, 0, 1));  // on the ground plane
    body->setAngularFactor(s.turns ? 1.f : 0.f);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(s.velocity);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }

  Trace trace;
  for (int i = 0; i < 120; ++i) {
    bodies[0]->setLinearVelocity(starts[0].velocity);  // the walker is steered every step
    world.stepSimulation(0.02f, 0, 0.02f);
    for (const auto& b : bodies) {
      const btVector3& p = b->getWorldTransform().getOrigin();
      const btVector3& v = b->getLinearVelocity();
      const btVector3& w = b->getAngularVelocity();
      trace.insert(trace.end(), {p.x(), p.z(), v.x(), v.z(), w.y()});
    }
  }
  for (const auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&wall);
  return trace;
}

/// How far the walker slid along the wall by the end (world units).
float walkerSlide(const Trace& trace) {
  return trace[trace.size() - 15 + 1];
}

TEST(ContactSolver, BodiesMoveExactlyAsUnderBulletsOwnSolver) {
  for (float friction : {0.f, 0.6f}) {
    btSequentialImpulseConstraintSolver bullets;
    mt::physics_internal::ContactSolver ours;
    const Trace expected = runScene(bullets, friction);
    const Trace got = runScene(ours, friction);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << "friction " << friction << ", step " << i / 15 << ", value "
                                     << i % 15;
    // The scene did meet the wall: the walker stands at it, not past it.
    EXPECT_LT(got[got.size() - 15], 3 - 0.5f - 0.3f + 0.05f) << "friction " << friction;
  }
}

TEST(ContactSolver, FrictionStillRubsWhereVolumesHaveSome) {
  mt::physics_internal::ContactSolver ours;
  const float smooth = walkerSlide(runScene(ours, 0));
  const float rough = walkerSlide(runScene(ours, 0.6f));
  // Pressed against the wall, the walker slides along it freely without friction and is held back with it.
  EXPECT_NEAR(smooth, 120 * 0.02f * 1, 0.2f);
  EXPECT_LT(rough, smooth - 0.5f);
}

}  // namespace
