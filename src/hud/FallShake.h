#pragma once
// A building that comes down near the player shakes the match camera (the manager's) for a moment, harder for
// a bigger building; with reduced motion on (the settings) the camera stays still.
#include "platform/camera/Camera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class FallShake : public mt::Behaviour {
 public:
  /// Falls farther than this from the player (world units) are not felt.
  float reach = 18;
  /// Seconds a shake lasts, and its strength (world units) per unit of the building's size.
  float seconds = 0.35f, perUnit = 0.03f;
  /// The strongest shake, world units.
  float strongest = 0.35f;

  void awake() override;
  void update() override;

 private:
  float strength_ = 0;  // of the shake under way, world units
  float age_ = 1e9f;    // seconds since it began
};
