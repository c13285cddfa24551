#pragma once
// Holds two references for the scene designer and looks up its object's animation parameters on
// the first frame; it does nothing else.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"

namespace mt::inspect {
struct ClassInfo;
}

class BadPlayer : public mt::Behaviour {
 public:
  /// Scene wiring; no code reads it.
  mt::Ref<mt::Object> ball;
  /// Scene wiring; no code reads it.
  mt::Ref<mt::Object> r_hand;

 private:
  /// The own object's animation parameters, taken on the first frame.
  mt::Ref<mt::Animator> anim;

 public:
  void start() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
