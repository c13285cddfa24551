/*
 * Stamps animation parameters with the game time as they are set, or with 0 when no runtime
 * exists.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Runtime.h"

namespace mt {

void Animator::setBool(const std::string& name, bool value) {
  // Setting true again keeps the old stamp, so this test comes before the write below.
  if (value && !getBool(name)) since_[name] = Runtime::exists() ? Runtime::current().time() : 0.0;
  bools_[name] = value;
}

void Animator::setTrigger(const std::string& name) {
  Trigger& t = triggers_[name];
  ++t.count;
  t.lastTime = Runtime::exists() ? Runtime::current().time() : 0.0;
}

}  // namespace mt
