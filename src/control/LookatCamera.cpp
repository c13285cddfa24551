#include "control/LookatCamera.h"

#include "platform/camera/Camera.h"
#include "platform/inspect/Inspect.h"

using namespace mt;

void LookatCamera::start() {
  if (Camera* cam = Camera::main()) target = Ref<Object>(cam->object());
}

void LookatCamera::fixedUpdate() {
  Object* cam = target.get();
  if (!cam) return;
  Vec3 d = cam->transform().position() - transform().position();
  Quat now = transform().rotation();
  // The height difference is dropped so the object stays upright. With the camera straight above
  // or below there is no horizontal direction: the current rotation stays the goal.
  Quat goal = lookRotation({d.x, 0, d.z}, kUp, now);
  // A share of the remaining angle each step: a fifth with 0.02 s steps.
  transform().setRotation(slerpClamped(now, goal, Time::deltaTime() * 10.f));
}

const inspect::ClassInfo& LookatCamera::describe() {
  static const inspect::ClassInfo info =
      inspect::ClassBuilder<LookatCamera>("LookatCamera").field("target", &LookatCamera::target).build();
  return info;
}
