#pragma once
#include "platform/core/Object.h"

class btRigidBody;

namespace mt {

class PhysicsWorld;
namespace physics_internal {
struct BodyRecord;
}

/// A rigid body: moves its object under gravity, its velocity and impulses, and is pushed out of
/// solid colliders. The solid colliders on its object and on child objects (down to the next body)
/// make up its shape. The physics step writes the object's world position (and rotation, unless
/// frozen); when game code moves, turns or re-scales the object or one of its parents, the body is
/// placed there at the next step, keeping its velocity (code wins).
///
/// Removal is mt::destroy(body): a body being destroyed counts as absent at once (it neither moves
/// nor reports contacts any more); its refs turn false at the end of the frame. Colliders it leaves
/// behind join the next body up the parent chain, or become static.
class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  // Bodies are steered one after another every step: they sit side by side in blocks of their
  // own instead of wherever the heap puts them.
  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes);

  /// Mass (unit: kg). Values below 0.001 are raised to 0.001. Default 1.
  float mass() const { return mass_; }
  void setMass(float kg);

  /// Linear velocity (world units per second), all three components. A kinematic body reads zero
  /// and ignores writes.
  Vec3 velocity() const;
  void setVelocity(Vec3 worldUnitsPerSecond);

  /// Sets the velocity (world units per second) and keeps it: before every step the body is put
  /// back to it, whatever contacts and impulses did to it in the last one, so a walker keeps its
  /// pace past every bump. setVelocity, or turning kinematic, lets go.
  void holdVelocity(Vec3 worldUnitsPerSecond);
  /// Whether the body's velocity is held (holdVelocity).
  bool holdsVelocity() const { return holdsVelocity_; }

  /// An instant change of momentum (unit: kg · world units / s): the velocity changes by
  /// impulse / mass at once. Ignored while kinematic.
  void addImpulse(Vec3 impulse);

  /// A kinematic body holds still unless code moves its object, pushes dynamic bodies and still
  /// takes part in trigger contacts. Switching back keeps the mass.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);

  /// Locks all rotation by the simulation: contacts never tilt or spin the body; its heading is
  /// whatever code sets through the transform (lookAt, setRotation). Default false.
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);

  /// A flat body moves on the ground plane only: no gravity, its height stays where code puts it
  /// (the vertical part of velocities and impulses is dropped) and contacts never tilt or spin
  /// it. Walkers need no ground under them and have no resting contacts. Default false.
  bool flat() const { return flat_; }
  void setFlat(bool flat);

  /// Whether the world's gravity pulls this body (never a flat one). Default true.
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);

  /// How much of the closing speed a fresh contact gives back as rebound, 0 (none) to 1 (all),
  /// multiplied by the other side's (a static volume's is its desc's). Default 0.
  float bounciness() const { return bounciness_; }
  void setBounciness(float share);

  /// Rate at which the linear velocity dies away (unit: 1/s): left to itself the body keeps
  /// e^(-rate × t) of its speed after t seconds. It acts on velocities set by code too (a walker
  /// with rate 0.2 covers 0.4 % less than speed × time per step). Default 0.
  float linearDamping() const { return linearDamping_; }
  void setLinearDamping(float perSecond);

  void onActiveChanged(bool activeInHierarchy) override;
  void onRemoved() override;
  void onDestroyRequested() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_internal::BodyRecord;
  PhysicsWorld* world_ = nullptr;
  physics_internal::BodyRecord* record_ = nullptr;  // owned by the world
  btRigidBody* simulated_ = nullptr;  // the record's, once made: velocity calls go straight to it
  float mass_ = 1;
  bool kinematic_ = false;
  bool freezeRotation_ = false;
  bool useGravity_ = true;
  bool flat_ = false;
  bool holdsVelocity_ = false;
  float bounciness_ = 0;
  float linearDamping_ = 0;
  Vec3 pendingVelocity_{0};  // held until the world creates the simulated body
};

}  // namespace mt
