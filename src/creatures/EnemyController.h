#pragma once
// A computer-controlled animal: walks straight ahead at its level's speed, turns to a random
// heading every 1.5 to 5 s, and bites what it touches (pickups, buildings, lower-level animals).
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/physics/RigidBody.h"

class xpAnimal;
namespace mt::inspect {
struct ClassInfo;
}

class EnemyController : public mt::Behaviour {
 private:
  /// Rigid body of the own object; removed when the opponent dies, so tested before use.
  mt::Ref<mt::RigidBody> _rb;
  /// Animation parameters of the own object ("Walking", "Attack").
  mt::Ref<mt::Animator> _anim;

 public:
  /// The bite hit box: a trigger child, inactive except during a bite. Scene wiring.
  mt::Ref<mt::Object> _hitBox;

 private:
  /// The own creature record: `_speed`, `level`, `_isdead`.
  mt::Ref<xpAnimal> _xpAnimal;

 public:
  /// The object with the body mesh; opponent spawning tints its material. Scene wiring.
  mt::Ref<mt::Object> _body;

 private:
  /// True from the start of an Eat routine to its end.
  bool eating = false;
  /// True while a PushBack routine runs; the drive waits.
  bool pushing = false;

 public:
  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(mt::Collider& other) override;

  /// Turns to a random heading every 1.5 to 5 s once the match has started.
  mt::Routine changeDirection();
  /// Bite: "Attack", wait 0.25 s, open the hit box for 0.2 s.
  mt::Routine Eat();
  /// Throws the opponent back from a building and holds the drive for 0.1 s.
  mt::Routine PushBack();

  bool isEating() const { return eating; }
  bool isPushing() const { return pushing; }

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
