#pragma once
// Turns its object about the vertical axis only, smoothly, toward the main camera, so that it
// faces the viewer and stays upright.
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class LookatCamera : public mt::Behaviour {
 private:
  /// The main camera's object, taken on the first frame; a later main camera is not picked up.
  mt::Ref<mt::Object> target;

 public:
  void start() override;
  void fixedUpdate() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
