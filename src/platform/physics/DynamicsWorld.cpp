#include "platform/physics/DynamicsWorld.h"

namespace mt::physics_internal {

namespace {

/// Whether the step leaves the body's orientation as it is: it cannot turn and does not spin.
bool movesByTranslation(const btRigidBody& body) {
  const btVector3& w = body.getAngularVelocity();
  const btVector3& f = body.getAngularFactor();
  return w.x() == 0 && w.y() == 0 && w.z() == 0 && f.x() == 0 && f.y() == 0 && f.z() == 0;
}

/// A body kept awake, or one out of play altogether (DISABLE_SIMULATION): no sleeping
/// bookkeeping is due for either.
bool neverSleeps(const btRigidBody& body) {
  int state = body.getActivationState();
  return state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION;
}

/// Bodies that continuous collision looks after keep Bullet's own integration.
bool sweptForTunnelling(const btRigidBody& body, const btDispatcherInfo& info) {
  return info.m_useContinuous && body.getCcdSquareMotionThreshold() != 0;
}

/// A box's or a capsule's half sizes, its margin included, as Bullet's bounds take them; false
/// for every other shape.
bool halfSizesOf(const btCollisionShape& shape, btVector3& half) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      const btScalar margin = box.getMargin();
      half = box.getHalfExtentsWithoutMargin() + btVector3(margin, margin, margin);
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btScalar radius = capsule.getRadius();
      half = btVector3(radius, radius, radius);
      half[capsule.getUpAxis()] = radius + capsule.getHalfHeight();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void DynamicsWorld::refreshBounds(btCollisionObject& object) {
  btVector3 half;
  if (getDispatchInfo().m_useContinuous || !halfSizesOf(*object.getCollisionShape(), half)) {
    updateSingleAabb(&object);
    return;
  }
  const btTransform& frame = object.getWorldTransform();
  const btMatrix3x3 reach = frame.getBasis().absolute();
  const btVector3 extent = half.dot3(reach[0], reach[1], reach[2]);
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  btVector3 low = frame.getOrigin() - extent;
  btVector3 high = frame.getOrigin() + extent;
  low -= margin;
  high += margin;
  // Bullet takes a moving volume out of play when its bounds overflow or are not numbers at all
  // (a body sent to infinity): its own path does that.
  if (!object.isStaticObject() && !((high - low).length2() < btScalar(1e12))) {
    updateSingleAabb(&object);
    return;
  }
  getBroadphase()->setAabb(object.getBroadphaseHandle(), low, high, getDispatcher());
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body);
  notePlaceOfLast(before);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  notePlaceOfLast(before);
}

void DynamicsWorld::notePlaceOfLast(int before) {
  const int n = m_nonStaticRigidBodies.size();
  if (n > before) m_nonStaticRigidBodies[n - 1]->setUserIndex3(n - 1);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  const int place = body->getUserIndex3();
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (place < 0 || place > last || m_nonStaticRigidBodies[place] != body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);  // not one of the moving bodies
    return;
  }
  // What Bullet's removal does once it has found the body: the last one takes its place.
  m_nonStaticRigidBodies.swap(place, last);
  m_nonStaticRigidBodies[place]->setUserIndex3(place);
  m_nonStaticRigidBodies.pop_back();
  body->setUserIndex3(-1);
  btCollisionWorld::removeCollisionObject(body);
}

void DynamicsWorld::applyDamping(btRigidBody& body, btScalar dt) {
  if (btScalar d = body.getLinearDamping(); d != 0)
    body.setLinearVelocity(body.getLinearVelocity() * linearDamping_.of(d, dt));
  if (btScalar d = body.getAngularDamping(); d != 0)
    body.setAngularVelocity(body.getAngularVelocity() * angularDamping_.of(d, dt));
}

int DynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
  // Exactly one internal step of the whole time, and nothing that could look at the world between
  // the passes over the bodies.
  walksTogether_ = maxSubSteps == 0 && !btFuzzyZero(timeStep) && !getDispatchInfo().m_useContinuous &&
                   !m_internalPreTickCallback && !m_internalTickCallback && m_actions.size() == 0 &&
                   !m_applySpeculativeContactRestitution && !m_synchronizeAllMotionStates;
  const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
  walksTogether_ = false;
  return steps;
}

