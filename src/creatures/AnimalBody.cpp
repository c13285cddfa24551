/*
 * Recomputes the mass an animal needs from its current speed, level and scale, and hands it to the
 * rigid body when it has changed. start() fetches the references that each fixedUpdate() reads.
 */
#include "creatures/AnimalBody.h"

#include <cmath>

#include "creatures/AnimalTuning.h"
#include "creatures/xpAnimal.h"
#include "platform/inspect/Inspect.h"

using namespace mt;

void AnimalBody::start() {
  _rb = Ref<RigidBody>(object().get<RigidBody>());
  _xpAnimal = Ref<xpAnimal>(object().get<xpAnimal>());
  // Sets the mass right away instead of leaving the first value to the next physics step.
  fixedUpdate();
}

void AnimalBody::fixedUpdate() {
  RigidBody* body = _rb.get();
  const xpAnimal* record = _xpAnimal.get();
  if (!body || !record) return;
  float scale = transform().localScale().x;
  // Base speed 8 at level 2 drives at 10; with scale 1 and no lag the mass is 80 / 4.15, about
  // 19.3 kg.
  float mass = tuning::bodyMass(tuning::levelSpeed(record->_speed, record->level), scale, driveLag);
  // The tolerance is relative, a hundredth of a percent, so rounding noise does not set the mass
  // again.
  if (std::abs(mass - body->mass()) > 1e-4f * mass) body->setMass(mass);
}

const inspect::ClassInfo& AnimalBody::describe() {
  static const inspect::ClassInfo info = inspect::ClassBuilder<AnimalBody>("AnimalBody")
                                             .field("driveLag", &AnimalBody::driveLag)
                                             .field("_rb", &AnimalBody::_rb)
                                             .field("_xpAnimal", &AnimalBody::_xpAnimal)
                                             .build();
  return info;
}
