// Placeholder bodies so the game can build against the headers; the Bullet world follows.
#include "platform/physics/Physics.h"

namespace mt {

struct PhysicsWorld::Impl {
  Vec3 gravity{0, -9.81f, 0};
  uint64_t steps = 0;
};

PhysicsWorld::PhysicsWorld(Runtime&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
Vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}
void PhysicsWorld::setGravity(Vec3 g) {
  impl_->gravity = g;
}
void PhysicsWorld::physicsStep(float) {
  ++impl_->steps;
}
std::vector<RaycastHit> PhysicsWorld::sphereCastAll(Vec3, float, Vec3, float, uint32_t) {
  return {};
}
uint64_t PhysicsWorld::stepCount() const {
  return impl_->steps;
}

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;
void RigidBody::setMass(float kg) {
  mass_ = kg < 0.001f ? 0.001f : kg;
}
Vec3 RigidBody::velocity() const {
  return kinematic_ ? Vec3(0) : pendingVelocity_;
}
void RigidBody::setVelocity(Vec3 v) {
  if (!kinematic_) pendingVelocity_ = v;
}
void RigidBody::addImpulse(Vec3 j) {
  if (!kinematic_) pendingVelocity_ += j / mass_;
}
void RigidBody::setKinematic(bool k) {
  kinematic_ = k;
}
void RigidBody::setFreezeRotation(bool f) {
  freezeRotation_ = f;
}
void RigidBody::setUseGravity(bool u) {
  useGravity_ = u;
}
void RigidBody::setLinearDamping(float d) {
  linearDamping_ = d;
}
void RigidBody::onActiveChanged(bool) {}
void RigidBody::onRemoved() {}

Collider::Collider(ColliderDesc desc) : desc_(desc) {}
Collider::~Collider() = default;
RigidBody* Collider::attachedRigidBody() const {
  return object().getInParent<RigidBody>();
}
void Collider::onActiveChanged(bool) {}
void Collider::onRemoved() {}

}  // namespace mt
