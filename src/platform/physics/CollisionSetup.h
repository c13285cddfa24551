#pragma once
// How the physics world finds the pairs of volumes worth a close look. Only files in
// platform/physics include this header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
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
  /// Empties the contacts of every pair the volume is in, keeping the pairs, their places and their
  /// contact algorithms: for a volume whose shape changed size but not kind. Each pair's contacts
  /// take the breaking distance that new ones between the two shapes as they are now would get.
  void forgetContactsOf(btBroadphaseProxy* proxy, const btCollisionDispatcher& dispatcher);

 private:
  /// Where the volume's pairs are in the pair array, in the array's order.
  std::vector<int> placesOfPairs(btBroadphaseProxy* proxy);
  /// Drops the partner at place `at` of the volume's list; the last one takes its place.
  void forget(btBroadphaseProxy* proxy, uint32_t at);
  /// Where the two volumes of a pair list each other: the one with the lower id lists the other
  /// at `inLow`, and the other it at `inHigh`.
  struct Sides {
    uint32_t inLow = 0, inHigh = 0;
  };
  /// Where the volume's list of partners is in lists_, made (or an unused one handed out) if it
  /// has none; making one may move every list.
  uint32_t listFor(const btBroadphaseProxy* proxy);
  /// The volume's list of partners, or none while it has no pairs.
  std::vector<btBroadphaseProxy*>* partnersIfAny(const btBroadphaseProxy* proxy);
  static constexpr uint32_t kNoList = UINT32_MAX;
  std::vector<uint32_t> listOf_;  // by volume id: its place in lists_ while it has pairs, or kNoList
  std::vector<std::vector<btBroadphaseProxy*>> lists_;  // partner lists, in use or free
  std::vector<uint32_t> freeLists_;                     // places in lists_ of the empty ones
  std::vector<Sides> sides_;                            // of every pair, in the pair array's order
};

/// Bullet's tree broadphase with two changes:
/// - A short path for the common update: a moving volume whose new bounds still lie inside its
///   tree leaf (which reaches ahead of it) only has its bounds and its place in the list of
///   volumes moved this step refreshed, as Bullet does in that case, without the rest of
///   Bullet's update.
/// - Crowds: volumes that meet none of their own layers (villagers never touch villagers) are
///   kept in a tree per layer group of their own, which is only ever looked up against the
///   others. Bullet keeps every moving volume in one tree, so each walker filed anew looked at
///   every walker near it only to have the pair filtered out again.
/// Filters change only through Bullet's refreshBroadphaseProxy (the volume is put in afresh), and
/// pairs are found as volumes move (Bullet's deferred collide is left off).
class Broadphase : public btDbvtBroadphase {
 public:
  /// With a PairCache of its own, which goes with it.
  Broadphase();
  ~Broadphase() override;
  btBroadphaseProxy* createProxy(const btVector3& low, const btVector3& high, int shapeType, void* owner,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& low = btVector3(0, 0, 0),
               const btVector3& high = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& low, const btVector3& high, btBroadphaseAabbCallback& callback) override;
  void getBroadphaseAabb(btVector3& low, btVector3& high) const override;
  void resetPool(btDispatcher* dispatcher) override;

  /// Volumes in crowd trees (for tests and benchmarks).
  int crowdVolumes() const;

 private:
  struct Crowd {
    int group = 0;  // the filter group every member has
    int place = 0;  // in crowds_
    btDbvt tree;
  };
  // A crowd's member is in none of Bullet's lists: its stage is kInCrowd plus its crowd's place.
  static constexpr int kInCrowd = STAGECOUNT + 1;
  static bool inCrowd(const btDbvtProxy& proxy) { return proxy.stage >= kInCrowd; }
  Crowd* crowdFor(int group, int mask, bool make);
  Crowd& crowdOf(const btDbvtProxy& member);
  void moveMember(btDbvtProxy& member, const btVector3& low, const btVector3& high);
  /// Pairs `proxy` with what it overlaps in every tree it is not in itself: Bullet's two trees
  /// for a crowd's member, and every crowd but `own`.
  void pairUp(btDbvtProxy& proxy, const Crowd* own, bool withBulletsTrees);
  std::vector<std::unique_ptr<Crowd>> crowds_;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

/// Sets up how a world finds its contacts: the tree's leaves reach ahead of moving volumes so that
/// few of them are re-filed each step, bounds are those of each volume where it stands, a pair
/// whose bounds are apart skips the narrow phase, and two upright boxes meet through the flat
/// box test (UprightBoxes.h).
void setUpCollision(btDbvtBroadphase& broadphase, btCollisionDispatcher& dispatcher, btDispatcherInfo& info);

}  // namespace mt::physics_internal
