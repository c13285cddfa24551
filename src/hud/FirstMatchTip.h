#pragma once
// A first-timer is told the one rule that keeps them alive: in the first match a profile plays,
// a line under the steering hint says to eat smaller animals and run from bigger ones.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

class FirstMatchTip : public mt::Behaviour {
 public:
  /// The line, a child of the steering hint (it shows and hides with the hint).
  mt::Ref<mt::Object> tip;

  /// Reads the profile's first-time flag as the scene is built, before the bottle shop's first
  /// frame marks the profile as started.
  void awake() override;
};
