#pragma once
// Procedural motion of the posed bodies (animals and villagers), from the animator's parameters
// and the game clock: the renderer's stand-in for skeletal animation.
#include "platform/core/Math.h"

namespace mt {
class Animator;
}

namespace mt::desktop {

/// How a body stands this frame; the vertex shader swings the limbs from it.
struct BodyPose {
  float phase = 0;  ///< walk cycle angle (radians)
  float walk = 0;   ///< 0 standing .. 1 walking
  float lunge = 0;  ///< bite: -0.3 winding up .. 1 fully forward
  float fall = 0;   ///< death: 0 standing .. 1 lying on its side
};

/// Walk cycle speed (radians per second).
inline constexpr float kWalkCycle = 11.f;

/// The pose from an animator ("Walking", "Attack", "Death") at game time `now` (seconds).
BodyPose poseFromAnimator(const Animator& animator, double now);

/// The pose of a body without an animator: it walks while it moves faster than 0.1 units/s.
/// `offset` (0..1) de-synchronises bodies that started together.
BodyPose poseFromMotion(float speed, double now, float offset);

/// Whole-body placement of a pose in model space: the bob, the lunge and the fall on the side.
Mat4 poseMatrix(const BodyPose& pose);

}  // namespace mt::desktop
