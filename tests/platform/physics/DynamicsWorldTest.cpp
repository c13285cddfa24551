// The layer's world keeps Bullet's sleeping rules for bodies that may sleep, while it skips the
// islands for a world whose bodies never do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/DynamicsWorld.h"

namespace {

/// The layer's world with Bullet's parts under it, under gravity, with a floor whose top is y = 0.
/// Bounds are judged where the bodies stand, as the layer sets it up, unless `swept`.
struct LayerWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  mt::physics_internal::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btCollisionObject floor;

  explicit LayerWorld(bool swept = false) {
    world.getDispatchInfo().m_useContinuous = swept;
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
  }
  ~LayerWorld() { world.removeCollisionObject(&floor); }
};

TEST(DynamicsWorld, ARestingBodyFallsAsleepOnlyIfItMay) {
  for (bool maySleep : {true, false}) {
    LayerWorld parts(true);  // Bullet's own swept collision
    mt::physics_internal::DynamicsWorld& world = parts.world;
    btBoxShape crateShape(btVector3(0.5f, 0.5f, 0.5f));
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

/// Every body's place, speeds and sleeping state after each of `steps` steps of a small scene:
/// a crate that may fall asleep on the floor, a damped walker pushed by a kinematic paddle that
/// code moves every step, and a spinning box that turns as it hits the walker. The world steps
/// one whole step at a time (`oneWholeStep`) or as a fixed step of the same length.
std::vector<float> stepScene(bool oneWholeStep, int steps) {
  LayerWorld parts;
  mt::physics_internal::DynamicsWorld& world = parts.world;
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  auto body = [&](float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) boxShape.calculateLocalInertia(mass, inertia);
    auto b = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &boxShape, inertia));
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    if (mass == 0) b->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addRigidBody(b.get());
    return b;
  };
  auto crate = body(1, {-5, 1.5f, 0});
  auto walker = body(1, {0, 0.5f, 0});
  walker->setActivationState(DISABLE_DEACTIVATION);
  walker->setLinearFactor(btVector3(1, 0, 1));
  walker->setAngularFactor(0);
  walker->setDamping(0.3f, 0);
  walker->setGravity(btVector3(0, 0, 0));
  auto spinner = body(2, {3, 0.5f, 0.4f});
  spinner->setActivationState(DISABLE_DEACTIVATION);
  spinner->setDamping(0.1f, 0.5f);
  spinner->setLinearVelocity(btVector3(-3, 0, 0));
  spinner->setAngularVelocity(btVector3(0, 4, 0));
  auto paddle = body(0, {-1.2f, 0.5f, 0});
  paddle->setActivationState(DISABLE_DEACTIVATION);

  std::vector<float> trace;
  for (int i = 0; i < steps; ++i) {
    btTransform moved = paddle->getWorldTransform();
    moved.getOrigin() += btVector3(0.03f, 0, 0);
    world.place(*paddle, moved);
    if (oneWholeStep)
      world.stepSimulation(0.02f, 0, 0.02f);
    else
      world.stepSimulation(0.02f, 1, 0.02f);
    for (const btRigidBody* b : {crate.get(), walker.get(), spinner.get(), paddle.get()}) {
      const btVector3& p = b->getWorldTransform().getOrigin();
      const btQuaternion q = b->getWorldTransform().getRotation();
      const btVector3& v = b->getLinearVelocity();
      const btVector3& w = b->getAngularVelocity();
      trace.insert(trace.end(), {p.x(), p.y(), p.z(), q.y(), q.w(), v.x(), v.y(), v.z(), w.y(),
                                 float(b->getActivationState())});
    }
  }
  for (const btRigidBody* b : {crate.get(), walker.get(), spinner.get(), paddle.get()})
    world.removeRigidBody(const_cast<btRigidBody*>(b));
  return trace;
}

TEST(DynamicsWorld, AWholeStepWalkedTogetherGivesWhatBulletsSeparatePassesGive) {
  const std::vector<float> together = stepScene(true, 200);
  const std::vector<float> apart = stepScene(false, 200);
  ASSERT_EQ(together.size(), apart.size());
  for (size_t i = 0; i < together.size(); ++i)
    ASSERT_EQ(together[i], apart[i]) << "step " << i / 40 << ", body " << i % 40 / 10 << ", value " << i % 10;
  // The scene did what it is for: the crate fell asleep, the paddle pushed the walker on.
  EXPECT_EQ(together[together.size() - 40 + 9], float(ISLAND_SLEEPING));
  EXPECT_GT(together[together.size() - 30], 1.f);
}

TEST(DynamicsWorld, BoundsWorkedOutInLineAreBulletsOwn) {
  LayerWorld parts;  // without swept collision, as the layer sets it: swept bounds keep Bullet's path
  mt::physics_internal::DynamicsWorld& world = parts.world;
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
  // A moving body whose place is no number goes out of play, as Bullet's own bounds put it.
  btRigidBody lost(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &box));
  world.addRigidBody(&lost);
  lost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(std::nanf(""), 0, 0)));
  world.refreshBounds(lost);
  EXPECT_EQ(lost.getActivationState(), DISABLE_SIMULATION);
  world.removeRigidBody(&lost);
}

}  // namespace
