#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsInternal.h"

namespace mt {

Collider::Collider(ColliderDesc desc) : desc_(desc), world_(&PhysicsWorld::current()) {
  world_->impl().registerCollider(*this);
}

Collider::~Collider() {
  if (world_) world_->impl().unregisterCollider(*this);
}

void Collider::onRemoved() {
  if (world_) world_->impl().unregisterCollider(*this);
}

void Collider::onDestroyRequested() {
  if (record_) world_->impl().queue(*record_);  // out of the simulation before the next step
}

void Collider::onActiveChanged(bool active) {
  if (!record_) return;
  // Switched off and on again, it begins its overlaps anew.
  if (!active) ++record_->epoch;
  world_->impl().queue(*record_);
}

RigidBody* Collider::attachedRigidBody() const {
  return object().getInParent<RigidBody>();
}

}  // namespace mt
