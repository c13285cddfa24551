// Cost of one physics step of the town: 20 animals, 60 buildings and 500 to 5,000 walking
// villagers, each given its velocity every step and a new heading every second or two. The
// volumes are the game's own: an animal is an upright capsule with its contact box, a villager a
// small box, every walker a flat body (no gravity, no ground), and villagers never meet one
// another. Our layer (components, transform sync, trigger bookkeeping) is measured side by side
// with a bare Bullet world holding the same bodies with the same flags under the same pair rules
// (a contact box never meets its own animal's capsule on either side), finding its contacts the
// same way (broadphase settings and narrow phase), over the same number of steps of the same
// history, the two stepped in turn so that a change in the machine's load falls on both. Our
// layer steps a world of its own built on Bullet's (translation-only moves for bodies that cannot
// turn, bounds refreshed only for what moved, no islands while every body stays awake); the bare
// side steps Bullet's dynamics world as it comes. The table at the end gives the median steps and
// their ratios.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "creatures/AnimalTuning.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/physics/CollisionSetup.h"  // the bare world finds contacts the way ours does
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsInternal.h"  // only to time the Bullet part of our step

namespace {

constexpr float kStep = 0.02f;
constexpr int kAnimals = 20;
constexpr float kTownHalf = 100;  // the town spans -100 .. 100 on x and z
constexpr int kVillagersPerGroup = 5;
constexpr float kRetargetSeconds = 1.75f;  // mean time between two heading changes of one villager
// Collision layers, as the game scene has them.
constexpr int kLayerScenery = 1;
constexpr int kLayerAnimals = 2;
constexpr int kLayerVillagers = 3;

/// A small deterministic generator, so both worlds see the same town.
struct Lcg {
  uint32_t s;
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
  /// A heading on the ground plane as (x, z), drawn x first: both towns turn their walkers alike.
  void heading(float spread, float& x, float& z) {
    x = range(-spread, spread);
    z = range(-spread, spread);
  }
};

struct Building {
  float x, z, w, d, h;
};

/// 60 buildings on a 10 × 6 grid, with streets between them.
std::vector<Building> buildings() {
  std::vector<Building> out;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 6; ++j)
      out.push_back({-90 + 20.f * float(i), -75 + 30.f * float(j), 8, 10, 6 + float((i + j) % 3) * 2});
  return out;
}

/// A spot on a street (x between building columns).
void streetSpot(Lcg& r, float& x, float& z) {
  int column = int(r.range(0, 9.999f));
  x = -80 + 20.f * float(column) + r.range(-4, 4);
  z = r.range(-kTownHalf + 5, kTownHalf - 5);
}

/// Time spent inside Bullet's own simulation step, through its tick callbacks.
struct BulletClock {
  std::chrono::steady_clock::time_point began;
  double seconds = 0;
  void attach(btDynamicsWorld& w) {
    w.setInternalTickCallback(&BulletClock::pre, this, true);
    w.setInternalTickCallback(&BulletClock::post, this, false);
  }
  static void pre(btDynamicsWorld* w, btScalar) {
    static_cast<BulletClock*>(w->getWorldUserInfo())->began = std::chrono::steady_clock::now();
  }
  static void post(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<BulletClock*>(w->getWorldUserInfo());
    c->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c->began).count();
  }
};

// ---------------------------------------------------------------------------------------------
// Our layer

struct OurTown {
  mt::HeadlessRunner runner{1, kStep};
  mt::PhysicsWorld* world = nullptr;
  std::vector<mt::RigidBody*> villagers, animals;
  Lcg rng;
  size_t nextRetarget = 0;

