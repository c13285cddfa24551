#pragma once
// An eaten animal stops looking alive at once: its ground rings, its labels and its crown go on
// the frame it is eaten, and once its death animation has played its body sinks into the street
// and is gone.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

class Remains : public mt::Behaviour {
 public:
  /// Seconds of the death animation before the body starts to sink, and the sinking itself.
  float deathSeconds = 1.2f, sinkSeconds = 1.5f;
  /// How deep the body goes, in the animal's own height (world units at level 1).
  float sinkDepth = 2.f;

  void awake() override;

 private:
  mt::Routine Sink(mt::Ref<mt::Object> body);
};
