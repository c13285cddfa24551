#include "progression/SelectionManager.h"

bool SelectionManager::firstTime = false;

const mt::inspect::ClassInfo& SelectionManager::describe() {
  static const auto info = mt::inspect::ClassBuilder<SelectionManager>("SelectionManager")
                               .staticField("firstTime", &SelectionManager::firstTime)
                               .build();
  return info;
}

namespace {
// Published at program start, so automation reaches the flag with no shop in the scene.
const bool registered = (mt::inspect::Registry::instance().add(SelectionManager::describe()), true);
}  // namespace
