#include "desktop/CameraView.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/MotionHistory.h"
#include "platform/camera/Camera.h"

namespace mt::desktop {

bool CameraView::project(Vec3 world, Vec2& px, float& perUnit) const {
  if (!valid) return false;
  glm::vec4 clip = viewProjection * glm::vec4(world, 1);
  if (clip.w <= nearPlane * 0.5f) return false;
  Vec2 ndc = Vec2(clip) / clip.w;
  px = (ndc * 0.5f + 0.5f) * Vec2(float(width), float(height));
  // One world unit at this depth, across the screen: the height of the view at depth w.
  float halfHeight = clip.w * std::tan(glm::radians(fieldOfView) * 0.5f);
  perUnit = float(height) * 0.5f / halfHeight;
  return true;
}

WorldProjector CameraView::projector(MotionHistory* history) const {
  CameraView copy = *this;
  return [copy, history](const Object& o, Vec2& px, float& perUnit) {
    Vec3 at = o.transform().position();
    if (history) at = Vec3(history->correction(rootOf(o)) * glm::vec4(at, 1));
    return copy.project(at, px, perUnit);
  };
}

CameraView cameraView(Runtime& runtime, int width, int height, MotionHistory* history) {
  CameraView v;
  v.width = std::max(width, 1);
  v.height = std::max(height, 1);
  Camera* cam = Camera::main();
  if (!cam) return v;
  Transform& t = cam->transform();
  v.eye = t.position();
  Quat q = t.rotation();
  // A camera that follows a target moves with the target as it is drawn, so that the blended
  // animal does not shake against the view.
  if (history)
    if (auto* brain = runtime.findService<CameraBrain>())
      if (VirtualCamera* live = brain->live(); live && live->follow && !brain->blending()) {
        Object& target = *live->follow;
        const Object& root = rootOf(target);
        Vec3 actual = target.transform().position();
        Vec3 drawn = Vec3(history->correction(root) * glm::vec4(actual, 1));
        v.eye += drawn - actual;
      }
  v.forward = q * kForward;
  Vec3 up = q * kUp;
  v.fieldOfView = cam->fieldOfView;
  v.nearPlane = cam->nearPlane;
  v.farPlane = cam->farPlane;
  v.background = cam->background;
  // The world is left-handed (+x right, +y up, +z forward): left-handed view and projection.
  v.view = glm::lookAtLH(v.eye, v.eye + v.forward, up);
  v.projection = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), float(v.width) / float(v.height),
                                       v.nearPlane, v.farPlane);
  v.viewProjection = v.projection * v.view;
  v.valid = true;
  return v;
}

}  // namespace mt::desktop
