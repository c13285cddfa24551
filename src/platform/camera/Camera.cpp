/*
 * Virtual and real cameras enter two process-wide lists as they are built and leave them as they
 * die. Once a frame the brain places the active followers, picks the driving camera in the same
 * walk and copies its position, rotation and lens to the main camera, blended while a change is
 * under way.
 */
#include "platform/camera/Camera.h"

#include <algorithm>

namespace mt {

namespace {
// Cameras are few; keeping them in lists spares a walk over every object each frame.
std::vector<VirtualCamera*>& virtualCameras() {
  static std::vector<VirtualCamera*> list;
  return list;
}
std::vector<Camera*>& cameras() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

VirtualCamera::VirtualCamera() {
  virtualCameras().push_back(this);
}
VirtualCamera::~VirtualCamera() {
  std::erase(virtualCameras(), this);
}
const std::vector<VirtualCamera*>& VirtualCamera::all() {
  return virtualCameras();
}

Camera::Camera() {
  cameras().push_back(this);
}
Camera::~Camera() {
  std::erase(cameras(), this);
}

Camera* Camera::main() {
  for (Camera* c : cameras())
    if (!c->isBeingDestroyed() && c->object().activeInHierarchy()) return c;
  return nullptr;
}

void CameraBrain::lateFrame() {
  VirtualCamera* best = nullptr;
  // Walks a copy, so the loop stays valid if the list changes during it.
  for (VirtualCamera* v : std::vector<VirtualCamera*>(VirtualCamera::all())) {
    if (v->isBeingDestroyed() || !v->object().activeInHierarchy()) continue;
    if (Object* target = v->follow.get()) {
      Vec3 at = target->transform().position();
      if (v->offsetFromPlacement && !v->offsetTaken_) {
        v->followOffset = v->transform().position() - at;
        v->offsetTaken_ = true;
      }
      // Rebuilt from the target each frame, so a jolt never adds up.
      v->transform().setPosition(at + v->followOffset + v->jolt);
    }
    // Strictly greater: on equal priority the camera created first keeps the view.
    if (!best || v->priority > best->priority) best = v;
  }
  Camera* cam = Camera::main();
  if (!best || !cam) return;
  Transform& ct = cam->transform();
  // A destroyed live camera reads as null here while wasSet() stays true, so the view still eases
  // away from where it was.
  if (best != live_.get()) {
    // A new driving camera: ease over from wherever the view is now (no blend on the first).
    blendLeft_ = live_.wasSet() ? blendSeconds : 0.f;
    fromPosition_ = ct.position();
    fromRotation_ = ct.rotation();
    fromFov_ = cam->fieldOfView;
    live_ = Ref<VirtualCamera>(best);
  }
  Vec3 p = best->transform().position();
  Quat q = best->transform().rotation();
  float fov = best->fieldOfView;
  if (blendLeft_ > 0) {
    blendLeft_ = std::max(0.f, blendLeft_ - Runtime::current().frameDelta());
    float t = 1.f - blendLeft_ / blendSeconds;
    // Slow at both ends: at t = 0.25 this gives 0.0625 * 2.5, about 0.16 of the way.
    float eased = t * t * (3 - 2 * t);
    p = glm::mix(fromPosition_, p, eased);
    q = slerpClamped(fromRotation_, q, eased);
    fov = lerpf(fromFov_, fov, eased);
  }
  ct.setPosition(p);
  ct.setRotation(q);
  cam->fieldOfView = fov;
}

}  // namespace mt
