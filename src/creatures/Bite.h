#pragma once
// The two routines both animal controllers share, step for step: the bite and the push-back from
// a building. Each controller starts them under its own name (Eat, PushBack) and owns the flag
// they raise; the routine ends with its controller, so the flag it holds never outlives it.
#include "platform/anim/Animator.h"
#include "platform/core/Routine.h"
#include "platform/physics/RigidBody.h"

namespace bite {

/// "Attack" at once, wait 0.25 s, open the hit box for 0.2 s; `eating` is true throughout.
mt::Routine eat(bool& eating, mt::Ref<mt::Animator> anim, mt::Ref<mt::Object> hitBox);

/// Stops the body and throws it 800 along `-forward` (an impulse, so its mass decides how far);
/// `pushing` holds the drive off for 0.1 s.
mt::Routine pushBack(bool& pushing, mt::Ref<mt::RigidBody> body, mt::Vec3 forward);

}  // namespace bite
