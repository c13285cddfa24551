#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {
struct Marker : Behaviour {
  int value = 0;
  static inline int awakeCount = 0;
  static inline int destroyCount = 0;
  void awake() override { ++awakeCount; }
  void onDestroy() override { ++destroyCount; }
};
}  // namespace

TEST(Scene, RefTurnsFalseOnlyAtTheEndOfTheFrameOfADestroy) {
  HeadlessRunner runner;
  Object& o = runner.scene().create("thing");
  Marker& m = o.add<Marker>();
  // Both refs are taken before the destroy, so they watch the object and its component through it.
  Ref<Object> ro(o);
  Ref<Marker> rm(m);
  destroy(o);
  EXPECT_TRUE(ro);
  EXPECT_TRUE(o.isBeingDestroyed());
  EXPECT_EQ(o.get<Marker>(), nullptr);  // a dying component is not found any more
  // One frame carries out the pending destroy; the component goes with its object, so both refs
  // turn false.
  runner.runFrames(1);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rm);
  EXPECT_EQ(runner.scene().findObject("thing"), nullptr);
}

// A Ref may be made at any time in an object's life, to a crowd of any size: each reaches its own
// object, all test false once the crowd is gone, and none reaches what is made in its place.
TEST(Scene, RefsToACrowdReachTheirOwnAndNothingAfterThem) {
  for (int crowd : {3, 5000, 9000}) {
    SCOPED_TRACE(crowd);
    HeadlessRunner runner;
    std::vector<Object*> objects;
    for (int i = 0; i < crowd; ++i) objects.push_back(&runner.scene().create("walker"));
    std::vector<Ref<Object>> refs;
    // Every other one is referred to at once, the rest only after a frame has gone by.
    for (int i = 0; i < crowd; i += 2) refs.emplace_back(objects[size_t(i)]);
    runner.runFrames(1);
    for (int i = 1; i < crowd; i += 2) refs.emplace_back(objects[size_t(i)]);
    size_t reached = 0;
    for (const Ref<Object>& r : refs) reached += r && r->name == "walker";
    EXPECT_EQ(reached, size_t(crowd));
    EXPECT_EQ(refs.front().get(), objects.front());
    EXPECT_EQ(refs.back().get(), objects[size_t(crowd % 2 ? crowd - 2 : crowd - 1)]);
    for (Object* o : objects) destroy(*o);
    runner.runFrames(1);
    std::vector<Ref<Object>> newcomers;
    for (int i = 0; i < crowd; ++i) newcomers.emplace_back(runner.scene().create("newcomer"));
    size_t stale = 0;
    for (const Ref<Object>& r : refs) stale += bool(r);
    EXPECT_EQ(stale, 0u) << "a ref of the old crowd reaches a newcomer";
    for (const Ref<Object>& r : newcomers) ASSERT_TRUE(r && r->name == "newcomer");
  }
}

TEST(Scene, DestroyingABehaviourLeavesItsObject) {
  HeadlessRunner runner;
  Object& o = runner.scene().create("thing");
  Ref<Marker> rm(o.add<Marker>());
  destroy(*rm);
  runner.runFrames(1);
  EXPECT_FALSE(rm);
  // Comparing addresses proves that the very same object is still there, not another of that name.
  EXPECT_EQ(runner.scene().findObject("thing"), &o);
}

TEST(Scene, FindsBehaviourOnSelfOrNearestAncestor) {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  Object& root = s.create("root");
  Object& mid = s.create("mid", &root);
  Object& leaf = s.create("leaf", &mid);
  Marker& top = root.add<Marker>();
  Marker& near = mid.add<Marker>();
  // The leaf has no Marker, so the search climbs and stops at mid, before it reaches root's. The
  // search starts at the object itself, which is why root finds its own below.
  EXPECT_EQ(leaf.getInParent<Marker>(), &near);
  EXPECT_EQ(root.getInParent<Marker>(), &top);
  // The path starts below the object asked: root's own name is not part of it.
  EXPECT_EQ(root.find("mid/leaf"), &leaf);
}

