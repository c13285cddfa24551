#pragma once
// The splash screen: waits a moment, shows the loading indicator for the last 0.2 s, then
// loads the game scene.
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class Splash : public mt::Behaviour {
 public:
  /// Seconds from the first frame to the load of the game scene.
  float _waitTime = 2.5f;
  /// Loading indicator, hidden until the last 0.2 s.
  mt::Ref<mt::Object> _loading;

  void start() override;
  mt::Routine WaitAndLoad();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
