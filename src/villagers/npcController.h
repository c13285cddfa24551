#pragma once
// A villager: walks forward at a steady pace and picks a new random heading every 1 to 2.5 s.
#include "platform/core/Behaviour.h"
#include "platform/physics/RigidBody.h"

namespace mt::inspect {
struct ClassInfo;
}

class npcController : public mt::Behaviour {
 private:
  /// The villager's own rigid body.
  mt::Ref<mt::RigidBody> _rb;

 public:
  /// Walking speed (world units per second), taken up at each turn; a write through automation
  /// takes effect at once.
  float _playerSpeed = 2;

  void start() override;

  /// Sets off along the villager's heading at its speed, held until the next turn.
  void walk();

  /// Turns to a random heading every 1 to 2.5 s until the villager is gone.
  mt::Routine changeDirection();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// Faces a random heading and walks on along it.
  void turn();
};
