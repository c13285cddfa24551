#pragma once
// An effect copy (explosion, death puffs) that plays its sound and ends itself after a while:
// nothing else tracks the copies.
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class EffectLifetime : public mt::Behaviour {
 public:
  /// Seconds from the first frame until the copy removes itself.
  float lifetime = 1.2f;
  /// Played once on the first frame, when set.
  mt::AudioClip sound;

  void start() override;
  mt::Routine End();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
