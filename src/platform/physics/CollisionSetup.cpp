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
  if (getNumOverlappingPairs() > before) {  // a new pair, at the end of the array
    const uint32_t lowList = listFor(pair->m_pProxy0);
    const uint32_t highList = listFor(pair->m_pProxy1);  // may move the lists: both found first
    std::vector<btBroadphaseProxy*>& low = lists_[lowList];
    std::vector<btBroadphaseProxy*>& high = lists_[highList];
    sides_.push_back({uint32_t(low.size()), uint32_t(high.size())});
    low.push_back(pair->m_pProxy1);
    high.push_back(pair->m_pProxy0);
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  btBroadphasePair* pair = findPair(a, b);
  if (!pair) return btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  const size_t place = size_t(pair - getOverlappingPairArrayPtr());
  btBroadphaseProxy* low = pair->m_pProxy0;
  btBroadphaseProxy* high = pair->m_pProxy1;
  const Sides sides = sides_[place];
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  sides_[place] = sides_.back();  // as Bullet moved the last pair into the freed place
  sides_.pop_back();
  forget(low, sides.inLow);
  forget(high, sides.inHigh);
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

void PairCache::forgetContactsOf(btBroadphaseProxy* proxy, const btCollisionDispatcher& dispatcher) {
  const bool relative =
      dispatcher.getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD;
  btManifoldArray manifolds;
  for (int place : placesOfPairs(proxy)) {
    btBroadphasePair& pair = getOverlappingPairArray()[place];
    if (!pair.m_algorithm) continue;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
      btPersistentManifold& m = *manifolds[i];
      m.clearManifold();
      if (!relative) continue;
      const btScalar a =
          m.getBody0()->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
      const btScalar b =
          m.getBody1()->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
      m.setContactBreakingThreshold(btMin(a, b));
    }
  }
}

std::vector<int> PairCache::placesOfPairs(btBroadphaseProxy* proxy) {
  std::vector<int> places;
  const std::vector<btBroadphaseProxy*>* partners = partnersIfAny(proxy);
  if (!partners) return places;
  places.reserve(partners->size());
  for (btBroadphaseProxy* other : *partners)
    places.push_back(int(findPair(proxy, other) - getOverlappingPairArrayPtr()));
  std::sort(places.begin(), places.end());
  return places;
}

void PairCache::forget(btBroadphaseProxy* proxy, uint32_t at) {
  std::vector<btBroadphaseProxy*>& list = *partnersIfAny(proxy);
  btBroadphaseProxy* moved = list.back();
  list[at] = moved;
  list.pop_back();
  if (list.empty()) {
    uint32_t& place = listOf_[size_t(proxy->getUid())];
    freeLists_.push_back(place);
    place = kNoList;
  } else if (at < list.size()) {  // the last partner took the freed place: its pair is told
    btBroadphasePair& pair = *findPair(proxy, moved);
    Sides& sides = sides_[size_t(&pair - getOverlappingPairArrayPtr())];
    (pair.m_pProxy0 == proxy ? sides.inLow : sides.inHigh) = at;
  }
}

uint32_t PairCache::listFor(const btBroadphaseProxy* proxy) {
  const size_t id = size_t(proxy->getUid());
  if (id >= listOf_.size()) listOf_.resize(std::max(id + 1, listOf_.size() * 2), kNoList);
  uint32_t& place = listOf_[id];
  if (place != kNoList) return place;
  if (freeLists_.empty()) {
    place = uint32_t(lists_.size());
    lists_.emplace_back();
  } else {
    place = freeLists_.back();
    freeLists_.pop_back();
  }
  return place;
}

std::vector<btBroadphaseProxy*>* PairCache::partnersIfAny(const btBroadphaseProxy* proxy) {
  const size_t id = size_t(proxy->getUid());
  if (id >= listOf_.size() || listOf_[id] == kNoList) return nullptr;
  return &lists_[listOf_[id]];
}

namespace {

/// Adds the pairs of tree leaves it is shown, as Bullet's own tree walks do.
struct PairUp : btDbvt::ICollide {
  btDbvtBroadphase& broadphase;
  btDbvtProxy* proxy = nullptr;  // the volume looked up, for walks against its bounds
  explicit PairUp(btDbvtBroadphase& b, btDbvtProxy* p = nullptr) : broadphase(b), proxy(p) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    broadphase.m_paircache->addOverlappingPair(pa, pb);
    ++broadphase.m_newpairs;
  }
  void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
};

