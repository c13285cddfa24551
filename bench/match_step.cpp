// One physics + game step of a running match in the default town with 0 to 50,000 villagers,
// the bot at the controls. Beside it, in the same run, the same bodies in a bare Bullet world
// built the way the game first built them: every walker a dynamic body held on a ground box by
// gravity and its contacts, every pair of volumes tested (the game's walkers are flat bodies now,
// with no ground volume at all). Ends with a table of medians and of the heap each villager of
// ours takes (its objects, components, body and renderer, from the allocator's own count):
//   villagers  ours_ms  today_ms  ratio  bytes_per_villager
// `--ours-only` leaves the bare Bullet world out (its 50,000 row alone takes over a minute).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/Autoplay.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/physics/Physics.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"
#include "villagers/NpcSpawner.h"
#include "villagers/npcController.h"

namespace {

constexpr double kStep = 0.02;  // one frame is one physics step

bool oursOnly = false;  // --ours-only: no bare Bullet world beside ours

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

/// Bytes the allocator has handed out and not had back, large blocks of their own included.
size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

/// A small deterministic generator for where the extra villagers stand.
struct Lcg {
  uint32_t s = 12345;
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// ---------------------------------------------------------------------------------------------
// Our match

struct Match {
  mt::HeadlessRunner runner{1, kStep};
  mt::Runtime& rt = runner.runtime();
  automation::Autoplay bot{rt};
  double bytesPerVillager = 0;  // heap taken by the added villagers, each

  explicit Match(int villagers) {
    const town::TownData& town = town::defaults();
    game::install(rt, town);
    rt.scenes().loadNow(rt.scene(), game::kGameScene);
    // The bot presses start; the countdown runs out.
    while (!running() && rt.time() < 30) step();
    // The schedule's villagers make way for exactly the number asked for.
    mt::Template group;
    for (mt::Object* o : rt.scene().objects()) {
      if (auto* spawner = o->get<NpcSpawner>()) {
        group = spawner->villigarGroup;
        mt::destroy(*spawner);
      }
      if (o->get<npcController>()) mt::destroy(*o);
    }
    step();
    const size_t heapBefore = heapInUse();
    Lcg rng;
    int made = 0;
    for (; made < villagers; made += town.villagerGroup.count) {
      // On a random road, facing a random way.
      const town::Road& r = town.roads[size_t(rng.range(0, float(town.roads.size()) - 0.01f))];
      mt::Vec3 at =
          r.position + mt::Vec3(rng.range(-r.size.x, r.size.x) / 2, 0, rng.range(-r.size.y, r.size.y) / 2);
      rt.scene().instantiate(group, at, glm::angleAxis(rng.range(0, 6.2831853f), mt::kUp));
    }
    step();  // the bodies enter the simulation
    if (made > 0) bytesPerVillager = double(heapInUse() - heapBefore) / made;
  }
  bool running() const {
    const Manager* m = Manager::Instance.get();
    return m && m->GameStart && m->_timeStart;
  }
  void step() {
    bot.beforeFrame();
    rt.frame(kStep);
  }
  ~Match() { Manager::Instance = mt::Ref<Manager>(); }
};

// ---------------------------------------------------------------------------------------------
// The same bodies in bare Bullet, as the game first built them

struct Today {
  // Declared before the world, so that they outlive it: the world lets go of them as it goes.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  struct Twin {
    btRigidBody* rb;
    mt::Ref<mt::RigidBody> ours;  // eaten villagers leave both worlds
  };
  std::vector<Twin> bodies;
  struct Sensor {
    btCollisionObject* object;
    const btRigidBody* body;
    btTransform offset;  // from the body's frame
  };
  std::vector<Sensor> sensors;

  static btVector3 bt(mt::Vec3 v) { return {v.x, v.y, v.z}; }

  btCollisionShape* keep(btCollisionShape* shape) {
    shapes.emplace_back(shape);
    return shape;
  }

  btCollisionShape* shapeOf(const mt::Collider& c) {
    mt::Vec3 s = glm::abs(c.object().transform().lossyScale());
    const mt::ColliderDesc& d = c.desc();
    btCollisionShape* shape = nullptr;
    if (d.shape == mt::Shape::Sphere) {
      shape = new btSphereShape(d.radius * std::max({s.x, s.y, s.z}));
    } else if (d.shape == mt::Shape::Capsule) {
      float r = d.radius * std::max(s.x, s.z);
      shape = new btCapsuleShape(r, std::max(d.height * s.y - 2 * r, 0.f));
    } else {
      shape = new btBoxShape(bt(glm::max(d.size * s * 0.5f, mt::Vec3(1e-3f))));
    }
    shapes.emplace_back(shape);
    return shape;
  }

  static btTransform frameOf(const mt::Collider& c) {
    const mt::Transform& t = c.object().transform();
    mt::Quat q = t.rotation();
    btTransform object(btQuaternion(q.x, q.y, q.z, q.w), bt(t.position()));
    return object * btTransform(btQuaternion::getIdentity(), bt(c.desc().center * t.lossyScale()));
  }

