// A look at the world between two frames (the bot's search for a meal) takes in what changed since
// the last frame, as the next frame would: the simulation that follows is the same bit for bit
// whether anyone looked or not, which is what lets a recorded match replay without its bot.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/PhysicsScene.h"

namespace fixture {
namespace {

/// Grows its object on its first frame, as an animal takes the size of its level.
class GrowOnStart : public Behaviour {
 public:
  void start() override { transform().setLocalScale(Vec3(1.5f)); }
};

/// Each frame's end puts one more walker into the crowd, heading for the wall, as the match
/// spawns its animals one per frame.
class Spawner : public Behaviour {
 public:
  std::function<void(int)> spawn;
  int made = 0;
  void update() override {
    if (made < 24) spawn(made++);
  }
};

/// Every walker's position and velocity after `frames` frames, as raw bits.
std::vector<uint32_t> crowdAgainstAWall(const std::function<void()>& lookBetweenFrames, int frames) {
  HeadlessRunner own{1, 1.0 / 60.0};
  Scene& s = own.scene();
  Object& g = s.create("ground");
  g.transform().setPosition({0, -0.5f, 0});
  addCollider(g, {.shape = Shape::Box, .size = {400, 1, 400}});
  Object& wall = s.create("wall");
  wall.transform().setPosition({0, 1, 6});
  addCollider(wall, {.shape = Shape::Box, .size = {20, 2, 1}});
  std::vector<Object*> walkers;
  Spawner& spawner = s.create("spawner").add<Spawner>();
  spawner.spawn = [&](int k) {
    Object& o = s.create("walker " + std::to_string(k));
    o.transform().setPosition({float(k % 6) * 0.9f - 2.2f, 0, float(k / 6) * -1.1f});
    o.transform().lookAt(o.transform().position() + Vec3(0.3f * float(k % 3 - 1), 0, 1));
    RigidBody& rb = o.add<RigidBody>();
    rb.setFreezeRotation(true);
    addCollider(o, {.shape = Shape::Capsule, .radius = 0.5f, .height = 2, .center = {0, 1, 0}});
    o.add<GrowOnStart>();
    o.add<Walker>().speed = 4;
    walkers.push_back(&o);
  };
  for (int f = 0; f < frames; ++f) {
    if (lookBetweenFrames) lookBetweenFrames();
    own.runtime().frame(1.0 / 60.0);
  }
  std::vector<uint32_t> bits;
  for (Object* o : walkers) {
    Vec3 at = o->transform().position(), v = o->get<RigidBody>()->velocity();
    for (float x : {at.x, at.y, at.z, v.x, v.y, v.z}) {
      uint32_t b;
      std::memcpy(&b, &x, 4);
      bits.push_back(b);
    }
  }
  return bits;
}

TEST(QueryTiming, ALookBetweenFramesLeavesTheSimulationAsItWas) {
  const std::vector<uint32_t> unseen = crowdAgainstAWall({}, 240);
  struct Look {
    const char* name;
    std::function<void()> ask;
  };
  auto bounds = [] { PhysicsWorld::current().overlapBounds(Vec3(-1), Vec3(1)); };
  auto sweep = [] { PhysicsWorld::current().sphereCastAll({0, 1, -8}, 0.5f, kForward, 20); };
  const Look looks[] = {{"bounds query", bounds}, {"sweep", sweep}};
  for (const Look& look : looks) EXPECT_EQ(crowdAgainstAWall(look.ask, 240), unseen) << look.name;
}

}  // namespace
}  // namespace fixture
