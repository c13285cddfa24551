#include "platform/core/Behaviour.h"

#include "platform/core/Runtime.h"

namespace mt {

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
  if (Runtime::exists()) Runtime::current().routines().cancelAll(*this);
}

void Behaviour::setUpdating(bool on) {
  if (on == hasUpdate_) return;
  hasUpdate_ = on;
  // Turned off, it leaves the update list at the next pass; turned on, it goes back on it.
  if (on) object().scene().returnToUpdates(*this);
}

void Behaviour::startRoutine(Routine routine) {
  // A routine asked of a hidden or dying behaviour would be ended at once; skip it.
  if (isBeingDestroyed() || !object().activeInHierarchy()) return;
  Runtime::current().routines().start(std::move(routine), *this);
}

void Behaviour::stopAllRoutines() {
  Runtime::current().routines().cancelAll(*this);
}

}  // namespace mt
