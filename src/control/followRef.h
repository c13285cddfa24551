#pragma once
// Keeps its object at the position of another object, normally the player's animal; the
// rotation is left alone.
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class followRef : public mt::Behaviour {
 public:
  /// The object to follow. Scene wiring; when unset or destroyed the own object stays put.
  mt::Ref<mt::Object> _player;

  void update() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
