#include "desktop/MotionHistory.h"

#include <glm/gtc/matrix_transform.hpp>

namespace mt::desktop {

void MotionHistory::physicsStep(float) {
  uint64_t step = runtime_.stepCount() + 1;  // the runtime counts this step after the services
  for (Object* o : runtime_.scene().objects()) {
    if (!o || o->parent() || !o->activeInHierarchy()) continue;
    uint32_t index = o->handleIndex();
    if (index >= records_.size()) records_.resize(index + 1);
    Record& r = records_[index];
    const Transform& t = o->transform();
    Pose now{t.localPosition(), t.localRotation(), t.localScale()};
    bool seenLastStep = r.generation == o->handleGeneration() && r.step + 1 == step;
    r.previous = seenLastStep ? r.current : now;
    r.current = now;
    r.generation = o->handleGeneration();
    r.step = step;
  }
}

void MotionHistory::lateFrame() {
  // Services run in the order they were added, and the physics world may join after us.
  runtime_.removeService(*this);
  runtime_.addService(*this);
}

MotionHistory::Record* MotionHistory::find(const Object& root) {
  uint32_t index = root.handleIndex();
  if (index >= records_.size()) return nullptr;
  Record& r = records_[index];
  return r.generation == root.handleGeneration() ? &r : nullptr;
}

const MotionHistory::Record* MotionHistory::find(const Object& root) const {
  return const_cast<MotionHistory*>(this)->find(root);
}

Mat4 MotionHistory::renderMatrix(const Object& root) {
  const Transform& t = root.transform();
  Record* r = find(root);
  if (!r || r->step != runtime_.stepCount()) return t.localMatrix();
  float a = clampf(runtime_.stepRemainder(), 0, 1);
  // Each part blends only while it is still where the last step left it; a part moved since
  // then starts over from where it is now.
  Vec3 p = t.localPosition();
  if (p == r->current.position)
    p = glm::mix(r->previous.position, r->current.position, a);
  else
    r->previous.position = r->current.position = p;
  Quat q = t.localRotation();
  if (q == r->current.rotation)
    q = slerpClamped(r->previous.rotation, r->current.rotation, a);
  else
    r->previous.rotation = r->current.rotation = q;
  Vec3 s = t.localScale();
  if (s == r->current.scale)
    s = glm::mix(r->previous.scale, r->current.scale, a);
  else
    r->previous.scale = r->current.scale = s;
  return glm::scale(glm::translate(Mat4(1), p) * glm::mat4_cast(q), s);
}

Mat4 MotionHistory::correction(const Object& root) {
  Record* r = find(root);
  if (!r || r->step != runtime_.stepCount()) return Mat4(1);
  return renderMatrix(root) * glm::inverse(root.transform().localMatrix());
}

float MotionHistory::speed(const Object& root) const {
  const Record* r = find(root);
  if (!r || r->step != runtime_.stepCount()) return 0;
  return glm::length(r->current.position - r->previous.position) / Runtime::kFixedStep;
}

}  // namespace mt::desktop
