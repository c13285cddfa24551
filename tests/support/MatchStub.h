#pragma once
// A small match for behaviour tests: a registered manager whose own first frame and timer do not
// run (tests set its flags), and animals built the way the game's templates build them.
#include <string>

#include "control/InputManager.h"
#include "control/PlayerController.h"
#include "creatures/AnimalBody.h"
#include "creatures/AnimalTuning.h"
#include "creatures/EnemyController.h"
#include "creatures/hitBox.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/anim/Animator.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

namespace fixture {

class MatchStub {
 public:
  explicit MatchStub(uint64_t seed = 1, double frameTime = 1.0 / 60.0) : runner(seed, frameTime) {
    mt::Scene& s = scene();
    mt::Object& o = s.create("Manager");
    manager = &o.add<Manager>();
    manager->enabled = false;  // no first frame, no timer: the test moves the match along
    manager->_killP1 = mt::Ref<mt::Text>(s.create("killP1").add<mt::Text>());
    manager->_killP2 = mt::Ref<mt::Text>(s.create("killP2").add<mt::Text>());
    Manager::Instance = mt::Ref<Manager>(manager);
  }
  ~MatchStub() { Manager::Instance = mt::Ref<Manager>(); }

  mt::Scene& scene() { return runner.scene(); }
  mt::Runtime& runtime() { return runner.runtime(); }

  /// GameStart, _timeStart and _canmove at once.
  void flags(bool gameStart, bool timeStart, bool canmove) {
    manager->GameStart = gameStart;
    manager->_timeStart = timeStart;
    manager->_canmove = canmove;
  }
  void menu() { flags(false, false, false); }
  void countdown() { flags(true, false, false); }
  void running(bool canmove = true) { flags(true, true, canmove); }

  /// A static floor whose top is y = 0.
  mt::Object& ground() {
    mt::Object& g = scene().create("ground");
    g.transform().setPosition({0, -0.5f, 0});
    mt::addCollider(g, {.shape = mt::Shape::Box, .size = {400, 1, 400}});
    return g;
  }

  /// An animal as the templates build it: body, contact trigger, capsule, animator, creature
  /// record (its own first frame and steps off, so no bonus points or level-ups interfere) and an
  /// inactive hit-box child.
  mt::Object& animal(const std::string& name, const std::string& tag, int level, mt::Vec3 at = mt::Vec3(0)) {
    mt::Object& o = scene().create(name);
    o.tag = tag;
    o.transform().setPosition(at);
    mt::RigidBody& rb = o.add<mt::RigidBody>();
    rb.setFlat(true);
    rb.setLinearDamping(tuning::kBodyLinearDamping);
    rb.setBounciness(tuning::kAnimalBounciness);
    mt::addCollider(o, {.shape = mt::Shape::Box,
                        .size = tuning::kContactSize,
                        .center = tuning::kContactCenter,
                        .isTrigger = true});
    mt::addCollider(o, {.shape = mt::Shape::Capsule,
                        .radius = tuning::kBodyRadius,
                        .height = tuning::kBodyHeight,
                        .center = tuning::kBodyCenter});
    o.add<mt::Animator>();
    o.add<AnimalBody>();
    xpAnimal& record = o.add<xpAnimal>();
    record.enabled = false;
    record.level = level;
    record._name = name;
    mt::Object& bite = scene().create(name + " hitbox", &o);
    mt::addCollider(bite, {.shape = mt::Shape::Box,
                           .size = tuning::kHitBoxSize,
                           .center = tuning::kHitBoxCenter,
                           .isTrigger = true});
    bite.add<hitBox>();
    bite.setActive(false);
    return o;
  }

  /// The player's animal with its steering and controller; `vcam` follows it.
  mt::Object& player(int level = 1, mt::Vec3 at = mt::Vec3(0)) {
    mt::Object& o = animal("player", "Player", level, at);
    o.add<InputManager>();
    o.get<AnimalBody>()->driveLag = tuning::kFrameDriveLag;
    PlayerController& pc = o.add<PlayerController>();
    pc._hitBox = mt::Ref<mt::Object>(o.find("player hitbox"));
    vcam = &scene().create("vcam").add<mt::VirtualCamera>();
    pc.vcam = mt::Ref<mt::VirtualCamera>(vcam);
    return o;
  }

  /// An opponent with its controller.
  mt::Object& opponent(const std::string& name, int level, mt::Vec3 at = mt::Vec3(0)) {
    mt::Object& o = animal(name, "Enemy", level, at);
    EnemyController& ec = o.add<EnemyController>();
    ec._hitBox = mt::Ref<mt::Object>(o.find(name + " hitbox"));
    return o;
  }

  /// A plain tagged object with a static box volume (a pickup or a building).
  mt::Object& thing(const std::string& name, const std::string& tag, mt::Vec3 at = mt::Vec3(0),
                    mt::Vec3 size = mt::Vec3(1)) {
    mt::Object& o = scene().create(name);
    o.tag = tag;
    o.transform().setPosition(at);
    mt::addCollider(o, {.shape = mt::Shape::Box, .size = size, .center = {0, size.y / 2, 0}});
    return o;
  }

  mt::HeadlessRunner runner;
  Manager* manager = nullptr;
  mt::VirtualCamera* vcam = nullptr;
};

/// Heading of an object on the ground plane, in degrees from +z toward +x.
inline float headingDegrees(const mt::Object& o) {
  mt::Vec3 f = o.transform().forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace fixture