  explicit Today(mt::Scene& scene) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // The ground box every walker stood on.
    const mt::Vec2 ground = town::defaults().groundSize;
    auto floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(keep(new btBoxShape(btVector3(ground.x / 2, 0.5f, ground.y / 2))));
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(floor.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(floor));
    std::vector<const mt::Collider*> triggersOfBodies;
    std::map<const mt::RigidBody*, btRigidBody*> twinOf;
    for (const mt::Object* o : scene.objects()) {
      if (!o->activeInHierarchy()) continue;
      for (const mt::Collider* c : o->getAll<mt::Collider>()) {
        const mt::RigidBody* body = c->attachedRigidBody();
        if (body && c->isTrigger()) {
          triggersOfBodies.push_back(c);
        } else if (!body) {
          auto s = std::make_unique<btCollisionObject>();
          s->setCollisionShape(shapeOf(*c));
          s->setWorldTransform(frameOf(*c));
          s->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               (c->isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
          world.addCollisionObject(s.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
          objects.push_back(std::move(s));
        } else if (!twinOf.count(body)) {  // the game's bodies have one solid volume
          float mass = body->isKinematic() ? 0.f : body->mass();
          btCollisionShape* shape = shapeOf(*c);
          btVector3 inertia(0, 0, 0);
          if (mass > 0) shape->calculateLocalInertia(mass, inertia);
          btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
          info.m_friction = 0;
          info.m_linearDamping = 1.f - std::exp(-body->linearDamping());
          auto rb = std::make_unique<btRigidBody>(info);
          rb->setWorldTransform(frameOf(*c));
          if (body->isKinematic()) rb->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
          if (body->freezeRotation()) rb->setAngularFactor(0);
          rb->setActivationState(DISABLE_DEACTIVATION);
          world.addRigidBody(rb.get());
          twinOf[body] = rb.get();
          bodies.push_back({rb.get(), mt::Ref<mt::RigidBody>(const_cast<mt::RigidBody*>(body))});
          objects.push_back(std::move(rb));
        }
      }
    }
    // Triggers of bodies follow them as objects of their own, placed before every step.
    for (const mt::Collider* c : triggersOfBodies) {
      auto it = twinOf.find(c->attachedRigidBody());
      if (it == twinOf.end()) continue;
      auto s = std::make_unique<btCollisionObject>();
      s->setCollisionShape(shapeOf(*c));
      s->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
      s->setActivationState(DISABLE_DEACTIVATION);
      btTransform offset = it->second->getWorldTransform().inverse() * frameOf(*c);
      s->setWorldTransform(it->second->getWorldTransform() * offset);
      world.addCollisionObject(s.get());
      sensors.push_back({s.get(), it->second, offset});
      objects.push_back(std::move(s));
    }
    world.stepSimulation(float(kStep), 0, float(kStep));
  }

  /// Every walker is given this step's drive, as the game's controllers give it, then one step.
  void step() {
    for (Twin& t : bodies) {
      const mt::RigidBody* ours = t.ours.get();
      if (!ours && t.rb->getBroadphaseHandle()) world.removeRigidBody(t.rb);
      if (!ours || ours->isKinematic()) continue;
      mt::Vec3 v = ours->velocity();
      t.rb->setLinearVelocity(btVector3(v.x, 0, v.z));
    }
    for (const Sensor& s : sensors) s.object->setWorldTransform(s.body->getWorldTransform() * s.offset);
    world.stepSimulation(float(kStep), 0, float(kStep));
  }
};

// ---------------------------------------------------------------------------------------------

/// One timed step, kept out of line so that an instruction count can be limited to it
/// (valgrind --tool=callgrind --toggle-collect='*measuredStep*').
[[gnu::noinline]] void measuredStep(Match& match) {
  match.step();
}

void MatchStep(benchmark::State& state) {
  Match match(int(state.range(0)));
  for (int i = 0; i < 25; ++i) match.step();  // half a second of the match first
  std::unique_ptr<Today> today;
  if (!oursOnly) today = std::make_unique<Today>(match.rt.scene());
  for (int i = 0; i < 5 && today; ++i) today->step();
  std::vector<double> ours, bare;
  for (auto _ : state) {
    auto t = Clock::now();
    measuredStep(match);
    ours.push_back(millisecondsSince(t));
    state.SetIterationTime(ours.back() / 1000);
    if (!today) continue;
    t = Clock::now();
    today->step();
    bare.push_back(millisecondsSince(t));
  }
  state.counters["ours_ms"] = median(ours);
  state.counters["today_ms"] = median(bare);
  if (today) state.counters["bodies"] = double(today->bodies.size());
  state.counters["bytes_per_villager"] = match.bytesPerVillager;
}

BENCHMARK(MatchStep)
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The usual console lines, then the table of medians.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      rows_.push_back({std::stoi(r.run_name.args), r.counters.at("ours_ms").value,
                       r.counters.at("today_ms").value, r.counters.at("bytes_per_villager").value});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nvillagers  ours_ms  today_ms  ratio  bytes_per_villager\n");
    for (const Row& r : rows_)
      std::printf("%9d  %7.2f  %8.2f  %5.2f  %18.0f\n", r.villagers, r.ours, r.today,
                  r.today > 0 ? r.ours / r.today : 0, r.bytes);
  }

 private:
  struct Row {
    int villagers;
    double ours, today, bytes;
  };
  std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  // Our own flag goes before Google Benchmark reads the rest.
  auto ours =
      std::remove_if(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "--ours-only"; });
  oursOnly = ours != argv + argc;
  argc = int(ours - argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