void DynamicsWorld::predictMotionOf(btRigidBody& body, btScalar dt, bool swept) {
  const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                         BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  applyDamping(body, dt);
  if (!body.getTotalForce().isZero() || !body.getTotalTorque().isZero() || (body.getFlags() & gyroscopic))
    actedOn_.push_back(&body);
  if (!swept) return;
  sweptBodies_ = sweptBodies_ || body.getCcdSquareMotionThreshold() != 0;
  if (movesByTranslation(body)) {
    btTransform& predicted = body.getInterpolationWorldTransform();
    predicted.setBasis(body.getWorldTransform().getBasis());
    predicted.setOrigin(body.getWorldTransform().getOrigin() + body.getLinearVelocity() * dt);
  } else {
    body.predictIntegratedTransform(dt, body.getInterpolationWorldTransform());
  }
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  // The predicted frame is only read for swept bounds: without them, the step's integration
  // overwrites it before anything looks at it. The same walk notes what later passes of the step
  // would otherwise walk every body again for: continuous collision and bodies with forces.
  if (walksTogether_) return;  // done with the kinematic state
  const bool swept = getDispatchInfo().m_useContinuous;
  sweptBodies_ = false;
  actedOn_.resize(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (!body.isStaticOrKinematicObject()) predictMotionOf(body, dt, swept);
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
  // Bullet's pass predicts every body's motion only to see whether continuous collision should
  // look at it; bodies it never looks at are passed over.
  // (Integration sets every hit fraction back to 1 before anything reads one.)
  releasePredictiveContacts();
  if (!sweptBodies_) return;
  const btDispatcherInfo& info = getDispatchInfo();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (sweptForTunnelling(*body, info))
      createPredictiveContactsInternal(&body, 1, dt);
    else
      body->setHitFraction(1);
  }
}

void DynamicsWorld::integrate(btRigidBody& body, btScalar dt, const btDispatcherInfo& info) {
  body.setHitFraction(1);
  if (body.isStaticOrKinematicObject() || !body.isActive()) return;
  if (!movesByTranslation(body) || sweptForTunnelling(body, info)) {
    btRigidBody* one = &body;
    integrateTransformsInternal(&one, 1, dt);
    return;
  }
  btTransform next(body.getWorldTransform().getBasis(),
                   body.getWorldTransform().getOrigin() + body.getLinearVelocity() * dt);
  body.setInterpolationWorldTransform(next);
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  body.setWorldTransform(next);
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
  if (m_applySpeculativeContactRestitution) {
    btDiscreteDynamicsWorld::integrateTransforms(dt);
    return;
  }
  const btDispatcherInfo& info = getDispatchInfo();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    integrate(body, dt, info);
    if (!walksTogether_) continue;
    // What the rest of the step does to each body: sleeping, its motion state, its forces.
    updateActivationOf(body, dt);
    if (body.getMotionState() && body.isActive()) synchronizeSingleMotionState(&body);
    body.clearForces();
  }
}

void DynamicsWorld::updateAabbs() {
  if (walksTogether_) return;  // done with the kinematic state
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isStaticOrKinematicObject() && body->isActive()) refreshBounds(*body);
  }
}

void DynamicsWorld::updateActivationOf(btRigidBody& body, btScalar dt) {
  // The same rules as Bullet's, for the bodies that may fall asleep at all.
  if (neverSleeps(body)) return;
  body.updateDeactivation(dt);
  if (!body.wantsSleeping()) {
    body.setActivationState(ACTIVE_TAG);
  } else if (body.isStaticOrKinematicObject()) {
    body.setActivationState(ISLAND_SLEEPING);
  } else {
    if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
    if (body.getActivationState() == ISLAND_SLEEPING) {
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.setLinearVelocity(btVector3(0, 0, 0));
    }
  }
}

void DynamicsWorld::updateActivationState(btScalar dt) {
  if (walksTogether_) return;  // done with the integration
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) updateActivationOf(*m_nonStaticRigidBodies[i], dt);
}

