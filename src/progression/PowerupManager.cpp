#include "progression/PowerupManager.h"

bool PowerupManager::_dmgBoost = false;
bool PowerupManager::_speedBoost = false;

const mt::inspect::ClassInfo& PowerupManager::describe() {
  static const auto info = mt::inspect::ClassBuilder<PowerupManager>("PowerupManager")
                               .staticField("_dmgBoost", &PowerupManager::_dmgBoost)
                               .staticField("_speedBoost", &PowerupManager::_speedBoost)
                               .build();
  return info;
}

namespace {
// Published at program start, so automation reaches the boosts with no shop in the scene.
const bool registered = (mt::inspect::Registry::instance().add(PowerupManager::describe()), true);
}  // namespace
