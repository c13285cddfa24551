#pragma once
// The two routines both animal controllers share, step for step: the bite and the push-back from
// a building. Each controller starts them under its own name (Eat, PushBack) and owns the flag
// they raise; the routine ends with its controller, so the flag it holds never outlives it.
#include <initializer_list>
#include <string_view>

#include "platform/anim/Animator.h"
#include "platform/core/Routine.h"
#include "platform/physics/RigidBody.h"

class xpAnimal;

namespace bite {

/// What an animal's contact trigger meeting `other` starts.
struct Contact {
  bool eat = false;       ///< a bite (Eat)
  bool pushBack = false;  ///< the push-back from a building (PushBack)
};
/// The contact rule both controllers share. An animal tagged one of `rivals` is bitten when
/// its level is below `mine`'s, even while another bite runs (no bite without `mine`). A pickup
/// or a building is bitten unless a bite runs (`eating`), and a building pushes back as well.
Contact contact(const mt::Object& other, const xpAnimal* mine, bool eating,
                std::initializer_list<std::string_view> rivals);

/// "Attack" at once, wait 0.25 s, open the hit box for 0.2 s; `eating` is true throughout.
mt::Routine eat(bool& eating, mt::Ref<mt::Animator> anim, mt::Ref<mt::Object> hitBox);

/// Stops the body and throws it 800 along `-forward` (an impulse, so its mass decides how far);
/// `pushing` holds the drive off for 0.1 s.
mt::Routine pushBack(bool& pushing, mt::Ref<mt::RigidBody> body, mt::Vec3 forward);

}  // namespace bite