  OurTown(int villagerCount, uint32_t seed) : rng{seed} {
    mt::Scene& s = runner.scene();
    world = &mt::PhysicsWorld::current();
    // Walkers are flat bodies: the ground is only drawn, with nothing to stand on.
    world->setLayersMeet(kLayerVillagers, kLayerVillagers, false);
    for (const Building& b : buildings()) {
      mt::Object& o = s.create("building");
      o.transform().setPosition({b.x, b.h / 2, b.z});
      mt::addCollider(o, {.shape = mt::Shape::Box, .size = {b.w, b.h, b.d}, .layer = kLayerScenery});
    }
    for (int i = 0; i < kAnimals; ++i) {
      float x, z;
      streetSpot(rng, x, z);
      mt::Object& o = s.create("animal");
      o.transform().setPosition({x, 0, z});
      float hx, hz;
      rng.heading(1, hx, hz);
      o.transform().lookAt({x + hx, 0, z + hz});
      auto& rb = o.add<mt::RigidBody>();
      rb.setMass(tuning::bodyMass(3.f, 1.f));
      rb.setFlat(true);
      rb.setLinearDamping(tuning::kBodyLinearDamping);
      mt::addCollider(o, {.shape = mt::Shape::Box,
                          .size = tuning::kContactSize,
                          .center = tuning::kContactCenter,
                          .isTrigger = true,
                          .layer = kLayerAnimals});
      mt::addCollider(o, {.shape = mt::Shape::Capsule,
                          .radius = tuning::kBodyRadius,
                          .height = tuning::kBodyHeight,
                          .center = tuning::kBodyCenter,
                          .layer = kLayerAnimals});
      animals.push_back(&rb);
    }
    mt::Object* group = nullptr;
    for (int i = 0; i < villagerCount; ++i) {
      float x, z;
      streetSpot(rng, x, z);
      if (i % kVillagersPerGroup == 0) group = &s.create("villagers");  // as a spawned group
      mt::Object& o = s.create("villager", group);
      o.transform().setPosition({x, 0, z});
      float hx, hz;
      rng.heading(1, hx, hz);
      o.transform().lookAt({x + hx, 0, z + hz});
      auto& rb = o.add<mt::RigidBody>();
      rb.setMass(tuning::kVillagerMass);
      rb.setFlat(true);
      mt::addCollider(o, {.shape = mt::Shape::Box,
                          .size = tuning::kVillagerSize,
                          .center = tuning::kVillagerCenter,
                          .layer = kLayerVillagers});
      villagers.push_back(&rb);
    }
    world->physicsStep(kStep);  // everything enters the simulation
  }
  btDynamicsWorld& bullet() { return mt::internalsOf(*world).world; }

  /// What the game does before a step: the wander routines turn a few villagers, and every
  /// walker sets its velocity.
  void drive() {
    size_t turns = size_t(float(villagers.size()) * kStep / kRetargetSeconds) + 1;
    for (size_t i = 0; i < turns; ++i) {
      mt::Transform& t = villagers[nextRetarget]->transform();
      mt::Vec3 p = t.position();
      float hx, hz;
      rng.heading(10, hx, hz);
      t.lookAt(p + mt::Vec3(hx, 0, hz));
      nextRetarget = (nextRetarget + 1) % villagers.size();
    }
    for (mt::RigidBody* rb : villagers) rb->setVelocity(rb->transform().forward() * 2.f);
    for (mt::RigidBody* rb : animals) rb->setVelocity(rb->transform().forward() * 3.f);
  }
  void physics() { world->physicsStep(kStep); }
};

// ---------------------------------------------------------------------------------------------
// Bare Bullet with the same bodies

struct BareTown {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  mt::physics_internal::Broadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics, sensors;
  std::vector<std::unique_ptr<btRigidBody>> villagers, animals;
  Lcg rng;
  size_t nextRetarget = 0;

  btCollisionShape* keep(btCollisionShape* s) {
    shapes.emplace_back(s);
    return s;
  }

  // The same pair rules with plain groups: statics meet bodies only, villagers meet no villager.
  static constexpr int kStatic = 1, kAnimal = 2, kVillager = 4;

  void addStatic(btCollisionShape* shape, btVector3 at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(o.get(), kStatic, kAnimal | kVillager);
    statics.push_back(std::move(o));
  }

