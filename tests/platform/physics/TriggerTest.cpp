#include "support/PhysicsScene.h"

namespace fixture {
namespace {

using Log = std::vector<std::string>;

class TriggerScene : public PhysicsScene {
 protected:
  /// Runs one step and returns the trigger enters told during it.
  Log step() {
    contactLog().clear();
    steps(1);
    return contactLog();
  }
};

TEST_F(TriggerScene, EnterFiresOncePerOverlapStartNotEveryStep) {
  Object& zone = staticBox("zone", {0, 0, 0}, Vec3(2), {.isTrigger = true});
  zone.add<ContactLog>();
  Object& p = probe("probe", {-5, 0, 0}, {.shape = Shape::Sphere, .radius = 0.5f});
  const Log enter{"zone<-probe", "probe<-zone"};
  // x of the probe, one step each; at -1.51 it is a hair short of touching.
  std::vector<float> path{-5, -1.51f, 0, 0.5f, 0, -5, 0};
  std::vector<Log> seen;
  for (float x : path) {
    p.transform().setPosition({x, 0, 0});
    seen.push_back(step());
  }
  EXPECT_EQ(seen, (std::vector<Log>{{}, {}, enter, {}, {}, {}, enter}));
}

struct PairCase {
  const char* name;
  bool aTrigger, aBody, bTrigger, bBody;
  bool reports;
};

class WhichPairsReport : public TriggerScene, public ::testing::WithParamInterface<PairCase> {};

TEST_P(WhichPairsReport, TriggerContactsNeedATriggerAndABodyOnOneSide) {
  const PairCase& c = GetParam();
  auto make = [&](const std::string& name, Vec3 at, bool trigger, bool body) -> Object& {
    ColliderDesc d{.shape = Shape::Box, .size = Vec3(1), .isTrigger = trigger};
    if (body) return probe(name, at, d);
    Object& o = staticBox(name, at, Vec3(1), d);
    o.add<ContactLog>();
    return o;
  };
  make("a", {0, 0, 0}, c.aTrigger, c.aBody);
  Object& b = make("b", {0, 0, 5}, c.bTrigger, c.bBody);
  EXPECT_EQ(step(), Log{});
  b.transform().setPosition({0, 0, 0.5f});  // code moves it into a; a static one is re-placed too
  Log log = step();
  step();
  EXPECT_EQ(log, c.reports ? (Log{"a<-b", "b<-a"}) : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhichPairsReport,
    ::testing::Values(PairCase{"staticTriggerMeetsKinematicBody", true, false, false, true, true},
                      PairCase{"bodyTriggerMeetsBuilding", false, false, true, true, true},
                      PairCase{"twoTriggersOneWithABody", true, true, true, false, true},
                      PairCase{"twoBodyTriggers", true, true, true, true, true},
                      PairCase{"staticTriggerMeetsStaticSolid", true, false, false, false, false},
                      PairCase{"twoSolidBodies", false, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

/// An animal: a body with a solid capsule and a sensing sphere on its root, and an inactive bite
/// box on a child in front of it that overlaps the sphere.
class HitBoxScene : public TriggerScene {
 protected:
  Object* animal = nullptr;
  Object* hitBox = nullptr;
  Object* target = nullptr;

  void SetUp() override {
    TriggerScene::SetUp();
    animal = &probe("animal", {0, 0, 0},
                    {.shape = Shape::Capsule, .radius = 0.5f, .height = 2, .center = {0, 1, 0}});
    addCollider(*animal, {.shape = Shape::Sphere, .radius = 0.8f, .center = {0, 1, 0}, .isTrigger = true});
    hitBox = &scene().create("hitbox", animal);
    hitBox->transform().setLocalPosition({0, 1, 1});  // spans z 0.5 .. 1.5
    addCollider(*hitBox, {.shape = Shape::Box, .size = Vec3(1), .isTrigger = true});
    hitBox->add<ContactLog>();
    hitBox->setActive(false);
    // Within the bite box's reach (z 1.3 .. 1.9) but clear of the capsule and the sphere.
    target = &probe("target", {0, 1, 1.6f}, {.shape = Shape::Box, .size = Vec3(0.6f)});
  }
};

TEST_F(HitBoxScene, ActivatedInsideATargetFiresOnTheNextStepToBothSidesAndTheBodysObject) {
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(step(), Log{});
  hitBox->setActive(true);
  // The bite box tells its own object and the body's object; the target hears of the bite box.
  // Never a word about the animal's own capsule and sphere, which the bite box overlaps too.
  const Log bite{"hitbox<-target", "animal<-target", "target<-hitbox"};
  EXPECT_EQ(step(), bite);
  EXPECT_EQ(step(), Log{});
  hitBox->setActive(false);
  EXPECT_EQ(step(), Log{});
  hitBox->setActive(true);
  EXPECT_EQ(step(), bite);
  // Off and on again between two steps: a new bite all the same.
  hitBox->setActive(false);
  hitBox->setActive(true);
  EXPECT_EQ(step(), bite);
}

TEST_F(HitBoxScene, RemovedBodyAndItsCollidersReportNoFurtherContacts) {
  // As the death routine does: the body, the first volume and the capsule go.
  RigidBody& rb = *animal->get<RigidBody>();
  std::vector<Collider*> volumes = animal->getAll<Collider>();
  ASSERT_EQ(volumes.size(), 2u);
  mt::destroy(rb);
  for (Collider* c : volumes) mt::destroy(*c);
  EXPECT_EQ(step(), Log{});
  target->transform().setPosition({0, 1, 0.2f});  // straight into where the capsule and sphere were
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(step(), Log{});
}

TEST_F(HitBoxScene, ControlSameMoveWithTheBodyInPlaceReports) {
  EXPECT_EQ(step(), Log{});
  target->transform().setPosition({0, 1, 0.2f});
  EXPECT_EQ(step(), (Log{"animal<-target", "target<-animal"}));
}

TEST_F(HitBoxScene, AGrowingAnimalsTriggersReachFurtherAndTellAContactOnlyOnce) {
  // One probe the sensing sphere touches from the start, one the bite box touches (the target)
  // and one only the grown bite box reaches.
  probe("near", {0, 1, -1}, {.shape = Shape::Box, .size = Vec3(0.6f)});
  probe("far", {0, 1, 2.6f}, {.shape = Shape::Box, .size = Vec3(0.6f)});
  hitBox->setActive(true);
  const Log first = step();
  EXPECT_EQ(first.size(), 5u) << "the sphere meets near, the bite box the target";
  EXPECT_EQ(step(), Log{});
  animal->transform().setLocalScale(Vec3(2));  // as a level-up does
  // The sphere (radius 1.6 about y = 2) now takes in the target too, and the bite box (z 1 .. 3)
  // the far probe; what touched before growing touches on, and is not told again.
  const Log grown{"animal<-target", "target<-animal", "hitbox<-far", "animal<-far", "far<-hitbox"};
  EXPECT_EQ(step(), grown);
  EXPECT_EQ(step(), Log{});
  animal->transform().setLocalScale(Vec3(1));  // back to the first size: the new contacts end
  EXPECT_EQ(step(), Log{});
  animal->transform().setLocalScale(Vec3(2));
  EXPECT_EQ(step(), grown) << "and begin anew";
}

/// Destroys, from its handler, whatever enters (or only its body, or itself), as a bite does.
class Eater : public Behaviour {
 public:
  enum Target { kOther, kOthersBody, kSelf } target = kOther;
  void onTriggerEnter(Collider& other) override {
    contactLog().push_back(object().name + "<-" + other.object().name);
    if (target == kSelf)
      mt::destroy(object());
    else if (target == kOthersBody)
      mt::destroy(*other.attachedRigidBody());
    else
      mt::destroy(other.object());
  }
};

struct EaterCase {
  const char* name;
  Eater::Target target;
  std::vector<std::string> expected;
};

class HandlerDestroys : public TriggerScene, public ::testing::WithParamInterface<EaterCase> {};

TEST_P(HandlerDestroys, LaterDeliveriesInTheSameStepGoOnlyToLiveSides) {
  const EaterCase& c = GetParam();
  Object& mouth = staticBox("mouth", {0, 0, 0}, Vec3(4), {.isTrigger = true});
  mouth.add<Eater>().target = c.target;
  std::vector<Ref<Object>> villagers;
  for (const char* name : {"v1", "v2", "v3"})
    villagers.emplace_back(probe(name, {20, 0, float(villagers.size()) * 3}, {.shape = Shape::Sphere}));
  EXPECT_EQ(step(), Log{});
  // In the reverse order of creation: delivery follows creation order all the same.
  for (int i = 2; i >= 0; --i) villagers[size_t(i)]->transform().setPosition({0, 0, float(i) * 0.5f});
  EXPECT_EQ(step(), c.expected);
  EXPECT_EQ(step(), Log{});
  EXPECT_EQ(step(), Log{});
  int alive = 0;
  for (auto& v : villagers) alive += v ? 1 : 0;
  EXPECT_EQ(alive, c.target == Eater::kOther ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerDestroys,
    ::testing::Values(
        EaterCase{"destroysTheOther", Eater::kOther, {"mouth<-v1", "mouth<-v2", "mouth<-v3"}},
        EaterCase{"destroysTheOthersBody", Eater::kOthersBody, {"mouth<-v1", "mouth<-v2", "mouth<-v3"}},
        EaterCase{"destroysItself", Eater::kSelf, {"mouth<-v1", "v1<-mouth", "v2<-mouth", "v3<-mouth"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fixture
