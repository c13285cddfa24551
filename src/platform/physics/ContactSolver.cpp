#include "platform/physics/ContactSolver.h"

#include <cstring>

namespace mt::physics_internal {

namespace {

/// Whether every point of `manifold` slides and rolls without friction.
bool frictionless(const btPersistentManifold& manifold) {
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    const btManifoldPoint& p = manifold.getContactPoint(i);
    if (p.m_combinedFriction != 0 || p.m_combinedRollingFriction > 0) return false;
  }
  return true;
}

}  // namespace

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                    const btContactSolverInfo& info) {
  // Under these modes the iterations find a contact's friction rows by its position in the pool.
  const bool rowsPaired = info.m_solverMode & (SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS |
                                               SOLVER_USE_2_FRICTION_DIRECTIONS);
  idleRow_ = -1;
  for (int i = 0; i < count; ++i) {
    btPersistentManifold& m = *manifolds[i];
    if (rowsPaired || !frictionless(m))
      convertContact(&m, info);
    else
      convertFrictionless(m, info);
  }
}

void ContactSolver::convertFrictionless(btPersistentManifold& manifold, const btContactSolverInfo& info) {
  auto* objectA = const_cast<btCollisionObject*>(manifold.getBody0());
  auto* objectB = const_cast<btCollisionObject*>(manifold.getBody1());
  const int a = getOrInitSolverBody(*objectA, info.m_timeStep);
  const int b = getOrInitSolverBody(*objectB, info.m_timeStep);
  // Two bodies that nothing can move have no contact to solve (as in Bullet's own conversion).
  if (m_tmpSolverBodyPool[a].m_invMass.fuzzyZero() && m_tmpSolverBodyPool[b].m_invMass.fuzzyZero()) return;
  for (int i = 0; i < manifold.getNumContacts(); ++i) {
    btManifoldPoint& point = manifold.getContactPoint(i);
    if (point.getDistance() > manifold.getContactProcessingThreshold()) continue;
    const int friction = idleFrictionRow(a, b);
    btSolverConstraint& row = m_tmpSolverContactConstraintPool.expandNonInitializing();
    row.m_solverBodyIdA = a;
    row.m_solverBodyIdB = b;
    row.m_originalContactPoint = &point;
    const btVector3 fromA = point.getPositionWorldOnA() - objectA->getWorldTransform().getOrigin();
    const btVector3 fromB = point.getPositionWorldOnB() - objectB->getWorldTransform().getOrigin();
    btScalar relaxation = 0;
    setupContactConstraint(row, a, b, point, info, relaxation, fromA, fromB);
    row.m_frictionIndex = friction;
  }
}

int ContactSolver::idleFrictionRow(int bodyA, int bodyB) {
  if (idleRow_ >= 0) return idleRow_;
  idleRow_ = m_tmpSolverContactFrictionConstraintPool.size();
  btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool.expandNonInitializing();
  // A row of zeros: whatever the iterations do with it, its impulse stays zero and nothing moves.
  std::memset(static_cast<void*>(&row), 0, sizeof row);
  row.m_jacDiagABInv = 1;  // the iterations' residual divides by it
  row.m_solverBodyIdA = bodyA;
  row.m_solverBodyIdB = bodyB;
  row.m_frictionIndex = m_tmpSolverContactConstraintPool.size();  // the first contact that names it
  return idleRow_;
}

}  // namespace mt::physics_internal