/// Hands every leaf a ray walk reaches to the ray's callback.
struct RayVisit : btDbvt::ICollide {
  btBroadphaseRayCallback& callback;
  explicit RayVisit(btBroadphaseRayCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override {
    callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
  }
};

/// Hands every leaf a bounds walk reaches to the query's callback.
struct BoundsVisit : btDbvt::ICollide {
  btBroadphaseAabbCallback& callback;
  explicit BoundsVisit(btBroadphaseAabbCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override {
    callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
  }
};

/// Members of one crowd never meet each other: they share one filter group, which they do not meet.
bool meetsNoneOfItsOwn(int group, int mask) {
  return group != 0 && (group & mask) == 0;
}

}  // namespace

Broadphase::Broadphase() : btDbvtBroadphase(new PairCache) {
  m_releasepaircache = true;  // Bullet's own destructor frees it as one of its own
}

Broadphase::~Broadphase() = default;

Broadphase::Crowd* Broadphase::crowdFor(int group, int mask, bool make) {
  if (!meetsNoneOfItsOwn(group, mask)) return nullptr;
  for (const auto& c : crowds_)
    if (c->group == group) return c.get();
  if (!make) return nullptr;
  crowds_.push_back(std::make_unique<Crowd>());
  crowds_.back()->group = group;
  crowds_.back()->place = int(crowds_.size()) - 1;
  return crowds_.back().get();
}

Broadphase::Crowd& Broadphase::crowdOf(const btDbvtProxy& member) {
  return *crowds_[size_t(member.stage - kInCrowd)];
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& low, const btVector3& high, int shapeType,
                                           void* owner, int group, int mask, btDispatcher* dispatcher) {
  Crowd* crowd = crowdFor(group, mask, true);
  if (!crowd) {
    auto* proxy = static_cast<btDbvtProxy*>(
        btDbvtBroadphase::createProxy(low, high, shapeType, owner, group, mask, dispatcher));
    pairUp(*proxy, nullptr, false);
    return proxy;
  }
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(low, high, owner, group, mask);
  proxy->stage = kInCrowd + crowd->place;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = crowd->tree.insert(btDbvtVolume::FromMM(low, high), proxy);
  pairUp(*proxy, crowd, true);
  return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (!inCrowd(*p)) {
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    return;
  }
  crowdOf(*p).tree.remove(p->leaf);
  m_paircache->removeOverlappingPairsContainingProxy(p, dispatcher);
  btAlignedFree(p);
  m_needcleanup = true;
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                         btDispatcher* dispatcher) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (inCrowd(*p)) {
    moveMember(*p, low, high);
    return;
  }
  if (p->stage == STAGECOUNT || !p->leaf->volume.Contain(btDbvtVolume::FromMM(low, high))) {
    btDbvtBroadphase::setAabb(proxy, low, high, dispatcher);  // filed anew, always, on this path
    pairUp(*p, nullptr, false);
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

void Broadphase::moveMember(btDbvtProxy& member, const btVector3& low, const btVector3& high) {
  ++m_updates_call;
  btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  btDbvt& tree = crowdOf(member).tree;
  bool filed = true;
  if (member.leaf->volume.Contain(bounds)) {
    filed = false;
  } else if (Intersect(member.leaf->volume, bounds)) {
    // Moving: the leaf reaches ahead of the volume the way it goes, as Bullet's does.
    const btVector3 delta = low - member.m_aabbMin;
    btVector3 reach((member.m_aabbMax - member.m_aabbMin) / 2 * m_prediction);
    for (int i = 0; i < 3; ++i)
      if (delta[i] < 0) reach[i] = -reach[i];
    tree.update(member.leaf, bounds, reach, gDbvtMargin);
  } else {
    tree.update(member.leaf, bounds);  // taken somewhere else at once
  }
  member.m_aabbMin = low;
  member.m_aabbMax = high;
  if (!filed) return;
  ++m_updates_done;
  m_needcleanup = true;
  pairUp(member, &crowdOf(member), true);
}

void Broadphase::pairUp(btDbvtProxy& proxy, const Crowd* own, bool withBulletsTrees) {
  PairUp pair(*this, &proxy);
  if (withBulletsTrees) {
    m_sets[FIXED_SET].collideTTpersistentStack(m_sets[FIXED_SET].m_root, proxy.leaf, pair);
    m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, proxy.leaf, pair);
  }
  for (const auto& c : crowds_)
    if (c.get() != own && c->tree.m_root) c->tree.collideTTpersistentStack(c->tree.m_root, proxy.leaf, pair);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  for (const auto& c : crowds_) c->tree.optimizeIncremental(1 + (c->tree.m_leaves * m_dupdates) / 100);
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void Broadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                         const btVector3& low, const btVector3& high) {
  btDbvtBroadphase::rayTest(from, to, callback, low, high);
  RayVisit visit(callback);
  for (const auto& c : crowds_)
    c->tree.rayTestInternal(c->tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                            callback.m_lambda_max, low, high, rayStack_, visit);
}

void Broadphase::aabbTest(const btVector3& low, const btVector3& high, btBroadphaseAabbCallback& callback) {
  btDbvtBroadphase::aabbTest(low, high, callback);
  BoundsVisit visit(callback);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  for (const auto& c : crowds_) c->tree.collideTV(c->tree.m_root, bounds, visit);
}

void Broadphase::getBroadphaseAabb(btVector3& low, btVector3& high) const {
  btDbvtBroadphase::getBroadphaseAabb(low, high);
  for (const auto& c : crowds_) {
    if (!c->tree.m_root) continue;
    low.setMin(c->tree.m_root->volume.Mins());
    high.setMax(c->tree.m_root->volume.Maxs());
  }
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
  // Bullet starts its ids afresh once its own trees are empty: only when the crowds are too.
  if (crowdVolumes() == 0) btDbvtBroadphase::resetPool(dispatcher);
}

int Broadphase::crowdVolumes() const {
  int n = 0;
  for (const auto& c : crowds_) n += c->tree.m_leaves;
  return n;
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
