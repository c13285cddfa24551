#pragma once
// Keeps an animal's rigid body as heavy as its speed and size call for (tuning::bodyMass), so that
// every push-back from a building lands it back at the wall just after its bite ends. Sits beside
// the creature record on the animal's root object; the speed bottle and each level-up change it.
#include "platform/core/Behaviour.h"
#include "platform/physics/RigidBody.h"

class xpAnimal;
namespace mt::inspect {
struct ClassInfo;
}

class AnimalBody : public mt::Behaviour {
 public:
  /// Seconds the drive lags behind the end of a push-back: tuning::kFrameDriveLag for the
  /// player's animal, whose drive runs once per frame; 0 for opponents (driven every step).
  float driveLag = 0;

  void start() override;
  void fixedUpdate() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// The own rigid body; removed when the animal dies.
  mt::Ref<mt::RigidBody> _rb;
  /// The own creature record: `_speed` and `level`.
  mt::Ref<xpAnimal> _xpAnimal;
};
