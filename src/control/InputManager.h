#pragma once
// Touch steering of the player's animal: a floating joystick whose anchor is where the finger
// went down; the heading is the direction from the anchor to the finger.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace mt::inspect {
struct ClassInfo;
}

/// Turns a drag of the primary pointer into the animal's heading on the ground plane; the first
/// drag of a match also releases the animal (Manager::_canmove). Never moves the animal itself.
class InputManager : public mt::Behaviour {
 private:
  /// Anchor: screen position (px, origin bottom-left) of the last press while steering ran, or
  /// of a held finger where it was when steering began.
  mt::Vec3 fp{0};
  /// Latest screen position (px) of the held pointer.
  mt::Vec3 lp{0};
  /// Drag threshold (px), per axis and strictly exceeded; fixed on the first frame.
  float dragDistance = 0;
  /// Whether the primary pointer is held in the current frame.
  bool t = false;
  /// Whether `fp` belongs to the finger held now (false while it is up or steering is off).
  bool anchored_ = false;

 public:
  /// The current heading: a unit vector with y 0, or zero before the first drag.
  mt::Vec3 lookatdirection{0};

  void start() override;
  void update() override;

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }
};
