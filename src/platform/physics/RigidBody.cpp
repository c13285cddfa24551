/*
 * Connects a body component to the physics world: it registers on construction, unregisters on
 * removal or destruction, and passes changes on through its record. Settings are stored in fields
 * first and pushed on only once the record and its Bullet body exist, so they can be set earlier.
 * Velocity lives in simulated_ when that is set and in pendingVelocity_ until then.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "platform/core/Pool.h"
#include "platform/physics/PhysicsInternal.h"

namespace mt {

namespace {
btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}

static_assert(alignof(RigidBody) <= alignof(std::max_align_t),
              "the body pool's places align as operator new does");

/// Bodies have a pool of their own, so that the step's walks over them read memory in order.
BlockPool& pool() {
  static auto* p =
      new BlockPool(sizeof(RigidBody));  // never destroyed: bodies of static scenes may go after it would
  return *p;
}
}  // namespace

void* RigidBody::operator new(size_t bytes) {
  // Pool places are exactly sizeof(RigidBody), so a larger derived class goes to the heap.
  // operator delete repeats this test, and the two must agree or memory returns to the wrong
  // allocator.
  if (!kPooledAllocation || bytes != sizeof(RigidBody)) return ::operator new(bytes);
  return pool().take();
}

void RigidBody::operator delete(void* p, size_t bytes) {
  if (!kPooledAllocation || bytes != sizeof(RigidBody)) return ::operator delete(p);
  pool().give(p);
}

RigidBody::RigidBody() : world_(&PhysicsWorld::current()) {
  world_->impl().registerBody(*this);
}

RigidBody::~RigidBody() {
  if (world_) world_->impl().unregisterBody(*this);
}

void RigidBody::onRemoved() {
  if (world_) world_->impl().unregisterBody(*this);
}

void RigidBody::onDestroyRequested() {
  if (record_) world_->impl().queue(*record_);  // out of the simulation before the next step
}

void RigidBody::onActiveChanged(bool) {
  if (record_) world_->impl().queue(*record_);
}

void RigidBody::setMass(float kg) {
  // The floor keeps impulse / mass_ in addImpulse finite: a mass of 0 becomes 0.001.
  mass_ = std::max(kg, 0.001f);
  if (record_ && record_->rb && !kinematic_) world_->impl().applyMassProps(*record_);
}

Vec3 RigidBody::velocity() const {
  if (kinematic_) return Vec3(0);
  if (simulated_) {
    const btVector3& v = simulated_->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
  }
  return pendingVelocity_;
}

void RigidBody::setVelocity(Vec3 v) {
  if (kinematic_) return;
  if (flat_) v.y = 0;
  if (simulated_)
    simulated_->setLinearVelocity(toBt(v));
  else
    pendingVelocity_ = v;
  if (holdsVelocity_) {
    holdsVelocity_ = false;
    if (record_) world_->impl().refreshLive(*record_);
  }
}

void RigidBody::holdVelocity(Vec3 v) {
  if (kinematic_) return;
  // This call ends an earlier hold, so the flag must be set after it. It flattens only its own
  // copy of v, hence the next line.
  setVelocity(v);
  if (flat_) v.y = 0;
  holdsVelocity_ = true;
  if (record_) world_->impl().holdVelocity(*record_, v);
}

void RigidBody::addImpulse(Vec3 impulse) {
  if (kinematic_) return;
  if (flat_) impulse.y = 0;
  // Without a simulated body the impulse becomes velocity at the current mass: 6 along x at mass 2
  // adds 3. A later setMass does not rescale it.
  if (simulated_)
    simulated_->applyCentralImpulse(toBt(impulse));
  else
    pendingVelocity_ += impulse / mass_;
}

void RigidBody::setKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (kinematic) {
    // Otherwise a body switched back before it is simulated would start with its old velocity.
    pendingVelocity_ = Vec3(0);
    holdsVelocity_ = false;
  }
  if (record_ && record_->rb) world_->impl().applyKinematic(*record_);
}

void RigidBody::setFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (record_ && record_->rb) world_->impl().applyMassProps(*record_);
}

void RigidBody::setFlat(bool flat) {
  flat_ = flat;
  if (flat) pendingVelocity_.y = 0;
  if (record_ && record_->rb) {
    world_->impl().applyMassProps(*record_);
    world_->impl().applyGravity(*record_);
  }
}

void RigidBody::setBounciness(float share) {
  bounciness_ = std::clamp(share, 0.f, 1.f);
  if (record_ && record_->rb) record_->rb->setRestitution(bounciness_);
}

void RigidBody::setUseGravity(bool use) {
  useGravity_ = use;
  if (record_ && record_->rb) world_->impl().applyGravity(*record_);
}

void RigidBody::setLinearDamping(float perSecond) {
  linearDamping_ = std::max(perSecond, 0.f);
  // The second argument is Bullet's angular damping: this rate never slows spin.
  if (record_ && record_->rb) record_->rb->setDamping(physics_internal::bulletDamping(linearDamping_), 0);
}

}  // namespace mt
