#pragma once
// The discrete world our physics layer steps: Bullet's own, with shorter paths for the bodies the
// game is made of. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// Bullet's discrete dynamics world, fitted to how the layer uses it:
/// - Damping skips the power function when a body has none, and works it out once per value
///   (the bodies of one kind share theirs).
/// - Continuous collision's look at every body's motion is made only for bodies that use it.
/// - Bodies that never fall asleep skip the sleeping bookkeeping.
/// Bodies that turn, bodies with continuous collision and every other setting keep Bullet's own
/// path. The layer never asks for Bullet's additional damping, which this world does not apply.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
  void updateActivationState(btScalar dt) override;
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

  DampingFactor linearDamping_, angularDamping_;
};

}  // namespace mt::physics_internal
