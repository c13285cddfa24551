#include "platform/anim/Animator.h"

#include "platform/core/Runtime.h"

namespace mt {

namespace {
double now() {
  return Runtime::exists() ? Runtime::current().time() : 0.0;
}
}  // namespace

const Animator::Param* Animator::find(const std::string& name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

Animator::Param& Animator::at(const std::string& name) {
  for (Param& p : params_)
    if (p.name == name) return p;
  params_.push_back({.name = name});
  return params_.back();
}

void Animator::setBool(const std::string& name, bool value) {
  Param& p = at(name);
  if (value && !p.value) p.since = now();
  p.value = value;
}

void Animator::setTrigger(const std::string& name) {
  Param& p = at(name);
  ++p.count;
  p.lastTime = now();
}

}  // namespace mt