  std::unique_ptr<btRigidBody> addWalker(btCollisionShape* shape, float mass, float x, float z, float centreY,
                                         int group, int mask) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = 0;
    auto rb = std::make_unique<btRigidBody>(info);
    float hx, hz;
    rng.heading(1, hx, hz);
    float yaw = std::atan2(hx, hz);
    rb->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), yaw), btVector3(x, centreY, z)));
    rb->setAngularFactor(0);
    rb->setLinearFactor(btVector3(1, 0, 1));  // flat: it keeps its height, no gravity, no ground
    rb->setFlags(rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);  // it never turns
    rb->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(rb.get(), group, mask);
    return rb;
  }

  /// The groups and masks, and a contact box apart from its own animal's capsule, as our layer
  /// keeps the volumes of one body apart.
  struct OwnBodyApart : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
      if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
      auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      return o0->getUserPointer() != o1 && o1->getUserPointer() != o0;
    }
  } ownBodyApart;

  BareTown(int villagerCount, uint32_t seed) : rng{seed} {
    mt::physics_internal::setUpCollision(broadphase, dispatcher, world.getDispatchInfo());
    world.setGravity(btVector3(0, 0, 0));
    world.getPairCache()->setOverlapFilterCallback(&ownBodyApart);
    for (const Building& b : buildings())
      addStatic(keep(new btBoxShape(btVector3(b.w / 2, b.h / 2, b.d / 2))), btVector3(b.x, b.h / 2, b.z));
    const float r = tuning::kBodyRadius;
    btCollisionShape* animalShape = keep(new btCapsuleShape(r, tuning::kBodyHeight - 2 * r));
    mt::Vec3 half = tuning::kContactSize * 0.5f;
    btCollisionShape* sensorShape = keep(new btBoxShape(btVector3(half.x, half.y, half.z)));
    for (int i = 0; i < kAnimals; ++i) {
      float x, z;
      streetSpot(rng, x, z);
      animals.push_back(addWalker(animalShape, tuning::bodyMass(3.f, 1.f), x, z, tuning::kBodyCenter.y,
                                  kAnimal, kStatic | kAnimal | kVillager));
      animals.back()->setDamping(1.f - std::exp(-tuning::kBodyLinearDamping), 0);
      auto s = std::make_unique<btCollisionObject>();
      s->setCollisionShape(sensorShape);
      s->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
      s->setActivationState(DISABLE_DEACTIVATION);
      s->setUserPointer(animals.back().get());  // never meets its own animal (see OwnBodyApart)
      world.addCollisionObject(s.get(), kAnimal, kStatic | kAnimal | kVillager);
      sensors.push_back(std::move(s));
    }
    half = tuning::kVillagerSize * 0.5f;
    btCollisionShape* villagerShape = keep(new btBoxShape(btVector3(half.x, half.y, half.z)));
    for (int i = 0; i < villagerCount; ++i) {
      float x, z;
      streetSpot(rng, x, z);
      villagers.push_back(addWalker(villagerShape, tuning::kVillagerMass, x, z, tuning::kVillagerCenter.y,
                                    kVillager, kStatic | kAnimal));
    }
    world.stepSimulation(kStep, 0, kStep);
  }
  btDynamicsWorld& bullet() { return world; }

  ~BareTown() {
    for (auto& rb : villagers) world.removeRigidBody(rb.get());
    for (auto& rb : animals) world.removeRigidBody(rb.get());
    for (auto& o : sensors) world.removeCollisionObject(o.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }

  static btVector3 forward(const btRigidBody& rb) { return rb.getWorldTransform().getBasis().getColumn(2); }

  void drive() {
    size_t turns = size_t(float(villagers.size()) * kStep / kRetargetSeconds) + 1;
    for (size_t i = 0; i < turns; ++i) {
      btRigidBody& rb = *villagers[nextRetarget];
      btTransform t = rb.getWorldTransform();
      float hx, hz;
      rng.heading(10, hx, hz);
      t.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(hx, hz)));
      rb.setWorldTransform(t);
      rb.setInterpolationWorldTransform(t);
      nextRetarget = (nextRetarget + 1) % villagers.size();
    }
    for (auto& rb : villagers) rb->setLinearVelocity(forward(*rb) * 2.f);
    for (auto& rb : animals) rb->setLinearVelocity(forward(*rb) * 3.f);
  }
  /// What our step does for these bodies: the contact boxes follow their animals, one Bullet step.
  void physics() {
    // The contact box sits a little ahead of the capsule's centre.
    const btTransform ahead(btQuaternion::getIdentity(),
                            btVector3(0, tuning::kContactCenter.y - tuning::kBodyCenter.y,
                                      tuning::kContactCenter.z - tuning::kBodyCenter.z));
    for (size_t i = 0; i < animals.size(); ++i)
      sensors[i]->setWorldTransform(animals[i]->getWorldTransform() * ahead);
    world.stepSimulation(kStep, 0, kStep);
  }
};

/// The middle value of `v` (reordered).
double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

/// One world stepped and timed step by step: the whole step, its physics part (ours:
/// PhysicsWorld::physicsStep; bare: placing the contact boxes and Bullet's step) and the part
/// inside Bullet's own simulation step.
template <class Town>
struct Timed {
  Town town;
  BulletClock clock;
  std::vector<double> whole, physics, inBullet;

