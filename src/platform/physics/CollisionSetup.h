#pragma once
// How the physics world finds the pairs of volumes worth a close look. Only files in
// platform/physics include this header.
#include <btBulletDynamicsCommon.h>

#include <unordered_map>
#include <vector>

namespace mt::physics_internal {

/// Bullet's hashed pair cache that also knows each volume's own pairs: taking a volume out, or
/// dropping what its pairs hold, visits only its own pairs instead of every pair in the world,
/// in the order in which Bullet's walk over all of them would (so the world plays exactly as
/// with Bullet's cache). A crowd losing a member every step pays for that member alone.
class PairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

 private:
  /// Where the volume's pairs are in the pair array, in the array's order.
  std::vector<int> placesOfPairs(btBroadphaseProxy* proxy);
  void forget(btBroadphaseProxy* a, btBroadphaseProxy* b);             // drops b from a's partners
  std::unordered_map<int, std::vector<btBroadphaseProxy*>> partners_;  // by volume id, while it has pairs
};

/// Bullet's tree broadphase with a short path for the common update: a moving volume whose new
/// bounds still lie inside its tree leaf (which reaches ahead of it) only has its bounds and its
/// place in the list of volumes moved this step refreshed, as Bullet does in that case, without
/// the rest of Bullet's update.
class Broadphase : public btDbvtBroadphase {
 public:
  /// With a PairCache of its own, which goes with it.
  Broadphase();
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
};

/// Sets up how a world finds its contacts: the tree's leaves reach ahead of moving volumes so that
/// few of them are re-filed each step, bounds are those of each volume where it stands, a pair
/// whose bounds are apart skips the narrow phase, and two upright boxes meet through the flat
/// box test (UprightBoxes.h).
void setUpCollision(btDbvtBroadphase& broadphase, btCollisionDispatcher& dispatcher, btDispatcherInfo& info);

}  // namespace mt::physics_internal
