#pragma once
// The floating joystick made visible: while the player steers, a ring stands where the finger
// went down and a knob inside it leans toward the finger.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

/// Shows `_ring` at the steering anchor and `_knob` toward the held pointer, no farther than
/// `reach` from the ring's centre, on the frames steering runs (the match running, the player's
/// animal alive); both hide when the pointer is let go. The ring is anchored at the bottom-left
/// of a full-screen group, the knob at the ring's centre.
class SteeringRing : public mt::Behaviour {
 public:
  mt::Ref<mt::Object> _ring;
  mt::Ref<mt::Object> _knob;
  /// The player's animal (its record says whether it lives).
  mt::Ref<mt::Object> _player;
  /// How far the knob may lean from the centre (reference pixels).
  float reach = 90;

  void update() override;

 private:
  bool anchored_ = false;
  mt::Vec2 anchor_{0};  // screen pixels
};