  Timed(int villagers, uint32_t seed) : town(villagers, seed) {
    for (int i = 0; i < 50; ++i) {  // a second of walking first
      town.drive();
      town.physics();
    }
    clock.attach(town.bullet());
  }
  void step() {
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    double bulletBefore = clock.seconds;
    auto began = Clock::now();
    town.drive();
    auto driven = Clock::now();
    town.physics();
    auto done = Clock::now();
    whole.push_back(micros(done - began));
    physics.push_back(micros(done - driven));
    inBullet.push_back((clock.seconds - bulletBefore) * 1e6);
  }
  void report(benchmark::State& state, const std::string& side) {
    state.counters[side + "_step_us"] = median(whole);
    state.counters[side + "_physics_us"] = median(physics);
    state.counters[side + "_bullet_us"] = median(inBullet);
  }
};

/// Both towns side by side, one step of each in turn (which goes first alternates), so that
/// whatever else the machine is doing falls on both alike. Each step is timed on its own: the
/// median step leaves out the steps that other work cut into, which a mean would spread over all.
void SideBySide(benchmark::State& state) {
  int villagers = int(state.range(0));
  // The two towns of one repetition are the same town; each repetition draws another, so that
  // the median is not the luck of one crowd (the walkers of the two drift apart over the steps:
  // headings go through our transforms on one side and straight into Bullet on the other).
  static std::map<int, uint32_t> repetitions;
  uint32_t seed = 7 + repetitions[villagers]++;
  Timed<OurTown> ours(villagers, seed);
  Timed<BareTown> bare(villagers, seed);
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      ours.step();
      bare.step();
    } else {
      bare.step();
      ours.step();
    }
    oursFirst = !oursFirst;
  }
  state.counters["bodies"] = double(villagers + kAnimals);
  ours.report(state, "ours");
  bare.report(state, "bare");
}

// A fixed number of steps, so that both worlds walk the same stretch of their (equal) histories;
// every repetition builds its towns afresh, from a seed of its own.
constexpr int kSteps = 200;
constexpr int kRepetitions = 9;
BENCHMARK(SideBySide)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(kSteps)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMicrosecond);

/// The usual console table, then one line per villager count: our median steps beside the bare ones.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred) continue;
      auto counter = [&](const std::string& name) {
        auto it = r.counters.find(name);
        return it == r.counters.end() ? 0.0 : it->second.value;
      };
      Line& l = lines_[std::stoi(r.run_name.args)];
      for (auto [side, t] : {std::pair{"ours", &l.ours}, std::pair{"bare", &l.bare}}) {
        t->step = counter(std::string(side) + "_step_us");
        t->physics = counter(std::string(side) + "_physics_us");
        t->inBullet = counter(std::string(side) + "_bullet_us");
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // whole step: driving the walkers (ours through RigidBody and Transform, bare on Bullet's
    // bodies) and the physics step. physics step: ours is PhysicsWorld::physicsStep, bare is
    // placing the contact boxes and Bullet's step. in Bullet: the simulation step on either side
    // (ours: the layer's world built on Bullet's). layer: physics step minus in Bullet, what our components,
    // transform sync and trigger bookkeeping add (bare: the contact boxes and Bullet's bookkeeping around its
    // step).
    std::printf(
        "\nmedian step (us), the middle of %d repetitions of %d steps each: our layer against bare\n"
        "Bullet with the same bodies, flags and pair rules, the two stepped in turn (ours steps\n"
        "the layer's own world built on Bullet's, bare steps Bullet's world as it comes)\n",
        kRepetitions, kSteps);
    std::printf("%9s  %19s  %19s  %11s  %11s\n", "", "whole step", "physics step", "in Bullet", "layer");
    std::printf("%9s  %5s %5s %7s  %5s %5s %7s  %5s %5s  %5s %5s\n", "villagers", "ours", "bare", "ratio",
                "ours", "bare", "ratio", "ours", "bare", "ours", "bare");
    for (const auto& [count, l] : lines_) {
      const Times& o = l.ours;
      const Times& b = l.bare;
      std::printf("%9d  %5.0f %5.0f %7.3f  %5.0f %5.0f %7.3f  %5.0f %5.0f  %5.0f %5.0f\n", count, o.step,
                  b.step, o.step / b.step, o.physics, b.physics, o.physics / b.physics, o.inBullet,
                  b.inBullet, o.physics - o.inBullet, b.physics - b.inBullet);
    }
  }

 private:
  struct Times {
    double step = 0, physics = 0, inBullet = 0;
  };
  struct Line {
    Times ours, bare;
  };
  std::map<int, Line> lines_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
