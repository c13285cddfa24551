#pragma once
// How the physics world finds the pairs of volumes worth a close look. Only files in
// platform/physics include this header.
#include <btBulletDynamicsCommon.h>

namespace mt::physics_internal {

/// Bullet's tree broadphase with a short path for the common update: a moving volume whose new
/// bounds still lie inside its tree leaf (which reaches ahead of it) only has its bounds and its
/// place in the list of volumes moved this step refreshed, as Bullet does in that case, without
/// the rest of Bullet's update.
class Broadphase : public btDbvtBroadphase {
 public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
};

/// Sets up how a world finds its contacts: the tree's leaves reach ahead of moving volumes so that
/// few of them are re-filed each step, bounds are those of each volume where it stands, a pair
/// whose bounds are apart skips the narrow phase, and two upright boxes meet through the flat
/// box test (UprightBoxes.h).
void setUpCollision(btDbvtBroadphase& broadphase, btCollisionDispatcher& dispatcher, btDispatcherInfo& info);

}  // namespace mt::physics_internal
