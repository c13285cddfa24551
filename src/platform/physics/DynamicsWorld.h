#pragma once
// The discrete world our physics layer steps: Bullet's own, with shorter paths for the bodies the
// game is made of. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// Bullet's discrete dynamics world, fitted to how the layer uses it:
/// - A body that cannot turn (angular factor zero) and does not spin moves by translation only:
///   its orientation is kept as it is instead of going through a quaternion and back every step,
///   and its inertia tensor, which only follows the orientation, is left alone.
/// - Damping skips the power function when a body has none, and works it out once per value
///   (the bodies of one kind share theirs).
/// - Bounds: only dynamic bodies move in the step, so only theirs are refreshed by it. Statics get
///   theirs when they are put in (the layer puts a moved or re-sized static in afresh); kinematic
///   bodies and the volumes the layer carries along with bodies go through place(), which
///   refreshes their bounds when their placement changed.
/// - Gravity is applied to the bodies that have some, motion states synced for bodies that have
///   one, and a kinematic body that was not moved keeps zero velocity without working it out.
///   Reading a body costs more than what is done with it, so the step walks the bodies fewer
///   times: gravity rides along with the kinematic state, and the damping walk notes the bodies
///   that continuous collision and the solver must see alone.
/// - Bounds of boxes and capsules are worked out in line (refreshBounds).
/// - A step of the whole time at once, with no callbacks, actions or swept bodies (the layer's
///   steps), walks the bodies twice: before collision detection (kinematic state, gravity,
///   damping, bounds and whether any body may sleep) and after the solver (integration,
///   sleeping, motion states, forces cleared). Each body gets what Bullet's passes give it, in
///   their order; no pass reads another body.
/// - Continuous collision's look at every body's motion is made only for bodies that use it.
/// - Bodies that never fall asleep (and bodies out of play, DISABLE_SIMULATION) skip the sleeping
///   bookkeeping. While every body is one of them
///   (and there are no joints), the step builds no islands: islands only decide who may sleep
///   and which contacts are solved together, and a contact only moves the bodies it touches. The
///   solver then gets every contact in one group, and only the bodies that something acts on.
/// - A body leaves the world without a search through every moving body.
/// Bodies that turn, bodies with continuous collision and every other setting keep Bullet's own
/// path. The layer never asks for Bullet's additional damping, which this world does not apply.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  /// Puts a static, kinematic or carried volume at `frame`, refreshing its bounds when it moved.
  void place(btCollisionObject& object, const btTransform& frame) {
    if (object.getWorldTransform() == frame) return;
    object.setWorldTransform(frame);
    if (object.getBroadphaseHandle()) refreshBounds(object);
  }

  /// Bullet's bounds for `object` where it stands, its contact margin included (updateSingleAabb),
  /// worked out in line for boxes and capsules: the same sums without two calls through tables.
  void refreshBounds(btCollisionObject& object);

  /// Everything put in gets the bounds the step would give it, the contact margin included.
  void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^
                                     btBroadphaseProxy::StaticFilter) override {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    updateSingleAabb(object);
  }

  /// Bodies are taken out in constant time: each moving body's place in the list of them is kept
  /// in its user index 3, and the list changes exactly as with Bullet's search for the body.
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

  int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                     btScalar fixedTimeStep = btScalar(1) / 60) override;
  void updateAabbs() override;
  void applyGravity() override;
  void synchronizeMotionStates() override;
  void clearForces() override;

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
  void integrateTransforms(btScalar dt) override;
  void updateActivationState(btScalar dt) override;
  void calculateSimulationIslands() override;
  void solveConstraints(btContactSolverInfo& info) override;
  void saveKinematicState(btScalar dt) override;

 private:
  /// Bullet's velocity factor for `damping` over `dt`, worked out again only when either changes.
  struct DampingFactor {
    btScalar damping = 0, dt = 0, factor = 1;
    btScalar of(btScalar d, btScalar step) {
      if (d != damping || step != dt) *this = {d, step, btPow(btScalar(1) - d, step)};
      return factor;
    }
  };
  void applyDamping(btRigidBody& body, btScalar dt);
  static void applyGravityTo(btRigidBody& body);
  void saveKinematicStateOf(btRigidBody& body, btScalar dt);
  void predictMotionOf(btRigidBody& body, btScalar dt, bool swept);
  void integrate(btRigidBody& body, btScalar dt, const btDispatcherInfo& info);
  static void updateActivationOf(btRigidBody& body, btScalar dt);
  void notePlaceOfLast(int before);  // the body added last, if the list of moving bodies grew

  DampingFactor linearDamping_, angularDamping_;
  bool withoutIslands_ = false;  // this step solves every contact in one group
  bool sweptBodies_ = false;     // some body of this step uses continuous collision
  bool gravityApplied_ = false;  // saveKinematicState applied it: the step's applyGravity has nothing to do
  bool walksTogether_ = false;   // this step's passes over the bodies are walked together
  bool everyBodyAwake_ = false;  // no body of this step may fall asleep (nor is it a kinematic one that may)
  btAlignedObjectArray<btRigidBody*> actedOn_;  // this step's bodies with a force, torque or spin term
  btAlignedObjectArray<btCollisionObject*> solvedBodies_;
  btAlignedObjectArray<btPersistentManifold*> solvedContacts_;
};

}  // namespace mt::physics_internal
