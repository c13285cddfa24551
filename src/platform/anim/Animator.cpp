/*
 * Keeps parameters in a flat list searched by name, stamping changes with game time.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Runtime.h"

namespace mt {

namespace {
// Without an engine the stamp is 0, which still reads as "happened", unlike -1.
double now() {
  return Runtime::exists() ? Runtime::current().time() : 0.0;
}
}  // namespace

const Animator::Param* Animator::find(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

Animator::Param& Animator::at(std::string_view name) {
  for (Param& p : params_)
    if (p.name == name) return p;
  params_.push_back({.name = std::string(name)});
  return params_.back();
}

void Animator::setBool(std::string_view name, bool value) {
  Param& p = at(name);
  // Compared before the overwrite: true at 3 and again at 5 keeps 3.
  if (value && !p.value) p.since = now();
  p.value = value;
}

void Animator::setTrigger(std::string_view name) {
  Param& p = at(name);
  ++p.count;
  p.lastTime = now();
}

}  // namespace mt
