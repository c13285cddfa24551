// The layer's world keeps Bullet's sleeping rules for bodies that may sleep, while it skips the
// islands for a world whose bodies never do.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/DynamicsWorld.h"

namespace {

TEST(DynamicsWorld, ARestingBodyFallsAsleepOnlyIfItMay) {
  for (bool maySleep : {true, false}) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    mt::physics_internal::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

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

    for (int i = 0; i < 200; ++i) world.stepSimulation(0.02f, 0, 0.02f);  // four seconds at rest
    EXPECT_EQ(crate.getActivationState() == ISLAND_SLEEPING, maySleep) << "may sleep: " << maySleep;
    EXPECT_NEAR(crate.getWorldTransform().getOrigin().y(), 0.5f, 0.02f) << "it rests on the floor";

    world.removeRigidBody(&crate);
    world.removeCollisionObject(&floor);
  }
}

// Taking bodies out without searching for them leaves the list of moving bodies, and so the
// order in which the step meets them, exactly as Bullet's own removal would.
TEST(DynamicsWorld, BodiesTakenOutLeaveTheOthersInBulletsOrder) {
  struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
  };
  World oursParts, bulletParts;
  mt::physics_internal::DynamicsWorld ours(&oursParts.dispatcher, &oursParts.broadphase, &oursParts.solver,
                                           &oursParts.config);
  btDiscreteDynamicsWorld bullet(&bulletParts.dispatcher, &bulletParts.broadphase, &bulletParts.solver,
                                 &bulletParts.config);
  btSphereShape ball(0.5f);
  auto make = [&](int i) {
    auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &ball));
    rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2.f * float(i), 0, 0)));
    rb->setUserIndex(i);
    return rb;
  };
  std::vector<std::unique_ptr<btRigidBody>> inOurs, inBullet;
  auto order = [](btDiscreteDynamicsWorld& w) {
    std::vector<int> out;
    for (int i = 0; i < w.getNonStaticRigidBodies().size(); ++i)
      out.push_back(w.getNonStaticRigidBodies()[i]->getUserIndex());
    return out;
  };
  for (int i = 0; i < 12; ++i) {
    inOurs.push_back(make(i));
    inBullet.push_back(make(i));
    ours.addRigidBody(inOurs.back().get(), 1, -1);
    bullet.addRigidBody(inBullet.back().get(), 1, -1);
  }
  // The first, the last, one in the middle, one back in, then all of them.
  for (int i : {0, 11, 5, 7, 3}) {
    ours.removeRigidBody(inOurs[size_t(i)].get());
    bullet.removeRigidBody(inBullet[size_t(i)].get());
    ASSERT_EQ(order(ours), order(bullet)) << "after taking out " << i;
  }
  ours.addRigidBody(inOurs[5].get());
  bullet.addRigidBody(inBullet[5].get());
  ASSERT_EQ(order(ours), order(bullet)) << "after putting 5 back";
  for (int i : {1, 2, 4, 5, 6, 8, 9, 10}) {
    ours.removeRigidBody(inOurs[size_t(i)].get());
    bullet.removeRigidBody(inBullet[size_t(i)].get());
    ASSERT_EQ(order(ours), order(bullet)) << "after taking out " << i;
  }
  EXPECT_EQ(ours.getNumCollisionObjects(), 0);
}

TEST(DynamicsWorld, BoundsWorkedOutInLineAreBulletsOwn) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  mt::physics_internal::DynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.getDispatchInfo().m_useContinuous = false;  // as the layer sets it: swept bounds keep Bullet's path
  btBoxShape box(btVector3(0.3f, 0.9f, 0.45f));
  btCapsuleShape capsule(0.4f, 0.1f);
  btCapsuleShapeX lying(0.25f, 1.5f);
  btSphereShape ball(0.7f);  // other shapes take Bullet's own path
  const btTransform frames[] = {
      btTransform(btQuaternion::getIdentity(), btVector3(1, 0, -2)),
      btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(-40.5f, 0.3f, 12.25f)),
      btTransform(btQuaternion(btVector3(1, 0.2f, -0.4f).normalized(), 2.1f), btVector3(3000, -7, 0.001f)),
  };
  for (btCollisionShape* shape :
       {static_cast<btCollisionShape*>(&box), static_cast<btCollisionShape*>(&capsule),
        static_cast<btCollisionShape*>(&lying), static_cast<btCollisionShape*>(&ball)}) {
    for (const btTransform& frame : frames) {
      btCollisionObject o;
      o.setCollisionShape(shape);
      o.setWorldTransform(frame);
      world.addCollisionObject(&o);
      world.updateSingleAabb(&o);
      const btVector3 low = o.getBroadphaseHandle()->m_aabbMin, high = o.getBroadphaseHandle()->m_aabbMax;
      o.getBroadphaseHandle()->m_aabbMin = o.getBroadphaseHandle()->m_aabbMax = btVector3(0, 0, 0);
      world.refreshBounds(o);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(o.getBroadphaseHandle()->m_aabbMin[k], low[k]) << shape->getName() << " axis " << k;
        EXPECT_EQ(o.getBroadphaseHandle()->m_aabbMax[k], high[k]) << shape->getName() << " axis " << k;
      }
      world.removeCollisionObject(&o);
    }
  }
}

}  // namespace
