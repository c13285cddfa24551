#pragma once
// The contact solver the physics layer steps with. Only files in platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// Bullet's sequential impulse solver, with contacts that have nothing to rub against taken in
/// without friction rows. Bodies are steered by velocity and every volume has zero friction, so
/// each contact's friction row would be set up, warm-started and solved in every iteration only
/// to be held at an impulse of zero. A contact with neither sliding nor rolling friction gets its
/// normal row alone; the others, and every contact under solver modes that pair rows with
/// friction rows by position, go through Bullet's own conversion. The velocities come out the same.
class ContactSolver : public btSequentialImpulseConstraintSolver {
 protected:
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

 private:
  /// Takes in the touching points of `manifold`, all frictionless, as normal rows only.
  void convertFrictionless(btPersistentManifold& manifold, const btContactSolverInfo& info);
  /// The index of the one friction row that every frictionless contact names as its own: it
  /// holds no impulse and moves nothing, and Bullet's write-back reads it.
  int idleFrictionRow(int bodyA, int bodyB);

  int idleRow_ = -1;  // in this solve's friction pool, once made
};

}  // namespace mt::physics_internal
