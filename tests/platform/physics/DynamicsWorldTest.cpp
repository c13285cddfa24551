// The layer's world keeps Bullet's sleeping rules for bodies that may sleep, while it skips the
// islands for a world whose bodies never do.
#include <gtest/gtest.h>

#include "platform/physics/DynamicsWorld.h"

namespace {

TEST(DynamicsWorld, ARestingBodyFallsAsleepOnlyIfItMay) {
  // Each pass builds a world of its own, so nothing carries over from the body that may sleep.
  for (bool maySleep : {true, false}) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    mt::physics_internal::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    // Bullet takes half extents: the floor, centred at y = -0.5, has its top at 0, and the crate,
    // centred at 0.5, rests on it from the start.
    btBoxShape floorShape(btVector3(20, 0.5f, 20)), crateShape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
    btVector3 inertia;
    crateShape.calculateLocalInertia(1, inertia);
    btRigidBody crate(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &crateShape, inertia));
    crate.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)));
    world.addRigidBody(&crate);
    if (!maySleep) crate.setActivationState(DISABLE_DEACTIVATION);

    // With zero substeps allowed, Bullet advances by exactly the time passed in, one step a call.
    // Four seconds exceed its default two seconds of rest before sleep.
    for (int i = 0; i < 200; ++i) world.stepSimulation(0.02f, 0, 0.02f);  // four seconds at rest
    EXPECT_EQ(crate.getActivationState() == ISLAND_SLEEPING, maySleep) << "may sleep: " << maySleep;
    EXPECT_NEAR(crate.getWorldTransform().getOrigin().y(), 0.5f, 0.02f) << "it rests on the floor";

    // The bodies are declared after the world and so die first; they must leave it before that.
    world.removeRigidBody(&crate);
    world.removeCollisionObject(&floor);
  }
}

}  // namespace
