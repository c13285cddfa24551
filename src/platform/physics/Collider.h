#pragma once
#include <cstdint>

#include "platform/core/Object.h"

namespace mt {

class PhysicsWorld;
class RigidBody;
namespace physics_internal {
struct ColliderRecord;
}

/// The form of a collision volume.
enum class Shape { Box, Sphere, Capsule };

/// Creation parameters of a collider. Sizes are in the object's local units: the object's world
/// scale (lossyScale) is applied on top.
struct ColliderDesc {
  Shape shape = Shape::Box;
  Vec3 size{1};            ///< box: full extents along local x, y and z
  float radius = 0.5f;     ///< sphere and capsule radius
  float height = 2;        ///< capsule: total height along local y, both caps included
  Vec3 center{0};          ///< offset of the volume's centre from the object's origin (local)
  bool isTrigger = false;  ///< a trigger reports overlaps and pushes nothing
  int layer = 0;           ///< 0..31; sweeps filter on it (see layerBit in Physics.h)
  float bounciness = 0;    ///< static volumes: share of a body's closing speed given back (see RigidBody)
};

/// A box, sphere or capsule volume on an object. It belongs to the nearest RigidBody on its object
/// or an ancestor; with none it is static (buildings, ground). It is enabled while its object is
/// active in the hierarchy, and removed with mt::destroy(collider), one by one.
///
/// Trigger enter: on the step on which a trigger and another collider begin to overlap, where at
/// least one of them belongs to a body (kinematic counts), both sides are told through
/// Behaviour::onTriggerEnter(other): the behaviours on the collider's own object and, when the
/// collider belongs to a body on an ancestor, those on the body's object too. Colliders of one
/// body never report each other. Events are delivered after the step, ordered by the colliders'
/// creation; a handler may destroy objects or switch colliders off: a side whose collider, object
/// or body is being destroyed by then, or whose object is no longer active, is not told. A
/// collider switched off and on again begins its overlaps anew on the next step.
class Collider : public Component {
 public:
  explicit Collider(ColliderDesc desc = {});
  ~Collider() override;

  const ColliderDesc& desc() const { return desc_; }
  Shape shape() const { return desc_.shape; }
  bool isTrigger() const { return desc_.isTrigger; }
  int layer() const { return desc_.layer; }

  /// The body this collider belongs to, or nullptr when it is static.
  RigidBody* attachedRigidBody() const;

  /// Creation order of colliders; trigger events are delivered in this order.
  uint64_t creationIndex() const { return creationIndex_; }

  void onActiveChanged(bool activeInHierarchy) override;
  void onRemoved() override;
  void onDestroyRequested() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::ColliderRecord;
  ColliderDesc desc_;
  uint64_t creationIndex_ = 0;
  PhysicsWorld* world_ = nullptr;
  physics_internal::ColliderRecord* record_ = nullptr;  // owned by the world
};

/// Adds a collider to `object` (same as object.add<Collider>(desc)).
inline Collider& addCollider(Object& object, ColliderDesc desc) {
  return object.add<Collider>(desc);
}

}  // namespace mt
