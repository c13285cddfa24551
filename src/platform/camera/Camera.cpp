#include "platform/camera/Camera.h"

namespace mt {

Camera* Camera::main() {
  if (!Runtime::exists()) return nullptr;
  for (Object* o : Runtime::current().scene().objects())
    if (o && o->activeInHierarchy())
      if (auto* c = o->get<Camera>()) return c;
  return nullptr;
}

void CameraBrain::lateFrame() {
  Scene& scene = Runtime::current().scene();
  VirtualCamera* best = nullptr;
  for (Object* o : scene.objects()) {
    if (!o || !o->activeInHierarchy() || o->isBeingDestroyed()) continue;
    for (VirtualCamera* v : o->getAll<VirtualCamera>()) {
      if (Object* target = v->follow.get()) {
        Vec3 at = target->transform().position();
        if (v->offsetFromPlacement && !v->offsetTaken_) {
          v->followOffset = v->transform().position() - at;
          v->offsetTaken_ = true;
        }
        v->transform().setPosition(at + v->followOffset);
      }
      if (!best || v->priority > best->priority) best = v;
    }
  }
  Camera* cam = Camera::main();
  if (!best || !cam) return;
  Transform& ct = cam->transform();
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
