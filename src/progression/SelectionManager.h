#pragma once
// The skin shop. For now it only holds the signal from the match manager that the game scene
// has just been loaded; the shop screen comes later.
#include "platform/core/Behaviour.h"
#include "platform/inspect/Inspect.h"

class SelectionManager : public mt::Behaviour {
 public:
  /// The game scene has just been loaded: set by the match manager when it is created, cleared
  /// by the skin shop's first frame. False at program start; kept across scene loads.
  static bool firstTime;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
