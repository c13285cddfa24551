#pragma once
// The bite hit box: a trigger on a child of the animal, active only during a bite. Whatever it
// meets is bitten: lower-level animals are eaten, objects with health lose hit points.
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/inspect/Inspect.h"

class xpAnimal;

class hitBox : public mt::Behaviour {
 public:
  /// Damage of the current bite, recomputed at every contact from the owner's record.
  int _damage = 1;
  /// The owner's creature record: the nearest xpAnimal on this object or above, found at first
  /// frame.
  mt::Ref<xpAnimal> _xpAnimal;
  /// Effect copied at the hit box when it bites a building (optional).
  mt::Template _explosion;
  /// Sound played when it bites a pickup.
  mt::AudioClip _crunch;
  /// The audio source on the owner's object, found at first frame (optional).
  mt::Ref<mt::AudioSource> _ad;

  void start() override;
  void onTriggerEnter(mt::Collider& other) override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
