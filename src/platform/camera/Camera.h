#pragma once
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace mt {

/// A virtual camera of the rig: the active one with the highest priority drives the view.
/// It may follow a target at a fixed world offset.
class VirtualCamera : public Component {
 public:
  VirtualCamera();
  ~VirtualCamera() override;
  /// Every virtual camera alive, in creation order (the brain looks at these, not the scene).
  static const std::vector<VirtualCamera*>& all();

  int priority = 10;
  float fieldOfView = 40;  ///< vertical lens angle, degrees
  /// When set, the camera keeps `followOffset` from the target's position each frame.
  Ref<Object> follow;
  /// World offset from the target's position to the camera's (world units).
  Vec3 followOffset{0};
  /// Added to where the camera stands this frame (world units): a shake sets it, then clears it.
  Vec3 jolt{0};
  /// When true, `followOffset` is not given by the scene: the camera brain takes it from where the
  /// camera and its target stand the first time it sees them, that is after every first-frame
  /// placement (the match camera placed behind the player's animal), and keeps it from then on.
  bool offsetFromPlacement = false;
  /// Takes the offset from where the camera and the target stand now.
  void followFromHere(Object& target) {
    follow = Ref<Object>(target);
    followOffset = transform().position() - target.transform().position();
    offsetTaken_ = true;
  }

 private:
  friend class CameraBrain;
  bool offsetTaken_ = false;
};

/// The real camera that renders the scene ("the main camera").
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;
  float fieldOfView = 40;  ///< degrees
  float nearPlane = 0.3f, farPlane = 300;
  Color background{0.55f, 0.78f, 0.95f, 1};
  static Camera* main();
};

/// Each frame, after routines, the highest-priority active virtual camera places the main camera;
/// when the driving camera changes, the view blends there over a short eased move.
class CameraBrain : public FrameService {
 public:
  explicit CameraBrain(Runtime&) {}
  static CameraBrain& current() { return Runtime::current().service<CameraBrain>(); }
  float blendSeconds = 0.8f;
  void lateFrame() override;
  VirtualCamera* live() const { return live_.get(); }
  bool blending() const { return blendLeft_ > 0; }

 private:
  Ref<VirtualCamera> live_;
  float blendLeft_ = 0;
  Vec3 fromPosition_{0};
  Quat fromRotation_{1, 0, 0, 0};
  float fromFov_ = 40;
};

}  // namespace mt