TEST(Scene, WorldAndLocalTransformsComposeThroughParents) {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  Object& parent = s.create("p");
  Object& child = s.create("c", &parent);
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setRotation(glm::angleAxis(glm::radians(90.f), kUp));
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 12, 1e-5);  // +z turned a quarter to the right, doubled
  EXPECT_NEAR(p.z, 0, 1e-5);
  // Setting a world position must undo the parent's steps in reverse: the origin less (10, 0, 0)
  // is (-10, 0, 0), turned back a quarter it is (0, 0, -10), and halved by the scale it is (0, 0,
  // -5).
  child.transform().setPosition({0, 0, 0});
  EXPECT_NEAR(child.transform().localPosition().x, 0, 1e-5);
  EXPECT_NEAR(child.transform().localPosition().z, -5, 1e-5);
  EXPECT_NEAR(child.transform().lossyScale().y, 2, 1e-6);
}

// Children of roots are placed through the root's matrix, which is kept while the root stays
// as it is: every change to either root, and moving a root under another, must show at once.
TEST(Scene, ChildrenFollowEveryChangeOfTheirRootsWhicheverIsAskedLast) {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  Object& a = s.create("a");
  Object& b = s.create("b");
  Object& a1 = s.create("a1", &a);
  Object& b1 = s.create("b1", &b);
  a1.transform().setLocalPosition({0, 0, 1});
  b1.transform().setLocalPosition({1, 0, 0});
  auto expectAt = [](const Object& o, Vec3 want) {
    SCOPED_TRACE(o.name);
    Vec3 got = o.transform().position();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5);
  };
  // Positions expected in the world after this change and all those before it: the steps build on
  // each other, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec3 a1, b1;
  };
  const std::vector<Step> steps = {
      {"as built", [] {}, {0, 0, 1}, {1, 0, 0}},
      {"a moves",
       [&] {
         a.transform().setPosition({5, 0, 0});
       },
       {5, 0, 1},
       {1, 0, 0}},
      {"b turns",
       [&] { b.transform().setRotation(glm::angleAxis(glm::radians(90.f), kUp)); },
       {5, 0, 1},
       {0, 0, -1}},
      {"a grows",
       [&] {
         a.transform().setLocalScale({3, 3, 3});
       },
       {5, 0, 3},
       {0, 0, -1}},
      {"a goes under b", [&] { a.setParent(&b, false); }, {3, 0, -5}, {0, 0, -1}},
      {"a is a root again", [&] { a.setParent(nullptr, false); }, {5, 0, 3}, {0, 0, -1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    expectAt(a1, step.a1);
    expectAt(b1, step.b1);
    // Asking a1 again after b1 catches a matrix kept for one root being used for a child of the
    // other.
    expectAt(a1, step.a1);
  }
}

TEST(Scene, LookAtFacesAPointOnTheGroundPlaneAndStaysUpright) {
  HeadlessRunner runner;
  Object& o = runner.scene().create("o");
  o.transform().setPosition({1, 2, 3});
  o.transform().lookAt({1 + 10, 2, 3});
  Vec3 f = o.transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(o.transform().up().y, 1, 1e-5);
}

TEST(Scene, InstantiateBuildsAnIndependentNamedCopyAndWakesItWhenBuilt) {
  HeadlessRunner runner;
  Marker::awakeCount = 0;
  // Starts at -1 so that an awake that never ran differs from one that saw the default 0.
  int valueSeenAtAwake = -1;
  // A local struct cannot use the test's local variables, so awake reports through a pointer that
  // the builder sets.
  struct Probe : Behaviour {
    int* seen;
    int value = 0;
    void awake() override { *seen = value; }
  };
  Template tmpl("Villager", [&](Scene& s) -> Object& {
    Object& root = s.create("root");
    Probe& p = root.add<Probe>();
    p.seen = &valueSeenAtAwake;
    p.value = 7;  // set after add, as a designer's value: awake must see it
    s.create("hat", &root);
    return root;
  });
  Object& a = instantiate(tmpl, {1, 0, 2}, identityRotation());
  Object& b = instantiate(tmpl, {5, 0, 5}, identityRotation());
  EXPECT_EQ(valueSeenAtAwake, 7);
  // The builder calls its object "root"; the copy takes the template's name and a running number
  // instead.
  EXPECT_EQ(a.name, "Villager 1");
  EXPECT_EQ(b.name, "Villager 2");
  EXPECT_EQ(a.transform().position(), Vec3(1, 0, 2));
  // Must hold before the next check, which a missing hat on one side only would pass.
  ASSERT_NE(a.find("hat"), nullptr);
  EXPECT_NE(a.find("hat"), b.find("hat"));
}

TEST(Scene, KeptObjectsSurviveASceneLoadAndOthersAreDestroyed) {
  HeadlessRunner runner;
  Marker::destroyCount = 0;
  SceneManager& sm = runner.runtime().scenes();
  int builds = 0;
  sm.registerBuilder(1, [&](Scene& s) {
    ++builds;
    s.create("level").add<Marker>();
  });
  // Builds at once, so "level" can be looked up below; this is the first of the two builds
  // counted.
  sm.loadNow(runner.scene(), 1);
  Object& kept = runner.scene().create("ads");
  kept.add<Marker>();
  keepAcrossLoads(kept);
  Ref<Object> level(runner.scene().findObject("level"));
  sm.load(1);
  EXPECT_TRUE(level);  // the load waits for the end of the frame
  runner.runFrames(1);
  EXPECT_FALSE(level);
  EXPECT_EQ(builds, 2);
  // Both "level" and "ads" carried a Marker, so a count of one shows that the kept object's
  // component was left alone.
  EXPECT_EQ(Marker::destroyCount, 1);
  EXPECT_EQ(runner.scene().findObject("ads"), &kept);
  // This is the second build's object; the ref to the first stays false although the name is the
  // same.
  EXPECT_NE(runner.scene().findObject("level"), nullptr);
}

TEST(Scene, HidingAParentHidesTheChildrenInHierarchy) {
  HeadlessRunner runner;
  Object& p = runner.scene().create("p");
  Object& c = runner.scene().create("c", &p);
  p.setActive(false);
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
}

namespace {
/// Loads scene 0 at once from its awake, as a splash that moves on at once would.
struct LoadsAtOnce : Behaviour {
  void awake() override { Runtime::current().scenes().loadNow(Runtime::current().scene(), 0); }
};
struct CountsAwake : Behaviour {
  static inline int woken = 0;
  void awake() override { ++woken; }
};
}  // namespace

// A behaviour whose awake loads a scene at once frees the others built beside it before their
// turn to wake: they never wake, and the new scene's own behaviours do.
TEST(Scene, BehavioursFreedBeforeTheirAwakeNeverWake) {
  HeadlessRunner runner;
  Scene& scene = runner.scene();
  runner.runtime().scenes().registerBuilder(0, [](Scene& s) { s.create("fresh").add<CountsAwake>(); });
  CountsAwake::woken = 0;
  {
    Scene::BuildScope scope(scene);
    Object& root = scene.create("splash");
    root.add<LoadsAtOnce>();
    scene.create("second", &root).add<CountsAwake>();
    scene.create("third").add<CountsAwake>();
  }
  EXPECT_EQ(CountsAwake::woken, 1) << "only the new scene's behaviour woke";
  EXPECT_EQ(scene.findObject("second"), nullptr);
  EXPECT_EQ(scene.findObject("third"), nullptr);
  ASSERT_NE(scene.findObject("fresh"), nullptr);
  runner.runFrames(2);
  EXPECT_EQ(CountsAwake::woken, 1);
}