void DynamicsWorld::calculateSimulationIslands() {
  withoutIslands_ = m_constraints.size() == 0 && m_predictiveManifolds.size() == 0;
  if (walksTogether_) withoutIslands_ = withoutIslands_ && everyBodyAwake_;
  for (int i = 0; i < m_nonStaticRigidBodies.size() && withoutIslands_ && !walksTogether_; ++i) {
    const btRigidBody& body = *m_nonStaticRigidBodies[i];
    withoutIslands_ = neverSleeps(body) || body.isStaticOrKinematicObject();
  }
  if (!withoutIslands_) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  if (!withoutIslands_) {
    btDiscreteDynamicsWorld::solveConstraints(info);
    return;
  }
  // The solver resets every body's companion id to -1 when it takes it in and again when it is
  // done: -2 marks a body already listed for this step.
  constexpr int kListed = -2;
  solvedBodies_.resize(0);
  solvedContacts_.resize(0);
  auto list = [&](const btCollisionObject* o) {
    btRigidBody* body = btRigidBody::upcast(const_cast<btCollisionObject*>(o));
    if (!body || body->isStaticOrKinematicObject() || body->getCompanionId() == kListed) return;
    body->setCompanionId(kListed);
    solvedBodies_.push_back(body);
  };
  // Bodies that forces act on, and those whose spin the solver works on, are solved even alone.
  for (int i = 0; i < actedOn_.size(); ++i) list(actedOn_[i]);
  btDispatcher& dispatcher = *getDispatcher();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // A manifold without points gives the solver nothing to do but to take in its bodies.
    if (m->getNumContacts() == 0 || !dispatcher.needsResponse(m->getBody0(), m->getBody1())) continue;
    solvedContacts_.push_back(m);
    list(m->getBody0());
    list(m->getBody1());
  }
  if (solvedBodies_.size() == 0) return;  // nothing touches anything, and no force acts
  m_constraintSolver->prepareSolve(solvedBodies_.size(), solvedContacts_.size());
  m_constraintSolver->solveGroup(&solvedBodies_[0], solvedBodies_.size(),
                                 solvedContacts_.size() ? &solvedContacts_[0] : nullptr,
                                 solvedContacts_.size(), nullptr, 0, info, m_debugDrawer, &dispatcher);
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

void DynamicsWorld::saveKinematicStateOf(btRigidBody& body, btScalar dt) {
  // A kinematic body that was not moved since the last step stands still: Bullet would work out
  // its velocities from two equal frames, through a quaternion, and get zero give or take a
  // rounding error.
  if (!body.isKinematicObject() || body.getActivationState() == ISLAND_SLEEPING) return;
  if (dt != 0 && !body.getMotionState() &&
      body.getInterpolationWorldTransform() == body.getWorldTransform()) {
    const btVector3 zero(0, 0, 0);
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.setInterpolationLinearVelocity(zero);
    body.setInterpolationAngularVelocity(zero);
  } else {
    body.saveKinematicState(dt);
  }
}

void DynamicsWorld::saveKinematicState(btScalar dt) {
  // Only rigid bodies can be kinematic ones: the statics and volumes in the world are skipped.
  // The step applies gravity right after this, to the other bodies: it is done in the same walk,
  // and so is all that the step does to a body before collision detection when it walks them
  // together.
  sweptBodies_ = false;
  actedOn_.resize(0);
  everyBodyAwake_ = true;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (body.isKinematicObject())
      saveKinematicStateOf(body, dt);
    else
      applyGravityTo(body);
    if (!walksTogether_) continue;
    everyBodyAwake_ = everyBodyAwake_ && (neverSleeps(body) || body.isStaticOrKinematicObject());
    if (body.isStaticOrKinematicObject()) continue;
    predictMotionOf(body, dt, false);
    if (body.isActive()) refreshBounds(body);
  }
  gravityApplied_ = true;
}

void DynamicsWorld::applyGravityTo(btRigidBody& body) {
  if (body.isActive() && !body.getGravity().isZero()) body.applyGravity();
}

void DynamicsWorld::applyGravity() {
  if (gravityApplied_) {  // the step's own call, right after saveKinematicState
    gravityApplied_ = false;
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) applyGravityTo(*m_nonStaticRigidBodies[i]);
}

void DynamicsWorld::synchronizeMotionStates() {
  if (walksTogether_) return;  // done with the integration
  if (m_synchronizeAllMotionStates) {
    btDiscreteDynamicsWorld::synchronizeMotionStates();
    return;
  }
  // The layer reads its bodies' transforms itself: only a body with a motion state has one to sync.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getMotionState() && body->isActive()) synchronizeSingleMotionState(body);
  }
}

void DynamicsWorld::clearForces() {
  if (walksTogether_) return;  // done with the integration
  btDiscreteDynamicsWorld::clearForces();
}

}  // namespace mt::physics_internal
