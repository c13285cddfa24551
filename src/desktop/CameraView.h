#pragma once
// The view the main camera gives this frame: matrices for the renderer and a projector for
// world canvases and hit tests.
#include "desktop/UiLayout.h"
#include "platform/core/Runtime.h"

namespace mt::desktop {

class MotionHistory;

struct CameraView {
  bool valid = false;  ///< false when the scene has no active main camera
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 eye{0}, forward{0, 0, 1};
  float fieldOfView = 40;  ///< vertical, degrees
  float nearPlane = 0.3f, farPlane = 300;
  Color background{0.55f, 0.78f, 0.95f, 1};
  int width = 1, height = 1;

  /// Window pixels (origin bottom-left) of a world point; false behind the camera.
  bool project(Vec3 world, Vec2& windowPixels, float& pixelsPerUnit) const;
  /// Projects objects for world canvases; with a motion history, where they are drawn this frame.
  WorldProjector projector(MotionHistory* history = nullptr) const;
};

/// The main camera's view in a window of width x height pixels. With a motion history, a camera
/// that follows a target moves with the target's drawn (blended) position.
CameraView cameraView(Runtime& runtime, int width, int height, MotionHistory* history);

}  // namespace mt::desktop
