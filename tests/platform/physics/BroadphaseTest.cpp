// The broadphase's short path for volumes that stay inside their leaves keeps everything Bullet's
// own update would: the same pairs, in the same order, step after step.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/CollisionSetup.h"
#include "support/PhysicsScene.h"

namespace fixture {
namespace {

/// The pairs a broadphase holds, as indices of the volumes' creation, in the cache's order.
std::vector<std::pair<int, int>> pairsOf(btBroadphaseInterface& broadphase) {
  std::vector<std::pair<int, int>> out;
  btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i)
    out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
  return out;
}

/// The same volumes in Bullet's own broadphase and in ours, moved, made and destroyed alike.
struct TwoTowns {
  struct Volume {
    btVector3 at, half, velocity;
    btBroadphaseProxy *inBullet = nullptr, *inOurs = nullptr;
  };
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase bullet;
  mt::physics_internal::Broadphase ours;
  std::vector<std::unique_ptr<Volume>> town;
  uint32_t seed = 7;

  TwoTowns() { bullet.m_prediction = ours.m_prediction = 1; }
  ~TwoTowns() {
    while (!town.empty()) destroy(0);
  }
  float draw(float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  }
  Volume& add(btVector3 at, btVector3 half, btVector3 velocity, int group = 1, int mask = -1) {
    town.push_back(std::make_unique<Volume>(Volume{at, half, velocity}));
    Volume& v = *town.back();
    v.inBullet = bullet.createProxy(at - half, at + half, BOX_SHAPE_PROXYTYPE, &v, group, mask, &dispatcher);
    v.inOurs = ours.createProxy(at - half, at + half, BOX_SHAPE_PROXYTYPE, &v, group, mask, &dispatcher);
    return v;
  }
  /// Six houses standing still, then walkers heading every which way at walking speed.
  void houses() {
    for (int i = 0; i < 6; ++i)
      add(btVector3(float(i % 3) * 8 - 8, 3, float(i / 3) * 10 - 5), {2, 3, 2.5f}, {});
  }
  Volume& walker(int group = 1, int mask = -1) {
    return add(btVector3(draw(-12, 12), 0.9f, draw(-10, 10)), {0.3f, 0.9f, 0.3f},
               btVector3(draw(-2, 2), 0, draw(-2, 2)), group, mask);
  }
  void destroy(size_t i) {
    bullet.destroyProxy(town[i]->inBullet, &dispatcher);
    ours.destroyProxy(town[i]->inOurs, &dispatcher);
    town.erase(town.begin() + std::ptrdiff_t(i));
  }
  /// One step: every walker moves (one of them turning back every few steps), then the pairs.
  void step(int step) {
    constexpr float kStep = 0.02f;
    for (size_t i = 0; i < town.size(); ++i) {
      Volume& v = *town[i];
      if (v.velocity.isZero()) continue;
      if (step % 37 == int(i)) v.velocity = -v.velocity;
      v.at += v.velocity * kStep;
      bullet.setAabb(v.inBullet, v.at - v.half, v.at + v.half, &dispatcher);
      ours.setAabb(v.inOurs, v.at - v.half, v.at + v.half, &dispatcher);
    }
    bullet.calculateOverlappingPairs(&dispatcher);
    ours.calculateOverlappingPairs(&dispatcher);
  }
};

TEST(Broadphase, WalkersCrossingAStillTownMeetTheSamePairsAsWithBulletsOwnUpdate) {
  TwoTowns t;
  t.houses();
  for (int i = 0; i < 20; ++i) t.walker();
  for (int step = 0; step < 400; ++step) {
    t.step(step);
    ASSERT_EQ(pairsOf(t.ours), pairsOf(t.bullet)) << "step " << step;
  }
  EXPECT_FALSE(pairsOf(t.ours).empty());
  for (const auto& v : t.town) {
    btVector3 low, high;
    t.ours.getAabb(v->inOurs, low, high);
    EXPECT_EQ(low, v->at - v->half);
    EXPECT_EQ(high, v->at + v->half);
  }
}

// Our pair cache takes a volume's pairs out by visiting its own pairs only: the pairs left, and
// their order (which decides the order of contacts), are Bullet's own, whether the volume that
// goes has a pair or two (a walker) or meets most of the crowd (a wide zone).
TEST(Broadphase, ACrowdLosingAndGainingMembersKeepsBulletsPairsInBulletsOrder) {
  TwoTowns t;
  t.houses();
  for (int i = 0; i < 60; ++i) t.walker();
  t.add({0, 1, 0}, {9, 1, 7}, {});  // a zone over most of the town
  size_t most = 0;
  for (int step = 0; step < 300; ++step) {
    t.step(step);
    most = std::max(most, pairsOf(t.ours).size());
    if (step % 3 == 0) {
      t.destroy(6 + size_t(t.draw(0, float(t.town.size() - 6) - 0.01f)));
      t.walker();
    }
    if (step % 50 == 25) {
      t.destroy(t.town.size() - 1 - size_t(t.draw(0, 20)));  // the zone too, at some point
      t.add({t.draw(-4, 4), 1, 0}, {9, 1, 7}, {});
    }
    ASSERT_EQ(pairsOf(t.ours), pairsOf(t.bullet)) << "step " << step;
  }
  EXPECT_GT(most, 60u) << "the zone met much of the crowd";
}

/// The pairs a broadphase holds whose volumes' bounds overlap now (a broadphase may keep a pair a
/// little longer, while its tree leaves still overlap), in no particular order.
std::vector<std::pair<const void*, const void*>> touchingPairsOf(btBroadphaseInterface& broadphase) {
  std::vector<std::pair<const void*, const void*>> out;
  btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    auto* a = static_cast<const TwoTowns::Volume*>(pairs[i].m_pProxy0->m_clientObject);
    auto* b = static_cast<const TwoTowns::Volume*>(pairs[i].m_pProxy1->m_clientObject);
    if (TestAabbAgainstAabb2(a->at - a->half, a->at + a->half, b->at - b->half, b->at + b->half))
      out.emplace_back(std::min<const void*>(a, b), std::max<const void*>(a, b));
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// Every volume a query over the whole town or a ray across it meets.
struct Seen : btBroadphaseRayCallback {  // which is a bounds callback too
  std::vector<const void*> volumes;
  bool process(const btBroadphaseProxy* proxy) override {
    volumes.push_back(proxy->m_clientObject);
    return true;
  }
};
std::vector<const void*> seenBy(btBroadphaseInterface& broadphase, bool ray) {
  Seen seen;
  if (ray) {
    const btVector3 from(-20, 0.9f, 0.1f), to(20, 0.9f, 0.1f);
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      seen.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      seen.m_signs[i] = seen.m_rayDirectionInverse[i] < 0;
    }
    seen.m_lambda_max = dir.dot(to - from);
    broadphase.rayTest(from, to, seen, btVector3(-0.5f, -0.5f, -0.5f), btVector3(0.5f, 0.5f, 0.5f));
  } else {
    broadphase.aabbTest(btVector3(-30, -30, -30), btVector3(30, 30, 30), seen);
  }
  std::sort(seen.volumes.begin(), seen.volumes.end());
  return seen.volumes;
}

// Walkers that never meet each other (their layer is switched off against itself) live in a tree
// of their own: they still meet the houses, a zone and the walkers of other layers exactly as in
// Bullet's broadphase, as they move, come and go, and queries still find all of them.
TEST(Broadphase, ACrowdThatMeetsNoneOfItsOwnMeetsEverythingElseAsInBullet) {
  constexpr int kTown = 1, kCrowd = 2, kOthers = 4, kZone = 8;
  TwoTowns t;
  t.houses();
  for (int i = 0; i < 40; ++i) t.walker(kCrowd, -1 & ~kCrowd);
  for (int i = 0; i < 10; ++i) t.walker(kOthers, -1 & ~kOthers);  // a second crowd
  for (int i = 0; i < 5; ++i) t.walker(kTown, -1);                // walkers that meet everything
  t.add({0, 1, 0}, {6, 1, 5}, {}, kZone, kCrowd | kTown);
  const size_t fixedVolumes = 6;
  size_t most = 0;
  for (int step = 0; step < 300; ++step) {
    t.step(step);
    const auto pairs = touchingPairsOf(t.ours);
    ASSERT_EQ(pairs, touchingPairsOf(t.bullet)) << "step " << step;
    most = std::max(most, pairs.size());
    if (step % 4 == 0) {
      t.destroy(fixedVolumes + size_t(t.draw(0, float(t.town.size() - fixedVolumes) - 0.01f)));
      t.walker(step % 8 ? kCrowd : kOthers, step % 8 ? -1 & ~kCrowd : -1 & ~kOthers);
    }
    if (step % 60 == 0) {
      for (bool ray : {false, true}) ASSERT_EQ(seenBy(t.ours, ray), seenBy(t.bullet, ray)) << "step " << step;
    }
  }
  EXPECT_GT(t.ours.crowdVolumes(), 40);
  EXPECT_GT(most, 20u);
}

}  // namespace
}  // namespace fixture
