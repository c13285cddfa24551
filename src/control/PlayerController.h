#pragma once
// The player's animal: drives it forward at its level's speed once the first drag has released
// it, bites what it touches, bounces off buildings and widens the following camera as it grows.
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/Behaviour.h"
#include "platform/physics/RigidBody.h"

class xpAnimal;
namespace mt::inspect {
struct ClassInfo;
}

class PlayerController : public mt::Behaviour {
 private:
  /// Rigid body of the own object; removed when the animal dies, so tested before use.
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
  /// The virtual camera that follows the animal; its lens angle (degrees) widens with level.
  mt::Ref<mt::VirtualCamera> vcam;

 private:
  /// True while an Eat routine runs; blocks new bites on pickups and buildings.
  bool eating = false;
  /// True while ChangeView runs (at most one at a time).
  bool changing = false;
  /// True during the 0.1 s of PushBack; the forward drive waits.
  bool pushing = false;

 public:
  /// Lens angle (degrees) below which a ChangeView starts at this level.
  static float viewThreshold(int level);
  /// Lens angle (degrees) that ChangeView eases toward at this level.
  static float viewTarget(int level);

  void start() override;
  void update() override;
  void onTriggerEnter(mt::Collider& other) override;

  /// Bite: "Attack", wait 0.25 s, open the hit box for 0.2 s.
  mt::Routine Eat();
  /// Eases the camera's lens angle toward the level's target after a 1 s pause.
  mt::Routine ChangeView();
  /// Throws the animal back from a building and holds the drive for 0.1 s.
  mt::Routine PushBack();

  bool isEating() const { return eating; }
  bool isChanging() const { return changing; }
  bool isPushing() const { return pushing; }

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
