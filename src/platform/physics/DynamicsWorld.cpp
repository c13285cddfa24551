#include "platform/physics/DynamicsWorld.h"

namespace mt::physics_internal {

namespace {

/// Whether the step leaves the body's orientation as it is: it cannot turn and does not spin.
bool movesByTranslation(const btRigidBody& body) {
  const btVector3& w = body.getAngularVelocity();
  const btVector3& f = body.getAngularFactor();
  return w.x() == 0 && w.y() == 0 && w.z() == 0 && f.x() == 0 && f.y() == 0 && f.z() == 0;
}

/// Bodies that continuous collision looks after keep Bullet's own integration.
bool sweptForTunnelling(const btRigidBody& body, const btDispatcherInfo& info) {
  return info.m_useContinuous && body.getCcdSquareMotionThreshold() != 0;
}

}  // namespace

void DynamicsWorld::applyDamping(btRigidBody& body, btScalar dt) {
  if (btScalar d = body.getLinearDamping(); d != 0)
    body.setLinearVelocity(body.getLinearVelocity() * linearDamping_.of(d, dt));
  if (btScalar d = body.getAngularDamping(); d != 0)
    body.setAngularVelocity(body.getAngularVelocity() * angularDamping_.of(d, dt));
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (body.isStaticOrKinematicObject()) continue;
    applyDamping(body, dt);
    if (movesByTranslation(body)) {
      btTransform& predicted = body.getInterpolationWorldTransform();
      predicted.setBasis(body.getWorldTransform().getBasis());
      predicted.setOrigin(body.getWorldTransform().getOrigin() + body.getLinearVelocity() * dt);
    } else {
      body.predictIntegratedTransform(dt, body.getInterpolationWorldTransform());
    }
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
  // Bullet's pass predicts every body's motion only to see whether continuous collision should
  // look at it; bodies it never looks at are passed over.
  releasePredictiveContacts();
  const btDispatcherInfo& info = getDispatchInfo();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (sweptForTunnelling(*body, info))
      createPredictiveContactsInternal(&body, 1, dt);
    else
      body->setHitFraction(1);
  }
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
  if (m_applySpeculativeContactRestitution) {
    btDiscreteDynamicsWorld::integrateTransforms(dt);
    return;
  }
  const btDispatcherInfo& info = getDispatchInfo();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!movesByTranslation(*body) || body->isStaticOrKinematicObject() || !body->isActive() ||
        sweptForTunnelling(*body, info)) {
      integrateTransformsInternal(&body, 1, dt);
      continue;
    }
    body->setHitFraction(1);
    btTransform next(body->getWorldTransform().getBasis(),
                     body->getWorldTransform().getOrigin() + body->getLinearVelocity() * dt);
    body->setInterpolationWorldTransform(next);
    body->setInterpolationLinearVelocity(body->getLinearVelocity());
    body->setInterpolationAngularVelocity(body->getAngularVelocity());
    body->setWorldTransform(next);
  }
}

void DynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isStaticOrKinematicObject() && body->isActive()) updateSingleAabb(body);
  }
}

void DynamicsWorld::updateActivationState(btScalar dt) {
  // The same rules as Bullet's, for the bodies that may fall asleep at all.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (body.getActivationState() == DISABLE_DEACTIVATION) continue;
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
}

void DynamicsWorld::saveKinematicState(btScalar dt) {
  // Only rigid bodies can be kinematic ones: the statics and volumes in the world are skipped.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
      body->saveKinematicState(dt);
  }
}

}  // namespace mt::physics_internal
