#pragma once
// Keeps villagers out of the menu's showcase: while the menu shows, an invisible ring stands around
// the player's animal that only villagers bump into, so none walks through the animal or into the
// shop's close-up. The ring goes as soon as the match starts.
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class ShowcaseGuard : public mt::Behaviour {
 public:
  /// Follows the player's animal while the menu shows; removes its object once the match starts.
  void fixedUpdate() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
