#include "platform/physics/CollisionSetup.h"

#include <algorithm>

#include "platform/physics/UprightBoxes.h"

namespace mt::physics_internal {

namespace {

/// How far a tree leaf reaches ahead of a moving volume, in half sizes of the volume along each
/// axis. A walker crosses a leaf's reach in a few dozen steps and is only then filed anew (and
/// looked up against the others); with no reach it was filed anew nearly every step. Reaching
/// further keeps more pairs whose bounds are apart, which the near callback passes over cheaply.
constexpr btScalar kLeafReach = 2;

/// The broadphase keeps a pair while the tree's leaves overlap, which is longer than the volumes
/// themselves do. A pair whose own bounds are apart has no contact: its manifolds are emptied, as
/// the narrow phase would have left them, without running it.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const btBroadphaseProxy& a = *pair.m_pProxy0;
  const btBroadphaseProxy& b = *pair.m_pProxy1;
  if (TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!pair.m_algorithm) return;
  static btManifoldArray manifolds;  // kept: the step runs on one thread
  manifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i)
    if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
}

}  // namespace

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (getNumOverlappingPairs() > before) {
    partners_[a->getUid()].push_back(b);
    partners_[b->getUid()].push_back(a);
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  if (getNumOverlappingPairs() < before) {
    forget(a, b);
    forget(b, a);
  }
  return info;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  // Bullet walks the array from the front and removes the volume's pairs as it meets them; the
  // last pair fills each place that a removal frees, and the walk looks at that place again.
  std::vector<int> places = placesOfPairs(proxy);
  size_t next = 0, end = places.size();  // places[next, end) are still to go, in order
  while (next < end) {
    const int place = places[next];
    const bool lastIsOurs = end - 1 != next && places[end - 1] == getNumOverlappingPairs() - 1;
    btBroadphasePair& pair = getOverlappingPairArray()[place];
    removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    if (lastIsOurs)
      --end;  // it moved into the freed place, which comes up again
    else
      ++next;
  }
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  for (int place : placesOfPairs(proxy)) cleanOverlappingPair(getOverlappingPairArray()[place], dispatcher);
}

std::vector<int> PairCache::placesOfPairs(btBroadphaseProxy* proxy) {
  std::vector<int> places;
  auto it = partners_.find(proxy->getUid());
  if (it == partners_.end()) return places;
  places.reserve(it->second.size());
  for (btBroadphaseProxy* other : it->second)
    places.push_back(int(findPair(proxy, other) - getOverlappingPairArrayPtr()));
  std::sort(places.begin(), places.end());
  return places;
}

void PairCache::forget(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  auto it = partners_.find(a->getUid());
  if (it == partners_.end()) return;
  std::vector<btBroadphaseProxy*>& list = it->second;
  auto at = std::find(list.begin(), list.end(), b);
  if (at == list.end()) return;
  *at = list.back();
  list.pop_back();
  if (list.empty()) partners_.erase(it);
}

Broadphase::Broadphase() : btDbvtBroadphase(new PairCache) {
  m_releasepaircache = true;  // Bullet's own destructor frees it as one of its own
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                         btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (p->stage == STAGECOUNT || !p->leaf->volume.Contain(btDbvtVolume::FromMM(low, high))) {
    btDbvtBroadphase::setAabb(proxy, low, high, dispatcher);
    return;
  }
  ++m_updates_call;
  p->m_aabbMin = low;
  p->m_aabbMax = high;
  // To the front of this step's list, as every update does: the lists decide when a volume that
  // stopped moving settles into the tree of volumes at rest.
  btDbvtProxy*& from = m_stageRoots[p->stage];
  if (p->links[0])
    p->links[0]->links[1] = p->links[1];
  else
    from = p->links[1];
  if (p->links[1]) p->links[1]->links[0] = p->links[0];
  btDbvtProxy*& to = m_stageRoots[m_stageCurrent];
  p->stage = m_stageCurrent;
  p->links[0] = nullptr;
  p->links[1] = to;
  if (to) to->links[0] = p;
  to = p;
}

void setUpCollision(btDbvtBroadphase& broadphase, btCollisionDispatcher& dispatcher, btDispatcherInfo& info) {
  broadphase.m_prediction = kLeafReach;
  // A body's bounds are where it stands, not swept from where it stood: contacts are judged where
  // the bodies stand, and no body uses swept (continuous) collision, which this also switches off.
  info.m_useContinuous = false;
  dispatcher.setNearCallback(&nearCallback);
  static UprightBoxAlgorithm::CreateFunc uprightBoxes;  // outlives every world
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &uprightBoxes);
}

}  // namespace mt::physics_internal
