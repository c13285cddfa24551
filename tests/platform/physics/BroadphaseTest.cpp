// The broadphase's short path for volumes that stay inside their leaves keeps everything Bullet's
// own update would: the same pairs, in the same order, step after step.
#include <btBulletCollisionCommon.h>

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

TEST(Broadphase, WalkersCrossingAStillTownMeetTheSamePairsAsWithBulletsOwnUpdate) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase bullet;
  mt::physics_internal::Broadphase ours;
  bullet.m_prediction = ours.m_prediction = 1;
  // Six houses standing still and twenty walkers heading every which way at walking speed, one
  // of them turning back every few steps.
  struct Volume {
    btVector3 at, half, velocity;
    btBroadphaseProxy *inBullet = nullptr, *inOurs = nullptr;
  };
  std::vector<Volume> town;
  for (int i = 0; i < 6; ++i)
    town.push_back({btVector3(float(i % 3) * 8 - 8, 3, float(i / 3) * 10 - 5), {2, 3, 2.5f}, {}});
  uint32_t seed = 7;
  auto draw = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 20; ++i)
    town.push_back({btVector3(draw(-12, 12), 0.9f, draw(-10, 10)),
                    {0.3f, 0.9f, 0.3f},
                    btVector3(draw(-2, 2), 0, draw(-2, 2))});
  for (Volume& v : town) {
    v.inBullet =
        bullet.createProxy(v.at - v.half, v.at + v.half, BOX_SHAPE_PROXYTYPE, &v, 1, -1, &dispatcher);
    v.inOurs = ours.createProxy(v.at - v.half, v.at + v.half, BOX_SHAPE_PROXYTYPE, &v, 1, -1, &dispatcher);
  }
  constexpr float kStep = 0.02f;
  for (int step = 0; step < 400; ++step) {
    for (size_t i = 6; i < town.size(); ++i) {
      Volume& v = town[i];
      if (step % 37 == int(i)) v.velocity = -v.velocity;
      v.at += v.velocity * kStep;
      bullet.setAabb(v.inBullet, v.at - v.half, v.at + v.half, &dispatcher);
      ours.setAabb(v.inOurs, v.at - v.half, v.at + v.half, &dispatcher);
    }
    bullet.calculateOverlappingPairs(&dispatcher);
    ours.calculateOverlappingPairs(&dispatcher);
    ASSERT_EQ(pairsOf(ours), pairsOf(bullet)) << "step " << step;
  }
  EXPECT_FALSE(pairsOf(ours).empty());
  for (Volume& v : town) {
    btVector3 low, high;
    ours.getAabb(v.inOurs, low, high);
    EXPECT_EQ(low, v.at - v.half);
    EXPECT_EQ(high, v.at + v.half);
    bullet.destroyProxy(v.inBullet, &dispatcher);
    ours.destroyProxy(v.inOurs, &dispatcher);
  }
}

}  // namespace
}  // namespace fixture
